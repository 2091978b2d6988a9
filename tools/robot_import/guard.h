// The model command's guard against its library: the Open Asset Import Library's reading of a
// model (and the rest of the command's work on it) runs in a child process, so that a fault of
// the library (a crash, or a reading that never ends) is told in one line instead of ending or
// stopping robot-import.
#pragma once

#include <functional>
#include <string>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The time limit of a model file: a base, and an allowance per MiB of the file, in seconds.
// Set from measurement, far above what a sound file takes even on a loaded machine; the base
// for small files, whose size says little of their work. The measurements, and the margins
// they leave: docs/hardening.md, "The time limit".
constexpr double timeLimitBase = 60;
constexpr double timeLimitPerMiB = 3;

// The largest time limit that --time-limit takes, in seconds: about 11 days.
constexpr long long timeLimitMost = 1000000;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The time limit of the model file `input`, in whole seconds: timeLimitBase and timeLimitPerMiB
// for each MiB of it (the base alone when it cannot be read).
long long timeLimitOf(const std::string &input);

// Runs `work`, the model command's work of reading `input` and writing `output`, in a child
// process, and waits for it at most `timeLimit` seconds (0: without a limit). Returns the
// status that the work returned. The output that the child writes takes its place only once the
// child has ended well: its work returned and the process exited with the status returned. Every
// other end (a signal, the limit passed and the child killed, an exit that the work did not
// return, such as a sanitizer's after its report) is said in one line that names `input`, leaves
// no file of the child's behind, and returns exitFailed. The browser build, which has no
// processes, runs `work` itself.
int runGuarded(const std::string &input, const std::string &output, long long timeLimit,
               const std::function<int()> &work);
