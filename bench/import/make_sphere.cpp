// Writes the importer benchmark's model: a sphere of radius 3 about (1, 2, 3) as an OBJ of
// vertices and triangles only (no normals, no texture coordinates), in `rings` rings of
// `segments` vertices between its two poles: 2 + rings x segments vertices and
// 2 x segments x rings triangles. Usage: import_bench_sphere SEGMENTS RINGS OUT.OBJ
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void putVertex(std::FILE *out, double x, double y, double z) {
    std::fprintf(out, "v %.9g %.9g %.9g\n", 1 + 3 * x, 2 + 3 * y, 3 + 3 * z);
}

void putFace(std::FILE *out, long a, long b, long c) {
    std::fprintf(out, "f %ld %ld %ld\n", a, b, c);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("Usage: import_bench_sphere SEGMENTS RINGS OUT.OBJ\n", stderr);
        return 2;
    }
    const long segments = std::strtol(argv[1], nullptr, 10);
    const long rings = std::strtol(argv[2], nullptr, 10);
    if (segments < 3 || rings < 1 || segments > 100000 || rings > 100000) {
        std::fputs("import_bench_sphere: SEGMENTS from 3, RINGS from 1, each at most 100000\n",
                   stderr);
        return 2;
    }
    std::FILE *out = std::fopen(argv[3], "w");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    putVertex(out, 0, 1, 0);
    for (long r = 1; r <= rings; r++) {
        const double theta = M_PI * static_cast<double>(r) / static_cast<double>(rings + 1);
        for (long s = 0; s < segments; s++) {
            const double phi = 2 * M_PI * static_cast<double>(s) / static_cast<double>(segments);
            putVertex(out, std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
        }
    }
    putVertex(out, 0, -1, 0);
    const long south = 2 + rings * segments;
    const auto at = [&](long r, long s) { return 2 + (r - 1) * segments + s % segments; };
    for (long s = 0; s < segments; s++) {
        putFace(out, 1, at(1, s + 1), at(1, s));
        putFace(out, south, at(rings, s), at(rings, s + 1));
        for (long r = 1; r < rings; r++) {
            putFace(out, at(r, s), at(r, s + 1), at(r + 1, s + 1));
            putFace(out, at(r, s), at(r + 1, s + 1), at(r + 1, s));
        }
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
