// make_icon: writes robot's icon, the robot's head, green under the viewer's light and material,
// turned a little, in front of the stone of the room's walls: a PNG of SIZE x SIZE pixels for the
// desktop, or an ICO (robot.exe's icon and the web page's favicon) that holds the picture at each
// of the sizes given, as PNG-compressed entries. With --maskable, the head is drawn smaller, within
// the circle that a platform's mask always keeps (the web page's maskable icon, whose corners a
// phone may cut to a circle or a rounded square).
//
// Usage: make_icon [--maskable] HEAD.obj WALL.bmp SIZE OUTPUT.png
//        make_icon [--maskable] HEAD.obj WALL.bmp SIZE,SIZE,... OUTPUT.ico
//
// The head is read with the viewer's own model reader, and the wall with stb_image. The
// picture is drawn in software (orthographic view, depth buffer, normals interpolated across
// each triangle) at four times the size and averaged down, so the edges are smooth. A desktop
// icon has to be made at build time without a display, which is why this is not the viewer's
// own OpenGL frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "assets/model.h"
#include "fixed_lighting.h"
#include "little_endian.h"
#include "render/render.h" // the light and material

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Icon sides accepted, in pixels. An ICO entry stores its side in one byte, 0 meaning 256, so
// an ICO holds sides up to 256.
constexpr int smallestSide = 16;
constexpr int largestSide = 1024;
constexpr int largestIcoSide = 256;
// Sizes in bytes of the ICO file's header and of each entry of its directory.
constexpr size_t icoHeaderBytes = 6;
constexpr size_t icoEntryBytes = 16;
// Samples along each side of a pixel.
constexpr int oversampling = 4;
// The head's larger extent on the icon, as a share of its side.
constexpr double headShare = 0.86;
// The same on a maskable icon: a mask keeps at least the centred circle of 80 % of the side, and
// the head's square of this share has its corners inside it (0.56 x sqrt(2) = 0.79).
constexpr double maskableHeadShare = 0.56;
// The head is turned this far about its vertical axis (to its left) and tipped this far
// towards the viewer, in degrees, so that its depth shows.
constexpr double turnDegrees = 24.0;
constexpr double tipDegrees = 12.0;
// A little ambient green keeps the side turned away from the light apart from the background
// (in the viewer it is black).
constexpr double ambientGreen = 0.06;
// The wall behind the head, darkened so that the head stands out.
constexpr double wallBrightness = 0.55;
// Repeats of the wall image across the icon.
constexpr double wallRepeats = 1.5;

struct Vec {
    double x = 0, y = 0, z = 0;
};

// ---------------------------------------------------------------------------------------------
// State: the corners of the model's triangles, in file order, as walkModel hands them over.
// ---------------------------------------------------------------------------------------------

std::vector<Vec> cornerPositions;
std::vector<Vec> cornerNormals;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

void takeCorner(const float *normal, const float * /*texture*/, const float *position) {
    cornerNormals.push_back({normal[1], normal[2], normal[3]});
    cornerPositions.push_back({position[1], position[2], position[3]});
}

