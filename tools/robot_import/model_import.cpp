// robot-import model: reads a model in any format that the Open Asset Import Library reads,
// and writes it in the viewer's dialect of OBJ (triangles, every corner v/vt/vn, numbered from
// 1, an "@" line at the end), centred on the origin, 200 units tall, within the viewer's
// capacity.
//
// Records (vertices, texture vertices, normals) are one when they print alike, and no two
// records in the file print alike: records are told apart by the keys of their numbers as
// printed (decimal.h), never by printing them, and numbered in order of first use by
// meshoptimizer's vertex remap over those keys. Only the records that are written are printed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <assimp/ProgressHandler.hpp>
#include <meshoptimizer.h>

#include "assets/model.h" // vertexCapacity, faceCapacity: the viewer's store
#include "decimal.h"
#include "model_steps.h"
#include "progress.h"
#include "robot_import.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// What the viewer's store holds: entry 0 of each array is never filled.
constexpr size_t vertexLimit = vertexCapacity - 1;
constexpr size_t faceLimit = faceCapacity - 1;

// Height of the written model in scene units, like the viewer's own head (which the viewer
// draws at a twentieth of its size, in a room 55 units high).
constexpr double modelHeight = 200.0;

// Simplification: the share by which each new attempt lowers its target, and the most
// attempts.
constexpr double targetMargin = 0.97;
constexpr int simplifyAttempts = 60;

// The most vertices and corners that meshoptimizer's 32-bit numbers can count.
constexpr size_t indexLimit = std::numeric_limits<unsigned>::max();

