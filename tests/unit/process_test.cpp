// The tests' child-process helper, with the shell as the child: where and how it starts the
// program, what it keeps of its output, and how the program's end is seen.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

#include "files.h"
#include "process.h"

namespace {

constexpr int timeoutMs = 20000;

} // namespace

// The child runs in its directory, with DISPLAY and the variables given, found through PATH;
// its output and errors are kept apart, and its exit status is its own.
TEST(ChildProcess, RunsInItsDirectoryWithItsEnvironment) {
    const TempDir dir;
    ChildProcess child("sh",
                       {"-c", "pwd; echo \"$ROBOT_TEST_VALUE $DISPLAY\"; echo oops >&2; exit 3"},
                       dir.path(), ":77", {{"ROBOT_TEST_VALUE", "abc def"}});
    ASSERT_TRUE(child.waitForExit(timeoutMs));
    EXPECT_TRUE(child.exitedNormally());
    EXPECT_EQ(child.exitStatus(), 3);
    EXPECT_EQ(child.killedBy(), 0);
    const std::string here = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(child.standardOutput(), here + "\nabc def :77\n");
    EXPECT_EQ(child.standardError(), "oops\n");
}

// A child that does not end by itself is ended by the signal given, and waited for; the CPU
// time that it used is counted.
TEST(ChildProcess, EndsBySignalAndCountsItsCpuTime) {
    const TempDir dir;
    ChildProcess child("sh",
                       {"-c", "i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done; echo counted; "
                              "exec sleep 60"},
                       dir.path(), "");
    while (child.standardOutput().empty() && child.running()) {
        EXPECT_FALSE(child.waitForExit(10));
    }
    ASSERT_TRUE(child.running());
    child.end(SIGTERM);
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(child.exitedNormally());
    EXPECT_EQ(child.killedBy(), SIGTERM);
    EXPECT_GT(child.cpuMs(), 0.0) << "the count took CPU time";
    EXPECT_GT(child.maxResidentKb(), 0);
}
