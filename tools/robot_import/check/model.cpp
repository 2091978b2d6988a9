// robot-import check of the model file: the viewer's own reader takes it piece by piece, and
// this check says what it did with each line (line_check.h), then looks at what it stored
// (store_check.h), and adds its own notes on what the author of a file may have meant.
#include <cstdio>
#include <string>

#include "assets/model.h" // the store
#include "check/check.h"
#include "check/files.h"
#include "check/line_check.h"
#include "check/pieces.h" // readModelPieces
#include "check/report.h"
#include "check/store_check.h"
#include "messages.h" // counted

void checkModel(Report &report, const std::string &path, const std::string &file) {
    FileStatus status;
    FILE *stream = openForCheck(report, path, file, FindingKind::modelAbsent,
                                FindingKind::modelUnopened, status);
    if (stream == nullptr) {
        return;
    }
    // The viewer's own reader, as it runs at start-up.
    ModelPass pass;
    pass.report = &report;
    pass.file = file;
    const ModelReadEnd end = readModelPieces(loadedSlot, stream, takePiece, &pass);
    // The file was only read: a failure to close it loses nothing.
    (void)std::fclose(stream);
    if (!pass.pieces.empty()) {
        // The last line, without a newline.
        checkLine(pass);
    }
    if (!status.regular && (end == modelLengthUnknown || f_celkem[loadedSlot] == 0)) {
        report.add(FindingKind::modelNotRegular, file, 0);
        return;
    }
    if (end == modelLengthUnknown) {
        report.add(FindingKind::modelNoLength, file, 0);
        return;
    }

    std::printf(
        "%s: %s, %s, %s, %s; %s.\n", file.c_str(),
        counted(pass.counts[pieceVertex], "vertex", "vertices").c_str(),
        counted(pass.counts[pieceTextureVertex], "texture vertex", "texture vertices").c_str(),
        counted(pass.counts[pieceNormal], "normal", "normals").c_str(),
        counted(pass.counts[pieceFace], "face", "faces").c_str(),
        end == modelEndMarker ? "it ends with the end marker \"@\"" : "no end marker");

    if (end == modelEndMarker) {
        checkAfterEnd(pass, path);
    } else {
        report.add(FindingKind::noEnd, file, 0);
    }
    if (f_celkem[loadedSlot] == 0) {
        report.add(FindingKind::noFaces, file, 0);
    }
    checkCapacity(pass);
    checkFaceNumbers(pass);
    checkModelSize(report, file, pass.lastStored[pieceVertex]);
}
