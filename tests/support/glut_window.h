// The one GLUT window of a test or benchmark program, opened as robot opens its own: GLUT
// initialised with the command line, a double-buffered RGB visual with a depth buffer.
#pragma once

struct GlutWindow {
    const char *title = "";
    int x = 0, y = 0;           // position, pixels
    int width = 0, height = 0;  // size, pixels
    bool waitUntilShown = true; // return only once the window is on the screen and drawn
    // Reshape handler registered as soon as the window exists, so that it sees the first
    // reshape too; none when null.
    void (*reshape)(int width, int height) = nullptr;
};

// Initialises GLUT with the command line (`argc`, `argv`, from which it takes its own options)
// and creates `window`; its OpenGL context is current afterwards. With waitUntilShown, runs
// GLUT's events until freeglut has drawn the window for the first time, which it does once the
// window is on the screen (a test that draws before would read back nothing), and leaves an
// empty display handler registered. Throws std::runtime_error when that takes over 20 s.
void openGlutWindow(int *argc, char **argv, const GlutWindow &window);
