// The frame probe: a small library, built only for the benchmarks (the viewer's, and the page's
// beside the desktop viewer), that is preloaded (LD_PRELOAD) into a GLUT program to count and
// time its frames without changing the program. It defines glXSwapBuffers, which freeglut's
// glutSwapBuffers calls, hands every call on to the real one and notes when each swap returned.
// After a given number of frames it writes what it saw to a report file and ends the process
// with exit status 0, as robot's Esc key does; or it keeps a running count in a file that
// another process reads while the program runs. No tool does this from outside the process:
// hyperfine, valgrind and the shell can start a GLUT program and time it, but only the program
// knows when a frame is on the screen.
//
// Settings, from the environment:
//   ROBOT_BENCH_FRAMES       end the process after this many swaps (0 or unset: never)
//   ROBOT_BENCH_REPORT       path of the report file (unset: none is written)
//   ROBOT_BENCH_STALL_FRAME  after this swap (counted from 1), stall the program ...
//   ROBOT_BENCH_STALL_MS     ... for this many milliseconds, as a slow frame would
//   ROBOT_SWAP_FILE          path of the running count (unset: none is written)
//
// The report is plain text: "peak_rss_kb N" (VmHWM when the process ends), then one line
// "swap NS" per swap, the CLOCK_MONOTONIC time in nanoseconds when it returned.
//
// The running count is rewritten at the start of its file at every swap, so that a reader may
// end the process at any moment and lose nothing: "COUNT FIRST_NS", the number of swaps so far
// and the CLOCK_REALTIME of the first in nanoseconds (comparable with another process's clock).
#include <GL/glx.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Swaps noted at most; the probe ends the process at ROBOT_BENCH_FRAMES, which the benchmarks
// keep far below this.
constexpr long swapCapacity = 10000;

long long swapNs[swapCapacity];
long swapCount = 0;
// CLOCK_REALTIME of the first swap, in nanoseconds.
long long firstSwapRealtimeNs = 0;

long long nanoseconds(const timespec &time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

long numberFromEnvironment(const char *name) {
    const char *text = getenv(name);
    return text != nullptr ? strtol(text, nullptr, 10) : 0;
}

// The value in kB of the "VmHWM:" line of /proc/self/status, or -1.
long peakResidentKb() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    while (kb < 0 && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
        }
    }
    // Only read: a failure to close it loses nothing.
    (void)std::fclose(status);
    return kb;
}

// Writes the report; a report that cannot be written is missing, and the launcher says so.
void writeReport(const char *path) {
    std::FILE *report = std::fopen(path, "w");
    if (report == nullptr) {
        return;
    }
    bool ok = std::fprintf(report, "peak_rss_kb %ld\n", peakResidentKb()) > 0;
    for (long i = 0; ok && i < swapCount && i < swapCapacity; i++) {
        ok = std::fprintf(report, "swap %lld\n", swapNs[i]) > 0;
    }
    if (std::fclose(report) != 0 || !ok) {
        (void)std::remove(path);
    }
}

// Rewrites the running count, when ROBOT_SWAP_FILE names its file.
void writeRunningCount() {
    static const char *path = std::getenv("ROBOT_SWAP_FILE");
    static const int file = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (file < 0) {
        return;
    }
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%ld %lld\n", swapCount, firstSwapRealtimeNs);
    if (length > 0 && pwrite(file, line, static_cast<size_t>(length), 0) < 0) {
        // Nothing to do: the reader then sees the count of an earlier swap.
        return;
    }
}

} // namespace

// The parameters named as GLX's declaration names them.
extern "C" void glXSwapBuffers(Display *dpy, GLXDrawable drawable) {
    using SwapFunction = void (*)(Display *, GLXDrawable);
    static const auto real = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static const long frameLimit = numberFromEnvironment("ROBOT_BENCH_FRAMES");
    static const long stallFrame = numberFromEnvironment("ROBOT_BENCH_STALL_FRAME");
    static const long stallMs = numberFromEnvironment("ROBOT_BENCH_STALL_MS");
    real(dpy, drawable);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (swapCount < swapCapacity) {
        swapNs[swapCount] = nanoseconds(now);
    }
    if (swapCount == 0) {
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        firstSwapRealtimeNs = nanoseconds(wall);
    }
    swapCount++;
    writeRunningCount();
    if (stallMs > 0 && swapCount == stallFrame) {
        const timespec stall{stallMs / 1000, (stallMs % 1000) * 1000000L};
        nanosleep(&stall, nullptr);
    }
    if (frameLimit > 0 && swapCount >= frameLimit) {
        if (const char *path = getenv("ROBOT_BENCH_REPORT")) {
            writeReport(path);
        }
        // As the program's own Esc key does: atexit handlers and destructors run.
        exit(0);
    }
}
