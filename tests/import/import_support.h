// Support for the tests of robot-import: running the real tool, writing the pictures it reads,
// and reading what it wrote with the program's own readers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process.h"           // Environment
#include "working_directory.h" // WorkingDirectory, for the tests that run the readers

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Whether this build runs under AddressSanitizer (as robot-import, built alike, does).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// What a run of robot-import gave.
struct ToolRun {
    bool exited = false; // it ended normally, in time
    int status = -1;     // its exit status
    std::string out, err;
};

// Runs robot-import with `args` in `workDir`, with `environment` set, and waits for it to end.
// When ROBOT_IMPORT_WASM names the WebAssembly robot-import (robot-import.js), a model or
// texture conversion is run again by it, under node, on a copy of `workDir` as it was before:
// its output, messages, exit status and written files must be the native one's, byte for byte,
// or the test fails.
ToolRun runImport(const std::vector<std::string> &args, const std::string &workDir,
                  const Environment &environment = {});

// Runs robot-import (or `program`, when given: another build of it) like runImport, but with its
// standard error on a terminal: a pseudo-terminal that passes the bytes as written (no newline
// translation). `err` is all that it wrote there.
ToolRun runImportOnTerminal(const std::vector<std::string> &args, const std::string &workDir,
                            const Environment &environment = {}, const char *program = nullptr);

// The names of the files in `dir`, sorted, hidden ones included.
std::vector<std::string> filesIn(const std::string &dir);

// Runs robot-import with `args` in `dir`, whose file `output` holds `earlier`, and expects a
// failure that leaves everything as it was: exit status 1, `message` among the words on
// standard error, nothing on standard output, `output` holding `earlier` still, and no file
// added to `dir` or taken from it. Failures are the calling test's (gtest).
void expectFailureLeavesOutput(const std::vector<std::string> &args, const std::string &dir,
                               const std::string &output, const std::string &earlier,
                               const std::string &message);

using Rgb = std::array<uint8_t, 3>;

// A file in a zip archive, stored (not compressed): its name and bytes, and the size that its
// headers give for it when they lie (0: they give its true size).
struct ZipEntry {
    std::string name;
    std::string content;
    uint32_t claimedSize = 0;
};

// A zip archive of `entries`, in their order.
std::string zipOf(const std::vector<ZipEntry> &entries);

// A zip archive of one file, `name` holding `content`, stored (not compressed).
std::string zipOf(const std::string &name, const std::string &content);

// A picture, `width` x `height`, rows from the top: the colour of each pixel.
struct Picture {
    int width = 0, height = 0;
    std::function<Rgb(int x, int y)> colour;
};

// Writes `picture` as a PNG; as a JPEG of `quality` (1 to 100); as a TGA; as an ordinary BMP
// (blue, green, red, rows padded to 4 bytes, bottom row first).
void writePng(const std::string &path, const Picture &picture);
void writeJpeg(const std::string &path, const Picture &picture, int quality);
void writeTga(const std::string &path, const Picture &picture);
void writeBmp(const std::string &path, const Picture &picture);
