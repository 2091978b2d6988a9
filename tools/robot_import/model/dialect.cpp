// robot-import model's writing of the dialect: triangles, every corner v/vt/vn, numbered from
// 1, an "@" line at the end. Only the records that are written are printed.
#include "model/dialect.h"

#include <cstdint>
#include <cstdio>

#include "model/triangles.h" // modelHeight

namespace {

// A number in a comment: at most 6 significant digits, in the shorter of the two notations.
std::string sixDigits(double value) {
    // A sign, 6 digits and the point, "e", the exponent's sign and 3 digits, the terminating
    // zero: every double fits.
    char text[16];
    (void)std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void appendRecord(std::string &text, const DecimalKeys &keys, const int64_t *k, size_t count) {
    for (size_t i = 0; i < count; i++) {
        text += ' ';
        keys.append(text, k[i]);
    }
}

} // namespace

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
