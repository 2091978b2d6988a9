// robot-import model's simplification, with meshoptimizer: fewer triangles until the model fits,
// and one normal and one texture vertex a vertex.
#include "model/simplify.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <meshoptimizer.h>

#include "model/records.h"
#include "model/steps.h" // simplifyError
#include "model/vec3.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Simplification: the share by which each new attempt lowers its target, and the most
// attempts.
constexpr double targetMargin = 0.97;
constexpr int simplifyAttempts = 60;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Simplifies the triangles (as numbers into `positions`) until at most `faceLimit` remain and
// they use at most `vertexLimit` positions. Returns the corners' position numbers, three a
// triangle, or nothing when it cannot get there.
std::vector<unsigned> simplifyIndices(const std::vector<unsigned> &indices,
                                      const std::vector<float> &positions) {
    const size_t vertexCount = positions.size() / 3;
    size_t target = std::min(indices.size() / 3, faceLimit);
    std::vector<unsigned> result(indices.size());
    for (int attempt = 0; attempt < simplifyAttempts && target > 0; attempt++) {
        size_t count =
            meshopt_simplify(result.data(), indices.data(), indices.size(), positions.data(),
                             vertexCount, 3 * sizeof(float), target * 3, simplifyError, 0, nullptr);
        // Borders and seams that it will not collapse can keep it above the target: then
        // merge by position on a grid instead.
        if (count / 3 > target) {
            count = meshopt_simplifySloppy(result.data(), indices.data(), indices.size(),
                                           positions.data(), vertexCount, 3 * sizeof(float),
                                           target * 3, simplifyError, nullptr);
        }
        std::vector<bool> used(vertexCount, false);
        size_t usedCount = 0;
        for (size_t i = 0; i < count; i++) {
            if (!used[result[i]]) {
                used[result[i]] = true;
                usedCount++;
            }
        }
        const size_t faceCount = count / 3;
        if (faceCount > 0 && faceCount <= faceLimit && usedCount <= vertexLimit) {
            result.resize(count);
            return result;
        }
        // Aim lower, by as much as the vertices or the faces are still over, and a little more.
        double share = targetMargin;
        if (usedCount > vertexLimit) {
            share = std::min(share, targetMargin * static_cast<double>(vertexLimit) /
                                        static_cast<double>(usedCount));
        }
        if (faceCount > faceLimit) {
            share = std::min(share, targetMargin * static_cast<double>(faceLimit) /
                                        static_cast<double>(faceCount));
        }
        target = static_cast<size_t>(
            static_cast<double>(std::min(target, std::max<size_t>(faceCount, 1))) * share);
    }
    return {};
}

} // namespace

bool fitToCapacity(Mesh &mesh, DecimalKeys &keys, Progress &progress) {
    const size_t vertexCount = mesh.positions.size();
    // Each vertex's normal: the sum of its corners' normals; its texture vertex: the first.
    std::vector<Vec3> normalSums(vertexCount);
    std::vector<unsigned> texcoordOf(vertexCount, 0);
    std::vector<bool> seen(vertexCount, false);
    std::vector<unsigned> indices;
    indices.reserve(mesh.faces.size() * 3);
    for (const Face &face : mesh.faces) {
        for (const Corner &c : face) {
            normalSums[c.v] = normalSums[c.v] + valueOf(keys, mesh.normals[c.vn]);
            if (!seen[c.v]) {
                seen[c.v] = true;
                texcoordOf[c.v] = c.vt;
            }
            indices.push_back(c.v);
        }
    }
    // The faces and normals are all in `indices` and `normalSums` now.
    const size_t faceCount = mesh.faces.size();
    release(mesh.faces);
    release(mesh.normals);
    std::vector<Vec3> positions(vertexCount);
    for (size_t v = 0; v < vertexCount; v++) {
        positions[v] = valueOf(keys, mesh.positions[v]);
    }
    std::vector<unsigned> kept;
    if (faceCount <= faceLimit && vertexCount <= vertexLimit) {
        kept = std::move(indices);
    } else {
        progress.begin("simplifying");
        std::vector<float> floats;
        floats.reserve(vertexCount * 3);
        for (const Vec3 &p : positions) {
            floats.insert(floats.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                         static_cast<float>(p.z)});
        }
        kept = simplifyIndices(indices, floats);
        release(indices);
        progress.end();
        if (kept.empty()) {
            return false;
        }
    }
    // The kept triangles, renumbered, each vertex with its one normal and texture vertex.
    std::vector<Key2> texcoordKeys(vertexCount);
    for (size_t v = 0; v < vertexCount; v++) {
        texcoordKeys[v] = mesh.texcoords[texcoordOf[v]];
    }
    std::vector<Key3> normalKeys(kept.size());
    for (size_t i = 0; i + 2 < kept.size(); i += 3) {
        const Vec3 faceNormal = unit(cross(positions[kept[i + 1]] - positions[kept[i]],
                                           positions[kept[i + 2]] - positions[kept[i]]),
                                     {0, 1, 0});
        for (size_t k = 0; k < 3; k++) {
            normalKeys[i + k] = keyOf(keys, unit(normalSums[kept[i + k]], faceNormal));
        }
    }
    std::vector<unsigned> positionOf;
    std::vector<Key3> keptPositions =
        numberRecords(mesh.positions, kept.data(), kept.size(), positionOf);
    mesh = numberedMesh(std::move(keptPositions), positionOf, std::move(texcoordKeys),
                        std::move(normalKeys), kept);
    return !mesh.faces.empty() && fits(mesh);
}
