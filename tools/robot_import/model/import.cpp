// robot-import model: reads a model in any format that the Open Asset Import Library reads,
// and writes it in the viewer's dialect of OBJ (triangles, every corner v/vt/vn, numbered from
// 1, an "@" line at the end), centred on the origin, 200 units tall, within the viewer's
// capacity: the file read (read.h: a text FBX file through its rewrite), the triangles gathered
// (triangles.h), normals made where the file has none (normals.h), the records numbered
// (records.h), the model simplified to fit (simplify.h) and written (dialect.h).
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include <assimp/ProgressHandler.hpp>

#include "file_name.h"
#include "messages.h"
#include "model/decimal.h"
#include "model/dialect.h"
#include "model/mesh.h"
#include "model/read.h"
#include "model/records.h"
#include "model/simplify.h"
#include "model/steps.h"
#include "model/triangles.h"
#include "out_of_memory.h"
#include "output_file.h"
#include "progress.h"
#include "robot_import.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Reports the library's progress in reading a file (its own parsing, then its steps) as the
// progress of the step "reading".
class ReadingProgress : public Assimp::ProgressHandler {
  public:
    explicit ReadingProgress(Progress &progress) : progress_(progress) {}
    bool Update(float share) override {
        if (share >= 0) {
            progress_.advance(share);
        }
        return true; // go on
    }

  private:
    Progress &progress_;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The model read from `input`, centred and scaled, as the dialect's lists; `scale` is set to
// the scale factor. Tells the user why and returns false when there is no model to write.
bool importScene(const std::string &input, const ModelOptions &options, Progress &progress,
                 DecimalKeys &keys, Mesh &mesh, double &scale) {
    ImportedTriangles source;
    {
        Assimp::Importer importer;
        setModelImportProperties(importer);
        // The importer owns the handler and deletes it.
        importer.SetProgressHandler(new ReadingProgress(progress));
        progress.begin("reading " + nameOf(input));
        const aiScene *scene = readModelFile(importer, input, modelImportSteps);
        progress.end();
        if (scene == nullptr && memoryRanOut(importer.GetErrorString())) {
            throw std::bad_alloc();
        }
        if (scene == nullptr) {
            tellUser(input + ": cannot read it as a model: " + importer.GetErrorString());
            return false;
        }
        if (!countable(*scene)) {
            tellUser(input + ": too large to import: more than " +
                     withCommas(static_cast<long long>(indexLimit)) + " vertices or corners");
            return false;
        }
        source = collectTriangles(*scene);
        // The scene is freed here, before the work on the triangles.
    }
    if (source.corners.empty()) {
        tellUser(input + ": holds no triangles (no faces, only points and lines, or only triangles "
                         "without area)");
        return false;
    }
    for (const unsigned i : source.corners) {
        const aiVector3D &p = source.positions[i];
        if (!finite({p.x, p.y, p.z})) {
            tellUser(input + ": holds coordinates that are not finite numbers");
            return false;
        }
    }
    const Placement placement = centreAndScale(source, options.zUp);
    scale = placement.scale;
    if (scale == 0) {
        tellUser(input + ": has no size: all its vertices are in one place");
        return false;
    }
    progress.begin("making normals and merging vertices");
    mesh = buildMesh(std::move(source), placement, keys, progress);
    progress.end();
    if (mesh.faces.empty()) {
        tellUser(input + ": holds no triangles large enough to see");
        return false;
    }
    return true;
}

} // namespace

int importModel(const std::string &input, const std::string &output, const ModelOptions &options) {
    if (!checkInputAndOutput(input, output)) {
        return exitFailed;
    }
    Progress progress;
    DecimalKeys keys;
    Mesh mesh;
    double scale = 0;
    if (!importScene(input, options, progress, keys, mesh, scale)) {
        return exitFailed;
    }
    if (!fits(mesh)) {
        const std::string was = sizeOf(mesh);
        const std::string limits = "the viewer holds at most " + withCommas(vertexLimit) +
                                   " vertices, texture vertices and normals, and " +
                                   withCommas(faceLimit) + " triangles";
        if (!options.simplify) {
            tellUser(input + ": too large for the viewer: " + was + "; " + limits +
                     " (leave out --no-simplify to simplify it)");
            return exitFailed;
        }
        const size_t before = mesh.faces.size();
        if (!fitToCapacity(mesh, keys, progress)) {
            tellUser(input + ": too large for the viewer (" + was +
                     ") and cannot be simplified to fit; " + limits);
            return exitFailed;
        }
        if (mesh.faces.size() < before) {
            tellUser(input + ": simplified from " + withCommas(static_cast<long long>(before)) +
                     " to " + withCommas(static_cast<long long>(mesh.faces.size())) +
                     " triangles to fit in the viewer (" + was + " before; " + limits + ")");
        } else {
            tellUser(input +
                     ": gave each vertex one normal and one texture vertex to fit in the viewer (" +
                     was + " before; " + limits + ")");
        }
    }
    progress.begin("writing " + output);
    const std::string text = dialectText(mesh, keys, scale);
    // Ended before writeOutput, which may tell the user why it failed.
    progress.end();
    if (!writeOutput(output, text)) {
        return exitFailed;
    }
    std::printf("%s: %s; centred, %g units tall\n", output.c_str(), sizeOf(mesh).c_str(),
                modelHeight);
    return exitDone;
}