double dot(const Vec &a, const Vec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec unit(const Vec &v) {
    const double length = std::sqrt(dot(v, v));
    return length > 0 ? Vec{v.x / length, v.y / length, v.z / length} : Vec{};
}

// Turns `v` about the vertical axis by `turn` and then about the sideways axis by `tip`
// (radians).
Vec orient(const Vec &v, double turn, double tip) {
    const Vec a{v.x * std::cos(turn) + v.z * std::sin(turn), v.y,
                -v.x * std::sin(turn) + v.z * std::cos(turn)};
    return {a.x, a.y * std::cos(tip) - a.z * std::sin(tip),
            a.y * std::sin(tip) + a.z * std::cos(tip)};
}

// The green of a surface point with unit normal `n`, 0 to 1, lit as the viewer lights the head:
// its light and material, and the light's position in eye coordinates taken as the direction
// towards it (the light is some 1,300 units away, the head within 100 of the eye).
double shade(const Vec &n) {
    const Vec light = unit({lightPosition[0], lightPosition[1], lightPosition[2]});
    const double normal[3] = {n.x, n.y, n.z}, towards[3] = {light.x, light.y, light.z};
    const LightShares<double> shares = lightShares(normal, towards, double{materialShininess});
    // The viewer leaves light 0's specular colour at OpenGL's initial white.
    return std::min(1.0,
                    lightComponent(ambientGreen, shares, double{lightDiffuse[1]},
                                   double{materialDiffuse[1]}, 1.0, double{materialSpecular[1]}));
}

// An RGB picture with samples of 0 to 1, rows from the top.
struct Picture {
    int side = 0;
    std::vector<std::array<double, 3>> rgb;
};

// The wall image behind the head, in the colours the viewer shows: it takes each pixel's
// stored bytes as red, green, blue, where stb_image (like every image viewer) reads blue,
// green, red. Its columns run up the room's walls, so it is turned a quarter here.
bool paintWall(const char *path, Picture &picture) {
    int width = 0, height = 0, channels = 0;
    unsigned char *pixels = stbi_load(path, &width, &height, &channels, 3);
    if (pixels == nullptr) {
        std::fprintf(stderr, "make_icon: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    for (int y = 0; y < picture.side; y++) {
        for (int x = 0; x < picture.side; x++) {
            const int column = static_cast<int>(y * wallRepeats * width / picture.side) % width;
            const int row = static_cast<int>(x * wallRepeats * height / picture.side) % height;
            const unsigned char *p = pixels + (static_cast<size_t>(row) * width + column) * 3;
            picture.rgb[static_cast<size_t>(y) * picture.side + x] = {
                p[2] / 255.0 * wallBrightness, p[1] / 255.0 * wallBrightness,
                p[0] / 255.0 * wallBrightness};
        }
    }
    stbi_image_free(pixels);
    return true;
}

// Draws the head's triangles over `picture`, nearest surface first, scaled and centred to fill
// `share` of it (0 to 1).
void paintHead(Picture &picture, double share) {
    const double pi = std::acos(-1.0);
    const double turn = turnDegrees * pi / 180, tip = tipDegrees * pi / 180;
    std::vector<Vec> points(cornerPositions.size()), normals(cornerNormals.size());
    Vec low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
    for (size_t k = 0; k < points.size(); k++) {
        points[k] = orient(cornerPositions[k], turn, tip);
        normals[k] = orient(cornerNormals[k], turn, tip);
        low = {std::min(low.x, points[k].x), std::min(low.y, points[k].y), 0};
        high = {std::max(high.x, points[k].x), std::max(high.y, points[k].y), 0};
    }
    const double extent = std::max(high.x - low.x, high.y - low.y);
    if (points.empty() || extent <= 0) {
        return;
    }
    // From model units to pixels, x to the right and y downwards.
    const double scale = share * picture.side / extent;
    const double midX = (low.x + high.x) / 2, midY = (low.y + high.y) / 2;
    for (Vec &p : points) {
        p = {picture.side / 2.0 + (p.x - midX) * scale, picture.side / 2.0 - (p.y - midY) * scale,
             p.z};
    }

    std::vector<double> depth(picture.rgb.size(), -std::numeric_limits<double>::infinity());
    for (size_t k = 0; k + 2 < points.size(); k += 3) {
        const Vec &a = points[k], &b = points[k + 1], &c = points[k + 2];
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-12) {
            continue;
        }
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(picture.side - 1, static_cast<int>(std::max({a.x, b.x, c.x})));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(picture.side - 1, static_cast<int>(std::max({a.y, b.y, c.y})));
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                const double px = x + 0.5, py = y + 0.5;
                // Barycentric weights of the pixel's centre.
                const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) {
                    continue;
                }
                const size_t at = static_cast<size_t>(y) * picture.side + x;
                const double z = wa * a.z + wb * b.z + wc * c.z;
                if (z <= depth[at]) {
                    continue;
                }
                depth[at] = z;
                const Vec &na = normals[k], &nb = normals[k + 1], &nc = normals[k + 2];
                Vec n = unit({wa * na.x + wb * nb.x + wc * nc.x, wa * na.y + wb * nb.y + wc * nc.y,
                              wa * na.z + wb * nb.z + wc * nc.z});
                // Both sides are lit alike, as in the viewer.
                if (n.z < 0) {
                    n = {-n.x, -n.y, -n.z};
                }
                picture.rgb[at] = {0, shade(n), 0};
            }
        }
    }
}

