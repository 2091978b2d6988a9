// robot-import model's gathering of triangles from the scene, and their place and size.
#include "model_triangles.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a z-up model so that its up is y, as the viewer's is: (x, y, z) becomes (x, z, -y),
// which also turns a model that faces -y (the front in most z-up programs) towards the viewer.
Vec3 zUpToYUp(const Vec3 &a) {
    return {a.x, a.z, -a.y};
}

} // namespace

ImportedTriangles collectTriangles(const aiScene &scene, DecimalKeys &keys) {
    ImportedTriangles source;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        const aiMesh &mesh = *scene.mMeshes[m];
        if ((mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh.mVertices == nullptr) {
            continue;
        }
        const auto base = static_cast<unsigned>(source.positions.size());
        const aiVector3D *uvs = mesh.mTextureCoords[0];
        for (unsigned i = 0; i < mesh.mNumVertices; i++) {
            const aiVector3D &p = mesh.mVertices[i];
            source.positions.push_back({p.x, p.y, p.z});
            const bool hasNormal = mesh.mNormals != nullptr;
            const aiVector3D n = hasNormal ? mesh.mNormals[i] : aiVector3D(0, 0, 0);
            source.normals.push_back({n.x, n.y, n.z});
            source.hasNormal.push_back(hasNormal);
            source.texcoords.push_back(uvs != nullptr ? Key2{keys.key(uvs[i].x), keys.key(uvs[i].y)}
                                                      : Key2{keys.key(0), keys.key(0)});
        }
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

double centreAndScale(ImportedTriangles &source, bool zUp) {
    if (zUp) {
        for (size_t i = 0; i < source.positions.size(); i++) {
            source.positions[i] = zUpToYUp(source.positions[i]);
            source.normals[i] = zUpToYUp(source.normals[i]);
        }
    }
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const unsigned i : source.corners) {
        const Vec3 &p = source.positions[i];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 size = high - low;
    const double largest = std::max({size.x, size.y, size.z});
    // A model flat in y (a picture frame lying down, a floor plan) gets its largest side.
    const double height = size.y > largest * 1e-6 ? size.y : largest;
    if (!(height > 0) || !std::isfinite(height)) {
        return 0;
    }
    const double scale = modelHeight / height;
    const Vec3 middle = (low + high) * 0.5;
    for (Vec3 &p : source.positions) {
        p = (p - middle) * scale;
    }
    return scale;
}
