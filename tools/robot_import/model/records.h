// robot-import model's numbering of records. Records (vertices, texture vertices, normals) are
// one when they print alike, and no two records in the file print alike: records are told apart
// by the keys of their numbers as printed (decimal.h), never by printing them, and numbered in
// order of first use by meshoptimizer's vertex remap over those keys.
#pragma once

#include <cstddef>
#include <vector>

#include <meshoptimizer.h>

#include "model/decimal.h"
#include "model/mesh.h"
#include "model/vec3.h"
#include "progress.h"

// The keys of a point or direction as printed.
Key3 keyOf(DecimalKeys &keys, const Vec3 &a);

// The record with these keys as it is read back.
Vec3 valueOf(const DecimalKeys &keys, const Key3 &k);

// The distinct records among `keys`, numbered in order of first use, and the number of each
// of `keys`. The uses are `indices` (`count` numbers into `keys`), or `keys` one after the
// other when `indices` is null; a record never used gets no number (~0u). meshoptimizer's
// vertex remap does exactly this: it finds the keys that are the same byte for byte.
template <typename Key>
std::vector<Key> numberRecords(const std::vector<Key> &keys, const unsigned *indices, size_t count,
                               std::vector<unsigned> &numbers) {
    numbers.resize(keys.size());
    const size_t distinct = meshopt_generateVertexRemap(numbers.data(), indices, count, keys.data(),
                                                        keys.size(), sizeof(Key));
    std::vector<Key> records(distinct);
    for (size_t i = 0; i < keys.size(); i++) {
        if (numbers[i] != ~0u) {
            records[numbers[i]] = keys[i];
        }
    }
    return records;
}

// The mesh of the triangles `indices` (three vertex numbers a triangle): its positions as
// numbered already (`positions`, and `positionOf` for each vertex), the texture vertices of the
// vertices (`texcoordKeys`, one a vertex) and the normals of the corners (`normalKeys`, one a
// corner) numbered in order of first use, and its faces. Triangles whose corners print alike
// (too small to see) are left out; the records of their corners stay.
// Each list of keys is given back as soon as it is numbered.
Mesh numberedMesh(std::vector<Key3> positions, const std::vector<unsigned> &positionOf,
                  std::vector<Key2> texcoordKeys, std::vector<Key3> normalKeys,
                  const std::vector<unsigned> &indices);

// The dialect's lists from the imported triangles, placed by `placement`. A corner without a
// normal of its own gets its triangle's; a model without texture coordinates gets the one
// texture vertex (0, 0). Triangles without area as written (their corners, with 4 decimals,
// at one place or on one line) are left out, and so are their corners' records unless other
// triangles use them. Each part of `source` is given back as soon as it has been used, so that the
// file's vertices and the lists made from them are held together only as long as needed.
Mesh buildMesh(ImportedTriangles &&source, const Placement &placement, DecimalKeys &keys,
               Progress &progress);
