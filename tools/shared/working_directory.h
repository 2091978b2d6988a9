// A working directory for a scope: the viewer reads its files by relative name from the working
// directory, and the tests, fuzz checks and benchmarks run its readers in directories of their
// own.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Makes `dir` the working directory while it lives, and the previous one again when it goes.
// The previous directory is held open, so that it is found again whatever its path.
class WorkingDirectory {
  public:
    // Throws std::runtime_error when either directory cannot be opened or changed to.
    explicit WorkingDirectory(const std::string &dir)
        : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (previous_ < 0) {
            throw std::runtime_error("cannot open the working directory");
        }
        if (chdir(dir.c_str()) != 0) {
            close(previous_);
            throw std::runtime_error("cannot change to " + dir);
        }
    }
    // A process that cannot go back would read its files from the wrong place: it stops.
    ~WorkingDirectory() {
        if (fchdir(previous_) != 0) {
            std::abort();
        }
        close(previous_);
    }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

  private:
    int previous_;
};
