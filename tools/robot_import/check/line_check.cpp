// robot-import check of the model file's lines, as the viewer's reader takes them.
#include "check/line_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "check/text.h"
#include "check/wording.h"
#include "messages.h" // counted

namespace {

// True when `text` begins as a record of the dialect does: a piece that the reader takes for a
// record (`upperCase`: once its letters are made lower case), its letters followed by a blank,
// a number or the end of the line.
bool looksLikeRecord(const std::string &text, bool upperCase) {
    std::string t = text.substr(0, 3);
    if (upperCase) {
        std::transform(t.begin(), t.end(), t.begin(),
                       [](char c) { return static_cast<char>(std::tolower(c)); });
    }
    const ModelPieceKind kind = modelPieceKind(t.c_str());
    if (kind == pieceIgnored || kind == pieceEndMarker) {
        return kind == pieceEndMarker;
    }
    const size_t letters = kind == pieceTextureVertex || kind == pieceNormal ? 2 : 1;
    const char next = letters < t.size() ? t[letters] : '\0';
    return next == '\0' || isBlank(next) || std::isdigit(static_cast<unsigned char>(next)) != 0 ||
           next == '-';
}

// Checks the syntax of a face line as the reader will take it; returns true when the numbers
// it stores are not the ones written (so that they are not reported again as out of range).
bool checkFaceLine(Report &report, const std::string &file, long line, const std::string &text) {
    if (text.size() > 1 && !isBlank(text[1])) {
        report.add(FindingKind::faceNoBlank, file, line, {shownLine(text)});
        return true;
    }
    const std::vector<std::string> corners = words(text.substr(1));
    bool wrong = false;
    if (corners.size() > 3) {
        report.add(FindingKind::faceCorners, file, line, {std::to_string(corners.size())});
    } else if (corners.size() < 3) {
        report.add(FindingKind::faceFewCorners, file, line,
                   {counted(static_cast<long long>(corners.size()), "corner", "corners")});
        wrong = true;
    }
    for (size_t k = 0; k < corners.size() && k < 3; k++) {
        const std::vector<std::string> numbers = split(corners[k], '/');
        const bool full =
            numbers.size() == 3 && std::all_of(numbers.begin(), numbers.end(), isNumber);
        if (!full) {
            report.add(FindingKind::faceForm, file, line, {corners[k]});
            return true;
        }
    }
    return wrong;
}

// Checks a line of the model file that the reader takes as one record (its first piece).
void checkRecordLine(ModelPass &pass, const Piece &piece) {
    Report &report = *pass.report;
    const std::string &text = piece.text;
    switch (piece.reported.kind) {
    case pieceVertex: {
        const char second = text.size() > 1 ? text[1] : '\0';
        if (!(isBlank(second) || second == '\0' || second == '-' || second == '+' ||
              second == '.' || std::isdigit(static_cast<unsigned char>(second)) != 0)) {
            report.add(FindingKind::vertexOther, pass.file, pass.line, {shownLine(text)});
        } else if (piece.reported.stored && piece.reported.fields < 3) {
            report.add(FindingKind::vertexNumbers, pass.file, pass.line);
        }
        break;
    }
    case pieceTextureVertex:
        if (piece.reported.stored && piece.reported.fields < 2) {
            report.add(FindingKind::textureNumbers, pass.file, pass.line);
        }
        break;
    case pieceNormal: {
        // The normal as stored.
        const float *n = piece.reported.stored ? Nvector[loadedSlot][piece.reported.number]
                                               : Nvector[loadedSlot][0];
        if (piece.reported.stored && piece.reported.fields < 3) {
            report.add(FindingKind::normalNumbers, pass.file, pass.line);
        } else if (piece.reported.stored && n[1] == 0 && n[2] == 0 && n[3] == 0) {
            report.add(FindingKind::normalZero, pass.file, pass.line);
        }
        break;
    }
    case pieceFace:
        if (checkFaceLine(report, pass.file, pass.line, text) && piece.reported.stored) {
            pass.faceReported[static_cast<size_t>(piece.reported.number)] = true;
        }
        break;
    case pieceEndMarker:
    case pieceIgnored: break;
    }
}

// Reports a line that the reader read in several pieces, when it takes one of them for a
// record and the pieces after the first are not all blank, and marks the line's faces as
// reported. Returns true when it reported the line.
bool checkLongLine(ModelPass &pass) {
    std::string rest;
    ModelPieceKind restKind = pieceIgnored;
    for (size_t p = 1; p < pass.pieces.size(); p++) {
        rest += pass.pieces[p].text;
        if (restKind == pieceIgnored) {
            restKind = pass.pieces[p].reported.kind;
        }
    }
    const ModelPieceKind kind = pass.pieces[0].reported.kind;
    if (allBlank(rest) || (kind == pieceIgnored && restKind == pieceIgnored)) {
        return false;
    }
    pass.report->add(FindingKind::longLine, pass.file, pass.line,
                     {std::to_string(lineReadLimit - 1), longLineText(kind, restKind)});
    for (const Piece &piece : pass.pieces) {
        if (piece.reported.kind == pieceFace && piece.reported.stored) {
            pass.faceReported[static_cast<size_t>(piece.reported.number)] = true;
        }
    }
    return true;
}

// Reports a line that the reader ignores but that was meant as a record: indented, after a
// byte-order mark, or written in upper case.
void checkIgnoredLine(Report &report, const std::string &file, long line,
                      const std::string &content) {
    size_t start = 0;
    if (content.rfind("\xef\xbb\xbf", 0) == 0) {
        start = 3;
    }
    while (start < content.size() && (content[start] == ' ' || content[start] == '\t')) {
        start++;
    }
    const std::string trimmed = content.substr(start);
    if (start > 0 && looksLikeRecord(trimmed, false)) {
        report.add(FindingKind::indented, file, line,
                   {shownLine(content), content[0] == ' ' || content[0] == '\t'
                                            ? "with a blank"
                                            : "with a byte-order mark"});
    } else if (std::isupper(static_cast<unsigned char>(content[0])) != 0 &&
               looksLikeRecord(content, true)) {
        report.add(FindingKind::upperCase, file, line, {shownLine(content)});
    }
}

} // namespace

