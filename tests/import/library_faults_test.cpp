// robot-import model against the faults of its library: a reading that crashes, aborts, runs out
// of memory, never ends or ends the process without a word is refused with one line, status 1
// and nothing written, within the time limit that --time-limit sets; the fuzzer's seeds convert.
// The faults are made by the tests' build of robot-import (robot-import-faults,
// reading_faults.h), so that they are tested whatever faults the library still has; the files on
// which the library itself hangs or crashes are cases too, where it still does. These run the
// native robot-import alone: the WebAssembly build runs in-process, and the page's worker keeps
// its time limit.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/version.h>

#include "files.h"
#include "import_input.h" // the fuzz inputs' form
#include "import_support.h"
#include "little_endian.h"
#include "model/steps.h"
#include "process.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The time limit that the tests set for files that the library reads without end, in seconds:
// short, and yet far beyond what the library takes on their other files.
constexpr int testTimeLimit = 3;

// The time limit for files that the library must read to their end or crash on: long enough
// that the end or the crash comes first even in the sanitizer build on a busy machine, where
// starting the program and its child once took more than 3 s.
constexpr int longTimeLimit = 30;

// How long a run may take before the test gives up on it, in milliseconds: the longer limit,
// and time for a busy machine and the sanitizers to start the program and end its child.
constexpr int runBoundMs = (longTimeLimit + 60) * 1000;

// A model's head.obj that was there before each run, which a failure must leave as it was.
const char *const earlierModel = "v 1 2 3\n@\n";

// ---------------------------------------------------------------------------------------------
// Fixture files
// ---------------------------------------------------------------------------------------------

// A triangle's PLY header up to its face element, without the line that ends it.
std::string plyHeaderWithoutEnd(const char *format) {
    return std::string("ply\nformat ") + format +
           " 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 1\nproperty list uchar int vertex_indices\n";
}

// ASCII PLY of a triangle whose header never reaches its end_header line: the library reads
// it without end.
std::string plyWithoutEndHeader() {
    return plyHeaderWithoutEnd("ascii") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
}