// The picture averaged down by `oversampling` along each side, as 8-bit RGB.
std::vector<unsigned char> reduce(const Picture &big, int side) {
    std::vector<unsigned char> out(static_cast<size_t>(side) * side * 3);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            for (int channel = 0; channel < 3; channel++) {
                double sum = 0;
                for (int dy = 0; dy < oversampling; dy++) {
                    for (int dx = 0; dx < oversampling; dx++) {
                        const size_t at = static_cast<size_t>(y * oversampling + dy) * big.side +
                                          static_cast<size_t>(x * oversampling + dx);
                        sum += big.rgb[at][static_cast<size_t>(channel)];
                    }
                }
                const double mean = sum / (oversampling * oversampling);
                out[(static_cast<size_t>(y) * side + x) * 3 + static_cast<size_t>(channel)] =
                    static_cast<unsigned char>(std::lround(std::clamp(mean, 0.0, 1.0) * 255));
            }
        }
    }
    return out;
}

// The icon drawn at `side` pixels, the head filling `share` of it, as 8-bit RGB rows from the
// top; empty when the wall image cannot be read.
std::vector<unsigned char> drawIcon(const char *wallPath, int side, double share) {
    Picture big;
    big.side = side * oversampling;
    big.rgb.assign(static_cast<size_t>(big.side) * big.side, {0, 0, 0});
    if (!paintWall(wallPath, big)) {
        return {};
    }
    paintHead(big, share);
    return reduce(big, side);
}

// The same picture with an opaque alpha channel, as ICO entries are made (32 bits a pixel).
std::vector<unsigned char> opaque(const std::vector<unsigned char> &rgb) {
    std::vector<unsigned char> rgba;
    rgba.reserve(rgb.size() / 3 * 4);
    for (size_t at = 0; at + 2 < rgb.size(); at += 3) {
        rgba.insert(rgba.end(), {rgb[at], rgb[at + 1], rgb[at + 2], 255});
    }
    return rgba;
}

// stb_image_write's output callback: appends the bytes to the std::vector<unsigned char> that
// `context` points to.
void appendBytes(void *context, void *data, int size) {
    auto &bytes = *static_cast<std::vector<unsigned char> *>(context);
    const auto *first = static_cast<const unsigned char *>(data);
    bytes.insert(bytes.end(), first, first + size);
}

// The PNG file of a picture of `side` x `side` pixels of `channels` bytes (3: RGB, 4: RGBA);
// empty on failure.
std::vector<unsigned char> encodePng(const std::vector<unsigned char> &pixels, int side,
                                     int channels) {
    std::vector<unsigned char> png;
    if (stbi_write_png_to_func(appendBytes, &png, side, side, channels, pixels.data(),
                               side * channels) == 0) {
        return {};
    }
    return png;
}

