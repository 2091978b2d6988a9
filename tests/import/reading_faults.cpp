// The faults of the tests' build of robot-import (reading_faults.h).
#include "reading_faults.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// LeakSanitizer's exit status when it finds a leak at the process's exit.
constexpr int leakExitStatus = 23;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

void hang() {
    // pause returns only after a signal is handled, so the loop keeps the process waiting until a
    // signal ends it, such as the time limit's.
    for (;;) {
        pause();
    }
}

// The process sends SIGSEGV to itself; that signal's default action ends it as a segmentation
// fault would.
void crash() {
    (void)std::raise(SIGSEGV);
}

void abortNow() {
    std::abort();
}

void runOutOfMemory() {
    throw std::bad_alloc();
}

void exitUnsaid() {
    // _Exit ends the process at once with status 1, running no atexit handlers and flushing no
    // streams, so nothing more is written.
    std::_Exit(1);
}

// The handler runs only at the process's normal exit, so the reading goes on to its end before the
// status becomes leakExitStatus.
void failAtExit() {
    (void)std::atexit([] { std::_Exit(leakExitStatus); });
}

struct Fault {
    const char *name;
    void (*make)();
};

constexpr Fault faults[] = {{"hang", hang},       {"crash", crash},
                            {"abort", abortNow},  {"memory", runOutOfMemory},
                            {"exit", exitUnsaid}, {"exit-at-end", failAtExit}};

} // namespace

void (*readingFaultFromEnvironment())() {
    const char *name = std::getenv("ROBOT_IMPORT_FAULT");
    if (name == nullptr) {
        return nullptr;
    }
    for (const Fault &fault : faults) {
        // A name must equal an entry exactly; anything else, like an unset variable, gives null.
        if (std::strcmp(fault.name, name) == 0) {
            return fault.make;
        }
    }
    return nullptr;
}
