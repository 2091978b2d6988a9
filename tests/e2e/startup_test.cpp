// robot's own main, as built from src/main.cpp into main_probe (main_probe.cpp): the GLUT calls
// it makes, in order, from the initialisation to the event loop. The start-up routine runs
// between the handlers' registration and the loop; its full-screen request shows where.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "xserver.h"

namespace {

// How long main may take to reach the event loop, milliseconds.
constexpr int probeTimeoutMs = 15000;

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        found.push_back(line);
    }
    return found;
}

} // namespace

// The window as the program opens it (RGB, double-buffered, depth: 18), then its handlers, and
// the first timer: onTimer after 10 ms with the value 4660, armed before the start-up routine
// and the event loop.
TEST(ProgramStart, MainOpensTheWindowAndArmsTheFirstTimerBeforeStartUp) {
    const XServer server;
    ChildProcess probe(MAIN_PROBE_BINARY, {}, ROBOT_DATA_DIR, server.display());
    ASSERT_TRUE(probe.waitForExit(probeTimeoutMs)) << "main did not reach the event loop";
    ASSERT_TRUE(probe.exitedNormally());
    EXPECT_EQ(probe.exitStatus(), 0) << probe.standardError();
    const std::vector<std::string> expected = {
        "glutInit 1",
        "glutInitDisplayMode 18",
        "glutInitWindowPosition 30 30",
        "glutInitWindowSize 500 500",
        "glutCreateWindow ROBOT",
        "glutDisplayFunc onDisplay",
        "glutReshapeFunc onResize",
        "glutKeyboardFunc onKeyboard",
        "glutSpecialFunc onKeySpecial",
        "glutTimerFunc 10 onTimer 4660",
        "glutFullScreen",
        "glutMainLoop",
    };
    EXPECT_EQ(lines(probe.standardOutput()), expected);
}