// How many triangles a step handles between two reports of its progress.
constexpr size_t progressStride = 1 << 16;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator-(const Vec3 &a, const Vec3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(const Vec3 &a, const Vec3 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(const Vec3 &a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3 &a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
bool finite(const Vec3 &a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

double dot(const Vec3 &a, const Vec3 &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A record as printed: the keys of its numbers (decimal.h). Two records print alike exactly
// when their keys are equal, byte for byte.
using Key3 = std::array<int64_t, 3>;
using Key2 = std::array<int64_t, 2>;

// The imported triangles: every vertex of the scene's triangle meshes as the file gives it
// (single precision, in the scene's frame: 32 bytes a vertex), and each triangle as three
// numbers into them.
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

// Reports the library's progress in reading a file (its own parsing, then its steps) as the
// progress of the step "reading".
class ReadingProgress : public Assimp::ProgressHandler {
  public:
    explicit ReadingProgress(Progress &progress) : progress_(progress) {}
    bool Update(float share) override {
        if (share >= 0) {
            progress_.advance(share);
        }
        return true; // go on
    }

  private:
    Progress &progress_;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// A number in a comment: at most 6 significant digits, in the shorter of the two notations.
std::string sixDigits(double value) {
    // A sign, 6 digits and the point, "e", the exponent's sign and 3 digits, the terminating
    // zero: every double fits.
    char text[16];
    (void)std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

Key3 keyOf(DecimalKeys &keys, const Vec3 &a) {
    return {keys.key(a.x), keys.key(a.y), keys.key(a.z)};
}

// The record with these keys as it is read back.
Vec3 valueOf(const DecimalKeys &keys, const Key3 &k) {
    return {keys.value(k[0]), keys.value(k[1]), keys.value(k[2])};
}

void appendRecord(std::string &text, const DecimalKeys &keys, const int64_t *k, size_t count) {
    for (size_t i = 0; i < count; i++) {
        text += ' ';
        keys.append(text, k[i]);
    }
}

// `n` brought to unit length, or `fallback` when it has none.
Vec3 unit(const Vec3 &n, const Vec3 &fallback) {
    const double l = length(n);
    return l > 1e-12 && std::isfinite(l) ? n * (1.0 / l) : fallback;
}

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
Mesh numberedMesh(std::vector<Key3> positions, const std::vector<unsigned> &positionOf,
                  std::vector<Key2> texcoordKeys, std::vector<Key3> normalKeys,
                  const std::vector<unsigned> &indices) {
    Mesh mesh;
    mesh.positions = std::move(positions);
    std::vector<unsigned> texcoordOf, normalOf;
    // Each list of keys is given back as soon as it is numbered.
    mesh.texcoords = numberRecords(texcoordKeys, indices.data(), indices.size(), texcoordOf);
    texcoordKeys = {};
    mesh.normals = numberRecords(normalKeys, nullptr, normalKeys.size(), normalOf);
    normalKeys = {};
    mesh.faces.reserve(indices.size() / 3);
    for (size_t t = 0; t < indices.size() / 3; t++) {
        Face face;
        for (size_t k = 0; k < 3; k++) {
            const size_t c = 3 * t + k;
            face[k] = {positionOf[indices[c]], texcoordOf[indices[c]], normalOf[c]};
        }
        if (face[0].v != face[1].v && face[1].v != face[2].v && face[0].v != face[2].v) {
            mesh.faces.push_back(face);
        }
    }
    return mesh;
}

// Whether robot-import takes the triangles of this mesh of the scene.
bool takesTriangles(const aiMesh &mesh) {
    return (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0 && mesh.mVertices != nullptr;
}

// The triangles of every mesh of the scene, in the scene's frame. The lists are sized once:
// a doubling list would hold up to twice the model for a moment.
ImportedTriangles collectTriangles(const aiScene &scene) {
    ImportedTriangles source;
    size_t vertexCount = 0, faceCount = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        if (takesTriangles(*scene.mMeshes[m])) {
            vertexCount += scene.mMeshes[m]->mNumVertices;
            faceCount += scene.mMeshes[m]->mNumFaces;
        }
    }
    // Normals and texture coordinates are held only when some mesh has them (none for the
    // vertices of a file that gives none).
    const bool anyNormals = std::any_of(scene.mMeshes, scene.mMeshes + scene.mNumMeshes,
                                        [](const aiMesh *m) { return m->mNormals != nullptr; });
    const bool anyTexcoords =
        std::any_of(scene.mMeshes, scene.mMeshes + scene.mNumMeshes,
                    [](const aiMesh *m) { return m->mTextureCoords[0] != nullptr; });
    source.positions.reserve(vertexCount);
    source.normals.reserve(anyNormals ? vertexCount : 0);
    source.hasNormal.reserve(vertexCount);
    source.texcoords.reserve(anyTexcoords ? vertexCount : 0);
    source.corners.reserve(3 * faceCount);
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        const aiMesh &mesh = *scene.mMeshes[m];
        if (!takesTriangles(mesh)) {
            continue;
        }
        const auto base = static_cast<unsigned>(source.positions.size());
        const aiVector3D *uvs = mesh.mTextureCoords[0];
        for (unsigned i = 0; i < mesh.mNumVertices; i++) {
            source.positions.push_back(mesh.mVertices[i]);
            const bool hasNormal = mesh.mNormals != nullptr;
            if (anyNormals) {
                source.normals.push_back(hasNormal ? mesh.mNormals[i] : aiVector3D(0, 0, 0));
            }
            source.hasNormal.push_back(hasNormal);
            if (anyTexcoords) {
                source.texcoords.push_back(uvs != nullptr ? aiVector2D(uvs[i].x, uvs[i].y)
                                                          : aiVector2D(0, 0));
            }
        }
        for (unsigned f = 0; f < mesh.mNumFaces; f++) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices == 3) {
                source.corners.insert(
                    source.corners.end(),
                    {base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]});
            }
        }
    }
    return source;
}

// Whether meshoptimizer's 32-bit numbers can count the scene's vertices and corners.
bool countable(const aiScene &scene) {
    size_t vertices = 0, corners = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        vertices += scene.mMeshes[m]->mNumVertices;
        corners += size_t{3} * scene.mMeshes[m]->mNumFaces;
    }
    return vertices < indexLimit && corners < indexLimit;
}

// Turns a z-up model so that its up is y, as the viewer's is: (x, y, z) becomes (x, z, -y),
// which also turns a model that faces -y (the front in most z-up programs) towards the viewer.
Vec3 zUpToYUp(const Vec3 &a) {
    return {a.x, a.z, -a.y};
}

// A direction of the file (a normal) turned as the model is.
Vec3 turned(const Placement &placement, const aiVector3D &a) {
    const Vec3 v{a.x, a.y, a.z};
    return placement.zUp ? zUpToYUp(v) : v;
}

// A position of the file where the model puts it.
Vec3 placed(const Placement &placement, const aiVector3D &a) {
    return (turned(placement, a) - placement.middle) * placement.scale;
}

// Moves the middle of the bounding box of the triangles' corners to the origin and scales the
// model to `modelHeight` along y (or along its largest side, when it is flat in y), after
// turning it when `zUp`. The scale is 0 when the model has no size at all.
Placement centreAndScale(const ImportedTriangles &source, bool zUp) {
    Placement placement;
    placement.zUp = zUp;
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const unsigned i : source.corners) {
        const Vec3 p = turned(placement, source.positions[i]);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 size = high - low;
    const double largest = std::max({size.x, size.y, size.z});
    // A model flat in y (a picture frame lying down, a floor plan) gets its largest side.
    const double height = size.y > largest * 1e-6 ? size.y : largest;
    if (!(height > 0) || !std::isfinite(height)) {
        return placement;
    }
    placement.scale = modelHeight / height;
    placement.middle = (low + high) * 0.5;
    return placement;
}

// The normal of triangle `t` of the placed model, as long as its area is twice (0 when it has
// none).
Vec3 areaNormal(const ImportedTriangles &source, const Placement &placement, size_t t) {
    const Vec3 a = placed(placement, source.positions[source.corners[3 * t]]);
    return cross(placed(placement, source.positions[source.corners[3 * t + 1]]) - a,
                 placed(placement, source.positions[source.corners[3 * t + 2]]) - a);
}

// The normal of every corner, as keys (one a corner, three a triangle): the file's normal
// where it gives one, else the smooth normal, brought to unit length (a corner without either
// gets its triangle's). The smooth normal of corner k of triangle t is the sum of the normals
// of the triangles that meet at the corner's place (each weighted by its area) whose faces lie
// within `creaseAngle` of t's own, so that curved surfaces are smooth and sharper edges stay
// sharp. Corners are at one place when their positions print alike: `placeOf` numbers each
// vertex's place.
//
// The library's own step (aiProcess_GenSmoothNormals with AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE)
// would give other normals, so this one stays: it weights every corner alike rather than by
// area, finds places within a distance relative to each mesh's size rather than as printed,
// smooths within one mesh only, and where the file's faces share vertices (PLY, glTF) keeps
// only one face's normal for each vertex.
std::vector<Key3> cornerNormals(const ImportedTriangles &source, const Placement &placement,
                                const std::vector<unsigned> &placeOf, size_t placeCount,
                                DecimalKeys &keys, Progress &progress) {
    const std::vector<unsigned> &corners = source.corners;
    const size_t triangleCount = corners.size() / 3;
    const bool smooth = !std::all_of(corners.begin(), corners.end(),
                                     [&](unsigned i) { return source.hasNormal[i]; });
    // Only for smooth normals: each triangle's normal as long as twice its area and of unit
    // length, and the triangles at each place, once for each of their corners there, in the
    // order of the triangles: placeStart[p] to placeStart[p + 1] in `trianglesAt`.
    std::vector<Vec3> areaNormals, unitNormals;
    std::vector<unsigned> placeStart, trianglesAt;
    if (smooth) {
        areaNormals.resize(triangleCount);
        unitNormals.resize(triangleCount);
        for (size_t t = 0; t < triangleCount; t++) {
            areaNormals[t] = areaNormal(source, placement, t);
            unitNormals[t] = unit(areaNormals[t], {0, 0, 0});
        }
        placeStart.assign(placeCount + 1, 0);
        for (const unsigned i : corners) {
            placeStart[placeOf[i] + 1]++;
        }
        for (size_t p = 0; p < placeCount; p++) {
            placeStart[p + 1] += placeStart[p];
        }
        trianglesAt.resize(corners.size());
        std::vector<unsigned> next(placeStart.begin(), placeStart.end() - 1);
        for (size_t c = 0; c < corners.size(); c++) {
            trianglesAt[next[placeOf[corners[c]]]++] = static_cast<unsigned>(c / 3);
        }
    }
    const double smallestCosine = std::cos(creaseAngle * M_PI / 180.0);
    std::vector<Key3> normals(corners.size());
    for (size_t t = 0; t < triangleCount; t++) {
        if (t % progressStride == 0) {
            progress.advance(static_cast<double>(t) / static_cast<double>(triangleCount));
        }
        const Vec3 faceNormal =
            unit(smooth ? areaNormals[t] : areaNormal(source, placement, t), {0, 1, 0});
        for (size_t k = 0; k < 3; k++) {
            const unsigned i = corners[3 * t + k];
            Vec3 n;
            if (source.hasNormal[i]) {
                n = turned(placement, source.normals[i]);
            } else {
                Vec3 sum;
                const unsigned place = placeOf[i];
                for (unsigned e = placeStart[place]; e < placeStart[place + 1]; e++) {
                    const unsigned other = trianglesAt[e];
                    if (dot(unitNormals[other], unitNormals[t]) >= smallestCosine) {
                        sum = sum + areaNormals[other];
                    }
                }
                n = unit(sum, unitNormals[t]);
            }
            normals[3 * t + k] = keyOf(keys, unit(n, faceNormal));
        }
    }
    return normals;
}

// The dialect's lists from the imported triangles. A corner without a normal of its own gets
// its triangle's; a model without texture coordinates gets the one texture vertex (0, 0).
// Triangles whose corners print alike (too small to see) are left out; the records of their
// corners stay. Each part of `source` is given back as soon as it has been used, so that the
// file's vertices and the lists made from them are held together only as long as needed.
Mesh buildMesh(ImportedTriangles &&source, const Placement &placement, DecimalKeys &keys,
               Progress &progress) {
    const std::vector<unsigned> &corners = source.corners;
    std::vector<unsigned> positionOf;
    std::vector<Key3> positions;
    {
        std::vector<Key3> positionKeys(source.positions.size());
        for (size_t i = 0; i < positionKeys.size(); i++) {
            positionKeys[i] = keyOf(keys, placed(placement, source.positions[i]));
        }
        positions = numberRecords(positionKeys, corners.data(), corners.size(), positionOf);
    }
    std::vector<Key3> normalKeys =
        cornerNormals(source, placement, positionOf, positions.size(), keys, progress);
    std::vector<Key2> texcoordKeys(source.positions.size(), {keys.key(0), keys.key(0)});
    source.positions = {};
    source.normals = {};
    source.hasNormal = {};
    for (size_t i = 0; i < source.texcoords.size(); i++) {
        texcoordKeys[i] = {keys.key(source.texcoords[i].x), keys.key(source.texcoords[i].y)};
    }
    source.texcoords = {};
    return numberedMesh(std::move(positions), positionOf, std::move(texcoordKeys),
                        std::move(normalKeys), corners);
}

bool fits(const Mesh &mesh) {
    return mesh.positions.size() <= vertexLimit && mesh.texcoords.size() <= vertexLimit &&
           mesh.normals.size() <= vertexLimit && mesh.faces.size() <= faceLimit;
}

std::string sizeOf(const Mesh &mesh) {
    return counted(static_cast<long long>(mesh.positions.size()), "vertex", "vertices") + ", " +
           counted(static_cast<long long>(mesh.texcoords.size()), "texture vertex",
                   "texture vertices") +
           ", " + counted(static_cast<long long>(mesh.normals.size()), "normal", "normals") + ", " +
           counted(static_cast<long long>(mesh.faces.size()), "triangle", "triangles");
}

// Simplifies the triangles (as numbers into `positions`) until at most `faceLimit` remain and
// they use at most `vertexLimit` positions. Returns the corners' position numbers, three a
// triangle, or nothing when it cannot get there.
std::vector<unsigned> simplifyIndices(const std::vector<unsigned> &indices,
                                      const std::vector<float> &positions) {
    const size_t vertexCount = positions.size() / 3;
    size_t target = std::min(indices.size() / 3, faceLimit);
    std::vector<unsigned> result(indices.size());
    for (int attempt = 0; attempt < simplifyAttempts && target > 0; attempt++) {
        size_t count =
            meshopt_simplify(result.data(), indices.data(), indices.size(), positions.data(),
                             vertexCount, 3 * sizeof(float), target * 3, simplifyError, 0, nullptr);
        // Borders and seams that it will not collapse can keep it above the target: then
        // merge by position on a grid instead.
        if (count / 3 > target) {
            count = meshopt_simplifySloppy(result.data(), indices.data(), indices.size(),
                                           positions.data(), vertexCount, 3 * sizeof(float),
                                           target * 3, simplifyError, nullptr);
        }
        std::vector<bool> used(vertexCount, false);
        size_t usedCount = 0;
        for (size_t i = 0; i < count; i++) {
            if (!used[result[i]]) {
                used[result[i]] = true;
                usedCount++;
            }
        }
        const size_t faceCount = count / 3;
        if (faceCount > 0 && faceCount <= faceLimit && usedCount <= vertexLimit) {
            result.resize(count);
            return result;
        }
        // Aim lower, by as much as the vertices or the faces are still over, and a little more.
        double share = targetMargin;
        if (usedCount > vertexLimit) {
            share = std::min(share, targetMargin * static_cast<double>(vertexLimit) /
                                        static_cast<double>(usedCount));
        }
        if (faceCount > faceLimit) {
            share = std::min(share, targetMargin * static_cast<double>(faceLimit) /
                                        static_cast<double>(faceCount));
        }
        target = static_cast<size_t>(
            static_cast<double>(std::min(target, std::max<size_t>(faceCount, 1))) * share);
    }
    return {};
}

// Brings `mesh` within the viewer's capacity: fewer triangles where there are too many
// triangles or vertices, and one normal and one texture vertex per vertex (smooth shading).
// Returns false when it cannot.
bool fitToCapacity(Mesh &mesh, DecimalKeys &keys, Progress &progress) {
    const size_t vertexCount = mesh.positions.size();
    // Each vertex's normal: the sum of its corners' normals; its texture vertex: the first.
    std::vector<Vec3> normalSums(vertexCount);
    std::vector<unsigned> texcoordOf(vertexCount, 0);
    std::vector<bool> seen(vertexCount, false);
    std::vector<unsigned> indices;
    indices.reserve(mesh.faces.size() * 3);
    for (const Face &face : mesh.faces) {
        for (const Corner &c : face) {
            normalSums[c.v] = normalSums[c.v] + valueOf(keys, mesh.normals[c.vn]);
            if (!seen[c.v]) {
                seen[c.v] = true;
                texcoordOf[c.v] = c.vt;
            }
            indices.push_back(c.v);
        }
    }
    // The faces and normals are all in `indices` and `normalSums` now.
    const size_t faceCount = mesh.faces.size();
    mesh.faces = {};
    mesh.normals = {};
    std::vector<Vec3> positions(vertexCount);
    for (size_t v = 0; v < vertexCount; v++) {
        positions[v] = valueOf(keys, mesh.positions[v]);
    }
    std::vector<unsigned> kept;
    if (faceCount <= faceLimit && vertexCount <= vertexLimit) {
        kept = std::move(indices);
    } else {
        progress.begin("simplifying");
        std::vector<float> floats;
        floats.reserve(vertexCount * 3);
        for (const Vec3 &p : positions) {
            floats.insert(floats.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                         static_cast<float>(p.z)});
        }
        kept = simplifyIndices(indices, floats);
        indices = {};
        progress.end();
        if (kept.empty()) {
            return false;
        }
    }
    // The kept triangles, renumbered, each vertex with its one normal and texture vertex.
    std::vector<Key2> texcoordKeys(vertexCount);
    for (size_t v = 0; v < vertexCount; v++) {
        texcoordKeys[v] = mesh.texcoords[texcoordOf[v]];
    }
    std::vector<Key3> normalKeys(kept.size());
    for (size_t i = 0; i + 2 < kept.size(); i += 3) {
        const Vec3 faceNormal = unit(cross(positions[kept[i + 1]] - positions[kept[i]],
                                           positions[kept[i + 2]] - positions[kept[i]]),
                                     {0, 1, 0});
        for (size_t k = 0; k < 3; k++) {
            normalKeys[i + k] = keyOf(keys, unit(normalSums[kept[i + k]], faceNormal));
        }
    }
    std::vector<unsigned> positionOf;
    std::vector<Key3> keptPositions =
        numberRecords(mesh.positions, kept.data(), kept.size(), positionOf);
    mesh = numberedMesh(std::move(keptPositions), positionOf, std::move(texcoordKeys),
                        std::move(normalKeys), kept);
    return !mesh.faces.empty() && fits(mesh);
}

// The model file: a comment, the three lists, the faces, and the end marker.
std::string dialectText(const Mesh &mesh, const DecimalKeys &keys, double scale) {
    // Comment lines stay well within the viewer's 126 characters a line.
    std::string text = "# The robot's head, written by robot-import.\n";
    text += "# " + sizeOf(mesh) + ".\n";
    text += "# Centred on the origin and scaled by " + sixDigits(scale) + " to " +
            sixDigits(modelHeight) + " units tall.\n";
    for (const Key3 &p : mesh.positions) {
        text += "v";
        appendRecord(text, keys, p.data(), p.size());
        text += '\n';
    }
    for (const Key2 &t : mesh.texcoords) {
        text += "vt";
        appendRecord(text, keys, t.data(), t.size());
        text += '\n';
    }
    for (const Key3 &n : mesh.normals) {
        text += "vn";
        appendRecord(text, keys, n.data(), n.size());
        text += '\n';
    }
    for (const Face &face : mesh.faces) {
        // Nine numbers below the viewer's capacity: the line always fits.
        char line[128];
        (void)std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", face[0].v + 1,
                            face[0].vt + 1, face[0].vn + 1, face[1].v + 1, face[1].vt + 1,
                            face[1].vn + 1, face[2].v + 1, face[2].vt + 1, face[2].vn + 1);
        text += line;
    }
    text += "@\n";
    return text;
}

