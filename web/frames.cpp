// Frames in the browser: the program's display function runs whenever GLUT asks, and what it
// draws reaches WebGL only when it differs from the frame on screen. The viewer redraws 20
// times a second; while the head stands still every frame is the same, and drawing it again
// costs the browser's GPU process the whole frame (without a graphics card, most of a core),
// while the browser goes on showing the frame it has.
//
// A frame is the list of the layer's calls that the display function made, with their values.
// It is carried out only when it differs from the frame shown last, or when something outside
// the display function touched OpenGL (a reshape's viewport, a texture, a display list: any call
// of the layer outside the display function), or when the page asks (webRedraw: to read the
// frame's pixels back, or when the page is shown again). The display function sets everything
// it draws with before drawing, so that a frame's calls alone decide its pixels.
#define ROBOT_WEB_GL_LAYER
#include "gl_layer.h"

#include <array>
#include <cstring>
#include <vector>

#include <emscripten/emscripten.h>

#include "frame_calls.h"

namespace {

// One kept call. Floats are kept widened to double, which is exact; the layout has no padding,
// so that two frames compare as bytes.
struct Call {
    FrameOp op;
    GLenum a, b, c;
    GLdouble x, y, z, w;
};
static_assert(sizeof(Call) == 4 * sizeof(std::uint32_t) + 4 * sizeof(GLdouble),
              "a kept call has no padding");

// The program's display function (null until it gives one).
void (*programDisplay)() = nullptr;
// The calls of the frame being drawn, and of the frame on screen.
std::vector<Call> frame;
std::vector<Call> shown;
// Whether the display function is running; whether a kept frame is being carried out; whether
// the frame being drawn is carried out as it goes (a call that cannot be kept came in it).
bool inDisplay = false;
bool replaying = false;
bool drawingNow = false;
// Whether the next frame must be drawn whatever its calls: at the start, and after any call of
// the layer outside the display function.
bool redraw = true;

bool sameFrame(const std::vector<Call> &one, const std::vector<Call> &other) {
    return one.size() == other.size() &&
           std::memcmp(one.data(), other.data(), one.size() * sizeof(Call)) == 0;
}

GLfloat f(GLdouble value) {
    return static_cast<GLfloat>(value);
}

// A light's or material's values, as the call had them.
std::array<GLfloat, 4> values(const Call &call) {
    return {f(call.x), f(call.y), f(call.z), f(call.w)};
}

void carryOut(const Call &call) {
    switch (call.op) {
    case FrameOp::clear: webClear(call.a); break;
    case FrameOp::clearColor: webClearColor(f(call.x), f(call.y), f(call.z), f(call.w)); break;
    case FrameOp::clearDepth: webClearDepth(call.x); break;
    case FrameOp::depthFunc: webDepthFunc(call.a); break;
    case FrameOp::shadeModel: webShadeModel(call.a); break;
    case FrameOp::polygonMode: webPolygonMode(call.a, call.b); break;
    case FrameOp::pixelStore: webPixelStorei(call.a, static_cast<GLint>(call.b)); break;
    case FrameOp::viewport:
        webViewport(static_cast<GLint>(call.x), static_cast<GLint>(call.y),
                    static_cast<GLsizei>(call.z), static_cast<GLsizei>(call.w));
        break;
    case FrameOp::matrixMode: webMatrixMode(call.a); break;
    case FrameOp::loadIdentity: webLoadIdentity(); break;
    case FrameOp::perspective: webPerspective(call.x, call.y, call.z, call.w); break;
    case FrameOp::translate: webTranslatef(f(call.x), f(call.y), f(call.z)); break;
    case FrameOp::rotate: webRotatef(f(call.x), f(call.y), f(call.z), f(call.w)); break;
    case FrameOp::scale: webScalef(f(call.x), f(call.y), f(call.z)); break;
    case FrameOp::pushMatrix: webPushMatrix(); break;
    case FrameOp::popMatrix: webPopMatrix(); break;
    case FrameOp::enable: webEnable(call.a); break;
    case FrameOp::disable: webDisable(call.a); break;
    case FrameOp::begin: webBegin(call.a); break;
    case FrameOp::end: webEnd(); break;
    case FrameOp::normal: webNormal3f(f(call.x), f(call.y), f(call.z)); break;
    case FrameOp::texCoord: webTexCoord2f(f(call.x), f(call.y)); break;
    case FrameOp::vertex: webVertex3f(f(call.x), f(call.y), f(call.z)); break;
    case FrameOp::color: webColor3f(f(call.x), f(call.y), f(call.z)); break;
    case FrameOp::callList: webCallList(call.a); break;
    case FrameOp::bindTexture: webBindTexture(call.a, call.b); break;
    case FrameOp::texParameter: webTexParameteri(call.a, call.b, static_cast<GLint>(call.c)); break;
    case FrameOp::texEnv: webTexEnvi(call.a, call.b, static_cast<GLint>(call.c)); break;
    case FrameOp::light: webLightfv(call.a, call.b, values(call).data()); break;
    case FrameOp::material: webMaterialfv(call.a, call.b, values(call).data()); break;
    case FrameOp::flush: webFlush(); break;
    case FrameOp::swapBuffers: webSwapBuffers(); break;
    }
}

void carryOutFrame() {
    replaying = true;
    for (const Call &call : frame) {
        carryOut(call);
    }
    replaying = false;
}

// What GLUT calls to draw: the program's display function, its calls kept, then carried out
// unless the frame is the one on screen.
void showFrame() {
    frame.clear();
    inDisplay = true;
    drawingNow = false;
    programDisplay();
    inDisplay = false;
    if (drawingNow) {
        // Drawn as it went: no frame on screen to compare the next one with.
        shown.clear();
        redraw = true;
        return;
    }
    if (!redraw && sameFrame(frame, shown)) {
        return;
    }
    carryOutFrame();
    shown.swap(frame);
    redraw = false;
}

} // namespace

