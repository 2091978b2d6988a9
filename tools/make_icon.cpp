// make_icon: writes robot's desktop icon, a PNG of SIZE x SIZE pixels: the robot's head, green
// under the viewer's light and material, turned a little, in front of the stone of the room's
// walls.
//
// Usage: make_icon HEAD.obj WALL.bmp SIZE OUTPUT.png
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
#include "render/render.h" // the light and material

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Icon sides accepted, in pixels.
constexpr int smallestSide = 16;
constexpr int largestSide = 1024;
// Samples along each side of a pixel.
constexpr int oversampling = 4;
// The head's larger extent on the icon, as a share of its side.
constexpr double headShare = 0.86;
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
    const Vec half = unit({light.x, light.y, light.z + 1.0});
    const double diffuse = std::max(0.0, dot(n, light));
    const double specular =
        diffuse > 0 ? std::pow(std::max(0.0, dot(n, half)), double{materialShininess}) : 0;
    return std::min(1.0, ambientGreen + double{lightDiffuse[1]} * materialDiffuse[1] * diffuse +
                             double{materialSpecular[1]} * specular);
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
// `headShare` of it.
void paintHead(Picture &picture) {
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
    const double scale = headShare * picture.side / extent;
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

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fputs("Usage: make_icon HEAD.obj WALL.bmp SIZE OUTPUT.png\n", stderr);
        return 2;
    }
    char *end = nullptr;
    const long side = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || side < smallestSide || side > largestSide) {
        std::fprintf(stderr, "make_icon: SIZE must be %d to %d pixels\n", smallestSide,
                     largestSide);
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

    Picture big;
    big.side = static_cast<int>(side) * oversampling;
    big.rgb.assign(static_cast<size_t>(big.side) * big.side, {0, 0, 0});
    if (!paintWall(argv[2], big)) {
        return 1;
    }
    paintHead(big);

    const std::vector<unsigned char> icon = reduce(big, static_cast<int>(side));
    const int sideInt = static_cast<int>(side);
    if (stbi_write_png(argv[4], sideInt, sideInt, 3, icon.data(), sideInt * 3) == 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