// Binary PLY of a triangle whose end_header line is misspelt: the library crashes on it.
std::string binaryPlyWithEndHeaderMisspelt() {
    std::string bytes = plyHeaderWithoutEnd("binary_little_endian") + "end_headr\n";
    for (const float c : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &c, 4);
        appendLittleEndian(bytes, bits, 4);
    }
    bytes += '\3';
    for (const uint32_t k : {0u, 1u, 2u}) {
        appendLittleEndian(bytes, k, 4);
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Running robot-import
// ---------------------------------------------------------------------------------------------

// Runs `program` (robot-import, or its tests' build) model on `model` in `dir` with the time
// limit `limit` and `environment`; `exited` is false when it ran past the test's own bound or
// ended by a signal.
ToolRun runModel(const std::string &model, const std::string &dir, int limit,
                 const char *program = ROBOT_IMPORT_BINARY, const Environment &environment = {}) {
    ChildProcess process(program, {"model", model, "--time-limit", std::to_string(limit)}, dir, "",
                         environment);
    ToolRun run;
    if (process.waitForExit(runBoundMs)) {
        run.exited = process.exitedNormally();
        run.status = process.exitStatus();
    } else {
        process.kill();
    }
    run.out = process.standardOutput();
    run.err = process.standardError();
    return run;
}

// The fuzz inputs in the committed directory `kind` of fuzz/ ("corpus/import").
std::vector<std::string> fuzzInputs(const std::string &kind) {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(ROBOT_FUZZ_DIR "/" + kind)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Writes the model file that the fuzz input `path` stands for into `dir`; returns its name.
std::string unpack(const std::string &path, const std::string &dir) {
    const std::string bytes = readFile(path);
    const ImportInput input =
        importInputOf(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    writeFile(dir + "/" + importFileName(input), input.file);
    return importFileName(input);
}

// How the library's own reading of `path` ends (with robot-import's steps), in a child process
// of the test with `seconds` to read it: the signal that ended it (SIGALRM when the time ran out),
// or 0 when the reading returned (with a scene, or refusing the file).
int libraryEndOn(const std::string &path, unsigned seconds) {
    const pid_t child = fork();
    if (child == 0) {
        // The signal of a fault ends the child, past any handler of a sanitizer's.
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) {
            (void)std::signal(signal, SIG_DFL);
        }
        alarm(seconds);
        Assimp::Importer importer;
        setModelImportProperties(importer);
        (void)importer.ReadFile(path, modelImportSteps);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The library's version, as a test that it makes moot names it.
std::string libraryVersion() {
    return "assimp " + std::to_string(aiGetVersionMajor()) + "." +
           std::to_string(aiGetVersionMinor()) + "." + std::to_string(aiGetVersionPatch());
}

// ---------------------------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------------------------

// The faults: the tests' build told to make one inside its reading of a sound model, and the
// files on which the library itself hangs or crashes (while it still does). Its fields stand in
// the order that the table's rows read, padding and all: a few rows, read once.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct FaultCase {
    const char *name = "";
    const char *fault = ""; // ROBOT_IMPORT_FAULT; empty for the library's own fault
    const char *file = "";
    std::string (*write)() = nullptr;
    int limit = testTimeLimit; // --time-limit
    const char *line = "";     // all that robot-import must say on standard error
    const char *out = "";      // all that it must say on standard output
    int libraryEnd = 0;        // for the library's own fault: the signal it ends with
};

void PrintTo(const FaultCase &c, std::ostream *out) {
    *out << c.name;
}

// A triangle, which the library reads well.
std::string triangle() {
    return "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}

const FaultCase faultCases[] = {
    {"Hang", "hang", "tri.obj", triangle, testTimeLimit,
     "robot-import: tri.obj: the model library ran past the time limit of 3 s while reading it: "
     "the file is damaged, or uses a form of OBJ that it cannot read (--time-limit sets another "
     "limit)\n"},
    {"Crash", "crash", "tri.obj", triangle, longTimeLimit,
     "robot-import: tri.obj: the model library stopped with a segmentation fault"
     " while reading it: the file is damaged, or uses a form of OBJ that it cannot read\n"},
    {"Abort", "abort", "tri.obj", triangle, longTimeLimit,
     "robot-import: tri.obj: the model library aborted"
     " while reading it: the file is damaged, or uses a form of OBJ that it cannot read\n"},
    {"OutOfMemory", "memory", "tri.obj", triangle, longTimeLimit,
     "robot-import: tri.obj: ran out of memory while converting it\n"},
    // The child's end by UBSan's report (the report itself is the sanitizer's).
    {"ExitUnsaid", "exit", "tri.obj", triangle, longTimeLimit,
     "robot-import: tri.obj: the model library ended with exit status 1"
     " while reading it: the file is damaged, or uses a form of OBJ that it cannot read\n"},
    // The child's end by LeakSanitizer's report at its exit, once head.obj was written: said, and
    // head.obj left as it was.
    {"ExitFailsAtTheEnd", "exit-at-end", "tri.obj", triangle, longTimeLimit,
     "robot-import: tri.obj: the model library ended with exit status 23"
     " while reading it: the file is damaged, or uses a form of OBJ that it cannot read\n",
     "head.obj: 3 vertices, 1 texture vertex, 1 normal, 1 triangle; centred, 200 units tall\n"},
    {"PlyHang", "", "endless.ply", plyWithoutEndHeader, testTimeLimit,
     "robot-import: endless.ply: the model library ran past the time limit of 3 s while reading "
     "it: the file is damaged, or uses a form of PLY that it cannot read (--time-limit sets "
     "another limit)\n",
     "", SIGALRM},
    {"PlyCrash", "", "crash.ply", binaryPlyWithEndHeaderMisspelt, longTimeLimit,
     "robot-import: crash.ply: the model library stopped with a segmentation fault while reading "
     "it: the file is damaged, or uses a form of PLY that it cannot read\n",
     "", SIGSEGV},
};

class LibraryFault : public testing::TestWithParam<FaultCase> {};

// The fault is told in its one line, status 1; head.obj stays as it was, and no other file
// appears.
TEST_P(LibraryFault, IsToldInOneLineAndNothingIsWritten) {
    const FaultCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file(c.file), c.write());
    if (*c.fault == '\0' &&
        libraryEndOn(dir.file(c.file), static_cast<unsigned>(c.limit)) != c.libraryEnd) {
        GTEST_SKIP() << libraryVersion() << " no longer has this fault: it reads " << c.file
                     << " to an end of its own";
    }
    writeFile(dir.file("head.obj"), earlierModel);

    const ToolRun run = *c.fault == '\0'
                            ? runModel(c.file, dir.path(), c.limit)
                            : runModel(c.file, dir.path(), c.limit, ROBOT_IMPORT_FAULTS_BINARY,
                                       {{"ROBOT_IMPORT_FAULT", c.fault}});

    ASSERT_TRUE(run.exited) << "not ended, or ended by a signal: " << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(readFile(dir.file("head.obj")), earlierModel);
    std::vector<std::string> files = {c.file, "head.obj"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(filesIn(dir.path()), files);
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryFault, testing::ValuesIn(faultCases),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                             return std::string(info.param.name);
                         });

class LibraryFaultOnATerminal : public testing::TestWithParam<FaultCase> {};

// On a terminal, the progress line of the reading that failed is cleared before the line that
// says why: what stays on the screen is that line alone.
TEST_P(LibraryFaultOnATerminal, ClearsTheProgressLine) {
    const FaultCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file(c.file), c.write());

    const ToolRun run =
        runImportOnTerminal({"model", c.file, "--time-limit", std::to_string(c.limit)}, dir.path(),
                            {{"ROBOT_IMPORT_PROGRESS_DELAY", "0"}, {"ROBOT_IMPORT_FAULT", c.fault}},
                            ROBOT_IMPORT_FAULTS_BINARY);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\rrobot-import: reading " + std::string(c.file)), std::string::npos)
        << run.err;
    const std::string cleared = "\r\033[K";
    const size_t last = run.err.rfind(cleared);
    ASSERT_NE(last, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(last + cleared.size()), c.line);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{c.file});
}

// Each fault of the tests' build but the one that ends after the reading (its progress line is
// long cleared by then).
INSTANTIATE_TEST_SUITE_P(Cases, LibraryFaultOnATerminal,
                         testing::ValuesIn(faultCases, faultCases + 5),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                             return std::string(info.param.name);
                         });

