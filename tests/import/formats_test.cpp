// robot-import on the other formats that people bring and that its browser build reads too:
// glTF (JSON with an embedded buffer, and binary GLB), Collada (plain and zipped), 3DS and FBX
// models, and GIF pictures, each written by the test. Every one converts; with ROBOT_IMPORT_WASM
// set, the WebAssembly build must convert each byte for byte as the native one does (runImport).
// A Collada file, zipped or not, is the library's to read: a damaged one costs robot-import no
// more than the library's own reading.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files.h"
#include "import_support.h"
#include "little_endian.h"
#include "process.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The model: a tetrahedron, 6 tall, its corners and faces (counter-clockwise from outside)
// ---------------------------------------------------------------------------------------------

const std::array<std::array<float, 3>, 4> corners = {{{0, 0, 0}, {4, 0, 0}, {0, 6, 0}, {0, 0, 2}}};
const std::array<std::array<uint32_t, 3>, 4> faces = {{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};

std::string floatBytes(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::string bytes;
    appendLittleEndian(bytes, bits, 4);
    return bytes;
}

// The corners as little-endian floats, then the faces' corners as 32-bit numbers: the buffer of
// the glTF files.
std::string meshBuffer() {
    std::string bytes;
    for (const auto &corner : corners) {
        for (const float c : corner) {
            bytes += floatBytes(c);
        }
    }
    for (const auto &face : faces) {
        for (const uint32_t k : face) {
            appendLittleEndian(bytes, k, 4);
        }
    }
    return bytes;
}

std::string base64(const std::string &bytes) {
    const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        group |= i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0;
        group |= i + 2 < bytes.size() ? static_cast<uint8_t>(bytes[i + 2]) : 0;
        for (size_t k = 0; k < 4; k++) {
            text += i + k <= bytes.size() ? digits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// The glTF JSON of the tetrahedron; its buffer at `uri`, or, without one, in a GLB's binary
// chunk.
std::string gltfJson(const std::string &uri) {
    const std::string length = std::to_string(meshBuffer().size());
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
           R"("buffers":[{"byteLength":)" +
           length + (uri.empty() ? "" : R"(,"uri":")" + uri + "\"") +
           R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":48}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[4,6,2]},)"
           R"({"bufferView":1,"componentType":5125,"count":12,"type":"SCALAR"}]})";
}

std::string gltfEmbedded() {
    return gltfJson("data:application/octet-stream;base64," + base64(meshBuffer()));
}

// Binary glTF: the header, then the JSON chunk (padded with blanks) and the binary chunk.
std::string glb() {
    std::string json = gltfJson("");
    json.append((4 - json.size() % 4) % 4, ' ');
    const std::string bin = meshBuffer();
    std::string bytes = "glTF";
    appendLittleEndian(bytes, 2, 4);
    appendLittleEndian(bytes, static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()), 4);
    appendLittleEndian(bytes, static_cast<uint32_t>(json.size()), 4);
    bytes += "JSON" + json;
    appendLittleEndian(bytes, static_cast<uint32_t>(bin.size()), 4);
    return bytes + "BIN" + std::string(1, '\0') + bin;
}

std::string numbers(bool indices) {
    std::string text;
    if (indices) {
        for (const auto &face : faces) {
            for (const uint32_t k : face) {
                text += std::to_string(k) + " ";
            }
        }
    } else {
        for (const auto &corner : corners) {
            for (const float c : corner) {
                text += std::to_string(static_cast<int>(c)) + " ";
            }
        }
    }
    text.pop_back();
    return text;
}

// Collada 1.4.1: one geometry of triangles, placed once in the scene, with `records` positions
// (`positions`) and its corners' indices (`indices`).
std::string colladaOf(const std::string &positions, size_t records, const std::string &indices) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tet" name="tet"><mesh>
      <source id="tet-positions">
        <float_array id="tet-array" count=")" +
           std::to_string(records * 3) + R"(">)" + positions + R"(</float_array>
        <technique_common><accessor source="#tet-array" count=")" +
           std::to_string(records) + R"(" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/>
          <param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="tet-vertices"><input semantic="POSITION" source="#tet-positions"/></vertices>
      <triangles count="4"><input semantic="VERTEX" source="#tet-vertices" offset="0"/>
        <p>)" +
           indices + R"(</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene"><node id="node"><instance_geometry url="#tet"/></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

