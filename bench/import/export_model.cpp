// Writes a model in another format, for the importer benchmark's formats that
// import_bench_sphere does not write itself (PLY, Collada, FBX, 3DS, GLB). The format follows
// the output's name: .ply (binary PLY), .dae, .ascii.fbx (ASCII FBX), .3ds or .glb by the Open
// Asset Import Library's own exporters, and .fbx (binary FBX) by the benchmark's own writer
// (fbx_binary.h): the library's binary FBX exporter writes files that its own reader refuses.
// A 3DS mesh holds at most 65,535 vertices, so for .3ds the model is split into meshes of at
// most 65,000 vertices and triangles first. Usage: import_bench_export IN OUT
#include <cstdio>
#include <string>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "fbx_binary.h"

namespace {

// The most vertices and triangles of a mesh written as 3DS: below its 16-bit counts.
constexpr int meshLimit3ds = 65000;

// The name of the benchmark's own binary FBX writer, in place of a library exporter's.
constexpr char binaryFbx[] = "binary FBX";

// The exporter for a file name ending (the library's, or binaryFbx), or null. The first
// ending that matches counts.
const char *exporterFor(const std::string &name) {
    const struct {
        const char *ending, *exporter;
    } formats[] = {{".ply", "plyb"},
                   {".dae", "collada"},
                   {".ascii.fbx", "fbxa"},
                   {".fbx", binaryFbx},
                   {".3ds", "3ds"},
                   {".glb", "glb2"}};
    for (const auto &f : formats) {
        const std::string ending = f.ending;
        if (name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            return f.exporter;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    const char *exporter = argc == 3 ? exporterFor(argv[2]) : nullptr;
    if (exporter == nullptr) {
        std::fputs("Usage: import_bench_export IN OUT.{ply,dae,ascii.fbx,fbx,3ds,glb}\n", stderr);
        return 2;
    }
    Assimp::Importer importer;
    unsigned steps = aiProcess_Triangulate;
    if (std::string(exporter) == "3ds") {
        importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, meshLimit3ds);
        importer.SetPropertyInteger(AI_CONFIG_PP_SLM_TRIANGLE_LIMIT, meshLimit3ds);
        steps |= aiProcess_SplitLargeMeshes;
    }
    const aiScene *scene = importer.ReadFile(argv[1], steps);
    if (scene == nullptr) {
        std::fprintf(stderr, "import_bench_export: %s: %s\n", argv[1], importer.GetErrorString());
        return 1;
    }
    if (exporter == binaryFbx) {
        std::string error;
        if (!writeBinaryFbx(*scene, argv[2], error)) {
            std::fprintf(stderr, "import_bench_export: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return 0;
    }
    Assimp::Exporter out;
    if (out.Export(scene, exporter, argv[2]) != AI_SUCCESS) {
        std::fprintf(stderr, "import_bench_export: %s: %s\n", argv[2], out.GetErrorString());
        return 1;
    }
    return 0;
}
