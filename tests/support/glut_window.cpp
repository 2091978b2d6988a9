// Opening the GLUT window of a test or benchmark program.
#include "glut_window.h"

#include <chrono>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
// The browser build (the page's benchmark floor, bench/bare.cpp) has emscripten's GLUT, whose
// canvas is there at once and whose events cannot be run by hand: it never waits.
#include <GL/glut.h>
#else
#include <GL/freeglut.h>

namespace {

// How long the window may take to be shown, in seconds.
constexpr int showTimeoutSeconds = 20;

bool drawn = false;

} // namespace
#endif

void openGlutWindow(int *argc, char **argv, const GlutWindow &window) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(window.x, window.y);
    glutInitWindowSize(window.width, window.height);
    glutCreateWindow(window.title);
    if (window.reshape != nullptr) {
        glutReshapeFunc(window.reshape);
    }
    if (!window.waitUntilShown) {
        return;
    }
#ifdef __EMSCRIPTEN__
    throw std::runtime_error("emscripten's GLUT cannot wait for its window");
#else
    drawn = false;
    glutDisplayFunc([] { drawn = true; });
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(showTimeoutSeconds);
    while (!drawn && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
    }
    glutDisplayFunc([] {});
    if (!drawn) {
        throw std::runtime_error("the GLUT window was not shown");
    }
#endif
}
