// Child processes, temporary directories and whole-file reads and writes for the tests.
#include "process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

void execInChild(const std::string &program, const std::vector<std::string> &args,
                 const Environment &environment) {
    for (const auto &[name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> cargv;
    cargv.reserve(argv.size() + 1);
    for (std::string &a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    execvp(program.c_str(), cargv.data());
    _exit(127);
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args,
                           const std::string &workDir, const std::string &display,
                           const Environment &environment) {
    char dirTemplate[] = "/tmp/robot-child-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    outDir_ = dirTemplate;
    const std::string outPath = outDir_ + "/stdout";
    const std::string errPath = outDir_ + "/stderr";

    // Made here, so that they can be read at once, also while the child has not opened them.
    writeFile(outPath, "");
    writeFile(errPath, "");

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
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
        kill();
    }
    std::error_code ignored;
    std::filesystem::remove_all(outDir_, ignored);
}

void ChildProcess::reap(int waitStatus) {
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
    if (wait4(pid_, &waitStatus, WNOHANG, &usage_) == pid_) {
        reap(waitStatus);
        return false;
    }
    return true;
}

bool ChildProcess::waitForExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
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
    wait4(pid_, &waitStatus, 0, &usage_);
    reap(waitStatus);
}

void ChildProcess::kill() {
    end(SIGKILL);
}

double ChildProcess::cpuMs() const {
    const timeval &user = usage_.ru_utime, &system = usage_.ru_stime;
    return static_cast<double>(user.tv_sec + system.tv_sec) * 1e3 +
           static_cast<double>(user.tv_usec + system.tv_usec) / 1e3;
}

std::string ChildProcess::standardOutput() const {
    return readFile(outDir_ + "/stdout");
}
std::string ChildProcess::standardError() const {
    return readFile(outDir_ + "/stderr");
}

TempDir::TempDir() {
    char dirTemplate[] = "/tmp/robot-test-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = dirTemplate;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void copyFile(const std::string &from, const std::string &to) {
    writeFile(to, readFile(from));
}
