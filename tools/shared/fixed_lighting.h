// OpenGL 1.1's fixed-function lighting of a vertex by one light: the light's part of the
// lighting equation, for the web page's layer (which lights the model itself where WebGL's
// emulation cannot) and for the desktop icon (drawn in software under the viewer's light). Both
// take the light without attenuation or spot, the viewer at infinity on the +z axis (OpenGL's
// default), and one-sided lighting. The tests keep an independent version of their own.
#pragma once

#include <cmath>

// How much of a light's diffuse and specular colour a vertex takes, 0 to 1.
template <typename Real> struct LightShares {
    Real diffuse;
    Real specular;
};

// The shares for the unit normal `n` and the unit direction `l` from the vertex towards the
// light, with the material's specular exponent `shininess`: the cosine between them, and the
// cosine between the normal and the half vector of `l` and the viewer's direction (0, 0, 1)
// raised to `shininess`, where the light falls on the front of the surface (none elsewhere).
template <typename Real>
LightShares<Real> lightShares(const Real *n, const Real *l, Real shininess) {
    const Real nl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
    LightShares<Real> shares{nl > 0 ? nl : 0, 0};
    if (nl > 0) {
        const Real h[3] = {l[0], l[1], l[2] + 1};
        const Real hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const Real nh = hLength > 0 ? (n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hLength : 0;
        shares.specular = nh > 0 ? std::pow(nh, shininess) : 0;
    }
    return shares;
}

// One colour component that the light gives a vertex: `ambient` (the light's ambient times the
// material's), then the light's diffuse and specular components times the material's, by
// their shares. Not clamped.
template <typename Real>
Real lightComponent(Real ambient, const LightShares<Real> &shares, Real lightDiffuse,
                    Real materialDiffuse, Real lightSpecular, Real materialSpecular) {
    return ambient + shares.diffuse * lightDiffuse * materialDiffuse +
           shares.specular * lightSpecular * materialSpecular;
}
