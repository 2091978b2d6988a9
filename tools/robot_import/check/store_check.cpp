// robot-import check of the stored model: its face numbers, the capacity, its size and place.
#include "check/store_check.h"

#include <algorithm>
#include <cmath>
#include <iterator> // std::size
#include <utility>

#include "assets/model.h" // the store
#include "check/wording.h"
#include "messages.h" // withCommas

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Heights of a model, in its own units, that look right in the room (the viewer draws it at a
// twentieth of its size in a room 55 units high; our own head is 202 units tall).
constexpr double shortestHead = 50;
constexpr double tallestHead = 800;
// A model whose middle is further from the origin than this share of its largest side swings
// round as it turns.
constexpr double offCentreShare = 0.25;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// The numbers of a face's corner, in the order in which they are checked: the corner's element
// that holds it, its kind, whether it is checked when the file has no records of the kind, the
// kind's name in the plural, and the kind of finding for a number that names no record.
struct FaceNumber {
    int element;
    ModelPieceKind kind;
    bool withoutRecords;
    const char *plural;
    FindingKind finding;
};
constexpr FaceNumber faceNumbers[] = {
    {1, pieceVertex, true, "vertices", FindingKind::vertexNumber},
    {3, pieceNormal, false, "normals", FindingKind::normalNumber},
    {2, pieceTextureVertex, false, "texture vertices", FindingKind::textureNumber},
};

} // namespace

void checkCapacity(const ModelPass &pass) {
    // The lists in the order in which they are reported, and their kinds of finding.
    const std::pair<ModelPieceKind, FindingKind> capacities[] = {
        {pieceVertex, FindingKind::capacityVertices},
        {pieceTextureVertex, FindingKind::capacityTextureVertices},
        {pieceNormal, FindingKind::capacityNormals},
        {pieceFace, FindingKind::capacityFaces},
    };
    for (const auto &[kind, finding] : capacities) {
        if (pass.dropped[kind]) {
            pass.report->add(finding, pass.file, 0,
                             {withCommas(pass.counts[kind]), withCommas(pass.lastStored[kind])});
        }
    }
}

void checkFaceNumbers(const ModelPass &pass) {
    Report &report = *pass.report;
    const std::string &file = pass.file;
    const int textures = pass.counts[pieceTextureVertex], normals = pass.counts[pieceNormal];
    const int faceCount = f_celkem[loadedSlot];
    for (int f = 1; f <= faceCount; f++) {
        if (pass.faceReported[static_cast<size_t>(f)]) {
            continue;
        }
        const long line = pass.faceLine[static_cast<size_t>(f)];
        bool done[std::size(faceNumbers)] = {};
        for (int corner = 1; corner <= 3; corner++) {
            for (size_t k = 0; k < std::size(faceNumbers); k++) {
                const FaceNumber &number = faceNumbers[k];
                const int count = pass.counts[number.kind];
                const std::string why =
                    outOfRange(faces[loadedSlot][f][corner][number.element], count, number.plural);
                if ((number.withoutRecords || count > 0) && !why.empty() && !done[k]) {
                    report.add(number.finding, file, line,
                               {withCommas(f), std::to_string(corner), why});
                    done[k] = true;
                }
            }
        }
    }
    if (faceCount > 0 && normals == 0) {
        report.add(FindingKind::noNormals, file, 0);
    }
    if (faceCount > 0 && textures == 0) {
        report.add(FindingKind::noTextureVertices, file, 0);
    }
}

void checkModelSize(Report &report, const std::string &file, int storedVertices) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool any = false;
    for (int f = 1; f <= f_celkem[loadedSlot]; f++) {
        for (int corner = 1; corner <= 3; corner++) {
            const int v = faces[loadedSlot][f][corner][1];
            if (v < 1 || v > storedVertices) {
                continue;
            }
            for (int k = 0; k < 3; k++) {
                low[k] = std::min(low[k], static_cast<double>(vertex[loadedSlot][v][k + 1]));
                high[k] = std::max(high[k], static_cast<double>(vertex[loadedSlot][v][k + 1]));
            }
            any = true;
        }
    }
    if (!any) {
        return;
    }
    const double height = high[1] - low[1];
    const double largest = std::max({high[0] - low[0], height, high[2] - low[2]});
    if (height < shortestHead || height > tallestHead) {
        report.add(FindingKind::size, file, 0, {fourDigits(height)});
    }
    const double middle[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
                              (low[2] + high[2]) / 2};
    const double away =
        std::sqrt(middle[0] * middle[0] + middle[1] * middle[1] + middle[2] * middle[2]);
    if (away > offCentreShare * largest) {
        report.add(FindingKind::centre, file, 0,
                   {fourDigits(middle[0]), fourDigits(middle[1]), fourDigits(middle[2])});
    }
}
