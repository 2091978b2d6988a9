// robot-import model's smooth normals, made from the triangles that meet at each place.
#include "model_normals.h"

#include <algorithm>
#include <cmath>

#include "model_steps.h" // creaseAngle

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// How many triangles a step handles between two reports of its progress.
constexpr size_t progressStride = 1 << 16;

} // namespace

void makeMissingNormals(const ImportedTriangles &source, const std::vector<unsigned> &placeOf,
                        size_t placeCount, std::vector<Vec3> &normals, Progress &progress) {
    normals.clear();
    const std::vector<unsigned> &corners = source.corners;
    // The check is per corner's vertex, so an empty corner list also returns here with `normals`
    // left empty.
    if (std::all_of(corners.begin(), corners.end(),
                    [&](unsigned i) { return source.hasNormal[i]; })) {
        return;
    }
    const size_t triangleCount = corners.size() / 3;
    std::vector<Vec3> areaNormals(triangleCount), unitNormals(triangleCount);
    for (size_t t = 0; t < triangleCount; t++) {
        const Vec3 &a = source.positions[corners[3 * t]];
        // The cross product's length is twice the triangle's area, so adding these unscaled
        // vectors later weights each neighbour by its area.
        areaNormals[t] = cross(source.positions[corners[3 * t + 1]] - a,
                               source.positions[corners[3 * t + 2]] - a);
        unitNormals[t] = unit(areaNormals[t], {0, 0, 0});
    }
    // The triangles at each place, once for each of their corners there, in the order of the
    // triangles: placeStart[p] to placeStart[p + 1] in `trianglesAt`.
    std::vector<unsigned> placeStart(placeCount + 1, 0);
    for (const unsigned i : corners) {
        // Counts go one slot ahead, into placeStart[p + 1], so that after the running sum below
        // placeStart[p] is where place p's run begins: counts 2 and 1 for places 0 and 1 give {0,
        // 2, 3}.
        placeStart[placeOf[i] + 1]++;
    }
    for (size_t p = 0; p < placeCount; p++) {
        placeStart[p + 1] += placeStart[p];
    }
    std::vector<unsigned> trianglesAt(corners.size());
    {
        // next[p] is the next free slot in p's run; visiting corners in order keeps each run
        // sorted by triangle.
        std::vector<unsigned> next(placeStart.begin(), placeStart.end() - 1);
        for (size_t c = 0; c < corners.size(); c++) {
            trianglesAt[next[placeOf[corners[c]]]++] = static_cast<unsigned>(c / 3);
        }
    }
    // The cosine falls as the angle grows, so a neighbour whose unit normal has a dot of at least
    // this with t's lies within the crease angle: 30 degrees gives about 0.866.
    const double smallestCosine = std::cos(creaseAngle * M_PI / 180.0);
    normals.resize(corners.size());
    for (size_t t = 0; t < triangleCount; t++) {
        // Reports at t = 0, 65536, 131072 and so on, as a share below 1.
        if (t % progressStride == 0) {
            progress.advance(static_cast<double>(t) / static_cast<double>(triangleCount));
        }
        for (size_t k = 0; k < 3; k++) {
            const unsigned i = corners[3 * t + k];
            if (source.hasNormal[i]) {
                continue;
            }
            Vec3 sum;
            const unsigned place = placeOf[i];
            // The run holds t itself, since this corner is at `place`. A triangle with two corners
            // at one place appears twice and adds its area normal twice.
            for (unsigned e = placeStart[place]; e < placeStart[place + 1]; e++) {
                const unsigned other = trianglesAt[e];
                if (dot(unitNormals[other], unitNormals[t]) >= smallestCosine) {
                    sum = sum + areaNormals[other];
                }
            }
            // `normals` is indexed by corner, 3 t + k, like `corners`. Corners with the file's
            // normal are skipped and keep their default value.
            normals[3 * t + k] = unit(sum, unitNormals[t]);
        }
    }
}
