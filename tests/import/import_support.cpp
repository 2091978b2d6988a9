// Support for the tests of robot-import: the real tool as a child process, PNG and JPEG files
// written with stb_image_write.
#include "import_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <poll.h>
#include <pty.h>             // openpty
#include <stb_image_write.h> // stbi_write_png, _jpg, _tga, _bmp
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "files.h"
#include "little_endian.h" // appendLittleEndian
#include "process.h"

namespace {

// The longest a run may take: a large model is simplified in a few seconds, slower under the
// sanitizers.
constexpr int runTimeoutMs = 120000;

// Each pixel's colour bytes are appended row after row, from y 0 down and x across within a row,
// so a 2 x 1 picture gives its left pixel's bytes, then its right one's. The writers below read
// the buffer as 3 bytes a pixel with no padding between rows.
std::vector<unsigned char> pixelsOf(const Picture &picture) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            const Rgb c = picture.colour(x, y);
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    }
    return pixels;
}

// On a timeout the child is killed and only its standard error is kept. Its exited, status and
// output stay as a fresh ToolRun holds them, so a caller that asserts exited sees the run fail.
ToolRun runProgram(const std::string &program, const std::vector<std::string> &args,
                   const std::string &workDir, const Environment &environment) {
    ChildProcess process(program, args, workDir, "", environment);
    ToolRun run;
    if (!process.waitForExit(runTimeoutMs)) {
        process.kill();
        run.err = process.standardError();
        return run;
    }
    run.exited = process.exitedNormally();
    run.status = process.exitStatus();
    run.out = process.standardOutput();
    run.err = process.standardError();
    return run;
}

// The WebAssembly robot-import (robot-import.js of the page's build), when ROBOT_IMPORT_WASM
// names it: every conversion of the tests is then repeated by it, and must come out the same.
const char *wasmImport() {
    // An empty value counts as unset, so ROBOT_IMPORT_WASM= with nothing after it turns the
    // comparison off.
    const char *module = std::getenv("ROBOT_IMPORT_WASM");
    return module != nullptr && *module != '\0' ? module : nullptr;
}

// A folder that the WebAssembly robot-import sees as it is: regular files only (it gets their
// bytes, not their links, folders or permissions), each readable and of one name.
bool mirrorable(const std::string &dir) {
    // lstat looks at a symbolic link itself rather than its target, so a link is refused, and
    // st_nlink != 1 refuses a file with a second hard link. Because only plain readable files
    // pass, the flat copy in runImport holds everything the tool could read.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_nlink != 1 || access(entry.path().c_str(), R_OK) != 0) {
            return false;
        }
    }
    // The tool writes its outputs into the folder, so the comparison is made only where the native
    // run can write them.
    return access(dir.c_str(), W_OK) == 0;
}

// Every regular file of `dir`, name -> bytes.
std::map<std::string, std::string> contentsOf(const std::string &dir) {
    // Only regular files are read, so a subfolder is neither listed nor compared. The map keeps
    // names in sorted order.
    std::map<std::string, std::string> contents;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            contents[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return contents;
}

} // namespace