void checkLine(ModelPass &pass) {
    const Piece &first = pass.pieces[0];
    const bool nul = std::any_of(pass.pieces.begin(), pass.pieces.end(), [](const Piece &piece) {
        return static_cast<int>(piece.text.size()) < piece.reported.bytes;
    });
    if (nul && first.reported.kind != pieceIgnored) {
        pass.report->add(FindingKind::nul, pass.file, pass.line);
    }
    if (!checkLongLine(pass)) {
        if (first.reported.kind == pieceIgnored) {
            checkIgnoredLine(*pass.report, pass.file, pass.line, first.text);
        } else {
            checkRecordLine(pass, first);
        }
    }
    pass.pieces.clear();
}

void takePiece(const ModelPiece *reported, void *context) {
    ModelPass &pass = *static_cast<ModelPass *>(context);
    Piece piece = {*reported, reported->text};
    // The reader's text lives only as long as the call.
    piece.reported.text = nullptr;
    const ModelPieceKind kind = reported->kind;
    pass.line = reported->line;
    if (kind != pieceIgnored && kind != pieceEndMarker) {
        pass.counts[kind] = reported->number;
        if (reported->stored) {
            pass.lastStored[kind] = reported->number;
        } else {
            pass.dropped[kind] = true;
        }
    }
    if (kind == pieceFace && reported->stored) {
        pass.faceLine[static_cast<size_t>(reported->number)] = pass.line;
    }
    if (kind == pieceEndMarker) {
        pass.endLine = pass.line;
    }
    pass.pieces.push_back(piece);
    if (reported->lineEnds) {
        checkLine(pass);
    }
}

void checkAfterEnd(ModelPass &pass, const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    std::string content;
    long line = 0, records = 0, first = 0;
    while (std::getline(stream, content)) {
        line++;
        const ModelPieceKind kind = modelPieceKind(content.c_str());
        if (line > pass.endLine && kind != pieceIgnored && kind != pieceEndMarker) {
            records++;
            first = first == 0 ? line : first;
        }
    }
    if (records > 0) {
        pass.report->add(FindingKind::afterEnd, pass.file, first,
                         {counted(records, "record", "records")});
    }
}
