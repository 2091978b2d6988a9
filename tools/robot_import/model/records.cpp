// robot-import model's numbering of records: the dialect's lists from the imported triangles.
#include "model/records.h"

#include <cstdint>
#include <cstdlib> // llabs
#include <utility>

#include "model/normals.h"   // cornerNormals
#include "model/triangles.h" // placed

namespace {

// Differences of ten-thousandths below this (2^31, 214,748 units) multiply exactly in 64 bits.
constexpr int64_t smallDifference = int64_t{1} << 31;

// Whether the triangle with corners at the position keys `a`, `b` and `c` has no area as the
// file writes it: its corners, in whole ten-thousandths, at one place or on one line, exactly.
// Corners beyond the ten-thousandths (only where the model is 10^8 times as wide as it is
// tall) count as not flat.
bool flatAsWritten(const Key3 &a, const Key3 &b, const Key3 &c) {
    int64_t ab[3], ac[3];
    bool small = true;
    for (size_t axis = 0; axis < 3; axis++) {
        int64_t at = 0, toB = 0, toC = 0;
        if (!DecimalKeys::tenThousandths(a[axis], at) ||
            !DecimalKeys::tenThousandths(b[axis], toB) ||
            !DecimalKeys::tenThousandths(c[axis], toC)) {
            return false;
        }
        // Each below 2 x 10^12 in size: the differences fit.
        ab[axis] = toB - at;
        ac[axis] = toC - at;
        small = small && std::llabs(ab[axis]) < smallDifference &&
                std::llabs(ac[axis]) < smallDifference;
    }
    if (small) {
        // Products below 2^62: exact in 64 bits.
        return ab[1] * ac[2] == ab[2] * ac[1] && ab[2] * ac[0] == ab[0] * ac[2] &&
               ab[0] * ac[1] == ab[1] * ac[0];
    }
    // Larger differences (a model more than 200,000 units wide): the products in 128 bits.
    __extension__ typedef __int128 Wide;
    const auto cross = [&](size_t i, size_t j) {
        return static_cast<Wide>(ab[i]) * ac[j] == static_cast<Wide>(ab[j]) * ac[i];
    };
    return cross(1, 2) && cross(2, 0) && cross(0, 1);
}

// Leaves out of `corners` (three a triangle) the triangles that have no area as the file writes
// them, their corners' positions keyed by `positionKeys`.
void dropFlatTriangles(const std::vector<Key3> &positionKeys, std::vector<unsigned> &corners) {
    size_t kept = 0;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        const unsigned i = corners[t], j = corners[t + 1], k = corners[t + 2];
        if (!flatAsWritten(positionKeys[i], positionKeys[j], positionKeys[k])) {
            corners[kept++] = i;
            corners[kept++] = j;
            corners[kept++] = k;
        }
    }
    corners.resize(kept);
}

} // namespace

Key3 keyOf(DecimalKeys &keys, const Vec3 &a) {
    return {keys.key(a.x), keys.key(a.y), keys.key(a.z)};
}

Vec3 valueOf(const DecimalKeys &keys, const Key3 &k) {
    return {keys.value(k[0]), keys.value(k[1]), keys.value(k[2])};
}

Mesh numberedMesh(std::vector<Key3> positions, const std::vector<unsigned> &positionOf,
                  std::vector<Key2> texcoordKeys, std::vector<Key3> normalKeys,
                  const std::vector<unsigned> &indices) {
    Mesh mesh;
    mesh.positions = std::move(positions);
    std::vector<unsigned> texcoordOf, normalOf;
    mesh.texcoords = numberRecords(texcoordKeys, indices.data(), indices.size(), texcoordOf);
    release(texcoordKeys);
    mesh.normals = numberRecords(normalKeys, nullptr, normalKeys.size(), normalOf);
    release(normalKeys);
    mesh.faces.reserve(indices.size() / 3);
    for (size_t t = 0; t < indices.size() / 3; t++) {
        Face face;
        for (size_t k = 0; k < 3; k++) {
            const size_t c = 3 * t + k;
            face[k] = {positionOf[indices[c]], texcoordOf[indices[c]], normalOf[c]};
        }
        if (face[0].v != face[1].v && face[1].v != face[2].v && face[0].v != face[2].v) {
            mesh.faces.push_back(face);
        }
    }
    return mesh;
}

Mesh buildMesh(ImportedTriangles &&source, const Placement &placement, DecimalKeys &keys,
               Progress &progress) {
    const std::vector<unsigned> &corners = source.corners;
    std::vector<unsigned> positionOf;
    std::vector<Key3> positions;
    {
        std::vector<Key3> positionKeys(source.positions.size());
        for (size_t i = 0; i < positionKeys.size(); i++) {
            positionKeys[i] = keyOf(keys, placed(placement, source.positions[i]));
        }
        // The library's test of area is not used (steps.h): this one is of the model as
        // it is written.
        dropFlatTriangles(positionKeys, source.corners);
        positions = numberRecords(positionKeys, corners.data(), corners.size(), positionOf);
    }
    std::vector<Key3> normalKeys =
        cornerNormals(source, placement, positionOf, positions.size(), keys, progress);
    std::vector<Key2> texcoordKeys(source.positions.size(), {keys.key(0), keys.key(0)});
    release(source.positions);
    release(source.normals);
    release(source.hasNormal);
    for (size_t i = 0; i < source.texcoords.size(); i++) {
        texcoordKeys[i] = {keys.key(source.texcoords[i].x), keys.key(source.texcoords[i].y)};
    }
    release(source.texcoords);
    return numberedMesh(std::move(positions), positionOf, std::move(texcoordKeys),
                        std::move(normalKeys), corners);
}
