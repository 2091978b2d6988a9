// robot-import model's gathering of triangles: every triangle of the scene that the Open Asset
// Import Library read, turned upright, centred and scaled to the viewer's size.
#pragma once

#include <cstddef>
#include <limits>

#include <assimp/scene.h>

#include "model/mesh.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Height of the written model in scene units, like the viewer's own head (which the viewer
// draws at a twentieth of its size, in a room 55 units high).
constexpr double modelHeight = 200.0;

// The most vertices and corners that meshoptimizer's 32-bit numbers can count.
constexpr size_t indexLimit = std::numeric_limits<unsigned>::max();

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The triangles of every mesh of the scene, in the scene's frame.
ImportedTriangles collectTriangles(const aiScene &scene);

// Whether meshoptimizer's 32-bit numbers can count the scene's vertices and corners.
bool countable(const aiScene &scene);

// Moves the middle of the bounding box of the triangles' corners to the origin and scales the
// model to `modelHeight` along y (or along its largest side, when it is flat in y), after
// turning it when `zUp`. The scale is 0 when the model has no size at all.
Placement centreAndScale(const ImportedTriangles &source, bool zUp);

// A direction of the file (a normal) turned as the model is.
Vec3 turned(const Placement &placement, const aiVector3D &a);

// A position of the file where the model puts it.
Vec3 placed(const Placement &placement, const aiVector3D &a);

// The normal of triangle `t` of the placed model, as long as twice its area (0 when it has
// none).
Vec3 areaNormal(const ImportedTriangles &source, const Placement &placement, size_t t);
