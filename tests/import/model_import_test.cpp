// robot-import model: models in standard formats, written by the tests, imported by the real
// tool and read back by the program's own loadModel. Each comes out as triangles in the
// viewer's dialect, every corner v/vt/vn, centred and 200 units tall; one too large for the
// viewer comes out within its capacity; and the tool never leaves a partial file behind nor
// writes over its input.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "assets/model.h"
#include "files.h"
#include "import_support.h"
#include "little_endian.h"
#include "process.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Solids and the files that describe them
// ---------------------------------------------------------------------------------------------

using Vec = std::array<double, 3>;

Vec operator-(const Vec &a, const Vec &b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec &a, const Vec &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const Vec &a) {
    return std::sqrt(dot(a, a));
}
Vec scaled(const Vec &a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}

// A surface made of flat convex polygons, each listed counter-clockwise as seen from the side
// it faces, numbered from 0.
struct Solid {
    std::vector<Vec> vertices;
    std::vector<std::vector<int>> polygons;
};

// Twice the area of a polygon along its normal (Newell's method): its normal, as long as twice
// its area.
Vec areaNormal(const Solid &s, const std::vector<int> &polygon) {
    Vec sum{0, 0, 0};
    for (size_t k = 0; k < polygon.size(); k++) {
        const Vec &a = s.vertices[static_cast<size_t>(polygon[k])];
        const Vec &b = s.vertices[static_cast<size_t>(polygon[(k + 1) % polygon.size()])];
        const Vec c = cross(a, b);
        sum = {sum[0] + c[0], sum[1] + c[1], sum[2] + c[2]};
    }
    return sum;
}

// A box from corner `low` to corner `high`, of six quads: its vertices first, numbered by the
// sides they are on (1: high x, 2: high y, 4: high z).
Solid box(const Vec &low, const Vec &high) {
    Solid s;
    for (int k = 0; k < 8; k++) {
        s.vertices.push_back({(k & 1) != 0 ? high[0] : low[0], (k & 2) != 0 ? high[1] : low[1],
                              (k & 4) != 0 ? high[2] : low[2]});
    }
    s.polygons = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                  {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    return s;
}

// Adds to `s` a regular hexagon `across` wide from corner to corner about `middle`, facing +z,
// its first corner on the +x side.
void addHexagon(Solid &s, const Vec &middle, double across) {
    std::vector<int> hexagon;
    for (int k = 0; k < 6; k++) {
        const double a = k * M_PI / 3;
        hexagon.push_back(static_cast<int>(s.vertices.size()));
        s.vertices.push_back({middle[0] + across / 2 * std::cos(a),
                              middle[1] + across / 2 * std::sin(a), middle[2]});
    }
    s.polygons.push_back(hexagon);
}

// A box, 3 x 4 x 2, away from the origin, of six quads; and a hexagon of radius 1 that stands
// apart above it, facing +z.
Solid boxAndHexagon() {
    Solid s = box({0, 1, -1}, {3, 5, 1});
    addHexagon(s, {1.5, 7, 0}, 2);
    return s;
}

// A square pyramid, base 2 x 2 on y = 0, apex 5 above it: its sides meet at nearly 90 degrees.
Solid squarePyramid() {
    return {{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 5, 0}},
            {{0, 1, 2, 3}, {0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}}};
}

// A tetrahedron whose up is z: 6 tall, on a right triangle 4 x 2.
// The box and hexagon at a ten-thousandth of their size (a box of 0.3 x 0.4 x 0.2 mm, if its
// units are metres): every face under 0.000001 square units.
Solid tinyBoxAndHexagon() {
    Solid s = boxAndHexagon();
    for (Vec &v : s.vertices) {
        v = scaled(v, 1e-4);
    }
    return s;
}

Solid tallTetrahedronZUp() {
    return {{{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {0, 0, 6}},
            {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

std::string number(double value) {
    // At most 16 characters (-1.79769313e+308): the number fits.
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Standard OBJ: a comment, objects and groups; the box's quads with negative (relative)
// numbers, written right after its vertices; then the hexagon, a polygon of six corners, with
// negative numbers as well. No normals, no texture coordinates.
std::string objWithQuadsAndNegativeIndices(const Solid &s) {
    std::string text = "# a box and a hexagon\nmtllib none.mtl\no box\n";
    for (int k = 0; k < 8; k++) {
        const Vec &v = s.vertices[static_cast<size_t>(k)];
        text += "v " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]) + "\n";
    }
    for (size_t p = 0; p < 6; p++) {
        text += "f";
        for (const int k : s.polygons[p]) {
            text += " " + std::to_string(k - 8);
        }
        text += "\n";
    }
    text += "o hexagon\ng top\n";
    for (size_t k = 8; k < s.vertices.size(); k++) {
        const Vec &v = s.vertices[k];
        text += "v " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]) + "\n";
    }
    text += "f";
    for (const int k : s.polygons[6]) {
        text += " " + std::to_string(k - static_cast<int>(s.vertices.size()));
    }
    return text + "\n";
}

// ASCII PLY: vertices and polygons as they stand (the base a quad).
std::string asciiPly(const Solid &s) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex " +
                       std::to_string(s.vertices.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\n"
                       "element face " +
                       std::to_string(s.polygons.size()) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Vec &v : s.vertices) {
        text += number(v[0]) + " " + number(v[1]) + " " + number(v[2]) + "\n";
    }
    for (const std::vector<int> &p : s.polygons) {
        text += std::to_string(p.size());
        for (const int k : p) {
            text += " " + std::to_string(k);
        }
        text += "\n";
    }
    return text;
}