// The native run's result is what the caller gets. The WebAssembly run only adds test failures: a
// different status, standard output or standard error, or any file of the folder whose bytes
// differ after both runs.
ToolRun runImport(const std::vector<std::string> &args, const std::string &workDir,
                  const Environment &environment) {
    // The conversions (not the check, nor the command-line's errors alone) in a folder that
    // the WebAssembly build can be given as it is.
    const bool compare = wasmImport() != nullptr && !args.empty() &&
                         (args[0] == "model" || args[0] == "texture") && mirrorable(workDir);
    // The copy is made before the native run, because that run writes its outputs into workDir and
    // the WebAssembly one must start from the same inputs. A copy left over from an earlier run is
    // removed first, so its stale outputs cannot show up in the comparison.
    std::string copy;
    if (compare) {
        copy = workDir + ".wasm";
        std::filesystem::remove_all(copy);
        std::filesystem::copy(workDir, copy);
    }
    ToolRun run = runProgram(ROBOT_IMPORT_BINARY, args, workDir, environment);
    if (compare) {
        std::vector<std::string> wasmArgs = {ROBOT_WASM_RUNNER, wasmImport()};
        wasmArgs.insert(wasmArgs.end(), args.begin(), args.end());
        // The node runner takes the module and then the tool's own arguments. It runs in the copy
        // with an empty Environment, not the one given to the native run.
        const ToolRun wasm = runProgram("node", wasmArgs, copy, {});
        SCOPED_TRACE("the WebAssembly robot-import, on the same files");
        EXPECT_TRUE(wasm.exited);
        EXPECT_EQ(wasm.status, run.status);
        EXPECT_EQ(wasm.out, run.out);
        EXPECT_EQ(wasm.err, run.err);
        // The size check catches a file that only the WebAssembly run wrote. The loop catches one
        // it did not write or wrote differently.
        const std::map<std::string, std::string> native = contentsOf(workDir),
                                                 browser = contentsOf(copy);
        EXPECT_EQ(browser.size(), native.size());
        for (const auto &[name, bytes] : native) {
            const auto other = browser.find(name);
            EXPECT_TRUE(other != browser.end() && other->second == bytes)
                << name << " differs from the native robot-import's";
        }
        // The copy is removed only after every check, and EXPECT failures do not return early, so
        // it is removed on failure too.
        std::filesystem::remove_all(copy);
    }
    return run;
}

// Standard error goes to a pseudo-terminal, so the tool sees a terminal there. Standard output
// goes to a pipe and standard input reads /dev/null. The terminal's bytes come back in run.err.
ToolRun runImportOnTerminal(const std::vector<std::string> &args, const std::string &workDir,
                            const Environment &environment, const char *program) {
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios mode{};
    tcgetattr(side, &mode);
    // Clearing OPOST turns off output processing, so a "\n" the tool writes arrives as "\n" and
    // not "\r\n".
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(side, TCSANOW, &mode);
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // A child that cannot set up its streams or folder exits with 126 before exec. It closes
        // the terminal's own end so that only the parent reads it.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out[1], 1) < 0 || dup2(side, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        close(terminal);
        execInChild(program != nullptr ? program : ROBOT_IMPORT_BINARY, args, environment);
    }
    // The parent closes its copies of the child's ends. Once the child exits, reading the terminal
    // then fails with EIO and reading the pipe returns 0, which ends both loops.
    close(side);
    close(out[1]);
    // Everything written to the terminal until the tool closes it (then reading fails with EIO).
    ToolRun run;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(runTimeoutMs);
    bool timedOut = false;
    // Each poll waits only for the time left before the deadline, never less than 0 ms. An
    // interrupted poll is retried. A timeout, a read error or end of data stops the loop.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{terminal, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready == 0) {
            timedOut = true;
            break;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char bytes[4096];
        const ssize_t got = ready < 0 ? -1 : read(terminal, bytes, sizeof bytes);
        if (got <= 0) {
            break;
        }
        run.err.append(bytes, static_cast<size_t>(got));
    }
    // Only a run that timed out is killed; waitpid then reaps it either way.
    if (timedOut) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    char bytes[4096];
    ssize_t got = 0;
    // Standard output is read only after the child has been reaped, all at once, until the pipe
    // returns end of file.
    while ((got = read(out[0], bytes, sizeof bytes)) > 0) {
        run.out.append(bytes, static_cast<size_t>(got));
    }
    close(out[0]);
    close(terminal);
    // A timed-out run counts as not exited even though waitpid saw it end. A child ended by a
    // signal gets status -1.
    run.exited = !timedOut && WIFEXITED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Names are sorted, so tests can compare listings whatever order the directory gives them in.
