// robot-import check's opening of the two files: stat first, then open without waiting.
#include "check/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStatus statusOf(const std::string &path) {
    struct stat status {};
    FileStatus result;
    if (stat(path.c_str(), &status) == 0) {
        result.exists = true;
        result.regular = S_ISREG(status.st_mode);
        result.size = status.st_size;
    }
    return result;
}

// Opens `path` for reading as a stream, without waiting for a writer when it is a pipe. Null
// when it does not open.
FILE *openForReading(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    FILE *stream = fdopen(fd, "r");
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}

} // namespace

FILE *openForCheck(Report &report, const std::string &path, const std::string &file,
                   FindingKind absent, FindingKind unopened, FileStatus &status) {
    status = statusOf(path);
    if (!status.exists) {
        report.add(absent, file, 0);
        return nullptr;
    }
    FILE *stream = openForReading(path);
    if (stream == nullptr) {
        report.add(unopened, file, 0);
    }
    return stream;
}
