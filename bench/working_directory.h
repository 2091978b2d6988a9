// A scoped working directory for the benchmarks' code: robot reads its files by relative name,
// so the benchmarks run its readers inside the directory that holds the files. The one place in
// bench/ where the working directory is changed.
#pragma once

#include <filesystem>
#include <string>

// Makes `dir` the working directory while the object lives, then goes back to the one before.
// Throws std::filesystem::filesystem_error when `dir` cannot be entered.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::string &dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDirectory() {
        // A destructor cannot report the failure; the directory it came from was there a
        // moment ago.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory &) = delete;
    ScopedWorkingDirectory &operator=(const ScopedWorkingDirectory &) = delete;

  private:
    std::filesystem::path previous_;
};
