// robot-import check: a table of asset directories, each with one thing wrong (or nothing),
// checked by the real tool; each must give exactly the right findings, by tag and line, and
// the right exit status. A table of directories with problems and notes mixed, whose summary
// must count the problems shown. And the command line: help, and usage errors with status 2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bmp_bytes.h"
#include "endless_fifo.h"
#include "files.h"
#include "import_support.h"
#include "process.h"

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture files
// ---------------------------------------------------------------------------------------------

// A good model in the viewer's dialect: a tetrahedron 200 units tall, centred on the origin.
// Lines 1-4 vertices, 5-7 texture vertices, 8-11 normals, 12-15 faces, 16 the end marker.
std::vector<std::string> goodModel() {
    return {"v 0 100 0",
            "v -100 -100 100",
            "v 100 -100 100",
            "v 0 -100 -100",
            "vt 0 0",
            "vt 1 0",
            "vt 0 1",
            "vn 0 0.4472 0.8944",
            "vn 0.8165 0.4082 -0.4082",
            "vn -0.8165 0.4082 -0.4082",
            "vn 0 -1 0",
            "f 1/1/1 2/2/1 3/3/1",
            "f 1/1/2 3/2/2 4/3/2",
            "f 1/1/3 4/2/3 2/3/3",
            "f 2/1/4 4/2/4 3/3/4",
            "@"};
}

std::string joined(const std::vector<std::string> &lines, const std::string &end = "\n") {
    std::string text;
    for (const std::string &line : lines) {
        text += line + end;
    }
    return text;
}

// The good model with line `number` (from 1) replaced by `text`.
std::string withLine(int number, const std::string &text) {
    std::vector<std::string> lines = goodModel();
    lines[static_cast<size_t>(number - 1)] = text;
    return joined(lines);
}

// The good model with `text` inserted as line `number`.
std::string withInserted(int number, const std::string &text) {
    std::vector<std::string> lines = goodModel();
    lines.insert(lines.begin() + (number - 1), text);
    return joined(lines);
}

std::string withoutLines(int first, int last) {
    std::vector<std::string> lines = goodModel();
    lines.erase(lines.begin() + (first - 1), lines.begin() + last);
    return joined(lines);
}

// The good model with `count` more records of the kind of `line` before its faces.
std::string withMore(const std::string &line, int count, bool faceRecords) {
    std::vector<std::string> lines = goodModel();
    lines.insert(lines.begin() + (faceRecords ? 15 : 11), static_cast<size_t>(count), line);
    return joined(lines);
}

// Every vertex of the good model moved by `offset` along x and scaled by `scale`.
std::string movedModel(double scale, double offset) {
    const double positions[4][3] = {
        {0, 100, 0}, {-100, -100, 100}, {100, -100, 100}, {0, -100, -100}};
    std::vector<std::string> lines = goodModel();
    for (int v = 0; v < 4; v++) {
        // Three numbers of at most 13 characters each (-1.79769e+308): the line fits.
        char text[128];
        (void)std::snprintf(text, sizeof text, "v %g %g %g", positions[v][0] * scale + offset,
                            positions[v][1] * scale, positions[v][2] * scale);
        lines[static_cast<size_t>(v)] = text;
    }
    return joined(lines);
}

std::string image(int32_t width, int32_t height, size_t dataBytes, uint16_t bits = 24) {
    return header(width, height, bits) + std::string(dataBytes, '\x5a');
}

const std::string goodImage = image(4, 4, 48);

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

struct CheckCase {
    const char *name = "";
    std::string model = joined(goodModel()); // head.obj
    std::string picture = goodImage;         // wall7.bmp
    bool noModel = false, noImage = false, imageIsDirectory = false;
    // What head.obj or wall7.bmp is a link to, instead of a file ("" for none).
    std::string modelLink, imageLink;
    // head.obj is a FIFO that no one writes to: opening it as the viewer does would wait.
    bool modelIsSilentFifo = false;
    int status = 0;
    // Every finding of the report, as "FILE[:LINE]: problem|note [tag]".
    std::vector<std::string> findings;
    // Lines that must be in the report as they stand: the counts, and the verdict.
    std::vector<std::string> words;
};

void PrintTo(const CheckCase &c, std::ostream *out) {
    *out << c.name;
}

