// The real program driven by real key events: letters start and stop the head's spin, Shift
// does not matter, the Up arrow moves the head towards the back wall, and Esc ends it with
// status 0. It prints nothing throughout.
#include <gtest/gtest.h>

#include "glmath.h"
#include "robot_run.h"

namespace {

// Time between two screenshots that must agree for the picture to count as still, milliseconds:
// several frames.
constexpr int settleMs = 300;
// How long the picture may take to change or to come to rest after keys, milliseconds. The
// tests wait for what the keys do rather than a fixed time, so a busy machine only makes them
// slower.
constexpr int reactTimeoutMs = 20000;
// Pixels that change between two screenshots of a turning head, at the least.
constexpr long turningPixels = 200;

struct HeadOnScreen {
    long pixels = 0;
    int top = 1 << 30, bottom = -1;
    int left = 1 << 30, right = -1;
    // Screen column halfway between the head's leftmost and rightmost pixels.
    double middle() const { return (left + right) / 2.0; }
};

HeadOnScreen findHead(const Screenshot &shot) {
    HeadOnScreen head;
    for (int y = 0; y < shot.height; y++) {
        for (int x = 0; x < shot.width; x++) {
            if (isLitHead(shot.at(x, y))) {
                head.pixels++;
                head.top = std::min(head.top, y);
                head.bottom = std::max(head.bottom, y);
                head.left = std::min(head.left, x);
                head.right = std::max(head.right, x);
            }
        }
    }
    return head;
}

class Keys : public testing::Test {
  protected:
    void SetUp() override {
        run.start(ROBOT_DATA_DIR);
        window = run.waitForFullScreenWindow();
        ASSERT_NE(window, None);
        ASSERT_TRUE(waitUntilStill()) << "the first frames settle";
    }

    // Two screenshots a few frames apart: how many pixels differ.
    long changeOverTime() {
        const Screenshot before = run.client().screenshot();
        sleepMs(settleMs);
        return before.differingPixels(run.client().screenshot());
    }

    // Waits until two screenshots a few frames apart are the same; false if the picture is
    // still changing after reactTimeoutMs.
    bool waitUntilStill() {
        for (int waited = 0; waited < reactTimeoutMs; waited += settleMs) {
            if (changeOverTime() == 0) {
                return true;
            }
        }
        return false;
    }

    // Waits until the head turns: two screenshots a few frames apart differ in more than
    // turningPixels pixels. False if it does not within reactTimeoutMs.
    bool waitUntilTurning() {
        for (int waited = 0; waited < reactTimeoutMs; waited += settleMs) {
            if (changeOverTime() > turningPixels) {
                return true;
            }
        }
        return false;
    }

    // Waits until the picture differs from `from` and has then come to rest: what keys that
    // move the head (and start no spin) have done once the program has taken them all.
    Screenshot waitUntilMovedAndStill(const Screenshot &from) {
        for (int waited = 0; waited < reactTimeoutMs; waited += settleMs) {
            Screenshot now = run.client().screenshot();
            if (now.differingPixels(from) > 0 && waitUntilStill()) {
                return run.client().screenshot();
            }
            sleepMs(settleMs);
        }
        ADD_FAILURE() << "the picture did not change and come to rest";
        return run.client().screenshot();
    }

    void press(const std::string &key, bool shift = false) {
        run.client().pressKey(window, key, shift);
    }

    // Esc ends the program with status 0, and it has printed nothing.
    void quitAndCheck() {
        run.client().pressKey(window, "Escape");
        run.expectEndedQuietly();
    }

    RobotRun run;
    Window window = None;
};

} // namespace

TEST_F(Keys, LettersStartAndStopTheSpin) {
    ASSERT_GT(findHead(run.client().screenshot()).pixels, 1000) << "the head is in view";
    EXPECT_EQ(changeOverTime(), 0) << "still before any key";

    const struct {
        const char *key;
        bool shift;
        bool turning;
    } steps[] = {{"q", false, true}, {"w", false, false}, {"q", true, true},  {"w", true, false},
                 {"e", false, true}, {"w", false, false}, {"a", false, true}, {"s", false, false},
                 {"x", true, true},  {"c", true, false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.shift ? "Shift+" : "") + step.key);
        press(step.key, step.shift);
        if (step.turning) {
            EXPECT_TRUE(waitUntilTurning()) << "the head turns";
        } else {
            EXPECT_TRUE(waitUntilStill()) << "the head stands still";
        }
    }
    quitAndCheck();
}

// Twenty presses of Up take the head from 30 to 50 units in front of the viewer: it looks
// 30/50 as tall and (30/50)^2 as large.
TEST_F(Keys, UpArrowMovesTheHeadTowardsTheBackWall) {
    const Screenshot start = run.client().screenshot();
    const HeadOnScreen before = findHead(start);
    ASSERT_GT(before.pixels, 1000);
    for (int i = 0; i < 20; i++) {
        run.client().pressKey(window, "Up");
    }
    const HeadOnScreen after = findHead(waitUntilMovedAndStill(start));
    ASSERT_GT(after.pixels, 100);

    const double heightRatio =
        static_cast<double>(after.bottom - after.top) / (before.bottom - before.top);
    const double areaRatio = static_cast<double>(after.pixels) / static_cast<double>(before.pixels);
    EXPECT_NEAR(heightRatio, 30.0 / 50.0, 0.08);
    EXPECT_NEAR(areaRatio, 0.36, 0.12);
    quitAndCheck();
}

// Ten presses of Left, then twenty of Right, move the head one unit a press across the view, by
// as many pixels as the projection gives its centre (30 units in front of the viewer) for an
// offset of 10 units to either side.
TEST_F(Keys, LeftAndRightArrowsMoveTheHeadSideways) {
    const Screenshot startShot = run.client().screenshot();
    const HeadOnScreen start = findHead(startShot);
    ASSERT_GT(start.pixels, 1000);
    const WindowGeometry window = run.client().geometry(this->window);
    const Mat4 projection = perspective(70.0, static_cast<double>(window.width) / window.height,
                                        static_cast<double>(0.1f), 300.0);
    const auto column = [&](double x) {
        return toWindow(projection * Vec4{x, 4.9, -30, 1}, window.width, window.height).x;
    };
    const double shift = column(10) - column(0);
    ASSERT_GT(shift, 100) << "a shift that shows";

    for (int i = 0; i < 10; i++) {
        run.client().pressKey(this->window, "Left");
    }
    const Screenshot leftShot = waitUntilMovedAndStill(startShot);
    const HeadOnScreen left = findHead(leftShot);
    for (int i = 0; i < 20; i++) {
        run.client().pressKey(this->window, "Right");
    }
    const HeadOnScreen right = findHead(waitUntilMovedAndStill(leftShot));

    EXPECT_NEAR(left.middle() - start.middle(), -shift, 0.1 * shift);
    EXPECT_NEAR(right.middle() - start.middle(), shift, 0.1 * shift);
    // Sideways only: the head keeps its height on the screen.
    EXPECT_NEAR(left.bottom - left.top, start.bottom - start.top, 3);
    EXPECT_NEAR(right.bottom - right.top, start.bottom - start.top, 3);
    quitAndCheck();
}
