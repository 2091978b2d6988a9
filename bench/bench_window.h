// robot's window and redraw timer, for the benchmark programs that stand beside it: the same
// display mode, title, position and size (the shared GLUT window set-up, with robot's own
// constants), and the same timer.
#pragma once

#include <GL/glut.h>

#include "glut_window.h"
#include "shell/shell.h" // windowTitle, windowStart*, firstTimerDelay, timerPeriod, timerValue

// Requests a redraw and re-arms itself every timerPeriod ms, as robot's timer does.
inline void onBenchTimer(int value) {
    glutPostRedisplay();
    glutTimerFunc(timerPeriod, onBenchTimer, value);
}

// Opens robot's window with `display` as its display handler and `reshape`, unless null, as
// its reshape handler.
inline void openRobotWindow(int *argc, char **argv, void (*display)(), void (*reshape)(int, int)) {
    GlutWindow window;
    window.title = windowTitle;
    window.x = windowStartX;
    window.y = windowStartY;
    window.width = windowStartWidth;
    window.height = windowStartHeight;
    window.waitUntilShown = false;
    window.reshape = reshape;
    openGlutWindow(argc, argv, window);
    glutDisplayFunc(display);
}

// Starts robot's redraw timer: first after firstTimerDelay ms, then every timerPeriod ms.
inline void startRobotTimer() {
    // The delay first, then the handler and its value: the check would pair "timerValue" with
    // glutTimerFunc's parameter "time" for their common start.
    // NOLINTNEXTLINE(readability-suspicious-call-argument)
    glutTimerFunc(firstTimerDelay, onBenchTimer, timerValue);
}
