// Opening the GLUT window of a test or benchmark program.
#include "glut_window.h"

#include <GL/freeglut.h>
#include <chrono>
#include <stdexcept>

namespace {

// How long the window may take to be shown, in seconds.
constexpr int showTimeoutSeconds = 20;

bool drawn = false;

} // namespace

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
}
