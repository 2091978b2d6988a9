// Writes the importer benchmark's models: a sphere of radius 3 about (1, 2, 3), in `rings`
// rings of `segments` vertices between its two poles: 2 + rings x segments vertices and
// 2 x segments x rings triangles, without normals or texture coordinates. The format follows
// the output's name: an OBJ of vertices and triangles (.obj), a binary STL (.stl: each triangle
// with its unit normal, 84 + 50 bytes a triangle), or a glTF 2.0 (.gltf, with its buffer in
// a .bin file beside it). Usage: import_bench_sphere SEGMENTS RINGS OUT.{obj,stl,gltf}
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;
using Triangle = std::array<uint32_t, 3>;

// As makeSphere fills it, point 0 is the north pole, ring r (from 1) holds points 1 + (r - 1) x
// segments onward, and the last point is the south pole.
struct Sphere {
    std::vector<Point> points;
    // Vertex numbers from 0, counter-clockwise seen from outside.
    std::vector<Triangle> triangles;
};

// Builds a unit sphere and scales it by 3 about (1, 2, 3). With segments 4 and rings 2 it makes 2
// + 8 = 10 points and 4 + 4 + 4 x 2 = 16 triangles, which is 2 x 4 x 2.
Sphere makeSphere(long segments, long rings) {
    Sphere sphere;
    const auto put = [&](double x, double y, double z) {
        sphere.points.push_back({1 + 3 * x, 2 + 3 * y, 3 + 3 * z});
    };
    put(0, 1, 0);
    for (long r = 1; r <= rings; r++) {
        // Theta is measured from the north pole. The divisor is rings + 1, so r = rings + 1 would
        // land on the south pole and every ring lies strictly between the poles; with rings 3, the
        // rings sit at 45, 90 and 135 degrees.
        const double theta = M_PI * static_cast<double>(r) / static_cast<double>(rings + 1);
        for (long s = 0; s < segments; s++) {
            const double phi = 2 * M_PI * static_cast<double>(s) / static_cast<double>(segments);
            put(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        }
    }
    put(0, -1, 0);
    // This is the index of the last point put, the south pole.
    const auto south = static_cast<uint32_t>(1 + rings * segments);
    // The s % segments wraps s = segments back to 0, so the last quad of a ring closes on its
    // first point. With segments 4, at(1, 4) equals at(1, 0), which is 1.
    const auto at = [&](long r, long s) {
        return static_cast<uint32_t>(1 + (r - 1) * segments + s % segments);
    };
    for (long s = 0; s < segments; s++) {
        // The south cap lists its ring in the opposite order from the north cap, since its outside
        // faces the other way.
        sphere.triangles.push_back({0, at(1, s + 1), at(1, s)});
        sphere.triangles.push_back({south, at(rings, s), at(rings, s + 1)});
        for (long r = 1; r < rings; r++) {
            // Each quad between rings r and r + 1 is split along its diagonal from at(r, s) to
            // at(r + 1, s + 1) into two triangles.
            sphere.triangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            sphere.triangles.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    }
    return sphere;
}

// Checking the sizes first keeps the start position of compare from wrapping below zero.
bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void writeObj(std::FILE *out, const Sphere &sphere) {
    for (const Point &p : sphere.points) {
        // Nine significant digits are as many as a float needs to come back unchanged.
        std::fprintf(out, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
    }
    for (const Triangle &t : sphere.triangles) {
        // OBJ counts vertices from 1, so each index is shifted up by one.
        std::fprintf(out, "f %u %u %u\n", t[0] + 1, t[1] + 1, t[2] + 1);
    }
}

// The write's result is ignored here; writeFile checks the stream's error flag once at the end.
void putFloats(std::FILE *out, const std::array<float, 3> &values) {
    (void)std::fwrite(values.data(), sizeof(float), values.size(), out);
}

std::array<float, 3> floats(const Point &p) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// Little-endian, as on every machine this runs on.
void writeStl(std::FILE *out, const Sphere &sphere) {
    // The 80-byte header is zero-filled past the text. The text does not begin with "solid", the
    // word by which readers take a file for ASCII STL.
    const char header[80] = "binary STL sphere written by import_bench_sphere";
    (void)std::fwrite(header, 1, sizeof header, out);
    // The triangle count follows the header as a 32-bit word.
    const auto count = static_cast<uint32_t>(sphere.triangles.size());
    (void)std::fwrite(&count, sizeof count, 1, out);
    for (const Triangle &t : sphere.triangles) {
        const Point &a = sphere.points[t[0]], &b = sphere.points[t[1]], &c = sphere.points[t[2]];
        const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Point v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product of the two edges points outward for counter-clockwise corners. A
        // degenerate triangle has length 0 and gets a zero normal instead of a division by zero.
        // Each record is four float triples (48 bytes) and 2 attribute bytes, 50 in all.
        Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double &x : n) {
            x = length > 0 ? x / length : 0;
        }
        putFloats(out, floats(n));
        putFloats(out, floats(a));
        putFloats(out, floats(b));
        putFloats(out, floats(c));
        const uint16_t attributes = 0;
        (void)std::fwrite(&attributes, sizeof attributes, 1, out);
    }
}

// The JSON, naming `binName` as its buffer: the positions, then the triangles' corners.
void writeGltf(std::FILE *out, const Sphere &sphere, const std::string &binName) {
    // The bounds are taken from the float values actually stored in the .bin, since a glTF
    // accessor's min and max describe its data.
    std::array<double, 3> low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Point &p : sphere.points) {
        const std::array<float, 3> f = floats(p);
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], static_cast<double>(f[k]));
            high[k] = std::max(high[k], static_cast<double>(f[k]));
        }
    }
    // Each point is three 4-byte floats and each triangle three 4-byte indices, 12 bytes either
    // way.
    const size_t positionBytes = 12 * sphere.points.size();
    const size_t indexBytes = 12 * sphere.triangles.size();
    // 5126 is FLOAT, 5125 UNSIGNED_INT and mode 4 is triangles. The index view starts at
    // positionBytes, matching writeBin's order, and its count is three indices a triangle.
    std::fprintf(out,
                 "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
                 "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
                 "{\"POSITION\":0},\"indices\":1,\"mode\":4}]}],"
                 "\"buffers\":[{\"byteLength\":%zu,\"uri\":\"%s\"}],"
                 "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":%zu},"
                 "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}],"
                 "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%zu,"
                 "\"type\":\"VEC3\",\"min\":[%.9g,%.9g,%.9g],\"max\":[%.9g,%.9g,%.9g]},"
                 "{\"bufferView\":1,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}]}\n",
                 positionBytes + indexBytes, binName.c_str(), positionBytes, positionBytes,
                 indexBytes, sphere.points.size(), low[0], low[1], low[2], high[0], high[1],
                 high[2], 3 * sphere.triangles.size());
}

