// The probes: definitions that take precedence over the shared libraries' at link time, and
// forward to them through dlsym(RTLD_NEXT).
#include "probes.h"

#include <GL/freeglut.h>
#include <cstdio>

#include "real_function.h"

// Shared by every probe below and read by the tests; resetProbes puts both back to their defaults.
Probes probes;
AllocationProbes allocationProbes;

// Replaces both objects with default-constructed ones, so counts restart at zero, the recorded
// lists are empty and the flags take their defaults; tests call it so that only later calls are
// counted.
void resetProbes() {
    probes = Probes{};
    allocationProbes = AllocationProbes{};
}

// Prints a call as its name and its arguments, separated by ", ", for example glBindTexture(3553,
// 5); failure messages use it.
std::ostream &operator<<(std::ostream &out, const GlCall &call) {
    out << call.function << "(";
    for (size_t i = 0; i < call.arguments.size(); i++) {
        out << (i > 0 ? ", " : "") << call.arguments[i];
    }
    return out << ")";
}

namespace {

// Reads the whole back buffer at 3 bytes a pixel with pack alignment 1, so rows lie width * 3
// bytes apart, matching the buffer's size (250 wide gives rows of 750 bytes). Its glPixelStorei
// goes through the probe below and is recorded in textureCalls.
void readBackBuffer(Frame &frame) {
    frame.width = glutGet(GLUT_WINDOW_WIDTH);
    frame.height = glutGet(GLUT_WINDOW_HEIGHT);
    frame.rgb.assign(static_cast<size_t>(frame.width) * frame.height * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
}

} // namespace

void glutSwapBuffers() {
    // Looked up once, on the first call, and kept for later calls.
    static const auto real = realFunction<void (*)()>("glutSwapBuffers");
    probes.swaps++;
    // The frame is read before the real swap, because the back buffer's contents are undefined
    // after a swap.
    if (probes.captureFrames) {
        readBackBuffer(probes.lastFrame);
    }
    real();
}

void glutPostRedisplay() {
    static const auto real = realFunction<void (*)()>("glutPostRedisplay");
    probes.redisplayRequests++;
    real();
}

// `time` in milliseconds, named as freeglut's declaration names it.
void glutTimerFunc(unsigned int time, void (*callback)(int), int value) {
    static const auto real =
        realFunction<void (*)(unsigned int, void (*)(int), int)>("glutTimerFunc");
    // Records the request, with the number of redraw requests made so far, before deciding whether
    // to forward it; with forwardTimers off GLUT never receives it, so a timer chain stops there.
    probes.timerRequests.push_back({time, callback, value, probes.redisplayRequests});
    if (probes.forwardTimers) {
        real(time, callback, value);
    }
}

void glBegin(GLenum mode) {
    static const auto real = realFunction<void (*)(GLenum)>("glBegin");
    // The marker must be sent before the real glBegin, since glPassThrough is not allowed between
    // glBegin and glEnd; its value counts up 0, 1, 2, so feedback items can be matched to
    // primitives.
    if (probes.markPrimitives) {
        glPassThrough(static_cast<GLfloat>(probes.primitivesBegun++));
    }
    real(mode);
}

void glBindTexture(GLenum target, GLuint texture) {
    static const auto real = realFunction<void (*)(GLenum, GLuint)>("glBindTexture");
    probes.textureCalls.push_back({"glBindTexture", {target, texture}});
    real(target, texture);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    static const auto real = realFunction<void (*)(GLenum, GLenum, GLint)>("glTexParameteri");
    probes.textureCalls.push_back({"glTexParameteri", {target, name, value}});
    real(target, name, value);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void *pixels) {
    static const auto real = realFunction<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint,
                                                   GLenum, GLenum, const void *)>("glTexImage2D");
    // The pixel pointer is not recorded: only the eight other arguments are.
    probes.textureCalls.push_back(
        {"glTexImage2D", {target, level, internalFormat, width, height, border, format, type}});
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glPixelStorei(GLenum name, GLint value) {
    static const auto real = realFunction<void (*)(GLenum, GLint)>("glPixelStorei");
    probes.textureCalls.push_back({"glPixelStorei", {name, value}});
    real(name, value);
}

void glGenTextures(GLsizei count, GLuint *names) {
    static const auto real = realFunction<void (*)(GLsizei, GLuint *)>("glGenTextures");
    // Only the count is recorded, because the names are written by the real call.
    probes.textureCalls.push_back({"glGenTextures", {count}});
    real(count, names);
}

// The linker's --wrap options send the statically linked code's calls of malloc, free and
// fopen here, and these hand them on to the real functions (__real_...). The names are the
// linker's, reserved as they are.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

void *__real_malloc(size_t size);
void __real_free(void *block);
FILE *__real_fopen(const char *path, const char *mode);

// Unwatched calls pass straight through. Watched ones count and record the largest size. When
// failing is set, null is returned without calling malloc. A block is tracked only if a slot in
// blocks is free.
void *__wrap_malloc(size_t size) {
    AllocationProbes &a = allocationProbes;
    if (!a.watching) {
        return __real_malloc(size);
    }
    a.allocations++;
    a.largest = size > a.largest ? size : a.largest;
    void *block = a.failing ? nullptr : __real_malloc(size);
    if (block != nullptr) {
        for (void *&slot : a.blocks) {
            if (slot == nullptr) {
                slot = block;
                a.liveBlocks++;
                break;
            }
        }
    }
    return block;
}

// Only blocks found in the table are forgotten, so freeing a block allocated while unwatched
// leaves liveBlocks unchanged.
void __wrap_free(void *block) {
    AllocationProbes &a = allocationProbes;
    if (a.watching && block != nullptr) {
        for (void *&slot : a.blocks) {
            if (slot == block) {
                slot = nullptr;
                a.liveBlocks--;
                break;
            }
        }
    }
    __real_free(block);
}

// Recorded as the path, a space and the mode, for example "wall7.bmp rb", with "(null)" for a null
// argument.
FILE *__wrap_fopen(const char *path, const char *mode) {
    probes.fileOpens.push_back(std::string(path != nullptr ? path : "(null)") + " " +
                               (mode != nullptr ? mode : "(null)"));
    return __real_fopen(path, mode);
}
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