void putFloat(std::string &bytes, double value) {
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    appendLittleEndian(bytes, bits, 4);
}

// Binary STL of a solid of triangles: an 80-byte header, the count, and each triangle with its
// unit normal.
std::string binaryStl(const Solid &s) {
    std::string bytes(80, ' ');
    const uint32_t count = static_cast<uint32_t>(s.polygons.size());
    appendLittleEndian(bytes, count, 4);
    for (const std::vector<int> &p : s.polygons) {
        const Vec n = areaNormal(s, p);
        for (const double c : scaled(n, 1 / norm(n))) {
            putFloat(bytes, c);
        }
        for (const int k : p) {
            for (const double c : s.vertices[static_cast<size_t>(k)]) {
                putFloat(bytes, c);
            }
        }
        bytes += std::string(2, '\0');
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// What the viewer must get
// ---------------------------------------------------------------------------------------------

// Turns a z-up point or direction so that its up is y, as the tool documents: (x, z, -y).
Vec yUp(const Vec &v) {
    return {v[0], v[2], -v[1]};
}

// The solid as the tool must write it: turned (when z-up), its bounding box's middle at the
// origin, and scaled to 200 units tall. Returns the scale.
double expectedPlacement(const Solid &s, bool zUp, std::vector<Vec> &positions) {
    Vec low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Vec &v : s.vertices) {
        const Vec p = zUp ? yUp(v) : v;
        for (int k = 0; k < 3; k++) {
            low[static_cast<size_t>(k)] =
                std::min(low[static_cast<size_t>(k)], p[static_cast<size_t>(k)]);
            high[static_cast<size_t>(k)] =
                std::max(high[static_cast<size_t>(k)], p[static_cast<size_t>(k)]);
        }
    }
    const double scale = 200 / (high[1] - low[1]);
    positions.clear();
    for (const Vec &v : s.vertices) {
        const Vec p = zUp ? yUp(v) : v;
        positions.push_back({(p[0] - (low[0] + high[0]) / 2) * scale,
                             (p[1] - (low[1] + high[1]) / 2) * scale,
                             (p[2] - (low[2] + high[2]) / 2) * scale});
    }
    return scale;
}

Vec stored(const float *record) {
    return {record[1], record[2], record[3]};
}

// Every corner of every stored face names a stored vertex, texture vertex and normal.
void expectEveryCornerComplete() {
    for (int f = 1; f <= f_celkem[1]; f++) {
        for (int c = 1; c <= 3; c++) {
            const int32_t *corner = faces[1][f][c];
            EXPECT_TRUE(corner[1] >= 1 && corner[1] <= i1)
                << "face " << f << " vertex " << corner[1];
            EXPECT_TRUE(corner[2] >= 1 && corner[2] <= i2)
                << "face " << f << " texture " << corner[2];
            EXPECT_TRUE(corner[3] >= 1 && corner[3] <= i3)
                << "face " << f << " normal " << corner[3];
        }
    }
}

// What the walk over the stored faces found: the area each polygon of the solid has covered by
// its triangles, the solid's vertices some corner landed on, and where each landed as stored.
struct StoredFaces {
    std::vector<double> coveredArea;
    std::set<int> used;
    std::vector<Vec> written;
};

// The loaded model holds one triangle for each corner past the second of each polygon of
// `solid`, every corner complete; every corner lies within `within` (model units) of one of
// `expected` (the solid's vertices as placed), each triangle lies within one polygon and winds as
// it does (the polygon's normal turned to y up when `zUp`), and every corner's normal is its
// polygon's. A fatal failure ends the walk early; the caller then stops too.
void walkStoredFaces(const Solid &solid, const std::vector<Vec> &expected, double within, bool zUp,
                     StoredFaces &found) {
    size_t triangles = 0;
    for (const std::vector<int> &p : solid.polygons) {
        triangles += p.size() - 2;
    }
    EXPECT_EQ(err, 1) << "no end marker";
    ASSERT_EQ(f_celkem[1], static_cast<int>(triangles));
    expectEveryCornerComplete();

    found.written.assign(expected.size(), Vec{});
    found.coveredArea.assign(solid.polygons.size(), 0);
    found.used.clear();
    for (int f = 1; f <= f_celkem[1]; f++) {
        SCOPED_TRACE("face " + std::to_string(f));
        Vec corner[3];
        int vertexOf[3];
        for (int k = 0; k < 3; k++) {
            corner[k] = stored(vertex[1][clampedEntry(faces[1][f][k + 1][1])]);
            // The solid's vertex at that place.
            vertexOf[k] = -1;
            for (size_t v = 0; v < expected.size(); v++) {
                if (norm(corner[k] - expected[v]) < within) {
                    vertexOf[k] = static_cast<int>(v);
                }
            }
            ASSERT_GE(vertexOf[k], 0) << "a corner at " << corner[k][0] << ", " << corner[k][1]
                                      << ", " << corner[k][2] << " is no vertex of the solid";
            found.used.insert(vertexOf[k]);
            found.written[static_cast<size_t>(vertexOf[k])] = corner[k];
        }
        // The polygon that holds all three corners.
        size_t polygon = solid.polygons.size();
        for (size_t p = 0; p < solid.polygons.size(); p++) {
            const std::vector<int> &ps = solid.polygons[p];
            if (std::all_of(vertexOf, vertexOf + 3, [&](int v) {
                    return std::find(ps.begin(), ps.end(), v) != ps.end();
                })) {
                polygon = p;
            }
        }
        ASSERT_LT(polygon, solid.polygons.size()) << "a triangle across polygons";
        Vec polygonNormal = areaNormal(solid, solid.polygons[polygon]);
        polygonNormal = scaled(polygonNormal, 1 / norm(polygonNormal));
        if (zUp) {
            polygonNormal = yUp(polygonNormal);
        }
        const Vec winding = cross(corner[1] - corner[0], corner[2] - corner[0]);
        EXPECT_GT(dot(winding, polygonNormal), 0) << "wound the other way";
        found.coveredArea[polygon] += norm(winding) / 2;
        for (int k = 0; k < 3; k++) {
            const Vec n = stored(Nvector[1][clampedEntry(faces[1][f][k + 1][3])]);
            EXPECT_LT(norm(n - polygonNormal), 1e-3)
                << "corner " << k + 1 << " normal " << n[0] << ", " << n[1] << ", " << n[2];
        }
    }
}

struct ModelCase {
    const char *name = "";
    const char *file = ""; // the input's name
    std::string (*write)(const Solid &) = nullptr;
    Solid (*solid)() = nullptr;
    std::vector<std::string> options;
    bool zUp = false;
};

void PrintTo(const ModelCase &c, std::ostream *out) {
    *out << c.name;
}

class RoundTrip : public testing::TestWithParam<ModelCase> {};

// The file imported and loaded gives one triangle for each corner past the second of each
// polygon; every corner lands on a vertex of the solid, placed as documented; each triangle
// lies within one polygon, winds as the polygon does, and the triangles of a polygon cover its
// area; every corner's normal is its polygon's (these solids have no edges under 80 degrees).
TEST_P(RoundTrip, LoadsAsTheSolidsTriangles) {
    const ModelCase &c = GetParam();
    const Solid solid = c.solid();
    const TempDir dir;
    writeFile(dir.file(c.file), c.write(solid));
    std::vector<std::string> args = {"model", c.file};
    args.insert(args.end(), c.options.begin(), c.options.end());

    const ToolRun run = runImport(args, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("head.obj"), std::string::npos) << run.out;
    {
        const WorkingDirectory inDir(dir.path());
        loadModel();
    }

    std::vector<Vec> expected;
    const double scale = expectedPlacement(solid, c.zUp, expected);
    StoredFaces found;
    walkStoredFaces(solid, expected, 1e-3, c.zUp, found);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(found.used.size(), solid.vertices.size()) << "vertices of the solid left out";
    for (size_t p = 0; p < solid.polygons.size(); p++) {
        const double area = norm(areaNormal(solid, solid.polygons[p])) / 2 * scale * scale;
        EXPECT_NEAR(found.coveredArea[p], area, area * 1e-4) << "polygon " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTrip,
    testing::Values(
        ModelCase{"ObjWithQuadsHexagonAndNegativeIndices",
                  "box.obj",
                  objWithQuadsAndNegativeIndices,
                  boxAndHexagon,
                  {},
                  false},
        ModelCase{
            "TinyObj", "tiny.obj", objWithQuadsAndNegativeIndices, tinyBoxAndHexagon, {}, false},
        ModelCase{"AsciiPlyWithQuadBase", "pyramid.ply", asciiPly, squarePyramid, {}, false},
        ModelCase{
            "BinaryStlZUp", "tetrahedron.stl", binaryStl, tallTetrahedronZUp, {"--z-up"}, true}),
    [](const testing::TestParamInfo<ModelCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Polygons of any size, in any units
// ---------------------------------------------------------------------------------------------

// Plain OBJ: the vertices, then each polygon as one face, numbered from 1.
std::string plainObj(const Solid &s) {
    std::string text;
    for (const Vec &v : s.vertices) {
        text += "v " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]) + "\n";
    }
    for (const std::vector<int> &p : s.polygons) {
        text += "f";
        for (const int k : p) {
            text += " " + std::to_string(k + 1);
        }
        text += "\n";
    }
    return text;
}

// A hexagon 0.0001 units across, alone (under 0.000001 square units a triangle of it).
Solid tinyHexagon() {
    Solid s;
    addHexagon(s, {0.3, -0.2, 0.1}, 1e-4);
    return s;
}

// A hexagon 10,000 units across, alone.
Solid hugeHexagon() {
    Solid s;
    addHexagon(s, {3000, -2000, 1000}, 1e4);
    return s;
}

// The box and hexagon of the round trip, with a hexagon 0.0001 units across beside the box.
Solid tinyHexagonBesideBox() {
    Solid s = boxAndHexagon();
    addHexagon(s, {4, 3, 0}, 1e-4);
    return s;
}

// The box and hexagon of the round trip, with a hexagon 10,000 units across behind them.
Solid hugeHexagonBesideBox() {
    Solid s = boxAndHexagon();
    addHexagon(s, {1.5, 3, -10}, 1e4);
    return s;
}

// A figure 1.8 m tall, 0.5 m wide and 0.3 m deep, in metres, with two hexagonal buttons 1 mm
// across on its front (under 0.000001 square units a triangle of them in these units).
Solid figureInMetres() {
    Solid s = box({-0.25, 0, -0.15}, {0.25, 1.8, 0.15});
    addHexagon(s, {0, 1.2, 0.15}, 0.001);
    addHexagon(s, {0, 1.1, 0.15}, 0.001);
    return s;
}

// The same figure in millimetres.
Solid figureInMillimetres() {
    Solid s = figureInMetres();
    for (Vec &v : s.vertices) {
        v = scaled(v, 1000);
    }
    return s;
}

struct SizeCase {
    const char *name = "";
    const char *file = ""; // the input's name
    std::string (*write)(const Solid &) = nullptr;
    Solid (*solid)() = nullptr;
};

void PrintTo(const SizeCase &c, std::ostream *out) {
    *out << c.name;
}

class AnySize : public testing::TestWithParam<SizeCase> {};

// However small or large its polygons are in the file's units, the model is written with every
// polygon's triangles: one for each corner past the second, every corner where the test places
// the solid's vertex (to the written file's four decimals), each triangle within one polygon and
// wound as it is, with its normal, and the triangles of a polygon covering it as written. The
// file says the scale from the file's units.
TEST_P(AnySize, KeepsEveryPolygonsTriangles) {
    const SizeCase &c = GetParam();
    // Every coordinate as the tool reads it, in single precision (the file's nine digits give it
    // exactly), so that the places expected differ from the written ones by the four decimals
    // alone.
    Solid solid = c.solid();
    for (Vec &v : solid.vertices) {
        for (double &x : v) {
            x = static_cast<float>(x);
        }
    }
    const TempDir dir;
    writeFile(dir.file(c.file), c.write(solid));

    const ToolRun run = runImport({"model", c.file}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    {
        const WorkingDirectory inDir(dir.path());
        loadModel();
    }

    std::vector<Vec> expected;
    const double scale = expectedPlacement(solid, false, expected);
    const std::string text = readFile(dir.file("head.obj"));
    const std::string scaledBy = "scaled by ";
    const size_t at = text.find(scaledBy);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    EXPECT_NEAR(std::stod(text.substr(at + scaledBy.size())), scale, scale * 1e-5);

    // Each vertex of the solid as written, and the area covered of each polygon. Four decimals
    // are written: every corner within half of 0.0001 on each axis of its vertex (and what a
    // float holds of that). The solids' vertices are further apart.
    StoredFaces found;
    walkStoredFaces(solid, expected, 1e-4, false, found);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(found.used.size(), solid.vertices.size()) << "vertices of the solid left out";
    // The polygons as written, through the written vertices: their triangles cover them.
    const Solid asWritten{found.written, solid.polygons};
    for (size_t p = 0; p < solid.polygons.size(); p++) {
        const double area = norm(areaNormal(asWritten, solid.polygons[p])) / 2;
        EXPECT_NEAR(found.coveredArea[p], area, area * 1e-6) << "polygon " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, AnySize,
    testing::Values(SizeCase{"TinyHexagon", "tiny.obj", plainObj, tinyHexagon},
                    SizeCase{"HugeHexagon", "huge.obj", plainObj, hugeHexagon},
                    SizeCase{"TinyHexagonBesideABox", "tiny.obj", plainObj, tinyHexagonBesideBox},
                    SizeCase{"HugeHexagonBesideABox", "huge.obj", plainObj, hugeHexagonBesideBox},
                    SizeCase{"FigureInMetres", "figure.obj", plainObj, figureInMetres},
                    SizeCase{"FigureInMetresPly", "figure.ply", asciiPly, figureInMetres},
                    SizeCase{"FigureInMillimetres", "figure.obj", plainObj, figureInMillimetres}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A model larger than the viewer holds
// ---------------------------------------------------------------------------------------------

// A sphere of radius 3 about (1, 2, 3) in `rings` rings of `segments` vertices between its two
// poles, as OBJ triangles: 2 + rings x segments vertices and 2 x segments x rings triangles.
std::string sphereObj(int segments, int rings) {
    std::string text;
    const auto put = [&](double x, double y, double z) {
        text += "v " + number(1 + 3 * x) + " " + number(2 + 3 * y) + " " + number(3 + 3 * z) + "\n";
    };
    put(0, 1, 0);
    for (int r = 1; r <= rings; r++) {
        const double theta = M_PI * r / (rings + 1);
        for (int s = 0; s < segments; s++) {
            const double phi = 2 * M_PI * s / segments;
            put(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        }
    }
    put(0, -1, 0);
    const int south = 2 + rings * segments;
    const auto at = [&](int r, int s) { return 2 + (r - 1) * segments + s % segments; };
    const auto face = [&](int a, int b, int c) {
        text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
    };
    for (int s = 0; s < segments; s++) {
        face(1, at(1, s + 1), at(1, s));
        face(south, at(rings, s), at(rings, s + 1));
        for (int r = 1; r < rings; r++) {
            face(at(r, s), at(r, s + 1), at(r + 1, s + 1));
            face(at(r, s), at(r + 1, s + 1), at(r + 1, s));
        }
    }
    return text;
}

constexpr int sphereSegments = 200, sphereRings = 119;
constexpr int sphereVertices = 2 + sphereSegments * sphereRings;  // 23,802
constexpr int sphereTriangles = 2 * sphereSegments * sphereRings; // 47,600

// Simplified to fit: every count within the store, all of it stored, and still the sphere:
// every vertex one of the sphere's (100 units from the middle, as it is 200 tall), reaching
// its poles and its sides, with most of the triangles the viewer can hold. The tool says by
// how much it simplified.
TEST(OverCapacity, IsSimplifiedToFit) {
    const TempDir dir;
    writeFile(dir.file("sphere.obj"), sphereObj(sphereSegments, sphereRings));

    const ToolRun run = runImport({"model", "sphere.obj"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    {
        const WorkingDirectory inDir(dir.path());
        loadModel();
    }
    EXPECT_EQ(err, 1);
    EXPECT_LE(i1, vertexCapacity - 1);
    EXPECT_LE(i2, vertexCapacity - 1);
    EXPECT_LE(i3, vertexCapacity - 1);
    EXPECT_LE(i4, faceCapacity - 1);
    EXPECT_EQ(f_celkem[1], i4);
    EXPECT_GT(i4, (faceCapacity - 1) * 3 / 4) << "simplified far more than needed";
    expectEveryCornerComplete();
    EXPECT_NE(run.err.find("simplified from 47,600 to " +
                           [] {
                               std::string n = std::to_string(i4);
                               return n.size() > 3 ? n.insert(n.size() - 3, ",") : n;
                           }() +
                           " triangles"),
              std::string::npos)
        << run.err;

    Vec low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int v = 1; v <= i1; v++) {
        const Vec p = stored(vertex[1][v]);
        ASSERT_NEAR(norm(p), 100, 1e-2) << "vertex " << v << " is off the sphere";
        for (size_t k = 0; k < 3; k++) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    for (size_t k = 0; k < 3; k++) {
        EXPECT_LT(low[k], -99) << "axis " << k;
        EXPECT_GT(high[k], 99) << "axis " << k;
    }
    // Smooth normals: each points out of the sphere at its vertex.
    for (int f = 1; f <= f_celkem[1]; f++) {
        for (int c = 1; c <= 3; c++) {
            const Vec p = stored(vertex[1][clampedEntry(faces[1][f][c][1])]);
            const Vec n = stored(Nvector[1][clampedEntry(faces[1][f][c][3])]);
            ASSERT_GT(dot(n, p) / norm(p), 0.95) << "face " << f << " corner " << c;
        }
    }
}

// With --no-simplify the same model is refused, with its counts and the capacity in the
// message, and nothing is written.
TEST(OverCapacity, IsRefusedWithoutSimplifying) {
    const TempDir dir;
    writeFile(dir.file("sphere.obj"), sphereObj(sphereSegments, sphereRings));

    const ToolRun run = runImport({"model", "--no-simplify", "sphere.obj"}, dir.path());

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    for (const char *words : {"sphere.obj", "23,802 vertices", "47,600 triangles", "9,999",
                              "19,999", "--no-simplify"}) {
        EXPECT_NE(run.err.find(words), std::string::npos) << words << " not in: " << run.err;
    }
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sphere.obj"});
}

// ---------------------------------------------------------------------------------------------
// Records as printed
// ---------------------------------------------------------------------------------------------

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> linesAfter(const std::string &text, const std::string &prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) {
            lines.push_back(line.substr(prefix.size()));
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// A number as the model file writes it.
std::string fourDecimals(double value) {
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// A model already 200 units tall and centred (its box reaches -50 to 50, -100 to 100, -10 to
// 10), so that the tool writes its numbers as the file gives them (read as single-precision
// floats). Beside a large triangle: corners 10 and 10.00001 apart (alike to 4 decimals), 20 and
// 20.0001 (not), -0.00001 and 0.00001 (written -0.0000 and 0.0000), texture coordinates 0.25
// and 0.250004 (alike) and 0.75 and 0.7501 (not); a sliver whose corners 40 and 40.00004
// print alike, which the library keeps (its area is not nothing) and the tool leaves out; and
// a triangle whose three corners lie on one line, which the tool leaves out too.
const char *const positionsAsGiven[][3] = {
    {"-50", "-100", "-10"}, {"50", "-100", "-10"},    {"0", "100", "10"},
    {"10", "0", "0"},       {"10.00001", "0", "0"},   {"20", "0", "1"},
    {"20.0001", "0", "1"},  {"40", "0", "5"},         {"40.00004", "0", "5"},
    {"40", "50", "5"},      {"-0.00001", "20", "-3"}, {"0.00001", "20", "-3"},
    {"-30", "-30", "2"},    {"-20", "-20", "3"},      {"-10", "-10", "4"},
};
const char *const texcoordsAsGiven[][2] = {
    {"0.25", "0.5"}, {"0.250004", "0.5"}, {"0.75", "0.5"}, {"0.7501", "0.5"}};
// Each corner: vertex and texture vertex, from 1.
const int nearFaces[][3][2] = {
    {{1, 1}, {2, 2}, {3, 3}},    {{4, 1}, {1, 2}, {6, 4}},  {{5, 3}, {2, 4}, {7, 1}},
    {{8, 1}, {9, 2}, {10, 3}},   {{11, 4}, {3, 3}, {1, 2}}, {{12, 1}, {3, 2}, {2, 3}},
    {{13, 1}, {14, 2}, {15, 3}},
};

std::string nearModelObj() {
    std::string text;
    for (const auto &p : positionsAsGiven) {
        text += std::string("v ") + p[0] + " " + p[1] + " " + p[2] + "\n";
    }
    for (const auto &t : texcoordsAsGiven) {
        text += std::string("vt ") + t[0] + " " + t[1] + "\n";
    }
    for (const auto &face : nearFaces) {
        text += "f";
        for (const auto &corner : face) {
            text += " " + std::to_string(corner[0]) + "/" + std::to_string(corner[1]);
        }
        text += "\n";
    }
    return text;
}

// Whether the triangle of these written vertices has no area: its corners, in whole
// ten-thousandths as written, on one line (or two at one place).
bool flatAsWritten(const std::array<std::string, 3> &corners) {
    std::array<std::array<long long, 3>, 3> at{};
    for (size_t k = 0; k < 3; k++) {
        std::istringstream numbers(corners[k]);
        for (long long &n : at[k]) {
            double value = 0;
            numbers >> value;
            n = std::llround(value * 10000);
        }
    }
    std::array<long long, 3> u{}, w{};
    for (size_t axis = 0; axis < 3; axis++) {
        u[axis] = at[1][axis] - at[0][axis];
        w[axis] = at[2][axis] - at[0][axis];
    }
    return u[1] * w[2] == u[2] * w[1] && u[2] * w[0] == u[0] * w[2] && u[0] * w[1] == u[1] * w[0];
}

// A record as the file must write it: the numbers as single-precision floats, 4 decimals.
template <size_t n> std::string recordText(const char *const (&numbers)[n]) {
    std::string text;
    for (size_t k = 0; k < n; k++) {
        text += (k > 0 ? " " : "") + fourDecimals(std::strtof(numbers[k], nullptr));
    }
    return text;
}

// `texts` once each, in order of first appearance.
std::vector<std::string> firstUses(const std::vector<std::string> &texts) {
    std::vector<std::string> distinct;
    for (const std::string &t : texts) {
        if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) {
            distinct.push_back(t);
        }
    }
    return distinct;
}

// Records that print alike are one and the others stay apart: the vertices and texture
// vertices written are exactly the distinct texts of the kept triangles' corners, in order of
// first use; no two normals print alike; the one triangle whose corners print alike is left
// out with the records that only it uses, and so is the one whose corners lie on one line, the
// others kept in order.
TEST(Records, AreOneExactlyWhenTheyPrintAlike) {
    const TempDir dir;
    writeFile(dir.file("near.obj"), nearModelObj());

    const ToolRun run = runImport({"model", "near.obj"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = readFile(dir.file("head.obj"));
    std::vector<std::string> cornerPositions, cornerTexcoords;
    std::vector<std::array<std::string, 3>> keptFaces;
    for (const auto &face : nearFaces) {
        std::array<std::string, 3> corners, texcoords;
        for (size_t k = 0; k < 3; k++) {
            corners[k] = recordText(positionsAsGiven[face[k][0] - 1]);
            texcoords[k] = recordText(texcoordsAsGiven[face[k][1] - 1]);
        }
        if (!flatAsWritten(corners)) {
            keptFaces.push_back(corners);
            cornerPositions.insert(cornerPositions.end(), corners.begin(), corners.end());
            cornerTexcoords.insert(cornerTexcoords.end(), texcoords.begin(), texcoords.end());
        }
    }
    ASSERT_EQ(keptFaces.size(), std::size(nearFaces) - 2)
        << "the fixture has one sliver and one triangle on a line";

    const std::vector<std::string> vertices = linesAfter(written, "v ");
    EXPECT_EQ(vertices, firstUses(cornerPositions));
    EXPECT_EQ(linesAfter(written, "vt "), firstUses(cornerTexcoords));
    const std::vector<std::string> normals = linesAfter(written, "vn ");
    EXPECT_EQ(normals, firstUses(normals));
    // The pairs the fixture is made of, as the file shows them.
    for (const char *text :
         {"10.0000 0.0000 0.0000", "20.0000 0.0000 1.0000", "20.0001 0.0000 1.0000",
          "-0.0000 20.0000 -3.0000", "0.0000 20.0000 -3.0000"}) {
        EXPECT_EQ(std::count(vertices.begin(), vertices.end(), text), 1) << text;
    }

    std::vector<std::array<std::string, 3>> faceCorners;
    for (const std::string &line : linesAfter(written, "f ")) {
        std::array<std::string, 3> corners;
        // The vertex numbers: the first of each corner's three.
        std::string numbers = line;
        std::replace(numbers.begin(), numbers.end(), '/', ' ');
        std::istringstream fields(numbers);
        size_t v[3] = {0, 0, 0}, other = 0;
        fields >> v[0] >> other >> other >> v[1] >> other >> other >> v[2] >> other >> other;
        ASSERT_TRUE(fields) << line;
        for (size_t k = 0; k < 3; k++) {
            ASSERT_TRUE(v[k] >= 1 && v[k] <= vertices.size()) << line;
            corners[k] = vertices[v[k] - 1];
        }
        faceCorners.push_back(corners);
    }
    EXPECT_EQ(faceCorners, keptFaces);
}

// ---------------------------------------------------------------------------------------------
// Progress on a terminal
// ---------------------------------------------------------------------------------------------

// What a terminal shows after `bytes`: a carriage return goes back to the start of the line,
// ESC [ K erases from there to its end, a newline starts the next line.
std::string screen(const std::string &bytes) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        const char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(i, 3, "\033[K") == 0) {
            lines.back().resize(std::min(column, lines.back().size()));
            i += 2;
        } else {
            if (lines.back().size() <= column) {
                lines.back().resize(column + 1, ' ');
            }
            lines.back()[column++] = c;
        }
    }
    std::string shown;
    for (size_t k = 0; k < lines.size(); k++) {
        shown += lines[k] + (k + 1 < lines.size() ? "\n" : "");
    }
    return shown;
}

// With standard error on a terminal (and progress shown at once, not after a second), each
// step of the long import shows its line there, and every line is cleared: what stays on the
// screen is what a pipe gets. The reading's share never goes back. The written model is the
// same; the pipe gets no progress at all.
TEST(Progress, ShowsOnATerminalAndIsClearedNeverInAPipe) {
    const TempDir dir;
    writeFile(dir.file("sphere.obj"), sphereObj(sphereSegments, sphereRings));
    const Environment showAtOnce = {{"ROBOT_IMPORT_PROGRESS_DELAY", "0"}};

    const ToolRun piped = runImport({"model", "sphere.obj"}, dir.path(), showAtOnce);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::string pipedModel = readFile(dir.file("head.obj"));
    const ToolRun shown = runImportOnTerminal({"model", "sphere.obj"}, dir.path(), showAtOnce);

    ASSERT_TRUE(shown.exited) << shown.err;
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(readFile(dir.file("head.obj")), pipedModel);
    EXPECT_EQ(shown.out, piped.out);
    for (const char *step : {"\rrobot-import: reading sphere.obj", "\rrobot-import: making normals",
                             "\rrobot-import: simplifying", "\rrobot-import: writing head.obj"}) {
        EXPECT_NE(shown.err.find(step), std::string::npos) << step << " not in: " << shown.err;
    }
    EXPECT_EQ(screen(shown.err), piped.err);
    const std::string reading = "\rrobot-import: reading sphere.obj ";
    int percent = 0;
    for (size_t at = shown.err.find(reading); at != std::string::npos;
         at = shown.err.find(reading, at + 1)) {
        // "42%, 0 s", or "0 s" before the share is known.
        size_t end = at + reading.size();
        while (end < shown.err.size() &&
               std::isdigit(static_cast<unsigned char>(shown.err[end])) != 0) {
            end++;
        }
        if (end < shown.err.size() && shown.err[end] == '%') {
            const int now = std::stoi(shown.err.substr(at + reading.size()));
            EXPECT_GE(now, percent) << "the reading's share went back: " << shown.err;
            percent = now;
        }
    }
    EXPECT_NE(piped.err.find("simplified from 47,600"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find_first_of("\r\033"), std::string::npos) << piped.err;
}

// ---------------------------------------------------------------------------------------------
// Failures leave everything as it was
// ---------------------------------------------------------------------------------------------

struct FailureCase {
    const char *name = "";
    const char *input = ""; // written unless empty or head.obj
    std::string content;    // of the input
    std::vector<std::string> args;
    std::string message; // words the tool must say on standard error
};

void PrintTo(const FailureCase &c, std::ostream *out) {
    *out << c.name;
}

class ModelFailure : public testing::TestWithParam<FailureCase> {};

// The tool fails with status 1 and a message that names the file; the head.obj that was
// there stays as it was, and no other file appears.
TEST_P(ModelFailure, LeavesTheOutputAsItWas) {
    const FailureCase &c = GetParam();
    const TempDir dir;
    const std::string earlier = "v 1 2 3\n@\n";
    writeFile(dir.file("head.obj"), earlier);
    // An input named head.obj is the file that is there.
    if (*c.input != '\0' && std::string(c.input) != "head.obj") {
        writeFile(dir.file(c.input), c.content);
    }
    expectFailureLeavesOutput(c.args, dir.path(), "head.obj", earlier, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFailure,
    testing::Values(
        FailureCase{"MissingInput", "", "", {"model", "missing.obj"}, "missing.obj: No such file"},
        FailureCase{"NotAModel",
                    "notes.txt",
                    "no model here\n",
                    {"model", "notes.txt"},
                    "notes.txt: cannot read it as a model"},
        FailureCase{"NoFaces",
                    "points.obj",
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\n",
                    {"model", "points.obj"},
                    "points.obj"},
        FailureCase{"AllInOnePlace",
                    "dot.obj",
                    "v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n",
                    {"model", "dot.obj"},
                    "dot.obj"},
        // The output named is the input itself, or another name of it.
        FailureCase{"OutputIsTheInput",
                    "head.obj",
                    "",
                    {"model", "head.obj", "-o", "./head.obj"},
                    "is the input file itself"},
        FailureCase{"OutputIsADirectory",
                    "tri.obj",
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                    {"model", "tri.obj", "-o", "."},
                    "is a directory"},
        FailureCase{"OutputDirectoryMissing",
                    "tri.obj",
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                    {"model", "tri.obj", "-o", "nowhere/head.obj"},
                    "nowhere/head.obj: cannot write"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The input under two names (a hard link): writing to one would destroy the other, so the
// tool refuses, and both keep their content.
TEST(ModelOutput, RefusesAnotherNameOfTheInput) {
    const TempDir dir;
    const std::string model = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    writeFile(dir.file("model.obj"), model);
    ASSERT_EQ(link(dir.file("model.obj").c_str(), dir.file("head.obj").c_str()), 0);

    const ToolRun run = runImport({"model", "model.obj"}, dir.path());

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("head.obj: is the input file itself"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir.file("model.obj")), model);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"head.obj", "model.obj"}));
}

// An existing output is replaced whole, and keeps no temporary file beside it; the new file
// is readable by others as an ordinary new file is.
TEST(ModelOutput, ReplacesAnExistingOutputWhole) {
    const TempDir dir;
    writeFile(dir.file("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
    writeFile(dir.file("out.obj"), std::string(100000, '#'));

    const ToolRun run = runImport({"model", "tri.obj", "--output", "out.obj"}, dir.path());

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = readFile(dir.file("out.obj"));
    EXPECT_EQ(written.find("##"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 2), "@\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"out.obj", "tri.obj"}));
    struct stat status {};
    ASSERT_EQ(stat(dir.file("out.obj").c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

} // namespace
