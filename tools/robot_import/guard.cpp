// The model command in a child process: forked, waited for with a time limit through a pipe
// that closes when the child ends, killed past the limit, and every end of it but a success
// told in one line. Through the pipe the child names the temporary files of its outputs and,
// once its work returned, the status it returned; the parent renames the outputs into place
// only when the child then exited with that status. The child inherits standard output and error,
// so that what it says reaches the user as it would without the guard, byte for byte. The browser
// build, which has no processes, runs the work itself: the one place that tells the two apart is
// the #ifdef __EMSCRIPTEN__ below.
#include "guard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#ifdef __linux__
#include <sys/prctl.h> // PR_SET_PDEATHSIG
#endif

// Builds with AddressSanitizer (the sanitizer and fuzz builds), which sees faults of the library
// too: the library is not instrumented, but its calls of the functions the sanitizer intercepts
// (strncmp and the like) are checked.
#if defined(__SANITIZE_ADDRESS__)
#define ROBOT_IMPORT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBOT_IMPORT_ASAN 1
#endif
#endif
#ifdef ROBOT_IMPORT_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#include "file_name.h"
#include "messages.h"
#include "output_file.h"
#include "progress.h"     // eraseLine
#include "robot_import.h" // exitFailed

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Bytes in a MiB.
constexpr double bytesPerMiB = 1024.0 * 1024.0;

} // namespace

long long timeLimitOf(const std::string &input) {
    struct stat file {};
    const double mib =
        stat(input.c_str(), &file) == 0 ? static_cast<double>(file.st_size) / bytesPerMiB : 0;
    return static_cast<long long>(std::ceil(timeLimitBase + timeLimitPerMiB * mib));
}

#ifdef __EMSCRIPTEN__

// The browser has no processes: robot-import does the work itself there, and the page's worker
// that runs it keeps the time limit.
int runGuarded(const std::string & /*input*/, const std::string & /*output*/,
               long long /*timeLimit*/, const std::function<int()> &work) {
    return work();
}

#else

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The signals of a fault, which end the child by themselves once any handler that a runtime
// installed (a sanitizer's) is taken away.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The child's words through the pipe: an output's temporary file ('T', its path, a NUL), and the
// status that its work returned ('R', the status as one byte).
constexpr char temporaryMark = 'T';
constexpr char returnedMark = 'R';

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// What the child said through the pipe before it ended.
struct ChildWords {
    std::vector<std::string> temporaries;
    bool returned = false; // its work returned
    int status = 0;        // the status that it returned
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// How the child ended, in words that follow "the model library": "stopped with a segmentation
// fault".
std::string endBySignal(int signal) {
    switch (signal) {
    case SIGSEGV: return "stopped with a segmentation fault";
    case SIGBUS: return "stopped with a bus error";
    case SIGFPE: return "stopped with an arithmetic fault";
    case SIGILL: return "stopped with an illegal instruction";
    case SIGABRT: return "aborted";
    case SIGKILL: return "was killed";
    default: break;
    }
    const char *name = strsignal(signal);
    return "stopped with signal " + std::to_string(signal) +
           (name != nullptr ? " (" + std::string(name) + ")" : "");
}

// The model's format as its name says: "PLY" for "head.ply", "glTF" for "head.glb"; empty
// when the name has no ending.
std::string formatOf(const std::string &input) {
    std::string format = endingOf(input);
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return format == "GLTF" || format == "GLB" ? "glTF" : format;
}

// The end of every line of a fault: what the user can make of it.
std::string faultCause(const std::string &input) {
    const std::string format = formatOf(input);
    return ": the file is damaged, or " +
           (format.empty() ? "in a form" : "uses a form of " + format) + " that it cannot read";
}

// Says, in one line, that the library's reading of `input` failed so, and then `more`: clears
// the child's progress line first when standard error is a terminal.
void tellFault(const std::string &input, const std::string &what, const std::string &more) {
    if (isatty(STDERR_FILENO) == 1) {
        (void)std::fputs(eraseLine, stderr);
    }
    tellUser(input + ": the model library " + what + " while reading it" + faultCause(input) +
             more);
}

// How the child ended, when it exited with status `status` that its work did not return.
std::string endByExit(int status) {
    return "ended with exit status " + std::to_string(status);
}

// The child's words from the bytes it wrote to the pipe.
ChildWords wordsOf(const std::string &bytes) {
    ChildWords words;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == temporaryMark) {
            const size_t end = bytes.find('\0', at + 1);
            if (end == std::string::npos) {
                break;
            }
            words.temporaries.push_back(bytes.substr(at + 1, end - at - 1));
            at = end + 1;
        } else if (bytes[at] == returnedMark && at + 1 < bytes.size()) {
            words.returned = true;
            words.status = static_cast<unsigned char>(bytes[at + 1]);
            at += 2;
        } else {
            break;
        }
    }
    return words;
}

// The names in `output`'s directory of the temporary files that writeOutput makes for it.
std::set<std::string> temporariesOf(const std::string &output) {
    const std::string prefix = temporaryPrefixOf(output);
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directoryOf(output), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            names.insert(name);
        }
    }
    return names;
}

