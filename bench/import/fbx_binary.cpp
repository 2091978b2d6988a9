// The benchmark's binary FBX writer (fbx_binary.h). A binary FBX file is a header, a list of
// records and an empty record that ends the list. Each record is its end's offset in the file,
// its number of properties and their length in bytes (three 32-bit words in version 7400), its
// name (a length byte, then the name), its properties (each a type code and its value), then
// its nested records, ended by an empty record of 13 zero bytes when it has any. Every number
// is little-endian. The footer that real files carry after the list is left out: the library's
// reader stops at the empty record.
#include "fbx_binary.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/scene.h>
#include <zlib.h>

namespace {

// The file's first bytes, then the version as a 32-bit word.
constexpr char fileMagic[] = "Kaydara FBX Binary  \0\x1a\0";
constexpr std::size_t fileMagicSize = sizeof fileMagic - 1;
constexpr std::uint32_t fbxVersion = 7400;
constexpr std::uint32_t fbxHeaderVersion = 1003;

// The versions of the records that carry one, as version 7400 files give them.
constexpr std::int32_t globalSettingsVersion = 1000;
constexpr std::int32_t geometryVersion = 124;
constexpr std::int32_t modelVersion = 232;

// The empty record after nested records and at the end of the list: three words and a byte.
constexpr std::size_t emptyRecordSize = 13;

// The objects' ids (any nonzero 64-bit numbers; 0 is the scene's root).
constexpr std::int64_t geometryId = 1001;
constexpr std::int64_t modelId = 1002;

// The largest offset, count or length that a 32-bit word holds.
constexpr std::uint64_t wordLimit = std::numeric_limits<std::uint32_t>::max();

// The file as it is built: records are opened and closed in order, their words filled in when
// they close.
struct Writer {
    // A record still open: where it starts, and its properties so far.
    struct Open {
        std::size_t start;
        std::uint32_t properties = 0;
        std::size_t propertiesEnd = 0; // 0 while properties may still come
    };

    std::vector<unsigned char> bytes;
    std::vector<Open> open;
    bool tooLarge = false;
};

void putByte(Writer &w, unsigned char b) {
    w.bytes.push_back(b);
}

// `value` as `size` little-endian bytes at the end of `bytes`.
void appendNumber(std::vector<unsigned char> &bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

void putNumber(Writer &w, std::uint64_t value, int size) {
    appendNumber(w.bytes, value, size);
}

void putDouble(Writer &w, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putNumber(w, bits, 8);
}

void putText(Writer &w, const char *text, std::size_t size) {
    w.bytes.insert(w.bytes.end(), text, text + size);
}

// Writes a 32-bit word at `at`, over what is there; marks the file too large when it does
// not fit.
void patchWord(Writer &w, std::size_t at, std::uint64_t value) {
    if (value > wordLimit) {
        w.tooLarge = true;
    }
    for (int i = 0; i < 4; ++i) {
        w.bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Ends the properties of the innermost open record: fills in their count and length.
void endProperties(Writer &w) {
    Writer::Open &record = w.open.back();
    if (record.propertiesEnd != 0) {
        return;
    }
    record.propertiesEnd = w.bytes.size();
    const std::size_t nameLength = w.bytes[record.start + 12];
    const std::size_t propertiesStart = record.start + 13 + nameLength;
    patchWord(w, record.start + 4, record.properties);
    patchWord(w, record.start + 8, record.propertiesEnd - propertiesStart);
}

// Opens a record named `name` (at most 255 bytes), nested in the open one if any.
void begin(Writer &w, const char *name) {
    if (!w.open.empty()) {
        endProperties(w);
    }
    w.open.push_back({w.bytes.size()});
    putNumber(w, 0, 12); // end offset, property count, property length: filled in later
    const std::size_t length = std::strlen(name);
    putByte(w, static_cast<unsigned char>(length));
    putText(w, name, length);
}

// Closes the innermost open record: the empty record after its nested ones, if any, and its
// end offset.
void end(Writer &w) {
    // Its properties have ended already when a nested record began.
    const bool nested = w.open.back().propertiesEnd != 0;
    endProperties(w);
    if (nested) {
        putNumber(w, 0, emptyRecordSize);
    }
    patchWord(w, w.open.back().start, w.bytes.size());
    w.open.pop_back();
}

// The properties of the innermost open record, each a type code and its value.
void propertyInt(Writer &w, std::int32_t value) {
    putByte(w, 'I');
    putNumber(w, static_cast<std::uint32_t>(value), 4);
    ++w.open.back().properties;
}

void propertyLong(Writer &w, std::int64_t value) {
    putByte(w, 'L');
    putNumber(w, static_cast<std::uint64_t>(value), 8);
    ++w.open.back().properties;
}

void propertyDouble(Writer &w, double value) {
    putByte(w, 'D');
    putDouble(w, value);
    ++w.open.back().properties;
}

// A string, which may hold zero bytes (an object's name and class are joined by "\0\x01").
void propertyString(Writer &w, const std::string &text) {
    putByte(w, 'S');
    putNumber(w, text.size(), 4);
    putText(w, text.data(), text.size());
    ++w.open.back().properties;
}

// An array property: type code `type`, `count` elements whose little-endian bytes are `data`,
// stored zlib-compressed (encoding 1) as exporters store large arrays.
bool propertyArray(Writer &w, char type, std::size_t count,
                   const std::vector<unsigned char> &data) {
    uLongf packedSize = compressBound(data.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION) !=
        Z_OK) {
        return false;
    }
    if (count > wordLimit || packedSize > wordLimit) {
        w.tooLarge = true;
    }
    putByte(w, static_cast<unsigned char>(type));
    putNumber(w, count, 4);
    putNumber(w, 1, 4);
    putNumber(w, packedSize, 4);
    packed.resize(packedSize);
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
    ++w.open.back().properties;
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
    Writer w;
    putText(w, fileMagic, fileMagicSize);
    putNumber(w, fbxVersion, 4);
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
    putNumber(w, 0, emptyRecordSize);
    if (w.tooLarge) {
        error = "too large for the 32-bit offsets of FBX 7400";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(w.bytes.data()),
               static_cast<std::streamsize>(w.bytes.size()));
    if (!file.flush()) {
        error = "cannot write the file";
        return false;
    }
    return true;
}
