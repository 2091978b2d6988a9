// The colour that OpenGL's fixed-function lighting gives the robot, worked out in the test from
// the numbers of the light and the material as written here, not taken from the program.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

using Rgba = std::array<double, 4>;

// Light 0: ambient (0.5, 0.5, 0.5, 1), diffuse (0, 1, 0, 1), specular OpenGL's initial white,
// at (530, 1220, 210) in eye coordinates, no attenuation. The material, front and back:
// ambient (0, 0, 0, 1), diffuse (0, 0.5, 0, 0), specular (0, 0.7, 0, 0.5), shininess 20,
// emission none. The light model: OpenGL's initial global ambient (0.2, 0.2, 0.2, 1), the
// viewer at infinity on +z (local viewer off), one-sided.
struct LightingNumbers {
    double lightAmbient[3] = {0.5, 0.5, 0.5};
    double lightDiffuse[3] = {0, 1, 0};
    double lightSpecular[3] = {1, 1, 1};
    double lightPosition[3] = {530, 1220, 210};
    double materialAmbient[3] = {0, 0, 0};
    double materialDiffuse[4] = {0, 0.5, 0, 0};
    double materialSpecular[3] = {0, 0.7, 0};
    double shininess = 20;
    double globalAmbient[3] = {0.2, 0.2, 0.2};
};

// The lit colour of a vertex at `p` with the normal `n`, both in eye coordinates; `n` need not
// be of unit length (OpenGL is asked to normalise it). Each component is clamped to [0, 1];
// alpha is the material's diffuse alpha.
inline Rgba litColour(const double p[3], const double n[3], const LightingNumbers &k = {}) {
    double l[3], nUnit[3];
    double lLength = 0, nLength = 0;
    for (int i = 0; i < 3; i++) {
        l[i] = k.lightPosition[i] - p[i];
        lLength += l[i] * l[i];
        nLength += n[i] * n[i];
    }
    lLength = std::sqrt(lLength);
    nLength = std::sqrt(nLength);
    double diffuse = 0;
    for (int i = 0; i < 3; i++) {
        l[i] /= lLength;
        nUnit[i] = n[i] / nLength;
        diffuse += l[i] * nUnit[i];
    }
    diffuse = std::max(diffuse, 0.0);
    // Half-way between the light and the viewer at infinity on +z; no highlight on a face
    // turned away from the light.
    const double h[3] = {l[0], l[1], l[2] + 1};
    const double hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    double facing = 0;
    for (int i = 0; i < 3; i++) {
        facing += h[i] / hLength * nUnit[i];
    }
    const double specular = diffuse > 0 ? std::pow(std::max(facing, 0.0), k.shininess) : 0;

    Rgba colour{};
    for (int c = 0; c < 3; c++) {
        const double sum = k.materialAmbient[c] * (k.globalAmbient[c] + k.lightAmbient[c]) +
                           diffuse * k.lightDiffuse[c] * k.materialDiffuse[c] +
                           specular * k.lightSpecular[c] * k.materialSpecular[c];
        colour[static_cast<size_t>(c)] = std::clamp(sum, 0.0, 1.0);
    }
    colour[3] = k.materialDiffuse[3];
    return colour;
}
