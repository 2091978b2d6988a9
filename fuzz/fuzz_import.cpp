// libFuzzer target of robot-import model: every input is a model file of any format that the
// page reads (OBJ, PLY, STL, glTF, GLB, FBX, 3DS, DAE, ZAE; import_input.h), converted by the
// model command's own code, in this process, as the command's child process converts it: the
// Open Asset Import Library's reading, then robot-import's work on the triangles and the
// writing of head.obj. Faults of the library end the run; tools/scripts/fuzz.sh runs this target in
// libFuzzer's fork mode, which records each and goes on.
//
// A text FBX file is read through its rewrite in binary FBX (model/read.h), which must give the
// library's scene of the text itself: where the two differ, the input is saved as
// ROBOT_FUZZ_DIVERGENCES/divergence-PID-N (when that is set) and the process aborts.
//
// A watchdog of its own backs libFuzzer's -timeout: that one runs in a signal handler, which
// allocates memory, and deadlocks when the signal comes while the library's endless reading is
// inside the allocator itself (seen on the PLY readings that never end). Past watchdogSeconds
// on one input, the watchdog saves the input as ROBOT_FUZZ_HANGS/hang-PID-N (when that is set)
// and ends the process with libFuzzer's exit status of a timeout; it uses no allocation, only
// system calls, on buffers filled before the input runs.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "import_input.h"
#include "model/read.h"
#include "model/steps.h"
#include "robot_import.h"
#include "scene_text.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Seconds on one input before the watchdog ends the process: past libFuzzer's own -timeout
// (5 s in tools/scripts/fuzz.sh), which ends it first whenever it can.
constexpr int watchdogSeconds = 15;

// libFuzzer's exit status of a timeout (its -timeout_exitcode).
constexpr int timeoutExitStatus = 70;

// The longest input that the watchdog can save: more than tools/scripts/fuzz.sh's -max_len.
constexpr std::size_t savedMost = 1 << 16;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// The input that runs, for the watchdog: its bytes and their count, and its number (0: none
// runs), with the time it started.
std::array<char, savedMost> runningBytes;
std::size_t runningSize = 0;
std::atomic<unsigned long> runningNumber{0};
std::atomic<std::int64_t> runningSince{0};
// Where the watchdog saves the input: the whole path, filled before the input runs.
std::array<char, 4096> savePath;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (runningNumber.load() != 0 && nowSeconds() - runningSince.load() > watchdogSeconds) {
            if (savePath[0] != '\0') {
                const int fd = open(savePath.data(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    // What could not be saved is not saved: the process ends either way.
                    const ssize_t written = write(fd, runningBytes.data(), runningSize);
                    (void)written;
                    close(fd);
                }
            }
            _exit(timeoutExitStatus);
        }
    }
}

// Marks the input `data` (`size` bytes) as running, for the watchdog, which starts with the
// first input.
void startWatching(const std::uint8_t *data, std::size_t size) {
    static unsigned long number = 0;
    static const char *hangs = std::getenv("ROBOT_FUZZ_HANGS");
    static const bool watching = [] {
        std::thread(watch).detach();
        return true;
    }();
    (void)watching;
    runningSize = std::min(size, savedMost);
    std::memcpy(runningBytes.data(), data, runningSize);
    number++;
    savePath[0] = '\0';
    if (hangs != nullptr && *hangs != '\0') {
        (void)std::snprintf(savePath.data(), savePath.size(), "%s/hang-%ld-%lu", hangs,
                            static_cast<long>(getpid()), number);
    }
    runningSince = nowSeconds();
    runningNumber = number;
}

// A directory of this process's own for the model and its output, in TMPDIR (a directory in
// memory when tools/scripts/fuzz.sh runs the target).
const std::string &workDirectory() {
    static const std::string directory = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                              "/robot-fuzz-import.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz_import: mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return directory;
}

// The library's scene of the model file `model` through its rewrite against its scene of the
// text: where they differ, saves the input `data` (`size` bytes) and aborts. Nothing to compare
// where the file is not read through its rewrite.
void compareRewrite(const std::string &model, const std::uint8_t *data, std::size_t size) {
    std::string throughRewrite;
    {
        Assimp::Importer importer;
        setModelImportProperties(importer);
        bool rewritten = false;
        const aiScene *scene = readModelFile(importer, model, modelImportSteps, &rewritten);
        if (!rewritten) {
            return;
        }
        throughRewrite = sceneText(*scene);
    }
    Assimp::Importer importer;
    setModelImportProperties(importer);
    const aiScene *scene = importer.ReadFile(model, modelImportSteps);
    if (scene != nullptr && sceneText(*scene) == throughRewrite) {
        return;
    }
    std::fprintf(stderr, "fuzz_import: the rewrite of %s reads otherwise than its text\n",
                 model.c_str());
    static const char *divergences = std::getenv("ROBOT_FUZZ_DIVERGENCES");
    if (divergences != nullptr && *divergences != '\0') {
        const std::string path = std::string(divergences) + "/divergence-" +
                                 std::to_string(getpid()) + "-" +
                                 std::to_string(runningNumber.load());
        if (std::FILE *saved = std::fopen(path.c_str(), "wb")) {
            (void)std::fwrite(data, 1, size, saved);
            (void)std::fclose(saved);
        }
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const ImportInput input = importInputOf(data, size);
    const std::string model = workDirectory() + "/" + importFileName(input);
    const std::string output = workDirectory() + "/head.obj";
    std::FILE *file = std::fopen(model.c_str(), "wb");
    if (file == nullptr ||
        std::fwrite(input.file.data(), 1, input.file.size(), file) != input.file.size() ||
        std::fclose(file) != 0) {
        std::perror("fuzz_import: cannot write the model");
        std::abort();
    }
    startWatching(data, size);
    (void)importModel(model, output, ModelOptions{});
    if (input.extension == "fbx") {
        compareRewrite(model, data, size);
    }
    runningNumber = 0;
    (void)std::remove(model.c_str());
    (void)std::remove(output.c_str());
    return 0;
}
