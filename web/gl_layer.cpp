// The browser's OpenGL layer (see gl_layer.h). Emscripten's legacy-GL emulation draws the
// program's immediate-mode quads, matrices, textures and depth test on WebGL 1 as OpenGL does;
// this layer adds what it lacks or does otherwise:
//
// - display lists, which it does not have: a list is recorded here and replayed when called;
// - lighting as OpenGL 1.1 computes it: the emulation treats a positional light as a directional
//   one and has no two-sided switch, so a recorded list is lit here, vertex by vertex, with the
//   fixed-function lighting equation from the light and material that the program set, and
//   drawn unlit with those colours, smoothly shaded;
// - glMaterialf, which it does not have;
// - frames (frames.cpp): a frame reaches WebGL only when it differs from the one on screen;
// - texture images: WebGL 1 refuses a component count as internal format, and a texture it
//   cannot use (no image, or sides that are not powers of two with GL_REPEAT) samples black,
//   where OpenGL 1.1 draws as if texturing were off; texturing is switched off here instead.
//
// Nothing here asks WebGL for its error state (glGetError): each question waits for the
// browser's GPU process to finish all the work queued before it. The layer knows the rules by
// which WebGL 1 takes an image instead.
#define ROBOT_WEB_GL_LAYER
#include "gl_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "fixed_lighting.h"
#include "frame_calls.h"

namespace {

using Vec4 = std::array<GLfloat, 4>;

// One vertex of a recorded primitive, as the program sent it.
struct Corner {
    GLfloat normal[3];
    GLfloat texture[2];
    GLfloat position[3];
};

// A recorded command: a capability switched on or off, or a primitive.
struct Command {
    enum Kind { enable, disable, primitive } kind;
    GLenum value; // the capability, or the primitive's mode
    std::vector<Corner> corners;
};

// Light 0 and the front material as the program set them; OpenGL's initial values until then.
// The light's position is kept in eye coordinates, as OpenGL keeps it.
struct Lighting {
    Vec4 lightAmbient{0, 0, 0, 1};
    Vec4 lightDiffuse{1, 1, 1, 1};
    Vec4 lightSpecular{1, 1, 1, 1};
    Vec4 lightPosition{0, 0, 1, 0};
    Vec4 materialAmbient{0.2f, 0.2f, 0.2f, 1};
    Vec4 materialDiffuse{0.8f, 0.8f, 0.8f, 1};
    Vec4 materialSpecular{0, 0, 0, 1};
    Vec4 materialEmission{0, 0, 0, 1};
    GLfloat materialShininess = 0;
    // The light model is never set by the program: its initial global ambient light.
    Vec4 globalAmbient{0.2f, 0.2f, 0.2f, 1};
    bool lighting = false;
    bool light0 = false;
    bool normalize = false;
};

// What the layer knows of a texture object: whether WebGL 1 can draw with it.
struct Texture {
    bool hasImage = false;
    GLsizei width = 0, height = 0;
    GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR;
};

std::map<GLuint, std::vector<Command>> lists;
// The list being recorded (null when none), and the corner being assembled for it.
std::vector<Command> *recording = nullptr;
Corner pending{};

Lighting state;
std::map<GLuint, Texture> textures;
GLuint boundTexture = 0;
bool texturingRequested = false;

// Vertex data of a replay, handed to the emulation as one interleaved client array: the
// emulation copies a planar set of arrays into that layout itself, value by value, on every draw.
struct Vertex {
    GLfloat position[3];
    GLfloat texture[2];
    GLfloat colour[4];
};
std::vector<Vertex> vertices;

// The emulation's scratch buffer for a draw's vertices, in bytes (its GL_MAX_TEMP_BUFFER_SIZE,
// set where the page is linked). It makes the emulation's index list for quads, of the same
// size, at start-up; a list's primitive that needs more is drawn in pieces.
constexpr size_t scratchBytes = ROBOT_WEB_SCRATCH_BYTES;

bool isPowerOfTwo(GLsizei n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Whether WebGL 1 draws with `texture`: it needs an image of level 0, sides that are powers
// of two unless both wraps clamp, and no mipmap filter (only level 0 is ever loaded).
bool usable(const Texture &texture) {
    const bool clamped = texture.wrapS == GL_CLAMP_TO_EDGE && texture.wrapT == GL_CLAMP_TO_EDGE;
    const bool sidesOk = clamped || (isPowerOfTwo(texture.width) && isPowerOfTwo(texture.height));
    const bool filterOk = texture.minFilter == GL_NEAREST || texture.minFilter == GL_LINEAR;
    return texture.hasImage && sidesOk && filterOk;
}

// Whether WebGL 1 takes an image of these arguments (its texImage2D rules, which glGetError
// would report on): an image of level 0 with a 2D target, a size from 1 to the largest side,
// no border, and a format of bytes whose internal format is the same.
bool acceptedImage(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type) {
    static GLint largestSide = 0;
    if (largestSide == 0) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSide);
    }
    const bool webFormat = format == GL_ALPHA || format == GL_LUMINANCE ||
                           format == GL_LUMINANCE_ALPHA || format == GL_RGB || format == GL_RGBA;
    return target == GL_TEXTURE_2D && level == 0 && width > 0 && height > 0 &&
           width <= largestSide && height <= largestSide && border == 0 && webFormat &&
           internal == static_cast<GLint>(format) && type == GL_UNSIGNED_BYTE;
}