// Removes the temporary files of `output` that a child that failed left: those it named, and
// those not among `before` (a child stopped while it wrote one had no time to name it).
void removeTemporaries(const std::string &output, const std::set<std::string> &before,
                       const std::vector<std::string> &named) {
    for (const std::string &path : named) {
        (void)unlink(path.c_str());
    }
    for (const std::string &name : temporariesOf(output)) {
        if (before.count(name) == 0) {
            (void)unlink(inDirectory(directoryOf(output), name).c_str());
        }
    }
}

#ifdef ROBOT_IMPORT_ASAN
// The sanitizer's end of the child, after its report: by abort, as the library's own assertions
// end it, where the sanitizer would exit with status 1 and the parent take that for the work's
// own failure, its line said.
void abortAfterReport() {
    std::abort();
}
#endif

// In the child: ends with the parent, leaves no core file beside the user's files, and ends by
// the signal of any fault of its own, so that the parent can name it.
void becomeChild(int parentEnd) {
#ifdef __linux__
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    const rlimit noCore{0, 0};
    (void)setrlimit(RLIMIT_CORE, &noCore);
    for (const int signal : faultSignals) {
        (void)std::signal(signal, SIG_DFL);
    }
#ifdef ROBOT_IMPORT_ASAN
    __sanitizer_set_death_callback(abortAfterReport);
#endif
    close(parentEnd);
}

// Runs the work in the child: its outputs handed to the parent through `writeEnd`, then the
// status it returned, said there before the process exits with it (whatever is buffered for
// the user written first, so that it is said even if the exit fails).
[[noreturn]] void runChild(int writeEnd, const std::function<int()> &work) {
    handOutputsTo(writeEnd);
    const int status = work();
    (void)std::fflush(nullptr);
    const char returned[] = {returnedMark, static_cast<char>(status)};
    // (A parent that is gone reads nothing: the child is ending anyway.)
    const ssize_t written = write(writeEnd, returned, sizeof returned);
    (void)written;
    // The write end stays open until the child ends, however it ends.
    std::exit(status);
}

// Waits until `readEnd` is closed by the child's end, or `timeLimit` seconds (0: no limit),
// gathering what the child writes there into `words`. Returns false when the limit passed
// first.
bool waitForEnd(int readEnd, long long timeLimit, std::string &words) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeLimit);
    for (;;) {
        int waitMs = -1;
        if (timeLimit > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // poll takes an int of milliseconds: waited for in pieces of a day at most.
            waitMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 86400000));
        }
        pollfd end{readEnd, POLLIN, 0};
        const int ready = poll(&end, 1, waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready > 0 || ready < 0) {
            char bytes[512];
            const ssize_t got = ready < 0 ? -1 : read(readEnd, bytes, sizeof bytes);
            // End of file (or an error) is the child's end.
            if (got <= 0) {
                return true;
            }
            words.append(bytes, static_cast<size_t>(got));
            continue;
        }
        if (timeLimit > 0 && Clock::now() >= deadline) {
            return false;
        }
    }
}

// The child's wait status, waited for.
int reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

int runGuarded(const std::string &input, const std::string &output, long long timeLimit,
               const std::function<int()> &work) {
    const std::set<std::string> before = temporariesOf(output);
    int ends[2];
    if (pipe(ends) != 0) {
        tellUser(input + ": cannot start the model's reading: " + std::strerror(errno));
        return exitFailed;
    }
    // Nothing of the parent's waits in the buffers, to be written twice.
    (void)std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        tellUser(input + ": cannot start the model's reading: " + std::strerror(error));
        return exitFailed;
    }
    if (child == 0) {
        becomeChild(ends[0]);
        runChild(ends[1], work);
    }
    close(ends[1]);
    std::string said;
    const bool ended = waitForEnd(ends[0], timeLimit, said);
    close(ends[0]);
    const ChildWords words = wordsOf(said);
    if (!ended) {
        // The child starts no processes of its own: killing it ends all of its work. (It stays
        // in robot-import's process group, so that Ctrl-C at a terminal reaches it too.)
        (void)kill(child, SIGKILL);
    }
    const int status = reap(child);
    // (A child that ended just as the limit passed ended by itself.)
    if (WIFEXITED(status) && words.returned && WEXITSTATUS(status) == words.status) {
        bool placed = true;
        for (const std::string &temporary : words.temporaries) {
            placed = placeOutput(temporary, output) && placed;
        }
        return placed ? words.status : exitFailed;
    }
    removeTemporaries(output, before, words.temporaries);
    if (WIFEXITED(status)) {
        tellFault(input, endByExit(WEXITSTATUS(status)), "");
    } else if (ended) {
        tellFault(input, endBySignal(WTERMSIG(status)), "");
    } else {
        tellFault(input, "ran past the time limit of " + std::to_string(timeLimit) + " s",
                  " (--time-limit sets another limit)");
    }
    return exitFailed;
}

#endif
