// The desktop frames that the browser tests hold the page to: the program's own code, built for
// the desktop, in a real GLUT window of the given size on a private virtual X server, driven by
// its own handlers, each captured from the back buffer just before the swap.
//
// Usage: web_reference_frame DATA_DIR WIDTH HEIGHT ACTION...
//   key:C           the keyboard handler gets the character C
//   special:NAME    the special-key handler gets Left, Right, Up or Down
//   frame           one frame is drawn
//   capture:PATH    one frame is drawn and written to PATH as a binary PPM (top row first)
//
// It starts as the program does, reading head.obj and wall7.bmp from DATA_DIR, with the one
// difference that the window keeps its size rather than switching to full screen, and the
// reshape handler is told that size. A wall image that cannot be loaded ends it at start-up, as
// it ends the program, and no frame is written.
#include <GL/freeglut.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/model.h"
#include "assets/texture.h" // loadTextures
#include "render/render.h"
#include "shell/shell.h"
#include "xserver.h"

namespace {

// Where the frame drawn next goes; empty when it is not captured.
std::string capturePath;
bool captureFailed = false;

void writeBackBuffer(const std::string &path) {
    const int width = windowWidth;
    const int height = windowHeight;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    // OpenGL's rows start at the bottom.
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = height - 1; y >= 0; y--) {
        out.write(reinterpret_cast<const char *>(rgb.data() + y * row),
                  static_cast<std::streamsize>(row));
    }
    captureFailed = captureFailed || !out;
}

int specialKey(const std::string &name) {
    static const std::map<std::string, int> keys = {{"Left", GLUT_KEY_LEFT},
                                                    {"Right", GLUT_KEY_RIGHT},
                                                    {"Up", GLUT_KEY_UP},
                                                    {"Down", GLUT_KEY_DOWN}};
    const auto found = keys.find(name);
    return found == keys.end() ? -1 : found->second;
}

} // namespace

// The program's display handler ends each frame here: the back buffer is read before the swap,
// then the real swap follows.
void glutSwapBuffers() {
    static const auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (!capturePath.empty()) {
        writeBackBuffer(capturePath);
        capturePath.clear();
    }
    real();
}

int main(int argc, char **argv) {
    if (argc < 5) {
        std::cerr << "usage: " << argv[0] << " DATA_DIR WIDTH HEIGHT ACTION...\n";
        return 2;
    }
    const int width = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    const int height = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || chdir(argv[1]) != 0) {
        std::cerr << "bad size or data folder\n";
        return 2;
    }
    const XServer server(std::to_string(width) + "x" + std::to_string(height) + "x24");
    setenv("DISPLAY", server.display().c_str(), 1);
    int glutArgc = 1;
    glutInit(&glutArgc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(width, height);
    glutCreateWindow(windowTitle);
    // The window must be on the screen before anything is drawn into it.
    static bool shown = false;
    glutDisplayFunc([] { shown = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
    }
    if (!shown) {
        std::cerr << "the window was never shown\n";
        return 1;
    }

    // The start-up routine's steps, but for the full-screen request.
    loadModel();
    setupRenderState();
    compileModelList();
    glDisable(GL_TEXTURE_2D);
    // Ends the process, with no frame written, when the wall image cannot be loaded.
    loadTextures();
    onResize(width, height);

    for (int i = 4; i < argc; i++) {
        const std::string action = argv[i];
        if (action.rfind("key:", 0) == 0 && action.size() == 5) {
            onKeyboard(static_cast<unsigned char>(action[4]), 0, 0);
        } else if (action.rfind("special:", 0) == 0 && specialKey(action.substr(8)) >= 0) {
            onKeySpecial(specialKey(action.substr(8)), 0, 0);
        } else if (action == "frame") {
            onDisplay();
        } else if (action.rfind("capture:", 0) == 0) {
            capturePath = action.substr(8);
            onDisplay();
        } else {
            std::cerr << "unknown action " << action << "\n";
            return 2;
        }
    }
    glutExit();
    return captureFailed ? 1 : 0;
}
