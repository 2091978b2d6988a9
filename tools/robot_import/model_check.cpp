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
        report.problem("face-no-blank", file, line,
                       quoted(text) + " has no blank after \"f\": the viewer reads only its "
                                      "first number, and draws the face as a point or a line");
        return true;
    }
    const std::vector<std::string> corners = words(text.substr(1));
    bool wrong = false;
    if (corners.size() > 3) {
        report.problem("face-corners", file, line,
                       "a face with " + std::to_string(corners.size()) +
                           " corners: the viewer keeps the first three and drops the rest "
                           "(write triangles only)");
    } else if (corners.size() < 3) {
        report.problem("face-few-corners", file, line,
                       "a face with " +
                           counted(static_cast<long long>(corners.size()), "corner", "corners") +
                           ": the viewer puts the missing corners at the model's origin");
        wrong = true;
    }
    for (size_t k = 0; k < corners.size() && k < 3; k++) {
        const std::vector<std::string> numbers = split(corners[k], '/');
        const bool full =
            numbers.size() == 3 && std::all_of(numbers.begin(), numbers.end(), isNumber);
        if (!full) {
            report.problem("face-form", file, line,
                           "corner \"" + corners[k] +
                               "\" is not written vertex/texture vertex/normal: the viewer needs "
                               "all three numbers in every corner, and takes the numbers after "
                               "it for the wrong things");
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
            report.problem("vertex-other", pass.file, pass.line,
                           quoted(text) + " is not a vertex, but the viewer takes every line "
                                          "that begins with \"v\" (other than \"vt\" and \"vn\") "
                                          "for one: the vertices after it get the wrong numbers");
        } else if (piece.reported.stored && piece.reported.fields < 3) {
            report.problem("vertex-numbers", pass.file, pass.line,
                           "a vertex with fewer than three numbers: the viewer takes the missing "
                           "ones as 0");
        }
        break;
    }
    case pieceTextureVertex:
        if (piece.reported.stored && piece.reported.fields < 2) {
            report.note("texture-numbers", pass.file, pass.line,
                        "a texture vertex with fewer than two numbers: the viewer takes the "
                        "missing ones as 0 (it does not texture the head, so this does not show)");
        }
        break;
    case pieceNormal: {
        // The normal as stored.
        const float *n = piece.reported.stored ? Nvector[loadedSlot][piece.reported.number]
                                               : Nvector[loadedSlot][0];
        if (piece.reported.stored && piece.reported.fields < 3) {
            report.problem("normal-numbers", pass.file, pass.line,
                           "a normal with fewer than three numbers: the viewer takes the missing "
                           "ones as 0, and lights the corners that use it wrongly");
        } else if (piece.reported.stored && n[1] == 0 && n[2] == 0 && n[3] == 0) {
            report.problem("normal-zero", pass.file, pass.line,
                           "the normal (0, 0, 0) has no direction: the corners that use it are "
                           "lit wrongly");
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
    pass.report->problem("long-line", pass.file, pass.line, longLineText(kind, restKind));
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
        report.problem("indented", file, line,
                       quoted(content) + " does not begin with its letter (it begins " +
                           (content[0] == ' ' || content[0] == '\t' ? "with a blank"
                                                                    : "with a byte-order mark") +
                           "): the viewer ignores the line");
    } else if (std::isupper(static_cast<unsigned char>(content[0])) != 0 &&
               looksLikeRecord(content, true)) {
        report.problem("upper-case", file, line,
                       quoted(content) +
                           " begins with an upper-case letter: the viewer ignores the "
                           "line (it takes only \"v\", \"vt\", \"vn\" and \"f\")");
    }
}

// Checks the line whose pieces the reader has reported, and forgets them.
void checkLine(ModelPass &pass) {
    const Piece &first = pass.pieces[0];
    const bool nul = std::any_of(pass.pieces.begin(), pass.pieces.end(), [](const Piece &piece) {
        return static_cast<int>(piece.text.size()) < piece.reported.bytes;
    });
    if (nul && first.reported.kind != pieceIgnored) {
        pass.report->problem(
            "nul", pass.file, pass.line,
            "the line holds a NUL byte: the viewer reads nothing of the line after it");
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
        pass.report->problem("after-end", pass.file, first,
                             counted(records, "record", "records") +
                                 " after the end marker (\"@\"), from here on: the viewer never "
                                 "reads them");
    }
}

// ---------------------------------------------------------------------------------------------
// The model file, as the viewer's reader stored it
// ---------------------------------------------------------------------------------------------

