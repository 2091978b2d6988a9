// Where the Open Asset Import Library's memory goes when robot-import model reads a file: the
// file read with no steps, as robot-import hands it to the library (a text FBX or a Collada file
// through its rewrite: model/read.h), then each of robot-import's import steps applied one at
// a time, in the order the library runs them. For each: the memory the program holds after it (the
// C library's heap in use) and the peak it reached during it (the process's peak resident size,
// reset before each), in bytes a triangle of the result. Usage: import_bench_steps MODEL
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h> // mallinfo2

#include "model/read.h"
#include "model/steps.h"

namespace {

// The steps in the order the library applies them (its post-processing registry), with their
// names.
constexpr struct {
    unsigned flag;
    const char *name;
} steps[] = {
    {aiProcess_ValidateDataStructure, "ValidateDataStructure"},
    {aiProcess_PreTransformVertices, "PreTransformVertices"},
    {aiProcess_Triangulate, "Triangulate"},
    {aiProcess_FindDegenerates, "FindDegenerates"},
    {aiProcess_SortByPType, "SortByPType"},
    {aiProcess_FindInvalidData, "FindInvalidData"},
    {aiProcess_JoinIdenticalVertices, "JoinIdenticalVertices"},
};

// The heap in use now, in bytes.
double heapBytes() {
    return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd);
}

// A field of /proc/self/status in bytes (its "VmHWM:" or "VmRSS:" line, in KiB).
double statusBytes(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return 1024.0 * std::stod(line.substr(std::strlen(field)));
        }
    }
    return 0;
}

// Makes the peak resident size start again from the present one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

size_t triangleCount(const aiScene &scene) {
    size_t count = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        count += scene.mMeshes[m]->mNumFaces;
    }
    return count;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("Usage: import_bench_steps MODEL\n", stderr);
        return 2;
    }
    const double before = heapBytes();
    Assimp::Importer importer;
    setModelImportProperties(importer);
    resetPeak();
    const double base = statusBytes("VmRSS:");
    bool rewritten = false;
    const aiScene *scene = readModelFile(importer, argv[1], 0, &rewritten);
    if (scene == nullptr) {
        std::fprintf(stderr, "import_bench_steps: %s\n", importer.GetErrorString());
        return 1;
    }
    const double triangles = static_cast<double>(triangleCount(*scene));
    std::printf("| step | held after, bytes a triangle | peak during, bytes a triangle |\n"
                "| --- | --- | --- |\n");
    std::printf("| reading%s (%.0f triangles) | %.0f | %.0f |\n",
                rewritten ? ", through its rewrite" : "", triangles,
                (heapBytes() - before) / triangles, (statusBytes("VmHWM:") - base) / triangles);
    for (const auto &step : steps) {
        if ((modelImportSteps & step.flag) == 0) {
            continue;
        }
        resetPeak();
        scene = importer.ApplyPostProcessing(step.flag);
        if (scene == nullptr) {
            std::fprintf(stderr, "import_bench_steps: %s: %s\n", step.name,
                         importer.GetErrorString());
            return 1;
        }
        std::printf("| %s | %.0f | %.0f |\n", step.name, (heapBytes() - before) / triangles,
                    (statusBytes("VmHWM:") - base) / triangles);
    }
    return 0;
}