// The model read from `input`, centred and scaled, as the dialect's lists; `scale` is set to
// the scale factor. Tells the user why and returns false when there is no model to write.
bool readModel(const std::string &input, const ModelOptions &options, Progress &progress,
               DecimalKeys &keys, Mesh &mesh, double &scale) {
    ImportedTriangles source;
    {
        Assimp::Importer importer;
        setModelImportProperties(importer);
        // The importer owns the handler and deletes it.
        importer.SetProgressHandler(new ReadingProgress(progress));
        const size_t slash = input.rfind('/');
        progress.begin("reading " + (slash == std::string::npos ? input : input.substr(slash + 1)));
        const aiScene *scene = importer.ReadFile(input, modelImportSteps);
        progress.end();
        if (scene == nullptr) {
            tellUser(input + ": cannot read it as a model: " + importer.GetErrorString());
            return false;
        }
        if (!countable(*scene)) {
            tellUser(input + ": too large to import: more than " +
                     withCommas(static_cast<long long>(indexLimit)) + " vertices or corners");
            return false;
        }
        source = collectTriangles(*scene);
        // The scene is freed here, before the work on the triangles.
    }
    if (source.corners.empty()) {
        tellUser(input + ": holds no triangles (no faces, only points and lines, or only triangles "
                         "without area)");
        return false;
    }
    for (const unsigned i : source.corners) {
        const aiVector3D &p = source.positions[i];
        if (!finite({p.x, p.y, p.z})) {
            tellUser(input + ": holds coordinates that are not finite numbers");
            return false;
        }
    }
    const Placement placement = centreAndScale(source, options.zUp);
    scale = placement.scale;
    if (scale == 0) {
        tellUser(input + ": has no size: all its vertices are in one place");
        return false;
    }
    progress.begin("making normals and merging vertices");
    mesh = buildMesh(std::move(source), placement, keys, progress);
    progress.end();
    if (mesh.faces.empty()) {
        tellUser(input + ": holds no triangles large enough to see");
        return false;
    }
    return true;
}

} // namespace

