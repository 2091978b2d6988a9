// robot-import check's opening of the two files, which may be anything a user put there: a
// directory, a device, or a pipe that no one writes to. Nothing of it can keep the check
// waiting.
#pragma once

#include <cstdio>
#include <string>

#include "check/report.h"

// What stat says of the file at a path, and whether it said anything.
struct FileStatus {
    bool exists = false;
    bool regular = false;
    long long size = 0;
};

// Opens `path` (shown as `file`) for reading as a stream, without waiting for a writer when it
// is a pipe (the readers then find that its length cannot be known, and read nothing), and
// sets `status` from stat. When there is no such file, or it does not open, reports a finding
// of the kind `absent` or `unopened`, and returns null.
FILE *openForCheck(Report &report, const std::string &path, const std::string &file,
                   FindingKind absent, FindingKind unopened, FileStatus &status);
