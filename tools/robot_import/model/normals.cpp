// robot-import model's normals of the corners: the file's, or smooth ones made from the
// triangles that meet at each place.
#include "model/normals.h"

#include <algorithm>
#include <cmath>

#include "model/records.h"   // keyOf
#include "model/steps.h"     // creaseAngle
#include "model/triangles.h" // areaNormal, turned

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// How many triangles a step handles between two reports of its progress.
constexpr size_t progressStride = 1 << 16;

// The triangles at each place, once for each of their corners there, in the order of the
// triangles: placeStart[p] to placeStart[p + 1] in `trianglesAt`.
struct TrianglesAtPlaces {
    std::vector<unsigned> placeStart, trianglesAt;
};

TrianglesAtPlaces trianglesAtPlaces(const std::vector<unsigned> &corners,
                                    const std::vector<unsigned> &placeOf, size_t placeCount) {
    TrianglesAtPlaces at;
    at.placeStart.assign(placeCount + 1, 0);
    for (const unsigned i : corners) {
        at.placeStart[placeOf[i] + 1]++;
    }
    for (size_t p = 0; p < placeCount; p++) {
        at.placeStart[p + 1] += at.placeStart[p];
    }
    at.trianglesAt.resize(corners.size());
    std::vector<unsigned> next(at.placeStart.begin(), at.placeStart.end() - 1);
    for (size_t c = 0; c < corners.size(); c++) {
        at.trianglesAt[next[placeOf[corners[c]]]++] = static_cast<unsigned>(c / 3);
    }
    return at;
}

// The smooth normal of a corner of triangle `t` at `place`: the sum of the area normals of the
// triangles there whose faces lie within `creaseAngle` of t's own, of unit length (t's own
// normal when the sum has none).
Vec3 smoothNormal(const TrianglesAtPlaces &at, const std::vector<Vec3> &areaNormals,
                  const std::vector<Vec3> &unitNormals, size_t t, unsigned place) {
    const double smallestCosine = std::cos(creaseAngle * M_PI / 180.0);
    Vec3 sum;
    for (unsigned e = at.placeStart[place]; e < at.placeStart[place + 1]; e++) {
        const unsigned other = at.trianglesAt[e];
        if (dot(unitNormals[other], unitNormals[t]) >= smallestCosine) {
            sum = sum + areaNormals[other];
        }
    }
    return unit(sum, unitNormals[t]);
}

} // namespace

std::vector<Key3> cornerNormals(const ImportedTriangles &source, const Placement &placement,
                                const std::vector<unsigned> &placeOf, size_t placeCount,
                                DecimalKeys &keys, Progress &progress) {
    const std::vector<unsigned> &corners = source.corners;
    const size_t triangleCount = corners.size() / 3;
    const bool smooth = !std::all_of(corners.begin(), corners.end(),
                                     [&](unsigned i) { return source.hasNormal[i]; });
    // Only for smooth normals: each triangle's normal as long as twice its area and of unit
    // length, and the triangles at each place.
    std::vector<Vec3> areaNormals, unitNormals;
    TrianglesAtPlaces at;
    if (smooth) {
        areaNormals.resize(triangleCount);
        unitNormals.resize(triangleCount);
        for (size_t t = 0; t < triangleCount; t++) {
            areaNormals[t] = areaNormal(source, placement, t);
            unitNormals[t] = unit(areaNormals[t], {0, 0, 0});
        }
        at = trianglesAtPlaces(corners, placeOf, placeCount);
    }
    std::vector<Key3> normals(corners.size());
    for (size_t t = 0; t < triangleCount; t++) {
        if (t % progressStride == 0) {
            progress.advance(static_cast<double>(t) / static_cast<double>(triangleCount));
        }
        const Vec3 faceNormal =
            unit(smooth ? areaNormals[t] : areaNormal(source, placement, t), {0, 1, 0});
        for (size_t k = 0; k < 3; k++) {
            const unsigned i = corners[3 * t + k];
            const Vec3 n = source.hasNormal[i]
                               ? turned(placement, source.normals[i])
                               : smoothNormal(at, areaNormals, unitNormals, t, placeOf[i]);
            normals[3 * t + k] = keyOf(keys, unit(n, faceNormal));
        }
    }
    return normals;
}