// Switches the emulation's 2D texturing on only where OpenGL 1.1 would texture.
void applyTexturing() {
    if (texturingRequested && usable(textures[boundTexture])) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void track(GLenum capability, bool on) {
    switch (capability) {
    case GL_LIGHTING: state.lighting = on; break;
    case GL_LIGHT0: state.light0 = on; break;
    case GL_NORMALIZE: state.normalize = on; break;
    default: break;
    }
}

void setEnabled(GLenum capability, bool on) {
    track(capability, on);
    if (capability == GL_TEXTURE_2D) {
        texturingRequested = on;
        applyTexturing();
    } else if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

Vec4 toVec4(const GLfloat *values) {
    return {values[0], values[1], values[2], values[3]};
}

// m (column-major, as OpenGL stores it) times (x, y, z, w).
Vec4 transform(const GLfloat *m, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    Vec4 r{};
    for (int row = 0; row < 4; row++) {
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    }
    return r;
}

// The inverse transpose of m's upper-left 3 x 3 block, row-major: what carries normals into eye
// coordinates. Its determinant's factor is left out (the cofactor matrix): it only scales the
// normal, and a singular matrix then gives zero normals rather than infinities.
std::array<GLfloat, 9> normalMatrix(const GLfloat *m) {
    // a[row][column] of the 3 x 3 block.
    auto a = [m](int row, int column) { return m[column * 4 + row]; };
    std::array<GLfloat, 9> c{};
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            const int r1 = (row + 1) % 3, r2 = (row + 2) % 3;
            const int c1 = (column + 1) % 3, c2 = (column + 2) % 3;
            c[row * 3 + column] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    }
    // The cofactor matrix C of A satisfies C^T = det(A) A^-1, so C = det(A) (A^-1)^T.
    const GLfloat det = a(0, 0) * c[0] + a(0, 1) * c[1] + a(0, 2) * c[2];
    if (det < 0) {
        for (GLfloat &v : c) {
            v = -v;
        }
    }
    return c;
}

GLfloat clamp01(GLfloat v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// OpenGL 1.1's lighting equation for one vertex (eye position e, eye normal n), with light 0,
// no attenuation or spot, a viewer at infinity and one-sided lighting (back faces take the
// front material and the same normals).
Vec4 lightVertex(const Vec4 &e, const GLfloat *n) {
    const Lighting &s = state;
    Vec4 colour{};
    for (int i = 0; i < 3; i++) {
        colour[i] = s.materialEmission[i] + s.globalAmbient[i] * s.materialAmbient[i];
    }
    if (s.light0) {
        // Direction to the light: from the vertex to a positional light, or the light's own
        // direction for a directional one.
        GLfloat l[3];
        if (s.lightPosition[3] != 0) {
            for (int i = 0; i < 3; i++) {
                l[i] = s.lightPosition[i] / s.lightPosition[3] - e[i] / e[3];
            }
        } else {
            for (int i = 0; i < 3; i++) {
                l[i] = s.lightPosition[i];
            }
        }
        const GLfloat length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        if (length > 0) {
            for (GLfloat &v : l) {
                v /= length;
            }
        }
        const LightShares<GLfloat> shares = lightShares(n, l, s.materialShininess);
        for (int i = 0; i < 3; i++) {
            colour[i] +=
                lightComponent(s.lightAmbient[i] * s.materialAmbient[i], shares, s.lightDiffuse[i],
                               s.materialDiffuse[i], s.lightSpecular[i], s.materialSpecular[i]);
        }
    }
    for (int i = 0; i < 3; i++) {
        colour[i] = clamp01(colour[i]);
    }
    colour[3] = clamp01(s.materialDiffuse[3]);
    return colour;
}

// Corners of a primitive that can be drawn apart from the rest (a whole point, line, triangle or
// quad); 0 for a strip, a fan, a loop or a polygon, which is drawn in one piece.
GLsizei cornersPerShape(GLenum mode) {
    switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES: return 2;
    case GL_TRIANGLES: return 3;
    case GL_QUADS: return 4;
    default: return 0;
    }
}

// Draws `vertices` as `mode`, in pieces of whole shapes that fit the emulation's scratch buffer.
void drawVertices(GLenum mode, bool texturing, bool lit) {
    const GLsizei count = static_cast<GLsizei>(vertices.size());
    const GLsizei shape = cornersPerShape(mode);
    // Pieces of whole quads and triangles alike (12 corners: 3 quads, 4 triangles).
    const GLsizei fitting = static_cast<GLsizei>(scratchBytes / sizeof(Vertex)) / 12 * 12;
    const GLsizei piece = shape > 0 ? fitting : count;
    const GLsizei stride = sizeof(Vertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (texturing) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (lit) {
        glEnableClientState(GL_COLOR_ARRAY);
    }
    for (GLsizei first = 0; first < count; first += piece) {
        const Vertex *at = vertices.data() + first;
        glVertexPointer(3, GL_FLOAT, stride, at->position);
        if (texturing) {
            glTexCoordPointer(2, GL_FLOAT, stride, at->texture);
        }
        if (lit) {
            glColorPointer(4, GL_FLOAT, stride, at->colour);
        }
        glDrawArrays(mode, 0, count - first < piece ? count - first : piece);
    }
    if (lit) {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    if (texturing) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws one recorded primitive: lit here when lighting is on, with the emulation's lighting
// off meanwhile; otherwise with the current colour, as OpenGL would.
void drawPrimitive(const Command &command) {
    const std::vector<Corner> &corners = command.corners;
    if (corners.empty()) {
        return;
    }
    vertices.resize(corners.size());
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const std::array<GLfloat, 9> toEye = normalMatrix(modelview);
    for (size_t k = 0; k < corners.size(); k++) {
        const Corner &c = corners[k];
        Vertex &vertex = vertices[k];
        std::copy(c.position, c.position + 3, vertex.position);
        std::copy(c.texture, c.texture + 2, vertex.texture);
        if (!state.lighting) {
            continue;
        }
        const Vec4 eye = transform(modelview, c.position[0], c.position[1], c.position[2], 1);
        GLfloat n[3];
        for (int row = 0; row < 3; row++) {
            n[row] = toEye[row * 3] * c.normal[0] + toEye[row * 3 + 1] * c.normal[1] +
                     toEye[row * 3 + 2] * c.normal[2];
        }
        // Without GL_NORMALIZE the normal keeps the length that the modelview gives it; the
        // cofactor matrix scales it by the determinant, which is taken off again here.
        GLfloat scale = 1;
        const GLfloat length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (state.normalize) {
            scale = length > 0 ? 1 / length : 0;
        } else {
            const GLfloat *m = modelview;
            const GLfloat det = m[0] * (m[5] * m[10] - m[9] * m[6]) -
                                m[4] * (m[1] * m[10] - m[9] * m[2]) +
                                m[8] * (m[1] * m[6] - m[5] * m[2]);
            scale = det != 0 ? 1 / std::fabs(det) : 0;
        }
        for (GLfloat &v : n) {
            v *= scale;
        }
        const Vec4 colour = lightVertex(eye, n);
        std::copy(colour.begin(), colour.end(), vertex.colour);
    }
    const bool texturing = texturingRequested && usable(textures[boundTexture]);
    if (state.lighting) {
        glDisable(GL_LIGHTING);
    }
    drawVertices(command.value, texturing, state.lighting);
    if (state.lighting) {
        glEnable(GL_LIGHTING);
    }
}

// How many values a light's or material's parameter `name` takes (1 to 4).
int valueCount(GLenum name) {
    switch (name) {
    case GL_SHININESS:
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return 1;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES: return 3;
    default: return 4;
    }
}

// Keeps a light's or material's parameter for the frame (see keptForFrame), its values read
// only as far as `name` has them.
bool keepValues(FrameOp op, GLenum which, GLenum name, const GLfloat *values) {
    GLfloat v[4] = {0, 0, 0, 0};
    std::copy(values, values + valueCount(name), v);
    return keptForFrame(op, which, name, 0, v[0], v[1], v[2], v[3]);
}

} // namespace

void webNewList(GLuint list, GLenum /*mode*/) {
    carriedOutNow();
    // Only compiling is needed: the program never draws a list while it compiles it.
    recording = &lists[list];
    recording->clear();
}

void webEndList() {
    carriedOutNow();
    recording = nullptr;
}

void webCallList(GLuint list) {
    if (keptForFrame(FrameOp::callList, list)) {
        return;
    }
    const auto found = lists.find(list);
    if (found == lists.end()) {
        return;
    }
    for (const Command &command : found->second) {
        switch (command.kind) {
        case Command::enable: setEnabled(command.value, true); break;
        case Command::disable: setEnabled(command.value, false); break;
        case Command::primitive: drawPrimitive(command); break;
        }
    }
}

void webBegin(GLenum mode) {
    if (keptForFrame(FrameOp::begin, mode)) {
        return;
    }
    if (recording != nullptr) {
        recording->push_back({Command::primitive, mode, {}});
    } else {
        glBegin(mode);
    }
}

void webEnd() {
    if (keptForFrame(FrameOp::end)) {
        return;
    }
    if (recording == nullptr) {
        glEnd();
    }
}

void webNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    if (keptForFrame(FrameOp::normal, 0, 0, 0, x, y, z)) {
        return;
    }
    if (recording != nullptr) {
        pending.normal[0] = x;
        pending.normal[1] = y;
        pending.normal[2] = z;
    } else {
        glNormal3f(x, y, z);
    }
}

void webTexCoord2f(GLfloat s, GLfloat t) {
    if (keptForFrame(FrameOp::texCoord, 0, 0, 0, s, t)) {
        return;
    }
    if (recording != nullptr) {
        pending.texture[0] = s;
        pending.texture[1] = t;
    } else {
        glTexCoord2f(s, t);
    }
}

void webVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (keptForFrame(FrameOp::vertex, 0, 0, 0, x, y, z)) {
        return;
    }
    if (recording != nullptr) {
        pending.position[0] = x;
        pending.position[1] = y;
        pending.position[2] = z;
        if (!recording->empty() && recording->back().kind == Command::primitive) {
            recording->back().corners.push_back(pending);
        }
    } else {
        glVertex3f(x, y, z);
    }
}

void webEnable(GLenum capability) {
    if (keptForFrame(FrameOp::enable, capability)) {
        return;
    }
    if (recording != nullptr) {
        recording->push_back({Command::enable, capability, {}});
    } else {
        setEnabled(capability, true);
    }
}

void webDisable(GLenum capability) {
    if (keptForFrame(FrameOp::disable, capability)) {
        return;
    }
    if (recording != nullptr) {
        recording->push_back({Command::disable, capability, {}});
    } else {
        setEnabled(capability, false);
    }
}

void webLightfv(GLenum light, GLenum name, const GLfloat *values) {
    if (keepValues(FrameOp::light, light, name, values)) {
        return;
    }
    glLightfv(light, name, values);
    if (light != GL_LIGHT0) {
        return;
    }
    switch (name) {
    case GL_AMBIENT: state.lightAmbient = toVec4(values); break;
    case GL_DIFFUSE: state.lightDiffuse = toVec4(values); break;
    case GL_SPECULAR: state.lightSpecular = toVec4(values); break;
    case GL_POSITION: {
        // OpenGL keeps the position in eye coordinates: transformed by the modelview matrix
        // of the moment.
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        state.lightPosition = transform(modelview, values[0], values[1], values[2], values[3]);
        break;
    }
    default: break;
    }
}

void webMaterialfv(GLenum face, GLenum name, const GLfloat *values) {
    if (keepValues(FrameOp::material, face, name, values)) {
        return;
    }
    glMaterialfv(face, name, values);
    // One-sided lighting uses the front material only.
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) {
        return;
    }
    switch (name) {
    case GL_AMBIENT: state.materialAmbient = toVec4(values); break;
    case GL_DIFFUSE: state.materialDiffuse = toVec4(values); break;
    case GL_SPECULAR: state.materialSpecular = toVec4(values); break;
    case GL_EMISSION: state.materialEmission = toVec4(values); break;
    case GL_AMBIENT_AND_DIFFUSE:
        state.materialAmbient = state.materialDiffuse = toVec4(values);
        break;
    case GL_SHININESS: state.materialShininess = values[0]; break;
    default: break;
    }
}

