// The benchmark's binary FBX writer (fbx_binary.h): its records written by robot-import's FBX
// 7400 writer (tools/robot_import/model/fbx/binary_writer.h), which lays out the file. The
// footer that real files carry after the list of records is left out: the library's reader
// stops at the header of zeros that ends the list.
#include "fbx_binary.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/scene.h>
#include <zlib.h>

#include "model/fbx/binary_writer.h"

namespace {

// The header extension's version of the format.
constexpr std::uint32_t fbxVersion = 7400;
constexpr std::uint32_t fbxHeaderVersion = 1003;

// The versions of the records that carry one, as version 7400 files give them.
constexpr std::int32_t globalSettingsVersion = 1000;
constexpr std::int32_t geometryVersion = 124;
constexpr std::int32_t modelVersion = 232;

// The objects' ids (any nonzero 64-bit numbers; 0 is the scene's root).
constexpr std::int64_t geometryId = 1001;
constexpr std::int64_t modelId = 1002;

// The file as it is built: records are opened and closed in order, their counts filled in by
// the writer when they close.
struct Writer {
    // A record still open: where it starts, and its values so far.
    struct Open {
        std::size_t at;
        std::uint32_t values = 0;
        bool valuesEnded = false; // a record in its braces began
    };

    FbxBinaryWriter out;
    std::vector<Open> open;
};

// `value` as `size` little-endian bytes at the end of `bytes`.
void appendNumber(std::vector<unsigned char> &bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Ends the values of the innermost open record.
void endValues(Writer &w) {
    Writer::Open &record = w.open.back();
    if (!record.valuesEnded) {
        w.out.endValues(record.at, record.values);
        record.valuesEnded = true;
    }
}

// Opens a record named `name` (at most 255 bytes), nested in the open one if any.
void begin(Writer &w, const char *name) {
    if (!w.open.empty()) {
        endValues(w);
    }
    w.open.push_back({w.out.beginRecord(name, std::strlen(name))});
}

// Closes the innermost open record.
void end(Writer &w) {
    // Its values have ended already when a nested record began.
    const bool braces = w.open.back().valuesEnded;
    endValues(w);
    w.out.endRecord(w.open.back().at, braces);
    w.open.pop_back();
}

// The values of the innermost open record, each a type code and its bytes.
void propertyInt(Writer &w, std::int32_t value) {
    w.out.value('I', value);
    ++w.open.back().values;
}

void propertyLong(Writer &w, std::int64_t value) {
    w.out.value('L', value);
    ++w.open.back().values;
}

void propertyDouble(Writer &w, double value) {
    w.out.value('D', value);
    ++w.open.back().values;
}

// A string, which may hold zero bytes (an object's name and class are joined by "\0\x01").
void propertyString(Writer &w, const std::string &text) {
    w.out.sized('S', text.data(), text.size());
    ++w.open.back().values;
}

// An array value: type code `type`, `count` elements whose little-endian bytes are `data`,
// stored zlib-compressed (encoding 1) as exporters store large arrays.
bool propertyArray(Writer &w, char type, std::size_t count,
                   const std::vector<unsigned char> &data) {
    uLongf packedSize = compressBound(data.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION) !=
        Z_OK) {
        return false;
    }
    w.out.typeCode(type);
    w.out.word(FbxBinaryWriter::offset(count));
    w.out.word(1);
    w.out.word(FbxBinaryWriter::offset(packedSize));
    w.out.bytes(packed.data(), packedSize);
    ++w.open.back().values;
    return true;
}

// A record that holds one 32-bit int.
void intRecord(Writer &w, const char *name, std::int32_t value) {
    begin(w, name);
    propertyInt(w, value);
    end(w);
}

// Opens an entry of a Properties70 table: its name, type, label and flags (none); its value
// follows.
void beginSetting(Writer &w, const char *name, const char *type, const char *label) {
    begin(w, "P");
    propertyString(w, name);
    propertyString(w, type);
    propertyString(w, label);
    propertyString(w, "");
}

// The mesh to write, as FBX holds one: its control points (each distinct position once, in the
// order the polygons first use them) and its polygons as lists of their numbers, the last
// corner of each written as -(number + 1). Normals and texture coordinates would go to
// layers of their own; the benchmark's model has none.
struct Mesh {
    std::vector<unsigned char> positions; // doubles, x y z a control point
    std::vector<unsigned char> corners;   // 32-bit ints
    std::size_t positionCount = 0, cornerCount = 0;
    // The number of each control point by its position's bytes.
    std::unordered_map<std::string, std::int32_t> numbers;
};

// The number of the control point at `p`, added if it is new; -1 when there are more than a
// 32-bit int can number.
std::int32_t controlPoint(Mesh &mesh, const aiVector3D &p) {
    const std::string key(reinterpret_cast<const char *>(&p), sizeof p);
    const auto found = mesh.numbers.find(key);
    if (found != mesh.numbers.end()) {
        return found->second;
    }
    if (mesh.numbers.size() >= static_cast<std::size_t>(INT32_MAX)) {
        return -1;
    }
    const auto number = static_cast<std::int32_t>(mesh.numbers.size());
    mesh.numbers.emplace(key, number);
    for (const double c : {p.x, p.y, p.z}) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &c, sizeof bits);
        appendNumber(mesh.positions, bits, 8);
    }
    mesh.positionCount += 3;
    return number;
}

