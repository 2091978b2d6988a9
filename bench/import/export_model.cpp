// Writes a model in another format with the Open Asset Import Library's own exporters, for the
// importer benchmark's formats that import_bench_sphere does not write itself (PLY, Collada,
// FBX, 3DS). The format follows the output's name: .ply (binary PLY), .dae, .fbx (ASCII FBX)
// or .3ds. A 3DS mesh holds at most 65,535 vertices, so for .3ds the model is split into meshes
// of at most 65,000 vertices and triangles first. Usage: import_bench_export IN OUT
#include <cstdio>
#include <string>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

// The most vertices and triangles of a mesh written as 3DS: below its 16-bit counts.
constexpr int meshLimit3ds = 65000;

// The library's exporter for a file name ending, or null.
const char *exporterFor(const std::string &name) {
    const struct {
        const char *ending, *exporter;
    } formats[] = {{".ply", "plyb"}, {".dae", "collada"}, {".fbx", "fbxa"}, {".3ds", "3ds"}};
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
        std::fputs("Usage: import_bench_export IN OUT.{ply,dae,fbx,3ds}\n", stderr);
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
    Assimp::Exporter out;
    if (out.Export(scene, exporter, argv[2]) != AI_SUCCESS) {
        std::fprintf(stderr, "import_bench_export: %s: %s\n", argv[2], out.GetErrorString());
        return 1;
    }
    return 0;
}
