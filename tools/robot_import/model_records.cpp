// robot-import model's numbering of records: the dialect's lists from the imported triangles.
#include "model_records.h"

#include <utility>

#include "model_normals.h" // makeMissingNormals

// Coordinates whose decimal keys match give equal Key3 values, which is what lets numberRecords
// merge them into one record.
Key3 keyOf(DecimalKeys &keys, const Vec3 &a) {
    return {keys.key(a.x), keys.key(a.y), keys.key(a.z)};
}

Vec3 valueOf(const DecimalKeys &keys, const Key3 &k) {
    return {keys.value(k[0]), keys.value(k[1]), keys.value(k[2])};
}

Mesh numberedMesh(std::vector<Key3> positions, const std::vector<unsigned> &positionOf,
                  const std::vector<Key2> &texcoordKeys, const std::vector<Key3> &normalKeys,
                  const std::vector<unsigned> &indices) {
    Mesh mesh;
    mesh.positions = std::move(positions);
    std::vector<unsigned> texcoordOf, normalOf;
    // Texture coordinates are keyed per vertex and numbered through the corner indices. Normals
    // are keyed per corner, so they are numbered with no index list and looked up by corner c
    // below.
    mesh.texcoords = numberRecords(texcoordKeys, indices.data(), indices.size(), texcoordOf);
    mesh.normals = numberRecords(normalKeys, nullptr, normalKeys.size(), normalOf);
    for (size_t t = 0; t < indices.size() / 3; t++) {
        Face face;
        for (size_t k = 0; k < 3; k++) {
            const size_t c = 3 * t + k;
            // The position and texture coordinate are found through the corner's vertex, and the
            // normal through the corner itself.
            face[k] = {positionOf[indices[c]], texcoordOf[indices[c]], normalOf[c]};
        }
        // Drops a face whose corners merged into fewer than three position records. The records of
        // its corners stay in the lists.
        if (face[0].v != face[1].v && face[1].v != face[2].v && face[0].v != face[2].v) {
            mesh.faces.push_back(face);
        }
    }
    return mesh;
}

Mesh buildMesh(const ImportedTriangles &source, DecimalKeys &keys, Progress &progress) {
    const std::vector<unsigned> &corners = source.corners;
    std::vector<unsigned> positionOf;
    std::vector<Key3> positionKeys(source.positions.size());
    for (size_t i = 0; i < positionKeys.size(); i++) {
        positionKeys[i] = keyOf(keys, source.positions[i]);
    }
    // positionOf maps each source vertex to its merged position record. The number of records
    // serves as the place count for smoothing.
    std::vector<Key3> positions =
        numberRecords(positionKeys, corners.data(), corners.size(), positionOf);
    std::vector<Vec3> smooth;
    makeMissingNormals(source, positionOf, positions.size(), smooth, progress);
    std::vector<Key3> normalKeys(corners.size());
    for (size_t t = 0; t < corners.size() / 3; t++) {
        const Vec3 &a = source.positions[corners[3 * t]];
        const Vec3 faceNormal = unit(cross(source.positions[corners[3 * t + 1]] - a,
                                           source.positions[corners[3 * t + 2]] - a),
                                     {0, 1, 0});
        for (size_t c = 3 * t; c < 3 * t + 3; c++) {
            // `smooth` is read only for corners whose vertex lacks the file's normal. It is empty
            // only when every corner has one.
            const Vec3 &n = source.hasNormal[corners[c]] ? source.normals[corners[c]] : smooth[c];
            // Normals go through the same decimal keys, so corners whose unit normals key alike
            // share one normal record.
            normalKeys[c] = keyOf(keys, unit(n, faceNormal));
        }
    }
    return numberedMesh(std::move(positions), positionOf, source.texcoords, normalKeys, corners);
}
