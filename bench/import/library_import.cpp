// The importer benchmark's baseline: the libraries alone on the same file, doing the work that
// robot-import model hands them, and nothing of ours. The Open Asset Import Library reads the
// model with the importer's own steps and settings, and makes its smooth normals (with the
// same crease angle); meshoptimizer then simplifies the triangles to the viewer's capacity.
// With --no-normals the library makes no normals: the least that any importer on these
// libraries does. Usage: import_bench_libraries [--no-normals] MODEL
#include <cstdio>
#include <cstring>
#include <vector>

#include <meshoptimizer.h>

#include "assets/model.h" // faceCapacity
#include "model/steps.h"

int main(int argc, char **argv) {
    const bool normals = !(argc == 3 && std::strcmp(argv[1], "--no-normals") == 0);
    if (argc != (normals ? 2 : 3)) {
        std::fputs("Usage: import_bench_libraries [--no-normals] MODEL\n", stderr);
        return 2;
    }
    Assimp::Importer importer;
    setModelImportProperties(importer);
    const aiScene *scene = importer.ReadFile(
        argv[argc - 1], modelImportSteps | (normals ? unsigned{aiProcess_GenSmoothNormals} : 0u));
    if (scene == nullptr) {
        std::fprintf(stderr, "import_bench_libraries: %s\n", importer.GetErrorString());
        return 1;
    }
    // The triangles of every mesh, as one list, as meshoptimizer takes them.
    std::vector<float> positions;
    std::vector<unsigned> indices;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        const aiMesh &mesh = *scene->mMeshes[m];
        const auto base = static_cast<unsigned>(positions.size() / 3);
        for (unsigned v = 0; v < mesh.mNumVertices; v++) {
            positions.insert(positions.end(),
                             {mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z});
        }
        for (unsigned f = 0; f < mesh.mNumFaces; f++) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices == 3) {
                indices.insert(indices.end(), {base + face.mIndices[0], base + face.mIndices[1],
                                               base + face.mIndices[2]});
            }
        }
    }
    std::vector<unsigned> kept(indices.size());
    const size_t target = static_cast<size_t>(faceCapacity - 1) * 3;
    const size_t count = meshopt_simplify(kept.data(), indices.data(), indices.size(),
                                          positions.data(), positions.size() / 3, 3 * sizeof(float),
                                          target, simplifyError, 0, nullptr);
    std::printf("%zu vertices, %zu triangles, simplified to %zu\n", positions.size() / 3,
                indices.size() / 3, count / 3);
    return 0;
}
