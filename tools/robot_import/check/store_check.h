// robot-import check of the model as the viewer's reader stored it: records beyond the
// capacity, face numbers that name no record, and the head's size and place.
#pragma once

#include <string>

#include "check/line_check.h" // ModelPass
#include "check/report.h"

// Reports each list of which the viewer left records out, having no room for them.
void checkCapacity(const ModelPass &pass);

// Reports, for each face not reported already, the first corner whose vertex, normal or
// texture-vertex number names no record, and the numbers missing from the whole file.
void checkFaceNumbers(const ModelPass &pass);

// Size and place of the faces' vertices: the viewer draws the model at a twentieth of its size
// and turns it about its origin.
void checkModelSize(Report &report, const std::string &file, int storedVertices);