int importModel(const std::string &input, const std::string &output, const ModelOptions &options) {
    if (!checkInputAndOutput(input, output)) {
        return exitFailed;
    }
    Progress progress;
    DecimalKeys keys;
    Mesh mesh;
    double scale = 0;
    if (!readModel(input, options, progress, keys, mesh, scale)) {
        return exitFailed;
    }
    if (!fits(mesh)) {
        const std::string was = sizeOf(mesh);
        const std::string limits = "the viewer holds at most " + withCommas(vertexLimit) +
                                   " vertices, texture vertices and normals, and " +
                                   withCommas(faceLimit) + " triangles";
        if (!options.simplify) {
            tellUser(input + ": too large for the viewer: " + was + "; " + limits +
                     " (leave out --no-simplify to simplify it)");
            return exitFailed;
        }
        const size_t before = mesh.faces.size();
        if (!fitToCapacity(mesh, keys, progress)) {
            tellUser(input + ": too large for the viewer (" + was +
                     ") and cannot be simplified to fit; " + limits);
            return exitFailed;
        }
        if (mesh.faces.size() < before) {
            tellUser(input + ": simplified from " + withCommas(static_cast<long long>(before)) +
                     " to " + withCommas(static_cast<long long>(mesh.faces.size())) +
                     " triangles to fit in the viewer (" + was + " before; " + limits + ")");
        } else {
            tellUser(input +
                     ": gave each vertex one normal and one texture vertex to fit in the viewer (" +
                     was + " before; " + limits + ")");
        }
    }
    progress.begin("writing " + output);
    const std::string text = dialectText(mesh, keys, scale);
    // Ended before writeOutput, which may tell the user why it failed.
    progress.end();
    if (!writeOutput(output, text)) {
        return exitFailed;
    }
    std::printf("%s: %s; centred, %g units tall\n", output.c_str(), sizeOf(mesh).c_str(),
                modelHeight);
    return exitDone;
}
