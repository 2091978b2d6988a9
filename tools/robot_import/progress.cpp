// The progress line. It is drawn with a carriage return and cleared with the terminal's
// "erase to the end of the line" (ESC [ K), and says how far the step is: in percent where the
// step knows it, and in seconds.
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "robot_import.h"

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

const char *const eraseLine = "\r\033[K";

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
