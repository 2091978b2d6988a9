// robot-import model's gathering of triangles from the scene, and their place and size.
#include "model/triangles.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a z-up model so that its up is y, as the viewer's is: (x, y, z) becomes (x, z, -y),
// which also turns a model that faces -y (the front in most z-up programs) towards the viewer.
Vec3 zUpToYUp(const Vec3 &a) {
    return {a.x, a.z, -a.y};
}

// Whether robot-import takes the triangles of this mesh of the scene.
bool takesTriangles(const aiMesh &mesh) {
    return (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0 && mesh.mVertices != nullptr;
}

// Which of the vertices' attributes are held: normals and texture coordinates only when some
// mesh has them (none for the vertices of a file that gives none).
struct Held {
    bool normals = false, texcoords = false;
};

// Sizes the lists once for the meshes' vertices and faces (a doubling list would hold up to
// twice the model for a moment), and tells which attributes are held.
Held reserveFor(const aiScene &scene, ImportedTriangles &source) {
    size_t vertexCount = 0, faceCount = 0;
    bool anyNormals = false, anyTexcoords = false;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        const aiMesh &mesh = *scene.mMeshes[m];
        if (takesTriangles(mesh)) {
            vertexCount += mesh.mNumVertices;
            faceCount += mesh.mNumFaces;
            anyNormals = anyNormals || mesh.mNormals != nullptr;
            anyTexcoords = anyTexcoords || mesh.mTextureCoords[0] != nullptr;
        }
    }
    source.positions.reserve(vertexCount);
    source.normals.reserve(anyNormals ? vertexCount : 0);
    source.hasNormal.reserve(vertexCount);
    source.texcoords.reserve(anyTexcoords ? vertexCount : 0);
    source.corners.reserve(3 * faceCount);
    return {anyNormals, anyTexcoords};
}

// Adds the vertices of `mesh` to `source`, with the attributes that it holds.
void addVertices(const aiMesh &mesh, const Held &held, ImportedTriangles &source) {
    const aiVector3D *uvs = mesh.mTextureCoords[0];
    const bool hasNormal = mesh.mNormals != nullptr;
    for (unsigned i = 0; i < mesh.mNumVertices; i++) {
        source.positions.push_back(mesh.mVertices[i]);
        source.hasNormal.push_back(hasNormal);
        if (held.normals) {
            source.normals.push_back(hasNormal ? mesh.mNormals[i] : aiVector3D(0, 0, 0));
        }
        if (held.texcoords) {
            source.texcoords.push_back(uvs != nullptr ? aiVector2D(uvs[i].x, uvs[i].y)
                                                      : aiVector2D(0, 0));
        }
    }
}

} // namespace

ImportedTriangles collectTriangles(const aiScene &scene) {
    ImportedTriangles source;
    const Held held = reserveFor(scene, source);
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        const aiMesh &mesh = *scene.mMeshes[m];
        if (!takesTriangles(mesh)) {
            continue;
        }
        const auto base = static_cast<unsigned>(source.positions.size());
        addVertices(mesh, held, source);
        for (unsigned f = 0; f < mesh.mNumFaces; f++) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices == 3) {
                source.corners.insert(
                    source.corners.end(),
                    {base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]});
            }
        }
    }
    return source;
}

bool countable(const aiScene &scene) {
    size_t vertices = 0, corners = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        vertices += scene.mMeshes[m]->mNumVertices;
        corners += size_t{3} * scene.mMeshes[m]->mNumFaces;
    }
    return vertices < indexLimit && corners < indexLimit;
}

Placement centreAndScale(const ImportedTriangles &source, bool zUp) {
    Placement placement;
    placement.zUp = zUp;
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const unsigned i : source.corners) {
        const Vec3 p = turned(placement, source.positions[i]);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 size = high - low;
    const double largest = std::max({size.x, size.y, size.z});
    // A model flat in y (a picture frame lying down, a floor plan) gets its largest side.
    const double height = size.y > largest * 1e-6 ? size.y : largest;
    if (!(height > 0) || !std::isfinite(height)) {
        return placement;
    }
    placement.scale = modelHeight / height;
    placement.middle = (low + high) * 0.5;
    return placement;
}

Vec3 turned(const Placement &placement, const aiVector3D &a) {
    const Vec3 v{a.x, a.y, a.z};
    return placement.zUp ? zUpToYUp(v) : v;
}

Vec3 placed(const Placement &placement, const aiVector3D &a) {
    return (turned(placement, a) - placement.middle) * placement.scale;
}

Vec3 areaNormal(const ImportedTriangles &source, const Placement &placement, size_t t) {
    const Vec3 a = placed(placement, source.positions[source.corners[3 * t]]);
    return cross(placed(placement, source.positions[source.corners[3 * t + 1]]) - a,
                 placed(placement, source.positions[source.corners[3 * t + 2]]) - a);
}