bool keptForFrame(FrameOp op, GLenum a, GLenum b, GLenum c, GLdouble x, GLdouble y, GLdouble z,
                  GLdouble w) {
    if (replaying) {
        return false;
    }
    if (!inDisplay) {
        redraw = true;
        return false;
    }
    if (drawingNow) {
        return false;
    }
    frame.push_back({op, a, b, c, x, y, z, w});
    return true;
}

void carriedOutNow() {
    if (replaying) {
        return;
    }
    redraw = true;
    if (inDisplay && !drawingNow) {
        // What the frame kept so far comes first.
        carryOutFrame();
        drawingNow = true;
    }
}

void webDisplayFunc(void (*display)()) {
    programDisplay = display;
    glutDisplayFunc(display != nullptr ? showFrame : nullptr);
}

extern "C" EMSCRIPTEN_KEEPALIVE void webRedraw() {
    redraw = true;
}

// The calls that the layer only keeps, carried out as emscripten's emulation does them.

void webClear(GLbitfield mask) {
    if (!keptForFrame(FrameOp::clear, mask)) {
        glClear(mask);
    }
}

void webClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (!keptForFrame(FrameOp::clearColor, 0, 0, 0, red, green, blue, alpha)) {
        glClearColor(red, green, blue, alpha);
    }
}

void webClearDepth(GLclampd depth) {
    if (!keptForFrame(FrameOp::clearDepth, 0, 0, 0, depth)) {
        glClearDepth(depth);
    }
}

void webDepthFunc(GLenum func) {
    if (!keptForFrame(FrameOp::depthFunc, func)) {
        glDepthFunc(func);
    }
}

void webShadeModel(GLenum mode) {
    if (!keptForFrame(FrameOp::shadeModel, mode)) {
        glShadeModel(mode);
    }
}

void webPolygonMode(GLenum face, GLenum mode) {
    if (!keptForFrame(FrameOp::polygonMode, face, mode)) {
        glPolygonMode(face, mode);
    }
}

void webPixelStorei(GLenum name, GLint value) {
    if (!keptForFrame(FrameOp::pixelStore, name, static_cast<GLenum>(value))) {
        glPixelStorei(name, value);
    }
}

void webViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!keptForFrame(FrameOp::viewport, 0, 0, 0, x, y, width, height)) {
        glViewport(x, y, width, height);
    }
}

void webMatrixMode(GLenum mode) {
    if (!keptForFrame(FrameOp::matrixMode, mode)) {
        glMatrixMode(mode);
    }
}

void webLoadIdentity() {
    if (!keptForFrame(FrameOp::loadIdentity)) {
        glLoadIdentity();
    }
}

void webPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    if (!keptForFrame(FrameOp::perspective, 0, 0, 0, fovy, aspect, zNear, zFar)) {
        gluPerspective(fovy, aspect, zNear, zFar);
    }
}

void webTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (!keptForFrame(FrameOp::translate, 0, 0, 0, x, y, z)) {
        glTranslatef(x, y, z);
    }
}

void webRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (!keptForFrame(FrameOp::rotate, 0, 0, 0, angle, x, y, z)) {
        glRotatef(angle, x, y, z);
    }
}

void webScalef(GLfloat x, GLfloat y, GLfloat z) {
    if (!keptForFrame(FrameOp::scale, 0, 0, 0, x, y, z)) {
        glScalef(x, y, z);
    }
}

void webPushMatrix() {
    if (!keptForFrame(FrameOp::pushMatrix)) {
        glPushMatrix();
    }
}

void webPopMatrix() {
    if (!keptForFrame(FrameOp::popMatrix)) {
        glPopMatrix();
    }
}

void webColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    if (!keptForFrame(FrameOp::color, 0, 0, 0, red, green, blue)) {
        glColor3f(red, green, blue);
    }
}

void webTexEnvi(GLenum target, GLenum name, GLint value) {
    if (!keptForFrame(FrameOp::texEnv, target, name, static_cast<GLenum>(value))) {
        glTexEnvi(target, name, value);
    }
}

void webFlush() {
    if (!keptForFrame(FrameOp::flush)) {
        glFlush();
    }
}

void webSwapBuffers() {
    if (!keptForFrame(FrameOp::swapBuffers)) {
        glutSwapBuffers();
    }
}

void webGenTextures(GLsizei count, GLuint *names) {
    carriedOutNow();
    glGenTextures(count, names);
}