void webMaterialf(GLenum face, GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    webMaterialfv(face, name, values);
}

void webBindTexture(GLenum target, GLuint texture) {
    if (keptForFrame(FrameOp::bindTexture, target, texture)) {
        return;
    }
    glBindTexture(target, texture);
    if (target == GL_TEXTURE_2D) {
        boundTexture = texture;
        applyTexturing();
    }
}

void webTexParameteri(GLenum target, GLenum name, GLint value) {
    if (keptForFrame(FrameOp::texParameter, target, name, static_cast<GLenum>(value))) {
        return;
    }
    glTexParameteri(target, name, value);
    if (target != GL_TEXTURE_2D) {
        return;
    }
    Texture &texture = textures[boundTexture];
    switch (name) {
    case GL_TEXTURE_WRAP_S: texture.wrapS = value; break;
    case GL_TEXTURE_WRAP_T: texture.wrapT = value; break;
    case GL_TEXTURE_MIN_FILTER: texture.minFilter = value; break;
    default: break;
    }
    applyTexturing();
}

void webTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type, const void *pixels) {
    carriedOutNow();
    // A component count (1 to 4) names the base format that WebGL 1 wants, which must equal
    // the source format.
    const GLint internal =
        internalFormat >= 1 && internalFormat <= 4 ? static_cast<GLint>(format) : internalFormat;
    glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
    const bool accepted =
        acceptedImage(target, level, internal, width, height, border, format, type);
    if (target == GL_TEXTURE_2D && level == 0) {
        Texture &texture = textures[boundTexture];
        texture.hasImage = accepted;
        texture.width = accepted ? width : 0;
        texture.height = accepted ? height : 0;
        applyTexturing();
    }
}
