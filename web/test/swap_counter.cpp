// A swap counter for the page's benchmark (bench/web.js): preloaded (LD_PRELOAD) into the desktop
// viewer, never linked into it, it hands every glXSwapBuffers call (freeglut's glutSwapBuffers
// makes it) on to the real one and then writes, at the start of the file named by
// ROBOT_SWAP_FILE, the number of swaps so far and the CLOCK_REALTIME of the first, in
// nanoseconds: "COUNT FIRST_NS". The file is rewritten at every swap, so a reader may end the
// process at any moment and lose nothing.
#include <GL/glx.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

long long swapCount = 0;
long long firstSwapNs = 0;

long long realtimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void note() {
    static const char *path = std::getenv("ROBOT_SWAP_FILE");
    static const int file = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (file < 0) {
        return;
    }
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%lld %lld\n", swapCount, firstSwapNs);
    if (length > 0 && pwrite(file, line, static_cast<size_t>(length), 0) < 0) {
        // Nothing to do: the reader then sees the count of an earlier swap.
        return;
    }
}

} // namespace

// Parameter names as glx.h declares them.
extern "C" void glXSwapBuffers(Display *dpy, GLXDrawable drawable) {
    using Swap = void (*)(Display *, GLXDrawable);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(dpy, drawable);
    if (swapCount++ == 0) {
        firstSwapNs = realtimeNs();
    }
    note();
}