std::string collada() {
    return colladaOf(numbers(false), corners.size(), numbers(true));
}

// As many programs write it: each corner of each face with a position of its own.
std::string colladaCornersAnew() {
    std::string positions;
    std::string indices;
    size_t records = 0;
    for (const auto &face : faces) {
        for (const uint32_t k : face) {
            for (const float c : corners[k]) {
                positions += std::to_string(static_cast<int>(c)) + " ";
            }
            indices += std::to_string(records++) + " ";
        }
    }
    return colladaOf(positions, records, indices);
}

// Collada zipped (ZAE): the document alone in the archive.
std::string zae() {
    return zipOf("tet.dae", collada());
}

// A 3DS chunk: its id, its length with the 6-byte head, and its content.
std::string chunk(uint16_t id, const std::string &content) {
    std::string bytes;
    appendLittleEndian(bytes, id, 2);
    appendLittleEndian(bytes, static_cast<uint32_t>(6 + content.size()), 4);
    return bytes + content;
}

// 3DS: the main chunk, the editor's, one object of a triangle mesh: its vertices and faces.
std::string threeDs() {
    std::string vertices;
    appendLittleEndian(vertices, 4, 2);
    for (const auto &corner : corners) {
        for (const float c : corner) {
            vertices += floatBytes(c);
        }
    }
    std::string faceList;
    appendLittleEndian(faceList, 4, 2);
    for (const auto &face : faces) {
        for (const uint32_t k : face) {
            appendLittleEndian(faceList, k, 2);
        }
        appendLittleEndian(faceList, 0, 2); // the face's flags
    }
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faceList));
    const std::string object = chunk(0x4000, std::string("tet") + '\0' + mesh);
    std::string version;
    appendLittleEndian(version, 3, 4);
    return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, object));
}

// ASCII FBX 7.4: a geometry of the polygons (a polygon's last corner written as -1 - index)
// and a model that holds it, under the scene's root.
std::string fbx() {
    std::string polygons;
    for (const auto &face : faces) {
        polygons += std::to_string(face[0]) + "," + std::to_string(face[1]) + "," +
                    std::to_string(-1 - static_cast<int>(face[2])) + ",";
    }
    polygons.pop_back();
    std::string vertices = numbers(false);
    for (char &c : vertices) {
        c = c == ' ' ? ',' : c;
    }
    return "; FBX 7.4.0 project file\n"
           "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
           "Objects:  {\n"
           "\tGeometry: 1000, \"Geometry::tet\", \"Mesh\" {\n"
           "\t\tVertices: *12 {\n\t\t\ta: " +
           vertices +
           "\n\t\t}\n"
           "\t\tPolygonVertexIndex: *12 {\n\t\t\ta: " +
           polygons +
           "\n\t\t}\n"
           "\t}\n"
           "\tModel: 2000, \"Model::tet\", \"Mesh\" {\n\t}\n"
           "}\n"
           "Connections:  {\n\tC: \"OO\",1000,2000\n\tC: \"OO\",2000,0\n}\n";
}

// ---------------------------------------------------------------------------------------------
// The picture: a GIF of 4 x 2 pixels, 4 colours
// ---------------------------------------------------------------------------------------------

