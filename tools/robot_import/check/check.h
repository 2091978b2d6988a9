// robot-import check's two checks, each of one file, into one report.
#pragma once

#include <string>

#include "check/report.h"

// Checks the model file at `path` (shown as `file`) as the viewer reads it; prints its counts
// and adds its findings to `report`. Leaves the model in the viewer's store.
void checkModel(Report &report, const std::string &path, const std::string &file);

// Checks the wall image at `path` (shown as `file`) as the viewer loads it; prints whether the
// viewer loads it and adds its findings to `report`.
void checkImage(Report &report, const std::string &path, const std::string &file);
