// Entry point of the GL tests: one real GLUT window with a double-buffered RGB visual and a
// depth buffer, like the program's own, on a private virtual X server. A server of its own
// keeps each test process's window from being covered by another's: freeglut does not redraw
// a window that is fully covered.
#include <GL/freeglut.h>
#include <cstdlib>
#include <gtest/gtest.h>

#include "glut_window.h"
#include "xserver.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CTest does to find them) needs no window.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const XServer server;
    setenv("DISPLAY", server.display().c_str(), 1);
    // The tests draw into it from the start.
    openGlutWindow(&argc, argv, {"robot GL tests", 0, 0, 500, 500, true, nullptr});
    const int result = RUN_ALL_TESTS();
    // Close the connection before the server goes away.
    glutExit();
    return result;
}
