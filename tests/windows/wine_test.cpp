// robot.exe, the Windows build, under Wine on a private virtual X server: its full-screen frame
// is held to the Linux build's frame at the same size, in window coordinates (both draw with
// the same Mesa through GLX); real X key events drive it; a missing or 32-bit wall image ends it
// at start-up with status 0; without head.obj it shows the room alone; a head.obj with Windows
// line ends reads as with Unix ones; and a Ctrl-Z byte, which the C runtime of Windows takes for
// the end of a text file, ends the model there.
//
// Run by `make test-windows` with ROBOT_EXE (robot.exe) and WINEPREFIX (the prefix, inside the
// build folder). The tests run one after another: every Wine process of
// the prefix is ended after each run (`wineserver -k`).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "bmp_bytes.h"
#include "files.h"
#include "process.h"
#include "xclient.h"
#include "xserver.h"

namespace {

// The screen of every test; both builds' windows cover it.
const std::string screenGeometry = "800x600x24";
// Timeouts, milliseconds: Wine's first start in a prefix takes several seconds.
constexpr int startTimeoutMs = 60000;
constexpr int exitTimeoutMs = 30000;
constexpr int reactTimeoutMs = 20000;
// Time between two screenshots that must agree for the picture to count as still (several
// frames at 20 a second), milliseconds.
constexpr int settleMs = 400;
// Largest difference of a colour channel between the two builds' frames (we see 0).
constexpr int frameTolerance = 2;

// Wine quiet, and without its offers to install Mono and Gecko.
const Environment wineEnvironment = {{"WINEDEBUG", "-all"},
                                     {"WINEDLLOVERRIDES", "mscoree,mshtml="}};

std::string robotExe() {
    const char *exe = std::getenv("ROBOT_EXE");
    return exe == nullptr ? "" : exe;
}

// Runs a command of Wine's (wineboot, wineserver) to its end.
void runWineTool(const std::vector<std::string> &command) {
    ChildProcess tool(command[0], {command.begin() + 1, command.end()}, ".", "",
                      {{"DISPLAY", ""}, wineEnvironment[0], wineEnvironment[1]});
    if (!tool.waitForExit(startTimeoutMs)) {
        tool.kill();
    }
}

// Ends every process of the prefix: the program, wineserver and Wine's services.
void endWine() {
    runWineTool({"wineserver", "-k"});
    runWineTool({"wineserver", "-w"});
}

// A frame as it is on the screen, with where the program's window lies.
struct Frame {
    WindowGeometry window;
    Screenshot shot;

    // The pixel at window coordinates (x, y), or nullptr where that is off the screen.
    const uint8_t *at(int x, int y) const {
        const int sx = window.x + x, sy = window.y + y;
        return sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height ? nullptr
                                                                         : shot.at(sx, sy);
    }
    // Green pixels of the head, and the mean column of them (window coordinates).
    long headPixels() const { return headScan().first; }
    double headColumn() const {
        const auto [pixels, columns] = headScan();
        return pixels == 0 ? -1 : columns / static_cast<double>(pixels);
    }

  private:
    std::pair<long, double> headScan() const {
        long pixels = 0;
        double columns = 0;
        for (int y = 0; y < window.height; y++) {
            for (int x = 0; x < window.width; x++) {
                const uint8_t *p = at(x, y);
                if (p != nullptr && isLitHead(p)) {
                    pixels++;
                    columns += x;
                }
            }
        }
        return {pixels, columns};
    }
};

// How two frames of windows of the same size compare, pixel by pixel in window coordinates,
// where both pixels are on the screen.
struct Comparison {
    long compared = 0;
    long over = 0; // pixels with a channel more than frameTolerance apart
    int largest = 0;
};

// The largest difference between the red, green and blue of two pixels, 0 to 255.
int channelDifference(const uint8_t *p, const uint8_t *q) {
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

Comparison compare(const Frame &a, const Frame &b) {
    Comparison result;
    for (int y = 0; y < std::min(a.window.height, b.window.height); y++) {
        for (int x = 0; x < std::min(a.window.width, b.window.width); x++) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            if (p == nullptr || q == nullptr) {
                continue;
            }
            result.compared++;
            const int worst = channelDifference(p, q);
            result.largest = std::max(result.largest, worst);
            result.over += worst > frameTolerance ? 1 : 0;
        }
    }
    return result;
}

// A working directory with the shipped files, as the zip's folder has them.
void copyData(const TempDir &dir) {
    for (const char *name : {"head.obj", "wall7.bmp"}) {
        copyFile(std::string(ROBOT_DATA_DIR) + "/" + name, dir.file(name));
    }
}

// One program (the Linux build or robot.exe under Wine) on the test's X server.
class ProgramRun {
  public:
    // Starts the Linux build, or robot.exe under Wine, in `dir`. robot.exe is copied into the
    // folder, beside its files, as a user unzips it, and started with DISPLAY unset inside
    // Wine: freeglut would hand it to CreateDC, which fails and makes it print a warning.
    ProgramRun(XClient &client, const std::string &display, const TempDir &dir, bool windows)
        : client_(client), windows_(windows) {
        if (windows) {
            copyFile(robotExe(), dir.file("robot.exe"));
            process_ = std::make_unique<ChildProcess>(
                "wine", std::vector<std::string>{"cmd", "/c", "set DISPLAY=&& robot.exe"},
                dir.path(), display, wineEnvironment);
        } else {
            process_ = std::make_unique<ChildProcess>(ROBOT_BINARY, std::vector<std::string>{},
                                                      dir.path(), display);
        }
    }
    ~ProgramRun() {
        if (process_->running()) {
            process_->kill();
        }
        if (windows_) {
            endWine();
        }
    }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Waits for the full-screen window titled "ROBOT"; false when it does not come.
    bool waitForWindow() {
        window_ = client_.findWindow("ROBOT", startTimeoutMs);
        return window_ != None && client_.waitForFullScreen(window_, startTimeoutMs);
    }