// The order must match writeGltf's buffer views: all positions first, then all indices.
void writeBin(std::FILE *out, const Sphere &sphere) {
    for (const Point &p : sphere.points) {
        putFloats(out, floats(p));
    }
    for (const Triangle &t : sphere.triangles) {
        (void)std::fwrite(t.data(), sizeof(uint32_t), t.size(), out);
    }
}

// Writes `name` with `write`; false (said) when it cannot. A failed write is found by the
// stream's error flag, once, rather than after every call.
template <typename Write> bool writeFile(const std::string &name, Write write) {
    std::FILE *out = std::fopen(name.c_str(), "wb");
    if (out == nullptr) {
        std::perror(name.c_str());
        return false;
    }
    write(out);
    // The error flag is read before fclose, after which the stream cannot be queried. A failing
    // fclose, such as one flushing the last buffered bytes, counts as a failure too.
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::perror(name.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("Usage: import_bench_sphere SEGMENTS RINGS OUT.{obj,stl,gltf}\n", stderr);
        return 2;
    }
    // There is no end-pointer check. Text that is not a number reads as 0 and is then refused by
    // the range check below.
    const long segments = std::strtol(argv[1], nullptr, 10);
    const long rings = std::strtol(argv[2], nullptr, 10);
    if (segments < 3 || rings < 1 || segments > 100000 || rings > 100000) {
        std::fputs("import_bench_sphere: SEGMENTS from 3, RINGS from 1, each at most 100000\n",
                   stderr);
        return 2;
    }
    const std::string name = argv[3];
    const Sphere sphere = makeSphere(segments, rings);
    bool written = false;
    if (endsWith(name, ".obj")) {
        written = writeFile(name, [&](std::FILE *out) { writeObj(out, sphere); });
    } else if (endsWith(name, ".stl")) {
        written = writeFile(name, [&](std::FILE *out) { writeStl(out, sphere); });
    } else if (endsWith(name, ".gltf")) {
        // "out/ball.gltf" gives "out/ball.bin", written beside it. The JSON names only "ball.bin",
        // because glTF resolves a buffer's uri relative to the .gltf file.
        const std::string bin = name.substr(0, name.size() - 5) + ".bin";
        const size_t slash = bin.rfind('/');
        const std::string binName = slash == std::string::npos ? bin : bin.substr(slash + 1);
        // The && skips the .bin when the JSON could not be written.
        written = writeFile(name, [&](std::FILE *out) { writeGltf(out, sphere, binName); }) &&
                  writeFile(bin, [&](std::FILE *out) { writeBin(out, sphere); });
    } else {
        std::fputs("import_bench_sphere: the output's name ends in .obj, .stl or .gltf\n", stderr);
        return 2;
    }
    return written ? 0 : 1;
}
