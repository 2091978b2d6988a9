// robot-import: the commands that bring users' own models and pictures into the two files the
// viewer reads, "head.obj" and "wall7.bmp", and the check of what the viewer will make of them.
#pragma once

#include <functional>
#include <string>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Exit statuses: done (or, for check, both files are fine); failed (or, for check, the viewer
// would not show the files as they mean); the command line was wrong.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// The program's name, as it starts every message on standard error.
constexpr const char *programName = "robot-import";

// The version of robot, the viewer and its tools alike: the project's version in CMake.
constexpr const char *programVersion = ROBOT_VERSION;

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

struct ModelOptions {
    // The model's up is its z axis (as in many CAD and 3D-printing files), not its y axis.
    bool zUp = false;
    // Simplify a model that is larger than the viewer holds; when false, refuse it instead.
    bool simplify = true;
};

// Reads the model file `input` in any format that the Open Asset Import Library reads and
// writes it to `output` in the viewer's dialect, centred and scaled to the viewer's size.
// Returns an exit status.
int importModel(const std::string &input, const std::string &output, const ModelOptions &options);

struct TextureOptions {
    // Make the picture upright on the floor (as seen from the viewer's place) instead of on the
    // back wall.
    bool floor = false;
};

// Reads the picture `input` (PNG, JPEG, BMP, TGA, GIF, ...) and writes it to `output` as the
// 24-bit BMP the viewer loads, resampled to power-of-two sides. Returns an exit status.
int importTexture(const std::string &input, const std::string &output,
                  const TextureOptions &options);

// Reads "head.obj" and "wall7.bmp" in `dir` with the viewer's own reading code and reports on
// standard output what the viewer will show. Returns exitDone when both files are fine and
// exitFailed when the viewer would not show them as they mean.
int checkAssets(const std::string &dir);

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

// A count written with thousands separators: 19,999.
std::string withCommas(long long count);

// "1 vertex", "2 vertices": the count with thousands separators and the noun in the right
// number.
std::string counted(long long count, const char *one, const char *many);

// Prints "robot-import: `message`" on standard error: why a command failed, or what the user
// should know of its work (a model simplified, a picture's transparency left out).
void tellUser(const std::string &message);

// Runs `work`, a command's conversion of `input`, and returns its exit status; when memory runs
// out in it (in the library's reading or in robot-import's own work), tells the user so in one
// line that names `input` instead, and returns exitFailed. A failure of the library's reading
// that is its memory running out is passed on by throwing std::bad_alloc (memoryRanOut).
int withinMemory(const std::string &input, const std::function<int()> &work);

// Whether the library's error `error` (its reading failed) is its memory running out.
bool memoryRanOut(const std::string &error);

// Checks, before any work, that `input` is a regular file that can be read and that `output`
// is not the same file (nor a directory). Tells the user why and returns false when it is not so.
bool checkInputAndOutput(const std::string &input, const std::string &output);

// The directory of `path` ("." for a bare name), and the start of the names of the temporary
// files that writeOutput makes there for it: ".NAME." followed by six characters.
std::string directoryOf(const std::string &path);
std::string temporaryPrefixOf(const std::string &path);

// Writes `bytes` to `path` through a temporary file in the same directory, renamed over `path`
// only once everything is written, so that a failure leaves no partial file and whatever
// `path` held before stays as it was. Tells the user why and returns false on failure.
bool writeOutput(const std::string &path, const std::string &bytes);

// From now on, writeOutput leaves each file complete in its temporary file and names that file
// on the file descriptor `fd` ('T', its path, a NUL) instead of renaming it into place: the
// guard's child (guard.h) does so, and its parent renames the file once the child has ended
// well (placeOutput).
void handOutputsTo(int fd);

// Renames the temporary file `temporary` that writeOutput wrote for `path` into place. Tells
// the user why, removes it and returns false on failure.
bool placeOutput(const std::string &temporary, const std::string &path);