    Frame frame() { return {client_.geometry(window_), client_.screenshot()}; }

    // The frame once two screenshots settleMs apart agree; an empty one on timeout.
    Frame stillFrame() {
        Frame last = frame();
        for (int waited = 0; waited < reactTimeoutMs; waited += settleMs) {
            sleepMs(settleMs);
            Frame next = frame();
            if (next.shot.rgb == last.shot.rgb) {
                return next;
            }
            last = next;
        }
        return {};
    }

    // Waits until the picture differs from `before`; false on timeout.
    bool waitForChange(const Frame &before) {
        for (int waited = 0; waited < reactTimeoutMs; waited += 50) {
            if (frame().shot.rgb != before.shot.rgb) {
                return true;
            }
            sleepMs(50);
        }
        return false;
    }

    void press(const std::string &key) { client_.pressKey(window_, key); }

    // Waits for the program to end by itself, and checks that it ended as it must: with exit
    // status 0, having printed nothing.
    void expectEndedQuietly() {
        ASSERT_TRUE(process_->waitForExit(exitTimeoutMs)) << "the program is still running";
        EXPECT_TRUE(process_->exitedNormally());
        EXPECT_EQ(process_->exitStatus(), 0);
        EXPECT_EQ(process_->standardOutput(), "");
        EXPECT_EQ(process_->standardError(), "");
    }

    // Presses Esc and checks the end.
    void quit() {
        press("Escape");
        expectEndedQuietly();
    }

  private:
    XClient &client_;
    bool windows_;
    std::unique_ptr<ChildProcess> process_;
    Window window_ = None;
};

class Wine : public testing::Test {
  protected:
    void SetUp() override {
        if (robotExe().empty()) {
            GTEST_SKIP() << "ROBOT_EXE is not set (make test-windows sets it)";
        }
        // The tests end every Wine process of their prefix: never those of the user's own.
        const char *prefix = std::getenv("WINEPREFIX");
        ASSERT_TRUE(prefix != nullptr && *prefix != '\0')
            << "WINEPREFIX must name the tests' own Wine prefix (make test-windows sets it)";
    }

    // The still full-screen frame of the Linux build or robot.exe started in `dir`, which then
    // ends on Esc with status 0.
    Frame frameOf(const TempDir &dir, bool windows) {
        ProgramRun run(client_, server_.display(), dir, windows);
        if (!run.waitForWindow()) {
            ADD_FAILURE() << (windows ? "robot.exe" : "robot") << " showed no full-screen window";
            return {};
        }
        Frame frame = run.stillFrame();
        EXPECT_FALSE(frame.shot.rgb.empty()) << "the picture did not come to rest";
        run.quit();
        return frame;
    }

    // robot.exe's frame in `dir` against the Linux build's in `linuxDir`: equal, in window
    // coordinates, over at least the part of the screen both windows cover.
    void expectSameFrame(const Frame &windows, const Frame &linux) {
        ASSERT_FALSE(windows.shot.rgb.empty());
        ASSERT_FALSE(linux.shot.rgb.empty());
        EXPECT_EQ(windows.window.width, linux.window.width);
        EXPECT_EQ(windows.window.height, linux.window.height);
        const Comparison c = compare(windows, linux);
        // The Linux build's window starts 30 pixels off the screen's corner, up and left.
        EXPECT_GT(c.compared, static_cast<long>(client_.screenWidth() - 30) *
                                  (client_.screenHeight() - 30) * 9 / 10);
        EXPECT_EQ(c.over, 0) << "largest difference " << c.largest;
        std::printf("compared %ld pixels: largest channel difference %d\n", c.compared, c.largest);
    }

