// Child processes for the tests.
#include "process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "command_line.h" // argvOf

void execInChild(const std::string &program, const std::vector<std::string> &args,
                 const Environment &environment) {
    // Runs after fork, so setenv changes only the child's environment, replacing any inherited
    // value of the same name.
    for (const auto &[name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> cargv = argvOf(argv);
    execvp(program.c_str(), cargv.data());
    // Reached only when execvp fails; _exit skips the atexit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args,
                           const std::string &workDir, const std::string &display,
                           const Environment &environment) {
    const std::string outPath = outDir_.file("stdout");
    const std::string errPath = outDir_.file("stderr");

    // Made here, so that they can be read at once, also while the child has not opened them.
    writeFile(outPath, "");
    writeFile(errPath, "");

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Without O_CREAT these opens rely on the parent having made both files before fork.
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
            // Status 126 marks a failed redirection or chdir, apart from 127 for a program that
            // could not be run.
            _exit(126);
        }
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
        }
        execInChild(program, args, environment);
    }
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        // SIGKILL and the blocking reap in end leave no zombie behind.
        kill();
    }
}

void ChildProcess::reap(int waitStatus) {
    // Once set, running and end return at once and never wait on a pid that has already been
    // reaped.
    ended_ = true;
    if (WIFEXITED(waitStatus)) {
        exited_ = true;
        status_ = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        signal_ = WTERMSIG(waitStatus);
    }
}

bool ChildProcess::running() {
    if (ended_) {
        return false;
    }
    int waitStatus = 0;
    // With WNOHANG, wait4 returns 0 while the child still runs and pid_ once it has ended, filling
    // usage_; an error return also counts as running.
    if (wait4(pid_, &waitStatus, WNOHANG, &usage_) == pid_) {
        reap(waitStatus);
        return false;
    }
    return true;
}

bool ChildProcess::waitForExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        // A timeout of 0 checks once and gives false if the child still runs.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChildProcess::end(int signal) {
    if (!running()) {
        return;
    }
    ::kill(pid_, signal);
    int waitStatus = 0;
    // This wait blocks, so end returns only after the child is gone and usage_ holds its totals.
    wait4(pid_, &waitStatus, 0, &usage_);
    reap(waitStatus);
}

void ChildProcess::kill() {
    end(SIGKILL);
}

double ChildProcess::cpuMs() const {
    const timeval &user = usage_.ru_utime, &system = usage_.ru_stime;
    // Seconds and microseconds are summed separately: user 1 s 600000 µs and system 0 s 500000 µs
    // give 1000 + 1100 = 2100 ms.
    return static_cast<double>(user.tv_sec + system.tv_sec) * 1e3 +
           static_cast<double>(user.tv_usec + system.tv_usec) / 1e3;
}

std::string ChildProcess::standardOutput() const {
    return readFile(outDir_.file("stdout"));
}
std::string ChildProcess::standardError() const {
    return readFile(outDir_.file("stderr"));
}
