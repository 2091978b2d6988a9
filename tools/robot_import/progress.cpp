// The progress line. It is drawn with a carriage return and cleared with the terminal's
// "erase to the end of the line" (ESC [ K), and says how far the step is: in percent where the
// step knows it, and in seconds. In the browser the step and its share are handed to the page
// through a JavaScript hook instead.
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "robot_import.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's hook: the module's onProgress(step, share), when the page gave one (the converter's
// worker passes it on to the page's line). Prints nothing, so that the output stays the native
// program's.
// clang-format off
EM_JS(void, robotImportProgress, (const char *step, double share), {
    if (Module['onProgress']) {
        Module['onProgress'](UTF8ToString(step), share);
    }
});
// clang-format on
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// How long a step runs before its line appears, unless ROBOT_IMPORT_PROGRESS_DELAY says: in
// seconds.
constexpr double defaultDelay = 1.0;

// How often the line is redrawn.
constexpr std::chrono::milliseconds tickInterval{100};

// The longest step text shown, in characters: the line stays within 80 columns.
constexpr size_t maxStepLength = 50;

#ifdef __EMSCRIPTEN__
// How often, at most, the page is told how far a step is (its start and end are told at once):
// its line then moves several times a second without a message for each of a step's reports.
constexpr std::chrono::milliseconds pageInterval{200};
#endif

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The delay from the environment, in seconds, or the default when it is missing or not a
// number from 0 to an hour.
double delaySeconds() {
    const char *text = std::getenv("ROBOT_IMPORT_PROGRESS_DELAY");
    if (text == nullptr || *text == '\0') {
        return defaultDelay;
    }
    char *end = nullptr;
    const double seconds = std::strtod(text, &end);
    return *end == '\0' && seconds >= 0 && seconds <= 3600 ? seconds : defaultDelay;
}

void put(const std::string &text) {
    // Nothing to be done when the terminal takes no more: the line is only shown.
    (void)std::fputs(text.c_str(), stderr);
    (void)std::fflush(stderr);
}

} // namespace

Progress::Progress() : terminal_(isatty(STDERR_FILENO) == 1) {
#ifdef __EMSCRIPTEN__
    // In the browser every standard stream claims to be a terminal, and there is no thread to
    // redraw the line: no progress line there.
    terminal_ = false;
#endif
    if (!terminal_) {
        return;
    }
    delay_ =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds()));
    ticker_ = std::thread([this] { tick(); });
}

Progress::~Progress() {
    if (!terminal_) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        step_.clear();
        draw();
    }
    wake_.notify_all();
    ticker_.join();
}

void Progress::begin(const std::string &step) {
    tellPage(step, -1, true);
    if (!terminal_) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    step_ = step;
    share_ = -1;
    since_ = Clock::now();
    draw();
}

void Progress::advance(double share) {
    tellPage(pageStep_, share, false);
    if (!terminal_) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // Whole percents only: the line changes at most a hundred times a step.
    const bool changed = std::floor(share * 100) != std::floor(share_ * 100);
    share_ = share;
    if (changed) {
        draw();
    }
}

void Progress::end() {
    tellPage("", -1, true);
    if (!terminal_) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    step_.clear();
    draw();
}

void Progress::tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, tickInterval);
        draw();
    }
}

void Progress::draw() {
    const Clock::duration running = Clock::now() - since_;
    if (step_.empty() || running < delay_) {
        if (shown_) {
            put(eraseLine);
            shown_ = false;
        }
        return;
    }
    // Short enough for any terminal's line, so that the carriage return goes back to its start.
    std::string line = std::string("\r") + programName + ": " + step_.substr(0, maxStepLength);
    // The share where the step knows it, and the seconds so far: some steps (a library's
    // parsing of a large file) report their share in large leaps.
    if (share_ >= 0) {
        line += " " + std::to_string(static_cast<int>(std::min(share_, 1.0) * 100)) + "%,";
    }
    line += " " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(running).count()) +
            " s";
    if (shown_ && line == shownLine_) {
        return;
    }
    put(line + "\033[K");
    shown_ = true;
    shownLine_ = line;
}

// A member for the browser build, where it keeps its state; elsewhere it does nothing.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void Progress::tellPage(const std::string &step, double share, bool now) {
#ifdef __EMSCRIPTEN__
    const Clock::time_point at = Clock::now();
    if (!now && at - toldPage_ < pageInterval) {
        return;
    }
    pageStep_ = step;
    toldPage_ = at;
    robotImportProgress(step.c_str(), share < 0 ? -1 : std::min(share, 1.0));
#else
    (void)step;
    (void)share;
    (void)now;
#endif
}
