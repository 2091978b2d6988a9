// Probes around robot's own entry point: this file is linked with src/main.cpp, unchanged, into
// a program of its own. Its definitions of the GLUT calls that main makes take precedence over
// freeglut's at link time; each records the call with its arguments and hands it on to the real
// one (dlsym(RTLD_NEXT)). When main enters glutMainLoop, the calls so far are printed on
// standard output, one a line, and the process ends with status 0 instead of running the loop.
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "real_function.h" // realFunction: a missing one ends the probe, uncaught
#include "render/render.h" // onDisplay
#include "shell/shell.h"   // onResize, onKeyboard, onKeySpecial, onTimer

namespace {

std::vector<std::string> &calls() {
    static std::vector<std::string> recorded;
    return recorded;
}

// The program's handler that `handler` is, by name; "other" for anything else.
template <typename Handler> std::string handlerName(Handler handler) {
    const void *address = reinterpret_cast<const void *>(handler);
    const struct {
        const void *address;
        const char *name;
    } known[] = {{reinterpret_cast<const void *>(&onDisplay), "onDisplay"},
                 {reinterpret_cast<const void *>(&onResize), "onResize"},
                 {reinterpret_cast<const void *>(&onKeyboard), "onKeyboard"},
                 {reinterpret_cast<const void *>(&onKeySpecial), "onKeySpecial"},
                 {reinterpret_cast<const void *>(&onTimer), "onTimer"}};
    for (const auto &k : known) {
        if (k.address == address) {
            return k.name;
        }
    }
    return "other";
}

} // namespace

void glutInit(int *pargc, char **argv) {
    static const auto real = realFunction<void (*)(int *, char **)>("glutInit");
    calls().push_back("glutInit " + std::to_string(*pargc));
    real(pargc, argv);
}

void glutInitDisplayMode(unsigned int displayMode) {
    static const auto real = realFunction<void (*)(unsigned int)>("glutInitDisplayMode");
    calls().push_back("glutInitDisplayMode " + std::to_string(displayMode));
    real(displayMode);
}

void glutInitWindowPosition(int x, int y) {
    static const auto real = realFunction<void (*)(int, int)>("glutInitWindowPosition");
    calls().push_back("glutInitWindowPosition " + std::to_string(x) + " " + std::to_string(y));
    real(x, y);
}

void glutInitWindowSize(int width, int height) {
    static const auto real = realFunction<void (*)(int, int)>("glutInitWindowSize");
    calls().push_back("glutInitWindowSize " + std::to_string(width) + " " + std::to_string(height));
    real(width, height);
}

int glutCreateWindow(const char *title) {
    static const auto real = realFunction<int (*)(const char *)>("glutCreateWindow");
    calls().push_back(std::string("glutCreateWindow ") + title);
    return real(title);
}

void glutDisplayFunc(void (*callback)()) {
    static const auto real = realFunction<void (*)(void (*)())>("glutDisplayFunc");
    calls().push_back("glutDisplayFunc " + handlerName(callback));
    real(callback);
}

void glutReshapeFunc(void (*callback)(int, int)) {
    static const auto real = realFunction<void (*)(void (*)(int, int))>("glutReshapeFunc");
    calls().push_back("glutReshapeFunc " + handlerName(callback));
    real(callback);
}

void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
    static const auto real =
        realFunction<void (*)(void (*)(unsigned char, int, int))>("glutKeyboardFunc");
    calls().push_back("glutKeyboardFunc " + handlerName(callback));
    real(callback);
}

void glutSpecialFunc(void (*callback)(int, int, int)) {
    static const auto real = realFunction<void (*)(void (*)(int, int, int))>("glutSpecialFunc");
    calls().push_back("glutSpecialFunc " + handlerName(callback));
    real(callback);
}

// `time` in milliseconds, named as freeglut's declaration names it.
void glutTimerFunc(unsigned int time, void (*callback)(int), int value) {
    static const auto real =
        realFunction<void (*)(unsigned int, void (*)(int), int)>("glutTimerFunc");
    calls().push_back("glutTimerFunc " + std::to_string(time) + " " + handlerName(callback) + " " +
                      std::to_string(value));
    real(time, callback, value);
}

void glutFullScreen() {
    static const auto real = realFunction<void (*)()>("glutFullScreen");
    calls().push_back("glutFullScreen");
    real();
}

void glutMainLoop() {
    calls().emplace_back("glutMainLoop");
    for (const std::string &call : calls()) {
        std::printf("%s\n", call.c_str());
    }
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}
