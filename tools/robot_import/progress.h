// Progress of robot-import's long steps, for a person watching a terminal: one line on
// standard error, redrawn in place and cleared when the step ends. Nothing at all when standard
// error is not a terminal, so that scripts see the same output however long a step takes. In the
// browser the same steps go to the page instead (the module's onProgress), and nothing is
// printed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// What clears a terminal's line: a carriage return, and "erase to the end of the line".
constexpr const char *eraseLine = "\r\033[K";

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

class Progress {
  public:
    // Shows a step once it has run `ROBOT_IMPORT_PROGRESS_DELAY` seconds (default 1; 0 shows
    // every step at once), when standard error is a terminal.
    Progress();
    // Clears the line.
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Starts a step, "reading head.glb": clears the line of the one before.
    void begin(const std::string &step);
    // The share of the step done, from 0 to 1.
    void advance(double share);
    // Ends the step: clears its line.
    void end();

  private:
    using Clock = std::chrono::steady_clock;

    // Redraws the line every tenth of a second while a step runs, inside the libraries' long
    // calls too.
    void tick();
    // Draws the step's line once it has run long enough, or clears it when there is no step.
    // With mutex_ held.
    void draw();
    // In the browser: hands the step (empty: none) and its share (-1: not known) to the page, at
    // once when `now`, otherwise at most every few tenths of a second. Nothing elsewhere.
    void tellPage(const std::string &step, double share, bool now);

    bool terminal_ = false;
    Clock::duration delay_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread ticker_;
    bool stopping_ = false;
    std::string step_;
    double share_ = -1; // not known yet
    Clock::time_point since_;
    bool shown_ = false;
    std::string shownLine_;
    // The step the page was last told of, and when (the browser only).
    std::string pageStep_;
    Clock::time_point toldPage_;
};
