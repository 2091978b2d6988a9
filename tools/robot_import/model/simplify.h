// robot-import model's simplification of a model larger than the viewer holds.
#pragma once

#include "model/decimal.h"
#include "model/mesh.h"
#include "progress.h"

// Brings `mesh` within the viewer's capacity: fewer triangles where there are too many
// triangles or vertices, and one normal and one texture vertex per vertex (smooth shading).
// Returns false when it cannot.
bool fitToCapacity(Mesh &mesh, DecimalKeys &keys, Progress &progress);
