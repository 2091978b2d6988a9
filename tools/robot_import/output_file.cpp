// The safe writing of an output file: checked against its input first, written to a temporary
// file beside it, and renamed into place only when complete.
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_name.h"
#include "messages.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Permissions of a new output file before the umask: readable and writable by all, as a file
// made by an ordinary redirection would be.
constexpr mode_t outputPermissions = 0666;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// Where writeOutput names the temporary files it leaves for another process to rename
// (handOutputsTo), or -1: it renames them itself.
int handOverFd = -1;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The permissions a new file gets under the process's umask.
mode_t permissionsUnderUmask() {
#ifdef __EMSCRIPTEN__
    // Emscripten's umask starts at 0777, which would leave the file unreadable in its own file
    // system: the browser's files have no other users to keep out.
    return outputPermissions;
#else
    const mode_t mask = umask(0);
    umask(mask);
    return outputPermissions & ~mask;
#endif
}

bool writeAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

std::string temporaryPrefixOf(const std::string &path) {
    return "." + nameOf(path) + ".";
}

bool checkInputAndOutput(const std::string &input, const std::string &output) {
    struct stat in {};
    if (stat(input.c_str(), &in) != 0) {
        tellUser(input + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(in.st_mode)) {
        tellUser(input + ": not a regular file");
        return false;
    }
    if (access(input.c_str(), R_OK) != 0) {
        tellUser(input + ": " + std::strerror(errno));
        return false;
    }
    struct stat out {};
    if (stat(output.c_str(), &out) == 0) {
        // The same file under another name (or a link to it): writing would destroy the input.
        if (out.st_dev == in.st_dev && out.st_ino == in.st_ino) {
            tellUser(output + ": is the input file itself; give another output name with -o");
            return false;
        }
        if (S_ISDIR(out.st_mode)) {
            tellUser(output + ": is a directory; give a file name with -o");
            return false;
        }
    }
    return true;
}

bool writeOutput(const std::string &path, const std::string &bytes) {
    // A hidden name beside the output, so that the rename stays within one file system.
    std::string temporary = directoryOf(path) + "/" + temporaryPrefixOf(path) + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        tellUser(path + ": cannot write in its directory: " + std::strerror(errno));
        return false;
    }
    const bool written = fchmod(fd, permissionsUnderUmask()) == 0 && writeAll(fd, bytes);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        unlink(temporary.c_str());
        tellUser(path + ": cannot write: " + std::strerror(error));
        return false;
    }
    if (handOverFd < 0) {
        return placeOutput(temporary, path);
    }
    if (!writeAll(handOverFd, "T" + temporary + '\0')) {
        const int error = errno;
        unlink(temporary.c_str());
        tellUser(path + ": cannot write: " + std::strerror(error));
        return false;
    }
    return true;
}

void handOutputsTo(int fd) {
    handOverFd = fd;
}

bool placeOutput(const std::string &temporary, const std::string &path) {
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        tellUser(path + ": cannot write: " + std::strerror(error));
        return false;
    }
    return true;
}