std::vector<std::string> filesIn(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The stride is width * 3, matching pixelsOf's unpadded rows. A 0 from stb means the file was not
// written and becomes an exception.
void writePng(const std::string &path, const Picture &picture) {
    const std::vector<unsigned char> pixels = pixelsOf(picture);
    if (stbi_write_png(path.c_str(), picture.width, picture.height, 3, pixels.data(),
                       picture.width * 3) == 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeJpeg(const std::string &path, const Picture &picture, int quality) {
    const std::vector<unsigned char> pixels = pixelsOf(picture);
    if (stbi_write_jpg(path.c_str(), picture.width, picture.height, 3, pixels.data(), quality) ==
        0) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeTga(const std::string &path, const Picture &picture) {
    const std::vector<unsigned char> pixels = pixelsOf(picture);
    if (stbi_write_tga(path.c_str(), picture.width, picture.height, 3, pixels.data()) == 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeBmp(const std::string &path, const Picture &picture) {
    const std::vector<unsigned char> pixels = pixelsOf(picture);
    if (stbi_write_bmp(path.c_str(), picture.width, picture.height, 3, pixels.data()) == 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The run must fail with status 1, name `message` on standard error and print nothing. The output
// file must keep exactly its `earlier` bytes, and no file may appear in or vanish from `dir`.
void expectFailureLeavesOutput(const std::vector<std::string> &args, const std::string &dir,
                               const std::string &output, const std::string &earlier,
                               const std::string &message) {
    const std::vector<std::string> before = filesIn(dir);

    const ToolRun run = runImport(args, dir);

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir + "/" + output), earlier);
    EXPECT_EQ(filesIn(dir), before);
}

namespace {

// CRC-32 as zip files carry it (the polynomial 0xEDB88320, bit by bit).
uint32_t crc32Of(const std::string &bytes) {
    // This is the reflected CRC-32: it starts at all ones and is complemented at the end. 0u -
    // (crc & 1u) is all ones only when the low bit is set, so the polynomial is xored in only
    // then. The empty string gives ~0xFFFFFFFF = 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

// A zip archive: each file's local header and bytes, the central directory's entry of each,
// and the end record.
std::string zipOf(const std::vector<ZipEntry> &entries) {
    // Local headers and data go first and the central directory is built beside them, then
    // appended. A claimedSize of 0 means the real size. Any other value is written as both the
    // compressed and uncompressed size, while the CRC always comes from the real content.
    std::string bytes;
    std::string directory;
    for (const ZipEntry &entry : entries) {
        const uint32_t crc = crc32Of(entry.content);
        const auto size = entry.claimedSize != 0 ? entry.claimedSize
                                                 : static_cast<uint32_t>(entry.content.size());
        // Version 2.0, no flags, stored, no time: the fields that both headers share.
        const auto common = [&](std::string &header) {
            appendLittleEndian(header, 20, 2);
            appendLittleEndian(header, 0, 2);
            appendLittleEndian(header, 0, 2);
            appendLittleEndian(header, 0, 4);
            appendLittleEndian(header, crc, 4);
            appendLittleEndian(header, size, 4);
            appendLittleEndian(header, size, 4);
            appendLittleEndian(header, static_cast<uint32_t>(entry.name.size()), 2);
            appendLittleEndian(header, 0, 2);
        };
        // The offset of this entry's local header is taken before it is written, for the directory
        // entry to point back to it.
        const auto localAt = static_cast<uint32_t>(bytes.size());
        bytes += "PK\x03\x04";
        common(bytes);
        bytes += entry.name + entry.content;
        directory += "PK\x01\x02";
        appendLittleEndian(directory, 20, 2); // made by version 2.0
        common(directory);
        appendLittleEndian(directory, 0, 2); // no comment
        appendLittleEndian(directory, 0, 2); // disk 0
        appendLittleEndian(directory, 0, 2); // internal attributes
        appendLittleEndian(directory, 0, 4); // external attributes
        appendLittleEndian(directory, localAt, 4);
        directory += entry.name;
    }
    // The directory's start is the length of all local parts. The end record then gives the entry
    // count twice (this disk, all disks), the directory's size and start, and an empty comment.
    const auto directoryAt = static_cast<uint32_t>(bytes.size());
    bytes += directory + "PK\x05\x06";
    appendLittleEndian(bytes, 0, 4); // disk 0, the directory on disk 0
    appendLittleEndian(bytes, static_cast<uint32_t>(entries.size()), 2);
    appendLittleEndian(bytes, static_cast<uint32_t>(entries.size()), 2);
    appendLittleEndian(bytes, static_cast<uint32_t>(directory.size()), 4);
    appendLittleEndian(bytes, directoryAt, 4);
    appendLittleEndian(bytes, 0, 2);
    return bytes;
}

// The one entry leaves claimedSize at ZipEntry's default.
std::string zipOf(const std::string &name, const std::string &content) {
    return zipOf(std::vector<ZipEntry>{{name, content}});
}