// Gathers the polygons of the scene's meshes; false when their control points are too many to
// number.
bool gather(const aiScene &scene, Mesh &mesh) {
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh &in = *scene.mMeshes[m];
        for (unsigned f = 0; f < in.mNumFaces; ++f) {
            const aiFace &face = in.mFaces[f];
            if (face.mNumIndices < 3) {
                continue;
            }
            for (unsigned i = 0; i < face.mNumIndices; ++i) {
                const std::int32_t number = controlPoint(mesh, in.mVertices[face.mIndices[i]]);
                if (number < 0) {
                    return false;
                }
                const std::int32_t written = i + 1 < face.mNumIndices ? number : -(number + 1);
                appendNumber(mesh.corners, static_cast<std::uint32_t>(written), 4);
            }
            mesh.cornerCount += face.mNumIndices;
        }
    }
    return true;
}

// The header extension: the versions, and the program that wrote the file.
void writeHeaderExtension(Writer &w) {
    begin(w, "FBXHeaderExtension");
    intRecord(w, "FBXHeaderVersion", fbxHeaderVersion);
    intRecord(w, "FBXVersion", fbxVersion);
    begin(w, "Creator");
    propertyString(w, "import_bench_export");
    end(w);
    end(w);
}

// The global settings: Y up, and one unit a centimetre (the file's numbers as they are).
void writeGlobalSettings(Writer &w) {
    begin(w, "GlobalSettings");
    intRecord(w, "Version", globalSettingsVersion);
    begin(w, "Properties70");
    beginSetting(w, "UpAxis", "int", "Integer");
    propertyInt(w, 1);
    end(w);
    beginSetting(w, "UnitScaleFactor", "double", "Number");
    propertyDouble(w, 1.0);
    end(w);
    end(w); // Properties70
    end(w);
}

// The objects: the geometry with its arrays, and the model that places it.
bool writeObjects(Writer &w, const Mesh &mesh) {
    begin(w, "Objects");
    begin(w, "Geometry");
    propertyLong(w, geometryId);
    propertyString(w, std::string("Mesh\0\x01Geometry", 14));
    propertyString(w, "Mesh");
    begin(w, "Vertices");
    const bool vertices = propertyArray(w, 'd', mesh.positionCount, mesh.positions);
    end(w);
    begin(w, "PolygonVertexIndex");
    const bool corners = propertyArray(w, 'i', mesh.cornerCount, mesh.corners);
    end(w);
    intRecord(w, "GeometryVersion", geometryVersion);
    end(w);
    begin(w, "Model");
    propertyLong(w, modelId);
    propertyString(w, std::string("Mesh\0\x01Model", 11));
    propertyString(w, "Mesh");
    intRecord(w, "Version", modelVersion);
    end(w);
    end(w);
    return vertices && corners;
}

// One object-to-object connection: `from` is a child of `to`.
void writeConnection(Writer &w, std::int64_t from, std::int64_t to) {
    begin(w, "C");
    propertyString(w, "OO");
    propertyLong(w, from);
    propertyLong(w, to);
    end(w);
}

} // namespace

bool writeBinaryFbx(const aiScene &scene, const std::string &path, std::string &error) {
    Mesh mesh;
    if (!gather(scene, mesh)) {
        error = "too many control points for 32-bit numbers";
        return false;
    }
    if (mesh.cornerCount == 0) {
        error = "no polygons to write";
        return false;
    }
    std::vector<char> bytes;
    try {
        Writer w;
        writeHeaderExtension(w);
        writeGlobalSettings(w);
        if (!writeObjects(w, mesh)) {
            error = "compressing an array failed";
            return false;
        }
        begin(w, "Connections");
        writeConnection(w, geometryId, modelId);
        writeConnection(w, modelId, 0);
        end(w);
        bytes = w.out.finish();
    } catch (const FbxTooLarge &) {
        error = "too large for the 32-bit offsets of FBX 7400";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        error = "cannot write the file";
        return false;
    }
    return true;
}