// A binary STL of a `side` x `side` grid of vertices on a gentle bowl (no two vertices alike),
// two triangles a square: 2 x (side - 1)^2 triangles, 84 + 50 bytes each and a header.
std::string gridStl(int side) {
    const auto count = static_cast<uint32_t>(2 * (side - 1) * (side - 1));
    std::string bytes(80, ' ');
    appendLittleEndian(bytes, count, 4);
    const auto point = [side](int i, int j) {
        const float x = static_cast<float>(i) / static_cast<float>(side);
        const float z = static_cast<float>(j) / static_cast<float>(side);
        return std::vector<float>{x, x * x + z * z, z};
    };
    const auto put = [&bytes](const std::vector<std::vector<float>> &corners) {
        // The normal is left zero: the library makes none from it, and robot-import its own.
        std::vector<float> values(3, 0.0f);
        for (const auto &corner : corners) {
            values.insert(values.end(), corner.begin(), corner.end());
        }
        for (const float v : values) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            appendLittleEndian(bytes, bits, 4);
        }
        appendLittleEndian(bytes, 0, 2);
    };
    for (int i = 0; i + 1 < side; i++) {
        for (int j = 0; j + 1 < side; j++) {
            put({point(i, j), point(i, j + 1), point(i + 1, j)});
            put({point(i + 1, j), point(i, j + 1), point(i + 1, j + 1)});
        }
    }
    return bytes;
}

// Memory that runs out, in the library's reading or in robot-import's own work, is told in one
// line that says so, with status 1 and nothing written: not as a crash of the library, nor as a
// damaged file. robot-import runs under a limit of its address space (prlimit) from one too
// small to start the reading to one that is enough, in steps of 8 MiB, so that the limit is met
// at every stage of the work. Address-space limits and the sanitizers' shadow memory exclude
// each other: that build skips it.
TEST(MemoryRunningOut, IsToldInOneLineAtEveryStage) {
    if (underAddressSanitizer) {
        GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
    }
    const TempDir dir;
    // 2 x 299^2 = 178,802 triangles, 8.9 MB.
    writeFile(dir.file("grid.stl"), gridStl(300));
    int failed = 0, converted = 0;
    for (int mib = 40; mib <= 200; mib += 8) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        writeFile(dir.file("head.obj"), earlierModel);
        ChildProcess process("prlimit",
                             {"--as=" + std::to_string(mib * 1048576L), ROBOT_IMPORT_BINARY,
                              "model", "grid.stl", "--time-limit", std::to_string(longTimeLimit)},
                             dir.path(), "");
        ASSERT_TRUE(process.waitForExit(runBoundMs));
        ASSERT_TRUE(process.exitedNormally()) << process.standardError();
        if (process.exitStatus() == 0) {
            converted++;
            EXPECT_NE(readFile(dir.file("head.obj")), earlierModel);
            continue;
        }
        failed++;
        EXPECT_EQ(process.exitStatus(), 1);
        EXPECT_EQ(process.standardError(),
                  "robot-import: grid.stl: ran out of memory while converting it\n");
        EXPECT_EQ(process.standardOutput(), "");
        EXPECT_EQ(readFile(dir.file("head.obj")), earlierModel);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"grid.stl", "head.obj"}));
    }
    // The limits spanned both outcomes.
    EXPECT_GT(failed, 0);
    EXPECT_GT(converted, 0);
}

