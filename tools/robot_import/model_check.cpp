// robot-import check of the model file: the viewer's own reader takes it piece by piece, and
// this check says what it did with each line (counts, the end marker, lines it cuts, ignores or
// misreads), then looks at what it stored (face numbers that name no record, records beyond the
// capacity, the head's size and place), and adds its own notes on what the author of a file may
// have meant.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator> // std::size
#include <string>
#include <vector>

#include "assets/model.h" // modelPieceKind and the store
#include "check.h"
#include "check_files.h"
#include "check_report.h"
#include "check_wording.h"
#include "model_pieces.h" // readModelPieces
#include "robot_import.h" // counted, withCommas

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
// The model file, piece by piece as the viewer's reader takes it
// ---------------------------------------------------------------------------------------------

// A number as "%.4g" writes it: at most 11 characters (-1.798e+308).
std::string fourDigits(double value) {
    char text[16];
    (void)std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool allBlank(const std::string &text) {
    return std::all_of(text.begin(), text.end(), isBlank);
}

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

// A face number as written: an optional minus sign and digits.
bool isNumber(const std::string &text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (at >= text.size()) {
        return false;
    }
    for (; at < text.size(); at++) {
        if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> result;
    std::string word;
    for (const char c : text) {
        if (isBlank(c)) {
            if (!word.empty()) {
                result.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        result.push_back(word);
    }
    return result;
}

// A piece of a line as the reader reported it, with a copy of its text as the reader sees it
// (up to its first NUL byte).
struct Piece {
    ModelPiece reported;
    std::string text;
};

// What check gathers from the reader's reports of one model file.
struct ModelPass {
    Report *report = nullptr;
    std::string file;
    // The pieces of the line being read, and its number.
    std::vector<Piece> pieces;
    long line = 0;
    // By kind: the records that the reader counted, the highest number that it stored, and
    // whether it left any out.
    int counts[pieceFace + 1] = {};
    int lastStored[pieceFace + 1] = {};
    bool dropped[pieceFace + 1] = {};
    // The line of the end marker; 0 while there is none.
    long endLine = 0;
    // By face number (entry 0 unused): the line of each stored face, and whether its line was
    // already reported as written wrongly (so that its numbers are not reported again).
    std::vector<long> faceLine = std::vector<long>(faceCapacity, 0);
    std::vector<bool> faceReported = std::vector<bool>(faceCapacity, false);
};

// Checks the syntax of a face line as the reader will take it; returns true when the numbers
// it stores are not the ones written (so that they are not reported again as out of range).
bool checkFaceLine(Report &report, const std::string &file, long line, const std::string &text) {
    if (text.size() > 1 && !isBlank(text[1])) {
        report.add(FindingKind::faceNoBlank, file, line, {quoted(text)});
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
            report.add(FindingKind::vertexOther, pass.file, pass.line, {quoted(text)});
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
                   {quoted(content), content[0] == ' ' || content[0] == '\t'
                                         ? "with a blank"
                                         : "with a byte-order mark"});
    } else if (std::isupper(static_cast<unsigned char>(content[0])) != 0 &&
               looksLikeRecord(content, true)) {
        report.add(FindingKind::upperCase, file, line, {quoted(content)});
    }
}

// Checks the line whose pieces the reader has reported, and forgets them.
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

// Takes a piece that the reader reports: what it was taken for, and, at the end of its line,
// the line's findings.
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

// Reports the lines after the end marker that the reader would have taken for records, had it
// read them.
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

// ---------------------------------------------------------------------------------------------
// The model file, as the viewer's reader stored it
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

// Reports, for each face not reported already, the first corner whose vertex, normal or
// texture-vertex number names no record, and the numbers missing from the whole file.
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

// Size and place of the faces' vertices: the viewer draws the model at a twentieth of its size
// and turns it about its origin.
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

} // namespace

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
    // The lists in the order in which they are reported, and their kinds of finding.
    const std::pair<ModelPieceKind, FindingKind> capacities[] = {
        {pieceVertex, FindingKind::capacityVertices},
        {pieceTextureVertex, FindingKind::capacityTextureVertices},
        {pieceNormal, FindingKind::capacityNormals},
        {pieceFace, FindingKind::capacityFaces},
    };
    for (const auto &[kind, finding] : capacities) {
        if (pass.dropped[kind]) {
            report.add(finding, file, 0,
                       {withCommas(pass.counts[kind]), withCommas(pass.lastStored[kind])});
        }
    }
    checkFaceNumbers(pass);
    checkModelSize(report, file, pass.lastStored[pieceVertex]);
}