    XServer server_{screenGeometry};
    XClient client_{server_.display()};
};

TEST_F(Wine, FullScreenFrameEqualsTheLinuxBuilds) {
    TempDir dir;
    copyData(dir);
    const Frame linux = frameOf(dir, false);
    const Frame windows = frameOf(dir, true);
    expectSameFrame(windows, linux);
    // Not an empty room: the head is there (some 1,900 pixels of 800 x 600).
    EXPECT_GT(windows.headPixels(), 1000);
    EXPECT_EQ(windows.window.x, 0);
    EXPECT_EQ(windows.window.y, 0);
}

TEST_F(Wine, KeysTurnStopAndMoveTheHeadAndEscEndsItWithStatusZero) {
    TempDir dir;
    copyData(dir);
    ProgramRun run(client_, server_.display(), dir, true);
    ASSERT_TRUE(run.waitForWindow());
    const Frame start = run.stillFrame();
    ASSERT_FALSE(start.shot.rgb.empty());

    // q: the head turns, the picture changes by itself, frame after frame.
    run.press("q");
    ASSERT_TRUE(run.waitForChange(start)) << "q did not turn the head";
    const Frame turning = run.frame();
    EXPECT_TRUE(run.waitForChange(turning)) << "the head did not go on turning";

    // w: it stops, and the picture is still again.
    run.press("w");
    const Frame stopped = run.stillFrame();
    ASSERT_FALSE(stopped.shot.rgb.empty()) << "w did not stop the head";
    sleepMs(2 * settleMs);
    EXPECT_EQ(run.frame().shot.rgb, stopped.shot.rgb);

    // Right: the head moves to the right, once.
    run.press("Right");
    ASSERT_TRUE(run.waitForChange(stopped)) << "Right did not move the head";
    const Frame moved = run.stillFrame();
    ASSERT_FALSE(moved.shot.rgb.empty());
    EXPECT_GT(moved.headColumn(), stopped.headColumn() + 2);

    run.quit();
}

// A wall image the viewer cannot load ends it at start-up, by itself, with status 0.
TEST_F(Wine, MissingOr32BitWallImageEndsItAtStartUpWithStatusZero) {
    struct Case {
        const char *name;
        bool present;
    };
    for (const Case &c : {Case{"missing", false}, Case{"32-bit", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        copyFile(std::string(ROBOT_DATA_DIR) + "/head.obj", dir.file("head.obj"));
        if (c.present) {
            // 4 x 4 pixels of 4 bytes each.
            writeFile(dir.file("wall7.bmp"), header(4, 4, 32) + std::string(size_t{64}, '\x7f'));
        }
        ProgramRun run(client_, server_.display(), dir, true);
        run.expectEndedQuietly();
    }
}

TEST_F(Wine, MissingModelShowsTheRoomAlone) {
    TempDir dir;
    copyFile(std::string(ROBOT_DATA_DIR) + "/wall7.bmp", dir.file("wall7.bmp"));
    const Frame linux = frameOf(dir, false);
    const Frame windows = frameOf(dir, true);
    expectSameFrame(windows, linux);
    EXPECT_EQ(windows.headPixels(), 0);
}

// Windows line ends: the C runtime reads the text file's CR LF as LF, so the head is the same.
TEST_F(Wine, ModelWithWindowsLineEndsGivesTheSameFrame) {
    TempDir unix, windowsDir;
    copyData(unix);
    copyData(windowsDir);
    std::string crlf;
    for (const char c : readFile(unix.file("head.obj"))) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    writeFile(windowsDir.file("head.obj"), crlf);
    const Frame linux = frameOf(unix, false);
    const Frame windows = frameOf(windowsDir, true);
    expectSameFrame(windows, linux);
    EXPECT_GT(windows.headPixels(), 1000);
}

// A Ctrl-Z byte (26) in the model file: Windows's C runtime takes it for the end of a text file,
// which Linux does not, so robot.exe shows the head read up to that byte, as the Linux build
// shows a file cut off there (a file without its end line is used up to its end).
TEST_F(Wine, CtrlZEndsTheModelFileOnWindows) {
    TempDir full, cut, marked;
    copyData(full);
    copyData(cut);
    copyData(marked);
    const std::string model = readFile(full.file("head.obj"));
    // Halfway through the face lines, at the start of a line.
    const size_t firstFace = model.find("\nf ");
    const size_t lastFace = model.rfind("\nf ");
    ASSERT_NE(firstFace, std::string::npos);
    const size_t at = model.find("\nf ", (firstFace + lastFace) / 2) + 1;
    writeFile(cut.file("head.obj"), model.substr(0, at));
    writeFile(marked.file("head.obj"), model.substr(0, at) + '\x1a' + model.substr(at));

    const Frame linuxCut = frameOf(cut, false);
    const Frame linuxMarked = frameOf(marked, false);
    const Frame windowsMarked = frameOf(marked, true);
    expectSameFrame(windowsMarked, linuxCut);
    // Half the faces show less of the head than all of them, which Linux reads past the byte
    // (the line that begins with it is ignored).
    EXPECT_LT(windowsMarked.headPixels(), linuxMarked.headPixels());
}

} // namespace
