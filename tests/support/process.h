// A child process for the tests (the program, robot-import, the X server): started in a chosen
// working directory with a chosen display, its output kept in files that the test reads.
#pragma once

#include <string>

#include "files.h" // TempDir, for the child's output
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// Environment variables set for a child, name and value, on top of the parent's.
using Environment = std::vector<std::pair<std::string, std::string>>;

// For a child process, after fork and its own redirections: sets the variables of
// `environment` and runs `program` (a path, or a name looked up in PATH) with `args` (not
// counting argv[0]). Never returns: when the program cannot be run, the child ends with status
// 127.
[[noreturn]] void execInChild(const std::string &program, const std::vector<std::string> &args,
                              const Environment &environment);

class ChildProcess {
  public:
    // Starts `program` (a path, or a name looked up in PATH) with `args` (not counting argv[0])
    // in `workDir`, with DISPLAY set to `display` unless that is empty, and the variables of
    // `environment` set. Standard output and error go to files beside each other in a fresh
    // temporary directory.
    ChildProcess(const std::string &program, const std::vector<std::string> &args,
                 const std::string &workDir, const std::string &display,
                 const Environment &environment = {});
    // Kills the process if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }

    // True while the process has not ended.
    bool running();
    // Waits up to `timeoutMs` for the process to end. Returns true if it ended.
    bool waitForExit(int timeoutMs);
    // Once ended: true when it exited normally, and its exit status.
    bool exitedNormally() const { return exited_; }
    int exitStatus() const { return status_; }
    // Once ended: the signal that killed it, or 0.
    int killedBy() const { return signal_; }
    // Once ended: the CPU time it used (user and system, of all its threads), milliseconds; its
    // largest resident set, KiB.
    double cpuMs() const;
    long maxResidentKb() const { return usage_.ru_maxrss; }

    // What the process wrote so far.
    std::string standardOutput() const;
    std::string standardError() const;

    // Sends `signal` to the process unless it has ended, and waits for it to end.
    void end(int signal);
    // Sends SIGKILL and reaps the process.
    void kill();

  private:
    void reap(int waitStatus);

    pid_t pid_ = -1;
    bool ended_ = false;
    bool exited_ = false;
    int status_ = -1;
    int signal_ = 0;
    rusage usage_{};
    // Holds the child's standard output and error.
    TempDir outDir_;
};
