// robot-import model's data: the triangles as imported, and the model in the dialect's terms
// (three numbered lists of records, and faces of three corners), with the viewer's capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <assimp/vector2.h>
#include <assimp/vector3.h>

#include "assets/model.h" // vertexCapacity, faceCapacity: the viewer's store
#include "model/vec3.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// What the viewer's store holds: entry 0 of each array is never filled.
constexpr size_t vertexLimit = vertexCapacity - 1;
constexpr size_t faceLimit = faceCapacity - 1;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Gives the memory of `list` back at once, as soon as the next stage has what it needs (clear()
// would keep its capacity).
template <typename T> void release(std::vector<T> &list) {
    std::vector<T>().swap(list);
}

// A record as printed: the keys of its numbers (decimal.h). Two records print alike exactly
// when their keys are equal, byte for byte.
using Key3 = std::array<int64_t, 3>;
using Key2 = std::array<int64_t, 2>;

// The imported triangles: every vertex of the scene's triangle meshes as the file gives it
// (single precision, in the scene's frame: 32 bytes a vertex at most), and each triangle as
// three numbers into them.
struct ImportedTriangles {
    std::vector<aiVector3D> positions;
    // The file's normal of each vertex, where `hasNormal`; the file gives none for vertices
    // of a mesh without normals (and the list is empty when no mesh has normals).
    std::vector<aiVector3D> normals;
    std::vector<bool> hasNormal;
    // The texture coordinates of each vertex, (0, 0) where the file gives none (and the list
    // is empty when no mesh has them).
    std::vector<aiVector2D> texcoords;
    // Three vertex numbers a triangle.
    std::vector<unsigned> corners;
};

// Where the model goes in the viewer's frame: turned from z up to y up (`zUp`), then moved by
// -`middle` and scaled by `scale` (0: the model has no size).
struct Placement {
    bool zUp = false;
    Vec3 middle;
    double scale = 0;
};

// A corner as the dialect writes it: numbers of a vertex, a texture vertex and a normal, each
// counted from 0 here and written from 1.
struct Corner {
    unsigned v = 0, vt = 0, vn = 0;
};
using Face = std::array<Corner, 3>;

// The model in the dialect's terms: three separately numbered lists of distinct records (as
// they are written: two records that print alike are one) and the faces that use them.
struct Mesh {
    std::vector<Key3> positions;
    std::vector<Key2> texcoords;
    std::vector<Key3> normals;
    std::vector<Face> faces;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Whether the viewer holds all of `mesh`.
bool fits(const Mesh &mesh);

// Its size in words: "4 vertices, 3 texture vertices, 4 normals, 4 triangles".
std::string sizeOf(const Mesh &mesh);
