// Files for the tests: a temporary directory of their own, and whole-file reads and writes.
#pragma once

#include <string>

// A fresh, empty temporary directory, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // Path of a file inside the directory.
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes `bytes` to `path`, replacing the file. Throws on failure.
void writeFile(const std::string &path, const std::string &bytes);
// The whole content of `path`; throws when it cannot be read.
std::string readFile(const std::string &path);
// Copies a file. Throws on failure.
void copyFile(const std::string &from, const std::string &to);