CheckCase modelCase(const char *name, std::string model, int status,
                    std::vector<std::string> findings, std::vector<std::string> words = {}) {
    CheckCase c;
    c.name = name;
    c.model = std::move(model);
    c.status = status;
    c.findings = std::move(findings);
    c.words = std::move(words);
    return c;
}

CheckCase imageCase(const char *name, std::string picture, int status,
                    std::vector<std::string> findings, std::vector<std::string> words = {}) {
    CheckCase c;
    c.name = name;
    c.picture = std::move(picture);
    c.status = status;
    c.findings = std::move(findings);
    c.words = std::move(words);
    return c;
}

const std::string fine = "Both files are fine: the viewer will show them as they are.";

// The findings in a report, each as "FILE[:LINE]: problem|note [tag]", sorted; the lines that
// count the findings of a kind beyond those shown ("... and 3 more lines like the above") are
// left out.
std::vector<std::string> findingsIn(const std::string &report) {
    std::vector<std::string> found;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tag = line.rfind(" [");
        if (tag == std::string::npos || line.back() != ']') {
            continue;
        }
        for (const std::string label : {"problem", "note"}) {
            const size_t at = line.find(": " + label + ": ");
            if (at != std::string::npos && at < tag && line.find(' ') > at &&
                line.compare(at + label.size() + 4, 8, "... and ") != 0) {
                found.push_back(line.substr(0, at) + ": " + label + line.substr(tag));
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<CheckCase> checkCases() {
    std::vector<CheckCase> cases;
    cases.push_back(
        modelCase("GoodFiles", joined(goodModel()), 0, {},
                  {"head.obj: 4 vertices, 3 texture vertices, 4 normals, 4 faces; it "
                   "ends with the end marker \"@\".",
                   "wall7.bmp: 4 x 4 pixels, 24 bits a pixel: the viewer loads it.", fine}));
    cases.push_back(modelCase("WindowsLineEnds", joined(goodModel(), "\r\n"), 0, {}, {fine}));

    // The model file: what the viewer shows no robot for.
    CheckCase missing = modelCase("ModelMissing", "", 1, {"head.obj: problem [model-missing]"},
                                  {"1 problem: the viewer will not show these files as they "
                                   "are meant."});
    missing.noModel = true;
    cases.push_back(missing);
    // A device that never ends, which the viewer reads no further than its length, 0.
    CheckCase device = modelCase("ModelIsADevice", "", 1, {"head.obj: problem [not-regular]"});
    device.noModel = true;
    device.modelLink = "/dev/zero";
    cases.push_back(device);
    CheckCase silentFifo =
        modelCase("ModelIsAPipeWithoutWriter", "", 1, {"head.obj: problem [not-regular]"});
    silentFifo.noModel = true;
    silentFifo.modelIsSilentFifo = true;
    cases.push_back(silentFifo);
    cases.push_back(modelCase("EndMarkerFirst", withInserted(1, "@"), 1,
                              {"head.obj:2: problem [after-end]", "head.obj: problem [no-faces]"},
                              {"head.obj: 0 vertices"}));
    cases.push_back(modelCase("NoEndMarker", withoutLines(16, 16), 1,
                              {"head.obj: problem [no-end]"}, {"faces; no end marker."}));
    cases.push_back(modelCase("RecordsAfterEnd",
                              joined(goodModel()) + "f 1/1/1 2/2/2 3/3/3\nv 1 2 3\n", 1,
                              {"head.obj:17: problem [after-end]"}));

    // Face numbers that name no record.
    cases.push_back(modelCase("VertexNumberBeyondCount", withLine(13, "f 1/1/2 3/2/2 9/3/2"), 1,
                              {"head.obj:13: problem [vertex-number]"}));
    cases.push_back(modelCase("NegativeNumber", withLine(12, "f -4/1/1 2/2/1 3/3/1"), 1,
                              {"head.obj:12: problem [vertex-number]"}));
    cases.push_back(modelCase("NumberBeyondCapacity", withLine(12, "f 12000/1/1 2/2/1 3/3/1"), 1,
                              {"head.obj:12: problem [vertex-number]"}));
    cases.push_back(modelCase("NormalNumberBeyondCount", withLine(14, "f 1/1/3 4/2/3 2/3/5"), 1,
                              {"head.obj:14: problem [normal-number]"}));
    cases.push_back(
        modelCase("NoNormals", withoutLines(8, 11), 1, {"head.obj: problem [no-normals]"}));
    cases.push_back(
        modelCase("ZeroNormal", withLine(8, "vn 0 0 0"), 1, {"head.obj:8: problem [normal-zero]"}));
    // Only a note: the viewer does not texture the head.
    cases.push_back(modelCase("TextureNumberBeyondCount", withLine(12, "f 1/7/1 2/2/1 3/3/1"), 0,
                              {"head.obj:12: note [texture-number]"}, {fine}));

    // Faces written otherwise than as three v/vt/vn corners.
    cases.push_back(modelCase("QuadFace", withLine(12, "f 1/1/1 2/2/1 3/3/1 4/1/1"), 1,
                              {"head.obj:12: problem [face-corners]"}));
    cases.push_back(modelCase("CornerWithoutTextureVertex", withLine(12, "f 1//1 2//1 3//1"), 1,
                              {"head.obj:12: problem [face-form]"}));
    cases.push_back(modelCase("CornerOfVertexAlone", withLine(12, "f 1 2 3"), 1,
                              {"head.obj:12: problem [face-form]"}));
    cases.push_back(modelCase("TwoCorners", withLine(12, "f 1/1/1 2/2/1"), 1,
                              {"head.obj:12: problem [face-few-corners]"}));
    cases.push_back(modelCase("NoBlankAfterF", withLine(12, "f1/1/1 2/2/1 3/3/1"), 1,
                              {"head.obj:12: problem [face-no-blank]"}));
    std::vector<std::string> quads = goodModel();
    for (int k = 0; k < 8; k++) {
        quads.insert(quads.begin() + 15, "f 1/1/1 2/2/1 3/3/1 4/1/1");
    }
    cases.push_back(
        modelCase("ManyLinesOfOneKind", joined(quads), 1,
                  {"head.obj:16: problem [face-corners]", "head.obj:17: problem [face-corners]",
                   "head.obj:18: problem [face-corners]", "head.obj:19: problem [face-corners]",
                   "head.obj:20: problem [face-corners]"},
                  {"head.obj: problem: ... and 3 more lines like the above "
                   "[face-corners]",
                   "8 problems"}));

    // Lines the viewer ignores or misreads. Without its line 2, the model has three vertices,
    // and the faces that use the fourth (lines 13 to 15) name none.
    const std::vector<std::string> noFourthVertex = {"head.obj:13: problem [vertex-number]",
                                                     "head.obj:14: problem [vertex-number]",
                                                     "head.obj:15: problem [vertex-number]"};
    const auto plus = [](std::vector<std::string> list, const std::vector<std::string> &more) {
        list.insert(list.end(), more.begin(), more.end());
        return list;
    };
    cases.push_back(modelCase("IndentedVertex", withLine(2, "  v -100 -100 100"), 1,
                              plus({"head.obj:2: problem [indented]"}, noFourthVertex)));
    cases.push_back(modelCase("UpperCaseVertex", withLine(2, "V -100 -100 100"), 1,
                              plus({"head.obj:2: problem [upper-case]"}, noFourthVertex)));
    // Without its first vertex, the head left is flat and off the origin.
    cases.push_back(modelCase(
        "ByteOrderMark", "\xef\xbb\xbf" + joined(goodModel()), 1,
        plus({"head.obj:1: problem [indented]", "head.obj: note [size]", "head.obj: note [centre]"},
             noFourthVertex),
        {"with a byte-order mark"}));
    cases.push_back(modelCase("ParameterVertex", withInserted(5, "vp 0.5 0.5"), 1,
                              {"head.obj:5: problem [vertex-other]"}));
    cases.push_back(modelCase("VertexWithTwoNumbers", withLine(1, "v 0 100"), 1,
                              {"head.obj:1: problem [vertex-numbers]"}));
    cases.push_back(modelCase("TextureVertexWithOneNumber", withLine(5, "vt 0"), 0,
                              {"head.obj:5: note [texture-numbers]"}));
    cases.push_back(modelCase("NormalWithTwoNumbers", withLine(11, "vn 0 -1"), 1,
                              {"head.obj:11: problem [normal-numbers]"}));
    // The NUL byte hides the rest of line 1 from the viewer; the lines after it keep their
    // numbers.
    cases.push_back(
        modelCase("NulByte", withLine(14, "f 1/1/3 4/2/3 2/3/5").replace(9, 1, "\0 x\n"s), 1,
                  {"head.obj:1: problem [nul]", "head.obj:14: problem [normal-number]"}));
    cases.push_back(
        modelCase("LongFaceLine", withLine(12, "f 1/1/1 2/2/1" + std::string(120, ' ') + "3/3/1"),
                  1, {"head.obj:12: problem [long-line]"},
                  {"head.obj:12: problem: the line is longer than 126 characters: the viewer "
                   "takes only the first 126 for a face, and loses the rest [long-line]"}));
    cases.push_back(
        modelCase("LongCommentHidingAFace",
                  withInserted(1, "#" + std::string(125, 'x') + "f 1/1/1 2/2/1 3/3/1"), 1,
                  {"head.obj:1: problem [long-line]"},
                  {"the viewer cuts it in pieces of 126, and takes a later piece for a face"}));
    cases.push_back(
        modelCase("LongCommentAlone", withInserted(1, "#" + std::string(200, 'x')), 0, {}, {fine}));

    // Over the capacity.
    cases.push_back(modelCase("TooManyVertices", withMore("v 1 1 1", 10000, false), 1,
                              {"head.obj: problem [capacity]"},
                              {"head.obj: problem: the file has 10,004 vertices, more than the "
                               "9,999 the viewer holds"}));
    cases.push_back(
        modelCase("TooManyFaces", withMore("f 1/1/1 2/2/1 3/3/1", 20000, true), 1,
                  {"head.obj: problem [capacity]"},
                  {"head.obj: 4 vertices, 3 texture vertices, 4 normals, 20,004 faces",
                   "the file has 20,004 faces, more than the 19,999 the viewer holds"}));

    // Notes on size and place.
    cases.push_back(modelCase("SmallModel", movedModel(0.01, 0), 0, {"head.obj: note [size]"},
                              {"head.obj: note: the head is 2 units tall", fine}));
    cases.push_back(modelCase("OffCentre", movedModel(1, 500), 0, {"head.obj: note [centre]"},
                              {"the head's middle is at (500, 0, 0)", fine}));

    // The wall image: what the viewer ends at start-up for.
    CheckCase noImage = imageCase("ImageMissing", "", 1, {"wall7.bmp: problem [image-missing]"});
    noImage.noImage = true;
    cases.push_back(noImage);
    CheckCase directory =
        imageCase("ImageIsADirectory", "", 1, {"wall7.bmp: problem [not-regular]"});
    directory.noImage = true;
    directory.imageIsDirectory = true;
    cases.push_back(directory);
    CheckCase imageDevice =
        imageCase("ImageIsADevice", "", 1, {"wall7.bmp: problem [not-regular]"});
    imageDevice.noImage = true;
    imageDevice.imageLink = "/dev/zero";
    cases.push_back(imageDevice);
    cases.push_back(imageCase(
        "ShorterThanHeader", goodImage.substr(0, 53), 1, {"wall7.bmp: problem [short-header]"},
        {"wall7.bmp: the viewer cannot load it.",
         "the file is 53 bytes long, shorter than the 54-byte header: the viewer ends "
         "at start-up, before it draws anything, without a message (exit status 0)"}));
    cases.push_back(imageCase("ThirtyTwoBits", image(4, 4, 64, 32), 1,
                              {"wall7.bmp: problem [bits]"},
                              {"the image has 32 bits a pixel; the viewer takes only 24"}));
    cases.push_back(imageCase("WidthZero", image(0, 4, 48), 1, {"wall7.bmp: problem [sides]"}));
    cases.push_back(imageCase("TopDown", image(4, -4, 48), 1, {"wall7.bmp: problem [sides]"},
                              {"the image's height is negative (4 x -4"}));
    cases.push_back(
        imageCase("TooLarge", image(65536, 65536, 0), 1, {"wall7.bmp: problem [too-large]"}));
    cases.push_back(imageCase("ShortPixelData", image(4, 4, 47), 1,
                              {"wall7.bmp: problem [short-pixels]"},
                              {"the file holds 47 bytes of pixels after the header, fewer than "
                               "the 4 x 4 x 3 = 48 it needs"}));

    // Images the viewer loads and shows wrongly.
    cases.push_back(imageCase("PaddedRows", image(2, 2, 16), 1, {"wall7.bmp: problem [padding]"},
                              {"wall7.bmp: 2 x 2 pixels", "1 problem"}));
    cases.push_back(imageCase("PixelsAfterPalette", withField(image(4, 4, 48 + 1024), 10, 1078, 4),
                              1, {"wall7.bmp: problem [data-offset]"}));
    cases.push_back(imageCase("Compressed", withField(goodImage, 30, 1, 4), 1,
                              {"wall7.bmp: problem [compression]"}));
    cases.push_back(
        imageCase("NotPowersOfTwo", image(12, 4, 144), 1, {"wall7.bmp: problem [power-of-two]"}));
    cases.push_back(imageCase("PaddedAndNotPowersOfTwo", image(3, 2, 24), 1,
                              {"wall7.bmp: problem [padding]", "wall7.bmp: problem [power-of-two]"},
                              {"2 problems"}));

    // Notes only.
    cases.push_back(
        imageCase("PackedRows", image(2, 2, 12), 0, {"wall7.bmp: note [padding]"}, {fine}));
    cases.push_back(imageCase("Over1024", image(2048, 4, size_t{2048} * 4 * 3), 0,
                              {"wall7.bmp: note [large]"}, {fine}));
    cases.push_back(imageCase("NoSignature", withField(goodImage, 0, 'X' | 'Y' << 8, 2), 0,
                              {"wall7.bmp: note [signature]"}, {fine}));
    return cases;
}

class CheckTable : public testing::TestWithParam<CheckCase> {};

// The report holds exactly the findings of the case, and its lines; the status is its status;
// nothing is said on standard error, and the files are left as they were.
TEST_P(CheckTable, ReportsWhatTheViewerWillShow) {
    const CheckCase &c = GetParam();
    const TempDir dir;
    if (!c.noModel) {
        writeFile(dir.file("head.obj"), c.model);
    }
    if (!c.noImage) {
        writeFile(dir.file("wall7.bmp"), c.picture);
    }
    if (c.imageIsDirectory) {
        ASSERT_EQ(mkdir(dir.file("wall7.bmp").c_str(), 0700), 0);
    }
    if (c.modelIsSilentFifo) {
        ASSERT_EQ(mkfifo(dir.file("head.obj").c_str(), 0600), 0);
    }
    if (!c.modelLink.empty()) {
        ASSERT_EQ(symlink(c.modelLink.c_str(), dir.file("head.obj").c_str()), 0);
    }
    if (!c.imageLink.empty()) {
        ASSERT_EQ(symlink(c.imageLink.c_str(), dir.file("wall7.bmp").c_str()), 0);
    }

    const ToolRun run = runImport({"check"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> findings = c.findings;
    std::sort(findings.begin(), findings.end());
    EXPECT_EQ(findingsIn(run.out), findings) << run.out;
    for (const std::string &words : c.words) {
        EXPECT_NE(run.out.find(words), std::string::npos) << "\"" << words << "\" not in:\n"
                                                          << run.out;
    }
    if (!c.noModel) {
        EXPECT_EQ(readFile(dir.file("head.obj")), c.model);
    }
}

INSTANTIATE_TEST_SUITE_P(Directories, CheckTable, testing::ValuesIn(checkCases()),
                         [](const testing::TestParamInfo<CheckCase> &info) {
                             return std::string(info.param.name);
                         });

// A head.obj that a writer feeds without end, through a pipe: check neither hangs nor reads it,
// and says, as the viewer's reader finds, that the viewer reads no head from it. CTest's timeout
// ends the test if it hangs.
TEST(CheckEndless, ModelFedThroughAPipe) {
    const TempDir dir;
    writeFile(dir.file("wall7.bmp"), goodImage);
    const EndlessFifo fifo(dir.file("head.obj"), joined(goodModel()));

    const ToolRun run = runImport({"check"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(findingsIn(run.out), std::vector<std::string>{"head.obj: problem [not-regular]"})
        << run.out;
    EXPECT_TRUE(fifo.readerCame());
}

// The shipped files, named by their directory, are fine.
TEST(CheckShipped, AssetsAreFine) {
    const TempDir elsewhere;
    const ToolRun run = runImport({"check", ROBOT_DATA_DIR}, elsewhere.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::string(ROBOT_DATA_DIR) + "/head.obj: "), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(fine), std::string::npos) << run.out;
}

// What the tool imports, check finds fine.
TEST(CheckImported, ImportedFilesAreFine) {
    const TempDir dir;
    writeFile(dir.file("tri.obj"), "v 0 0 0\nv 3 0 0\nv 0 2 1\nv 1 1 5\nf 1 2 3 4\n");
    writePng(dir.file("p.png"),
             {30, 20, [](int x, int y) {
                  return Rgb{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 12), 99};
              }});
    ASSERT_EQ(runImport({"model", "tri.obj"}, dir.path()).status, 0);
    ASSERT_EQ(runImport({"texture", "p.png"}, dir.path()).status, 0);

    const ToolRun run = runImport({"check", "."}, dir.path());

    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(fine), std::string::npos) << run.out;
}

// ---------------------------------------------------------------------------------------------
// The summary's count
// ---------------------------------------------------------------------------------------------

// A directory whose report holds `problems` problems, counted by hand from its files.
struct CountCase {
    const char *name = "";
    std::string model;               // head.obj
    std::string picture = goodImage; // wall7.bmp
    long problems = 0;
};

void PrintTo(const CountCase &c, std::ostream *out) {
    *out << c.name;
}

// The lines of `model` with `count` copies of `line` inserted at `at` (from 0).
std::vector<std::string> insertedLines(std::vector<std::string> model, size_t at,
                                       const std::string &line, size_t count) {
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), count, line);
    return model;
}

// The problems that a report shows, read from its text alone: one for each "problem:" line,
// and N for each "... and N more lines like the above" line of problems.
long problemsShown(const std::string &report) {
    long count = 0;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(": problem: ");
        if (at == std::string::npos) {
            continue;
        }
        const std::string more = ": problem: ... and ";
        long n = 1;
        if (line.compare(at, more.size(), more) == 0) {
            n = std::stol(line.substr(at + more.size()));
        }
        count += n;
    }
    return count;
}

// The count that a report's last line gives: 0 for "Both files are fine", N for "N problems: ...",
// -1 when it is neither.
long problemsSummed(const std::string &report) {
    const std::string summary = "problem";
    const size_t start = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
    const std::string last = report.substr(start == std::string::npos ? 0 : start + 1);
    if (last == fine + "\n") {
        return 0;
    }
    const size_t space = last.find(' ');
    const std::string digits = last.substr(0, space);
    if (space == std::string::npos || digits.empty() ||
        digits.find_first_not_of("0123456789,") != std::string::npos ||
        last.compare(space + 1, summary.size(), summary) != 0) {
        return -1;
    }
    std::string plain;
    std::copy_if(digits.begin(), digits.end(), std::back_inserter(plain),
                 [](char c) { return c != ','; });
    return std::stol(plain);
}

std::vector<CountCase> countCases() {
    const std::vector<std::string> good = goodModel();
    // A triangle with records beyond the viewer's capacity in the lists that are only noted
    // (texture vertices) and in those that are problems (normals).
    std::vector<std::string> overLists = {"v 0 0 0", "v 1 0 0", "v 0 1 0"};
    overLists.insert(overLists.end(), 10005, "vt 0 0");
    overLists.insert(overLists.end(), 10005, "vn 0 0 1");
    overLists.insert(overLists.end(), {"f 1/1/1 2/2/2 3/3/3", "@"});
    // The good model with every list and the faces beyond the capacity: three problems and a note.
    std::vector<std::string> overAll = insertedLines(good, 15, "f 1/1/1 2/2/1 3/3/1", 20000);
    overAll = insertedLines(overAll, 11, "vn 0 1 0", 10000);
    overAll = insertedLines(overAll, 7, "vt 0 0", 10000);
    overAll = insertedLines(overAll, 4, "v 0 0 0", 10000);
    // A quad (a problem) and a texture vertex with one number (a note) in the model, and an
    // image whose sides are not powers of two (a problem).
    std::vector<std::string> mixed = good;
    mixed[4] = "vt 0";
    mixed[11] = "f 1/1/1 2/2/1 3/3/1 4/1/1";
    return {
        {"Clean", joined(good), goodImage, 0},
        {"OneProblem", withoutLines(16, 16), goodImage, 1},
        {"ProblemsAndNotes", joined(mixed), image(12, 4, 144), 2},
        {"OnlyNotes", withLine(5, "vt 0"), image(2, 2, 12), 0},
        {"CapacityNoteAndProblem", joined(overLists), readFile(ROBOT_DATA_DIR "/wall7.bmp"), 1},
        {"EveryCapacity", joined(overAll), goodImage, 3},
        {"MoreThanShown", joined(insertedLines(good, 15, "f 1/1/1 2/2/1 3/3/1 4/1/1", 8)),
         goodImage, 8},
    };
}

class CheckCount : public testing::TestWithParam<CountCase> {};

// The summary counts the problems that the report shows, no more and no fewer, and the exit
// status says whether there are any.
TEST_P(CheckCount, SummaryCountsTheProblemsShown) {
    const CountCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file("head.obj"), c.model);
    writeFile(dir.file("wall7.bmp"), c.picture);

    const ToolRun run = runImport({"check"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(problemsShown(run.out), c.problems) << run.out;
    EXPECT_EQ(problemsSummed(run.out), c.problems) << run.out;
    EXPECT_EQ(run.status, c.problems > 0 ? 1 : 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Directories, CheckCount, testing::ValuesIn(countCases()),
                         [](const testing::TestParamInfo<CountCase> &info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------------------------

struct UsageCase {
    const char *name = "";
    std::vector<std::string> args;
    int status = 2;
    std::string words; // on standard error for errors, on standard output for help
};

void PrintTo(const UsageCase &c, std::ostream *out) {
    *out << c.name;
}

class CommandLine : public testing::TestWithParam<UsageCase> {};

// Help goes to standard output with status 0; a wrong command line gets its reason and the
// usage on standard error, with status 2, and nothing is written.
TEST_P(CommandLine, HelpsOrRefuses) {
    const UsageCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file("a.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

    const ToolRun run = runImport(c.args, dir.path());

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    const std::string &said = c.status == 0 ? run.out : run.err;
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    if (c.status == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("Usage: robot-import model IN [-o OUT]"), std::string::npos);
    } else {
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"a.obj"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        UsageCase{"Help", {"--help"}, 0, "check [DIR]"},
        UsageCase{"ShortHelp", {"-h"}, 0, "texture IN [-o OUT]"},
        UsageCase{"HelpOfACommand", {"model", "a.obj", "--help"}, 0, "--no-simplify"},
        UsageCase{"NoCommand", {}, 2, "robot-import: which command: model, texture or check?"},
        UsageCase{"UnknownCommand", {"convert", "a.obj"}, 2, "unknown command convert"},
        UsageCase{"ModelWithoutFile", {"model"}, 2, "model: which model file?"},
        UsageCase{"TwoModels", {"model", "a.obj", "a.obj"}, 2, "one model file at a time"},
        UsageCase{"OptionOfAnotherCommand",
                  {"model", "a.obj", "--floor"},
                  2,
                  "model: unknown option --floor"},
        UsageCase{
            "OutputWithoutName", {"texture", "p.png", "-o"}, 2, "option -o needs a file name"},
        UsageCase{
            "OutputTwice", {"model", "a.obj", "-o", "x.obj", "-o", "y.obj"}, 2, "given twice"},
        UsageCase{"CheckTwoDirectories", {"check", ".", "."}, 2, "one directory at a time"},
        UsageCase{"CheckNoDirectory", {"check", "nowhere"}, 2, "nowhere: not a directory"},
        UsageCase{"CheckOfAFile", {"check", "a.obj"}, 2, "a.obj: not a directory"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// --version says the project's version, set once in CMake's project() line, and nothing else.
TEST(CommandLine, SaysTheProjectsVersion) {
    const TempDir dir;
    const ToolRun run = runImport({"--version"}, dir.path());

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("robot-import ") + ROBOT_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

} // namespace
