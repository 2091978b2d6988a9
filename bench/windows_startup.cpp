// windows_startup: the Windows build's start-up to its first frame under Wine, beside the Linux
// build's, in one run on one private Xvfb; and the sizes of the release's artifacts. Writes a
// Markdown section (`make bench-windows`).
//
// Usage: windows_startup ROBOT ROBOT_EXE DATA_DIR RELEASE_DIR RUNS OUT.md
//        (WINEPREFIX names the Wine prefix, which must exist, and the benchmark's own.)
//
// A run starts the program in a folder with the shipped files and polls the screen until the
// head's green shows (in the first window, 500 x 500, or full screen, whichever is drawn first):
// the time from starting the process to that screenshot is its start-up. Then Esc ends it. Nothing
// is preloaded into the programs (a probe in Wine's processes would time Wine's own GLX calls), so
// both builds are timed alike, from outside, to within the poll's few milliseconds. robot.exe is
// timed twice: with Wine's server started afresh by each run (as the first program of a session
// starts), and with a server kept running (`wineserver -p`) as later ones find it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "xclient.h"
#include "xserver.h"

namespace {

// Green pixels on the screen that mean the head is drawn (it covers thousands).
constexpr long headPixels = 200;
constexpr int timeoutMs = 60000;
constexpr char screenGeometry[] = "1280x1024x24";

Environment wineEnvironment() {
    return {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

using Clock = std::chrono::steady_clock;

// Pixels of the lit head on the screen.
long greenPixels(XClient &client) {
    const Screenshot shot = client.screenshot();
    long count = 0;
    for (size_t at = 0; at < shot.rgb.size(); at += 3) {
        count += isLitHead(&shot.rgb[at]) ? 1 : 0;
    }
    return count;
}

void runToEnd(const std::string &program, const std::vector<std::string> &args) {
    ChildProcess tool(program, args, ".", "", wineEnvironment());
    if (!tool.waitForExit(timeoutMs)) {
        tool.kill();
    }
}

// One start: milliseconds from starting the process to the first frame; -1 on timeout.
double startOnce(XClient &client, const std::string &display, const std::string &dir,
                 bool windows) {
    const auto start = Clock::now();
    ChildProcess program(windows ? "wine" : dir + "/robot",
                         windows ? std::vector<std::string>{"robot.exe"}
                                 : std::vector<std::string>{},
                         dir, display, windows ? wineEnvironment() : Environment{});
    double ms = -1;
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
        if (greenPixels(client) >= headPixels) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        sleepMs(1);
    }
    const Window window = client.findWindow("ROBOT", timeoutMs);
    if (window != None) {
        client.pressKey(window, "Escape");
    }
    if (!program.waitForExit(timeoutMs)) {
        program.kill();
    }
    // The screen empty again before the next start.
    sleepMs(200);
    return ms;
}

struct Series {
    std::string name;
    std::vector<double> ms;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    }
};

std::string fixed(double value, int decimals) {
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 7) {
        std::fputs("Usage: windows_startup ROBOT ROBOT_EXE DATA_DIR RELEASE_DIR RUNS OUT.md\n",
                   stderr);
        return 2;
    }
    // The benchmark ends every Wine process of its prefix: never those of the user's own.
    const char *prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') {
        std::fputs("windows_startup: WINEPREFIX must name a Wine prefix of the benchmark's own\n",
                   stderr);
        return 2;
    }
    const int runs = std::max(1, static_cast<int>(std::strtol(argv[5], nullptr, 10)));
    TempDir dir;
    for (const char *name : {"head.obj", "wall7.bmp"}) {
        copyFile(std::string(argv[3]) + "/" + name, dir.file(name));
    }
    copyFile(argv[1], dir.file("robot"));
    std::filesystem::permissions(dir.file("robot"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    copyFile(argv[2], dir.file("robot.exe"));

    XServer server(screenGeometry);
    XClient client(server.display());
    Series linux{"robot (Linux build)", {}};
    Series cold{"robot.exe under Wine, its server started by each run", {}};
    Series warm{"robot.exe under Wine, its server kept running", {}};
    // One start of each first, not timed: the files in the page cache, Mesa's shader cache.
    startOnce(client, server.display(), dir.path(), false);
    startOnce(client, server.display(), dir.path(), true);
    runToEnd("wineserver", {"-k"});
    for (int run = 0; run < runs; run++) {
        linux.ms.push_back(startOnce(client, server.display(), dir.path(), false));
        cold.ms.push_back(startOnce(client, server.display(), dir.path(), true));
        runToEnd("wineserver", {"-w"});
    }
    ChildProcess persistent("wineserver", {"-p", "-f"}, ".", "", wineEnvironment());
    sleepMs(500);
    for (int run = 0; run < runs; run++) {
        warm.ms.push_back(startOnce(client, server.display(), dir.path(), true));
    }
    runToEnd("wineserver", {"-k"});
    persistent.waitForExit(timeoutMs);

    std::ostringstream out;
    out << "## Windows build and release\n\n"
        << "Start-up to the first frame (from starting the process to the screenshot that first "
        << "shows the head), " << runs
        << " runs of each, in turn, on one Xvfb (1280 x 1024), after one start of each not "
        << "timed; milliseconds:\n\n"
        << "| program | median | min | max |\n|---|---|---|---|\n";
    for (const Series *s : {&linux, &cold, &warm}) {
        const auto [low, high] = std::minmax_element(s->ms.begin(), s->ms.end());
        out << "| " << s->name << " | " << fixed(s->median(), 0) << " | " << fixed(*low, 0) << " | "
            << fixed(*high, 0) << " |\n";
    }
    out << "\nWine adds " << fixed(warm.median() - linux.median(), 0)
        << " ms to the Linux build's start-up with its server running, and "
        << fixed(cold.median() - linux.median(), 0) << " ms when each run starts the server.\n\n"
        << "The release's artifacts (`make release`):\n\n| file | bytes | KiB |\n|---|---|---|\n";
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(argv[4])) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        const auto bytes = std::filesystem::file_size(file);
        out << "| `" << file.filename().string() << "` | " << bytes << " | "
            << fixed(static_cast<double>(bytes) / 1024.0, 0) << " |\n";
    }
    out << "\n";
    std::ofstream(argv[6]) << out.str();
    std::fputs(out.str().c_str(), stdout);
    for (const Series *s : {&linux, &cold, &warm}) {
        if (std::find(s->ms.begin(), s->ms.end(), -1.0) != s->ms.end()) {
            std::fprintf(stderr, "windows_startup: %s: a run showed no frame\n", s->name.c_str());
            return 1;
        }
    }
    return 0;
}