// Every seed of the fuzzer's corpus is a sound model in its format, and converts.
TEST(FuzzInputs, SeedsConvert) {
    const std::vector<std::string> seeds = fuzzInputs("corpus/import");
    ASSERT_FALSE(seeds.empty());
    for (const std::string &seed : seeds) {
        SCOPED_TRACE(seed);
        const TempDir dir;
        const std::string model = unpack(seed, dir.path());

        const ToolRun run = runModel(model, dir.path(), longTimeLimit);

        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("head.obj: "), std::string::npos) << run.out;
    }
}

// Every input on which fuzzing found a fault of the library: robot-import ends, by itself,
// with status 1 and its line about the file last (or converts it), and writes nothing when it
// fails.
TEST(FuzzInputs, LibraryFaultsFoundAreSurvived) {
    const std::vector<std::string> found = fuzzInputs("regressions/import");
    ASSERT_FALSE(found.empty());
    for (const std::string &input : found) {
        SCOPED_TRACE(input);
        const TempDir dir;
        const std::string model = unpack(input, dir.path());

        const ToolRun run = runModel(model, dir.path(), testTimeLimit);

        ASSERT_TRUE(run.exited) << "not ended, or ended by a signal: " << run.err;
        if (run.status == 0) {
            continue;
        }
        EXPECT_EQ(run.status, 1);
        const size_t lastLine = run.err.rfind('\n', run.err.size() - 2);
        const std::string said = run.err.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
        EXPECT_EQ(said.rfind("robot-import: " + model + ": ", 0), 0u) << run.err;
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{model});
    }
}

struct LimitCase {
    const char *name = "";
    std::vector<std::string> options;
    int status = 0;
    const char *words = ""; // on standard error for a failure, on standard output otherwise
};

void PrintTo(const LimitCase &c, std::ostream *out) {
    *out << c.name;
}

class TimeLimitOption : public testing::TestWithParam<LimitCase> {};

// --time-limit takes whole seconds from 0 (no limit) up; anything else is a usage error.
TEST_P(TimeLimitOption, TakesWholeSeconds) {
    const LimitCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::vector<std::string> args = {"model", "tri.obj"};
    args.insert(args.end(), c.options.begin(), c.options.end());

    const ToolRun run = runImport(args, dir.path());

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.words), std::string::npos)
        << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLimitOption,
    testing::Values(
        LimitCase{"None", {"--time-limit", "0"}, 0, "head.obj: 3 vertices"},
        LimitCase{"Seconds", {"--time-limit", "100"}, 0, "head.obj: 3 vertices"},
        LimitCase{"Largest", {"--time-limit", "1000000"}, 0, "head.obj: 3 vertices"},
        LimitCase{"Missing", {"--time-limit"}, 2, "option --time-limit needs a number of seconds"},
        LimitCase{"Negative", {"--time-limit", "-1"}, 2, "needs a whole number of seconds"},
        LimitCase{"Fraction", {"--time-limit", "1.5"}, 2, "needs a whole number of seconds"},
        LimitCase{"Word", {"--time-limit", "ten"}, 2, "needs a whole number of seconds"},
        LimitCase{"TooLarge", {"--time-limit", "1000001"}, 2, "from 0 (no limit) to 1000000"},
        LimitCase{"Twice", {"--time-limit", "5", "--time-limit", "6"}, 2, "given twice"}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

} // namespace