// GIF89a with a global colour table of red, green, blue and white, and one image whose pixels
// are LZW codes of 3 bits, each after a clear code (so that the code table never grows).
std::string gif() {
    std::string bytes = "GIF89a";
    appendLittleEndian(bytes, 4, 2);
    appendLittleEndian(bytes, 2, 2);
    bytes += std::string("\xF1\x00\x00", 3); // a global table of 4 colours
    bytes += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    bytes += ",";
    appendLittleEndian(bytes, 0, 4); // at 0, 0
    appendLittleEndian(bytes, 4, 2);
    appendLittleEndian(bytes, 2, 2);
    bytes += std::string(1, '\0'); // no local table, not interlaced
    const int pixels[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    const int clear = 4, end = 5;
    std::vector<int> codes;
    for (const int p : pixels) {
        codes.push_back(clear);
        codes.push_back(p);
    }
    codes.push_back(end);
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (const int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) {
        data += static_cast<char>(bits & 0xFF);
    }
    bytes += std::string(1, '\x02'); // the smallest code size
    bytes += static_cast<char>(data.size()) + data + std::string(1, '\0');
    return bytes + ";";
}

// ---------------------------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------------------------

struct FormatCase {
    const char *name = "";
    const char *file = "";
    std::string (*write)() = nullptr;
    std::vector<std::string> options;
    const char *said = ""; // what robot-import's line of output must hold
};

void PrintTo(const FormatCase &c, std::ostream *out) {
    *out << c.name;
}

class OtherFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(OtherFormats, Convert) {
    const FormatCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file(c.file), c.write());
    const bool model = std::string(c.said).find("triangles") != std::string::npos;
    std::vector<std::string> args = {model ? "model" : "texture", c.file};
    args.insert(args.end(), c.options.begin(), c.options.end());

    const ToolRun run = runImport(args, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
}

const char *const tetrahedron = "4 triangles; centred, 200 units tall";

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherFormats,
    testing::Values(
        FormatCase{"GltfEmbedded", "tet.gltf", gltfEmbedded, {}, tetrahedron},
        FormatCase{"GltfZUp", "tet.gltf", gltfEmbedded, {"--z-up"}, tetrahedron},
        FormatCase{"Glb", "tet.glb", glb, {}, tetrahedron},
        FormatCase{"Collada", "tet.dae", collada, {}, tetrahedron},
        FormatCase{"ColladaCornersAnew", "tet.dae", colladaCornersAnew, {}, tetrahedron},
        FormatCase{"ColladaZippedCornersAnew",
                   "tet.zae",
                   [] { return zipOf("tet.dae", colladaCornersAnew()); },
                   {},
                   tetrahedron},
        FormatCase{"ColladaZipped", "tet.zae", zae, {}, tetrahedron},
        FormatCase{"ThreeDs", "tet.3ds", threeDs, {}, tetrahedron},
        FormatCase{"Fbx", "tet.fbx", fbx, {"--no-simplify"}, tetrahedron},
        FormatCase{"Gif", "four.gif", gif, {}, "(from 4 x 2), upright on the back wall"},
        FormatCase{"GifOnTheFloor", "four.gif", gif, {"--floor"}, "upright on the floor"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Damaged Collada files: what robot-import costs on them is the library's reading
// ---------------------------------------------------------------------------------------------

// How long a run may take before the test gives up on it, in milliseconds.
constexpr int runBoundMs = 120000;

// How much more memory than the sound file's reading a damaged one may take, in KiB: far less
// than what an entry's claimed size would cost to hold (1 GiB and more), and room enough for
// the library's own work on what it reads.
constexpr long damagedFileAllowanceKiB = 64L * 1024;

// The unused file of an archive, in bytes: 64 MiB.
constexpr size_t unusedEntryBytes = 64u << 20;

// robot-import model on `file` in `dir`: how it ended, and the largest resident set of the
// program and its reading child, in KiB.
struct MeasuredRun {
    ToolRun run;
    long peakKiB = 0;
};

MeasuredRun measuredModel(const std::string &file, const std::string &dir) {
    ChildProcess process(ROBOT_IMPORT_BINARY, {"model", file, "-o", "out.obj"}, dir, "");
    MeasuredRun measured;
    if (process.waitForExit(runBoundMs)) {
        measured.run.exited = process.exitedNormally();
        measured.run.status = process.exitStatus();
    } else {
        process.kill();
    }
    measured.run.out = process.standardOutput();
    measured.run.err = process.standardError();
    measured.peakKiB = process.maxResidentKb();
    return measured;
}

// The last line of `text`, without its newline.
std::string lastLine(const std::string &text) {
    const std::string lines = text.substr(0, text.size() - (text.empty() ? 0 : 1));
    const size_t start = lines.rfind('\n');
    return start == std::string::npos ? lines : lines.substr(start + 1);
}

struct ArchiveCase {
    const char *name = "";
    std::vector<ZipEntry> (*entries)() = nullptr;
    bool converts = false; // else refused, in one line about the file
};

void PrintTo(const ArchiveCase &c, std::ostream *out) {
    *out << c.name;
}

// The document whose entry's headers claim `size` bytes.
std::vector<ZipEntry> claiming(uint32_t size) {
    return {{"tet.dae", collada(), size}};
}

class DamagedArchive : public testing::TestWithParam<ArchiveCase> {};

// Read as the library reads it (converted, or refused in one line, nothing written), in about
// the memory of the sound archive's reading.
TEST_P(DamagedArchive, CostsWhatTheLibrarysReadingCosts) {
    const ArchiveCase &c = GetParam();
    const TempDir dir;
    writeFile(dir.file("sound.zae"), zae());
    writeFile(dir.file("tet.zae"), zipOf(c.entries()));

    const MeasuredRun sound = measuredModel("sound.zae", dir.path());
    ASSERT_EQ(sound.run.status, 0) << sound.run.err;
    const std::string soundModel = readFile(dir.file("out.obj"));
    (void)std::remove(dir.file("out.obj").c_str());
    const MeasuredRun damaged = measuredModel("tet.zae", dir.path());

    ASSERT_TRUE(damaged.run.exited) << damaged.run.err;
    // Not under AddressSanitizer, whose shadow of every allocation (an eighth of it, touched)
    // counts in the resident set: of the library's allocation of an entry's claimed size too,
    // which its native reading never touches.
    if (!underAddressSanitizer) {
        EXPECT_LE(damaged.peakKiB, sound.peakKiB + damagedFileAllowanceKiB)
            << "the sound archive's reading took " << sound.peakKiB << " KiB";
    }
    if (c.converts) {
        EXPECT_EQ(damaged.run.status, 0) << damaged.run.err;
        EXPECT_EQ(readFile(dir.file("out.obj")), soundModel);
        return;
    }
    // (The library's own words may come first: its assertion's, where it aborts.)
    EXPECT_EQ(damaged.run.status, 1);
    EXPECT_EQ(lastLine(damaged.run.err).rfind("robot-import: tet.zae: ", 0), 0u) << damaged.run.err;
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"sound.zae", "tet.zae"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchive,
    testing::Values(
        // Sizes that lie: 1 byte, 1 GiB, and the largest that the field holds (which a size
        // plus one would wrap in 32 bits).
        ArchiveCase{"SizeSaysOneByte", [] { return claiming(1); }, false},
        ArchiveCase{"SizeSaysOneGiB", [] { return claiming(1u << 30); }, false},
        ArchiveCase{"SizeSaysAllOnes", [] { return claiming(0xFFFFFFFFu); }, false},
        // A large file beside the document, which the model does not use.
        ArchiveCase{"LargeUnusedEntry",
                    [] {
                        return std::vector<ZipEntry>{
                            {"tet.dae", collada()},
                            {"unused.bin", std::string(unusedEntryBytes, 'u')}};
                    },
                    true}),
    [](const testing::TestParamInfo<ArchiveCase> &info) { return std::string(info.param.name); });

// An index of -2147483648, whose negation overflows a signed 32-bit integer: the library's to
// read, as it reads it (converted or refused: the library's choice), without a sanitizer's
// report in the sanitizer build.
TEST(ColladaIndex, OfTheSmallestIntegerIsTheLibrarys) {
    const TempDir dir;
    writeFile(dir.file("tet.dae"),
              colladaOf(numbers(false), corners.size(), "-2147483648 " + numbers(true).substr(2)));

    const ToolRun run = runImport({"model", "tet.dae"}, dir.path());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    if (run.status == 0) {
        EXPECT_EQ(run.out.rfind("head.obj: ", 0), 0u) << run.out;
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"head.obj", "tet.dae"}));
        return;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lastLine(run.err).rfind("robot-import: tet.dae: ", 0), 0u) << run.err;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"tet.dae"});
}

} // namespace