// An ICO file: its header, a directory entry for each picture, then the pictures (PNG files),
// in the order of `sides`. Every number is little-endian.
std::vector<unsigned char> packIco(const std::vector<int> &sides,
                                   const std::vector<std::vector<unsigned char>> &pngs) {
    std::vector<unsigned char> ico;
    appendLittleEndian(ico, 0, 2); // reserved
    appendLittleEndian(ico, 1, 2); // 1: icons (2 would be cursors)
    appendLittleEndian(ico, static_cast<uint32_t>(sides.size()), 2);
    size_t offset = icoHeaderBytes + icoEntryBytes * sides.size();
    for (size_t k = 0; k < sides.size(); k++) {
        appendLittleEndian(ico, static_cast<uint32_t>(sides[k] % 256), 1); // width, 0 for 256
        appendLittleEndian(ico, static_cast<uint32_t>(sides[k] % 256), 1); // height
        appendLittleEndian(ico, 0, 1);                                     // no palette
        appendLittleEndian(ico, 0, 1);                                     // reserved
        appendLittleEndian(ico, 1, 2);                                     // colour planes
        appendLittleEndian(ico, 32, 2);                                    // bits per pixel
        appendLittleEndian(ico, static_cast<uint32_t>(pngs[k].size()), 4);
        appendLittleEndian(ico, static_cast<uint32_t>(offset), 4);
        offset += pngs[k].size();
    }
    for (const std::vector<unsigned char> &png : pngs) {
        ico.insert(ico.end(), png.begin(), png.end());
    }
    return ico;
}

// The sides of a SIZE argument, "48" or "16,32,48,256", each within smallestSide to `largest`;
// empty when one is not a number in that range.
std::vector<int> parseSides(const char *text, int largest) {
    std::vector<int> sides;
    const char *at = text;
    for (;;) {
        char *end = nullptr;
        const long side = std::strtol(at, &end, 10);
        if (end == at || side < smallestSide || side > largest || (*end != ',' && *end != '\0')) {
            return {};
        }
        sides.push_back(static_cast<int>(side));
        if (*end == '\0') {
            return sides;
        }
        at = end + 1;
    }
}

bool endsWith(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

int main(int argc, char **argv) {
    const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
    if (maskable) {
        argv++;
        argc--;
    }
    if (argc != 5) {
        std::fputs("Usage: make_icon [--maskable] HEAD.obj WALL.bmp SIZE OUTPUT.png\n"
                   "       make_icon [--maskable] HEAD.obj WALL.bmp SIZE,SIZE,... OUTPUT.ico\n",
                   stderr);
        return 2;
    }
    const bool ico = endsWith(argv[4], ".ico");
    const std::vector<int> sides = parseSides(argv[3], ico ? largestIcoSide : largestSide);
    if (sides.empty() || (!ico && sides.size() != 1)) {
        std::fprintf(stderr,
                     "make_icon: SIZE must be %d to %d pixels (a PNG takes one, an ICO a list of "
                     "sides up to %d)\n",
                     smallestSide, largestSide, largestIcoSide);
        return 2;
    }

    FILE *model = std::fopen(argv[1], "r");
    if (model == nullptr) {
        std::fprintf(stderr, "make_icon: cannot open %s\n", argv[1]);
        return 1;
    }
    readModel(loadedSlot, model);
    // Only read: nothing is lost if closing fails.
    (void)std::fclose(model);
    walkModel(loadedSlot, takeCorner);

    std::vector<std::vector<unsigned char>> pngs;
    for (const int side : sides) {
        const std::vector<unsigned char> rgb =
            drawIcon(argv[2], side, maskable ? maskableHeadShare : headShare);
        if (rgb.empty()) {
            return 1;
        }
        pngs.push_back(ico ? encodePng(opaque(rgb), side, 4) : encodePng(rgb, side, 3));
        if (pngs.back().empty()) {
            std::fprintf(stderr, "make_icon: cannot encode the %d-pixel picture\n", side);
            return 1;
        }
    }
    const std::vector<unsigned char> bytes = ico ? packIco(sides, pngs) : pngs.front();

    FILE *out = std::fopen(argv[4], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[4]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[4]);
        (void)std::remove(argv[4]);
        return 1;
    }
    return 0;
}
