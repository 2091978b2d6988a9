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

// The height at which the library triangulates a model (toWorkingSize), in scene units: the
// model is brought to at least this and less than twice this.
constexpr double workingHeight = 4096;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The triangles of every mesh of the scene, in the scene's frame.
ImportedTriangles collectTriangles(const aiScene &scene);

// Whether meshoptimizer's 32-bit numbers can count the scene's vertices and corners.
bool countable(const aiScene &scene);

// Scales the positions of the scene's meshes in place by the power of two that brings the model
// to its working size, `workingHeight` to twice that tall (its height as centreAndScale
// measures it, here over all its vertices), and returns that factor: 1 when the model has no
// size or not a finite one. The scene is the importer's, and its meshes are changed through the
// scene's pointers as the library's own steps change them. Run between the library's placing of
// the meshes and its triangulation (model/steps.h).
//
// Why: the library's triangulation of a polygon of more than four corners depends on its size
// in the file's units. Its version 5.4 takes a corner whose triangle has under 0.000001 square
// units (as projected on the polygon's plane) for straight, finds no ear in a polygon a few
// 0.0001 units across and drops it ("Failed to triangulate polygon (no ear found)"), and
// refuses a mesh of only such polygons; version 5.2 tests signs alone. At the working size, 20
// to 41 times the size written, that test passes over only triangles of under about
// 0.000000004 square units as written, smaller than any that the written file's four decimals
// can hold (half of 0.0001 squared), whatever the file's units. A power of two changes no digit
// of a binary coordinate, the library's other steps compare positions only for equality, and
// robot-import's placing divides the factor out again exactly: the model is written as it was
// when read at its own size, but where version 5.4 took a corner for straight at one of the two
// sizes and not at the other. (The other way, triangulating the polygons that the library
// leaves, does not serve: version 5.4 leaves nothing of them, and triangulating every polygon
// here would write other triangles than the library's for the models that it reads well.)
double toWorkingSize(const aiScene &scene, bool zUp);

// Moves the middle of the bounding box of the triangles' corners to the origin and scales the
// model to `modelHeight` along y (or along its largest side, when it is flat in y), after
// turning it when `zUp`. The scale is 0 when the model has no size at all.
Placement centreAndScale(const ImportedTriangles &source, bool zUp);

// The height of a model whose bounding box has sides `size` (turned upright): its side along y,
// or its largest side when it is flat in y.
double heightOf(const Vec3 &size);

// A direction of the file (a normal) turned as the model is.
Vec3 turned(const Placement &placement, const aiVector3D &a);

// A position of the file where the model puts it.
Vec3 placed(const Placement &placement, const aiVector3D &a);

// The normal of triangle `t` of the placed model, as long as twice its area (0 when it has
// none).
Vec3 areaNormal(const ImportedTriangles &source, const Placement &placement, size_t t);
