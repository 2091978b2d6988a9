// robot-import model's normals for the corners that the file gives none.
#pragma once

#include <cstddef>
#include <vector>

#include "model_mesh.h"
#include "progress.h"
#include "vec3.h"

// The smooth normals of the corners that the file gives none: for each triangle t and corner
// k, (*normals)[3 t + k] is the sum of the normals of the triangles that meet at the corner's
// place (each weighted by its area) whose faces lie within `creaseAngle` of t's own, so that
// curved surfaces are smooth and sharper edges stay sharp. Corners are at one place when their
// positions print alike: `placeOf` numbers each vertex's place. Leaves `normals` empty when
// every corner has the file's normal.
//
// The library's own step (aiProcess_GenSmoothNormals with AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE)
// would give other normals, so this one stays: it weights every corner alike rather than by
// area, finds places within a distance relative to each mesh's size rather than as printed,
// smooths within one mesh only, and where the file's faces share vertices (PLY, glTF) keeps
// only one face's normal for each vertex.
void makeMissingNormals(const ImportedTriangles &source, const std::vector<unsigned> &placeOf,
                        size_t placeCount, std::vector<Vec3> &normals, Progress &progress);