// The numbers of a face's corner, in the order in which they are checked, and what the viewer
// does with a number that names no record: the corner's element that holds it, its kind,
// whether it is checked when the file has no records of the kind, and the finding's words.
struct FaceNumber {
    int element;
    ModelPieceKind kind;
    bool withoutRecords;
    const char *plural, *tag, *noun, *effect;
    bool problem;
};
constexpr FaceNumber faceNumbers[] = {
    {1, pieceVertex, true, "vertices", "vertex-number", "vertex",
     ": the viewer draws that corner at the model's origin", true},
    {3, pieceNormal, false, "normals", "normal-number", "normal",
     ": the viewer gives that corner no normal, and lights it wrongly", true},
    {2, pieceTextureVertex, false, "texture vertices", "texture-number", "texture vertex",
     " (the viewer does not texture the head, so this does not show)", false},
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
                    report.add(number.tag, number.problem, file, line,
                               "face " + withCommas(f) + ", corner " + std::to_string(corner) +
                                   ": " + number.noun + " " + why + number.effect);
                    done[k] = true;
                }
            }
        }
    }
    if (faceCount > 0 && normals == 0) {
        report.problem(
            "no-normals", file, 0,
            "the file has no normals (\"vn\" lines): every corner gets the normal (0, 0, 0), "
            "and the viewer lights the head wrongly");
    }
    if (faceCount > 0 && textures == 0) {
        report.note(
            "no-texture-vertices", file, 0,
            "the file has no texture vertices (\"vt\" lines); the viewer does not texture the "
            "head, so this does not show, but every corner should still name one");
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
    // "%.4g" writes at most 11 characters a number (-1.798e+308): both texts fit.
    char text[256];
    if (height < shortestHead || height > tallestHead) {
        (void)std::snprintf(
            text, sizeof text,
            "the head is %.4g units tall; the viewer draws it at a twentieth of that in "
            "a room 55 units high, so about 200 is right (robot-import model scales "
            "it)",
            height);
        report.note("size", file, 0, text);
    }
    const double middle[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
                              (low[2] + high[2]) / 2};
    const double away =
        std::sqrt(middle[0] * middle[0] + middle[1] * middle[1] + middle[2] * middle[2]);
    if (away > offCentreShare * largest) {
        (void)std::snprintf(
            text, sizeof text,
            "the head's middle is at (%.4g, %.4g, %.4g), away from the origin about which the "
            "viewer turns it, so it swings round as it turns (robot-import model "
            "centres it)",
            middle[0], middle[1], middle[2]);
        report.note("centre", file, 0, text);
    }
}

} // namespace

void checkModel(Report &report, const std::string &path, const std::string &file) {
    FileStatus status;
    FILE *stream = openForCheck(report, path, file, "model-missing", noRobotText, status);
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
        report.problem("not-regular", file, 0,
                       "this is not a regular file (a directory, a pipe or a device): the viewer "
                       "reads no head from it, and shows the room without a robot");
        return;
    }
    if (end == modelLengthUnknown) {
        report.problem("no-length", file, 0,
                       "its length cannot be known: the viewer reads nothing from it, and shows "
                       "the room without a robot");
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
        report.problem(
            "no-end", file, 0,
            "the file has no end marker (a line that begins with \"@\"): the viewer reads to "
            "the end of the file and uses it all, but the file is not complete; add "
            "a line \"@\" at the end");
    }
    if (f_celkem[loadedSlot] == 0) {
        report.problem("no-faces", file, 0, std::string("the file has no faces: ") + noRobotText);
    }
    const struct {
        const char *plural;
        const char *effect;
        ModelPieceKind kind;
        bool problem;
    } capacities[] = {
        {"vertices", "corners that use the others are drawn at the model's origin", pieceVertex,
         true},
        {"texture vertices", "the viewer does not texture the head, so this does not show",
         pieceTextureVertex, false},
        {"normals", "corners that use the others are lit wrongly", pieceNormal, true},
        {"faces", "the head has holes", pieceFace, true},
    };
    for (const auto &c : capacities) {
        if (pass.dropped[c.kind]) {
            report.add("capacity", c.problem, file, 0,
                       "the file has " + withCommas(pass.counts[c.kind]) + " " + c.plural +
                           ", more than the " + withCommas(pass.lastStored[c.kind]) +
                           " the viewer holds: it leaves out the rest, and " + c.effect +
                           " (robot-import model simplifies a model to fit)");
        }
    }
    checkFaceNumbers(pass);
    checkModelSize(report, file, pass.lastStored[pieceVertex]);
}
