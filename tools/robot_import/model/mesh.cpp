// robot-import model's data: whether a model fits in the viewer, and its size in words.
#include "model/mesh.h"

#include "messages.h" // counted

bool fits(const Mesh &mesh) {
    return mesh.positions.size() <= vertexLimit && mesh.texcoords.size() <= vertexLimit &&
           mesh.normals.size() <= vertexLimit && mesh.faces.size() <= faceLimit;
}

std::string sizeOf(const Mesh &mesh) {
    return counted(static_cast<long long>(mesh.positions.size()), "vertex", "vertices") + ", " +
           counted(static_cast<long long>(mesh.texcoords.size()), "texture vertex",
                   "texture vertices") +
           ", " + counted(static_cast<long long>(mesh.normals.size()), "normal", "normals") + ", " +
           counted(static_cast<long long>(mesh.faces.size()), "triangle", "triangles");
}
