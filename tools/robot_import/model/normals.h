// robot-import model's normals for the corners that the file gives none.
#pragma once

#include <cstddef>
#include <vector>

#include "model/decimal.h"
#include "model/mesh.h"
#include "progress.h"

// The normal of every corner, as keys (one a corner, three a triangle): the file's normal
// where it gives one, else the smooth normal, brought to unit length (a corner without either
// gets its triangle's). The smooth normal of corner k of triangle t is the sum of the normals
// of the triangles that meet at the corner's place (each weighted by its area) whose faces lie
// within `creaseAngle` of t's own, so that curved surfaces are smooth and sharper edges stay
// sharp. Corners are at one place when their positions print alike: `placeOf` numbers each
// vertex's place. The smooth normals are made in the pass that keys them, and only when some
// corner needs one.
//
// The library's own step (aiProcess_GenSmoothNormals with AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE)
// would give other normals, so this one stays: it weights every corner alike rather than by
// area, finds places within a distance relative to each mesh's size rather than as printed,
// smooths within one mesh only, and where the file's faces share vertices (PLY, glTF) keeps
// only one face's normal for each vertex.
std::vector<Key3> cornerNormals(const ImportedTriangles &source, const Placement &placement,
                                const std::vector<unsigned> &placeOf, size_t placeCount,
                                DecimalKeys &keys, Progress &progress);
