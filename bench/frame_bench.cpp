// robot_bench: the figures that live inside one process, with Google Benchmark, in one real
// GLUT window that robot's own start-up routine (onInit) has set up and made full screen (run
// it on an X server whose screen is the size to measure):
//   alternate/MODEL   robot's frame (onDisplay) and the same-drawing replica's (replica_gl.h) drawn
//                     in turn, each timed on its own in CPU time of the whole process (the
//                     software renderer draws on several threads), so that whatever else the
//                     machine does falls on both alike; counters robot_ms, replica_ms and
//                     robot_per_replica, per frame;
//   frame/bare        a bare clear-and-swap frame, the same way;
//   load/loadModel/MODEL  reading the model file.
// MODEL is "shipped" (data/head.obj) or "full" (the full-capacity model, full_model.h), from
// the directories that the build prepares (BENCH_SHIPPED_DIR, BENCH_FULL_DIR).
//
// Repetitions, their statistics and the JSON output are Google Benchmark's own: run it with
// --benchmark_repetitions, --benchmark_enable_random_interleaving and --benchmark_out.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

#include "assets/model.h"
#include "bench_window.h"
#include "render/render.h"
#include "replica_gl.h"
#include "shell/shell.h"
#include "working_directory.h"

namespace {

// Frames drawn before timing, at each start of a benchmark: the renderer compiles what a new
// combination of state needs on its first use.
constexpr int warmUpFrames = 3;

enum class Model { Shipped, Full };

const char *modelName(Model model) {
    return model == Model::Shipped ? "shipped" : "full";
}

const char *modelDir(Model model) {
    return model == Model::Shipped ? BENCH_SHIPPED_DIR : BENCH_FULL_DIR;
}

// The model whose mesh is in the model list (display list 8) now.
Model listModel = Model::Shipped;

// Reads `model` into the store and compiles it into the model list, as the start-up routine does.
void useModel(Model model) {
    if (model != listModel) {
        const WorkingDirectory workDir(modelDir(model));
        loadModel();
        compileModelList();
        listModel = model;
    }
}

long long processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void bareBenchmark(benchmark::State &state) {
    for ([[maybe_unused]] auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
    }
}

// robot's frame and the replica's, one after the other, each timed on its own; which goes first
// changes every time, so that neither always follows the other.
void alternatingBenchmark(benchmark::State &state, Model model) {
    useModel(model);
    const auto robotFrame = [] { onDisplay(); };
    const auto replicaFrameNow = [] { replicaFrame(windowWidth, windowHeight); };
    for (int i = 0; i < warmUpFrames; i++) {
        robotFrame();
        replicaFrameNow();
    }
    long long robotNs = 0, replicaNs = 0;
    bool robotFirst = true;
    for ([[maybe_unused]] auto _ : state) {
        const long long start = processCpuNs();
        robotFirst ? robotFrame() : replicaFrameNow();
        const long long between = processCpuNs();
        robotFirst ? replicaFrameNow() : robotFrame();
        const long long end = processCpuNs();
        robotNs += robotFirst ? between - start : end - between;
        replicaNs += robotFirst ? end - between : between - start;
        robotFirst = !robotFirst;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["robot_ms"] = static_cast<double>(robotNs) / frames / 1e6;
    state.counters["replica_ms"] = static_cast<double>(replicaNs) / frames / 1e6;
    state.counters["robot_per_replica"] =
        replicaNs > 0 ? static_cast<double>(robotNs) / static_cast<double>(replicaNs) : 0.0;
}

void loadModelBenchmark(benchmark::State &state, Model model) {
    {
        const WorkingDirectory workDir(modelDir(model));
        for ([[maybe_unused]] auto _ : state) {
            loadModel();
        }
    }
    // The store now holds `model`, the list another; the next useModel puts them together.
    listModel = model == Model::Shipped ? Model::Full : Model::Shipped;
    useModel(model);
}

void registerBenchmarks() {
    benchmark::RegisterBenchmark("frame/bare", bareBenchmark)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
    for (Model model : {Model::Shipped, Model::Full}) {
        benchmark::RegisterBenchmark((std::string("alternate/") + modelName(model)).c_str(),
                                     alternatingBenchmark, model)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("load/loadModel/") + modelName(model)).c_str(),
                                     loadModelBenchmark, model)
            ->Unit(benchmark::kMillisecond);
    }
}

// robot's window and start-up, full screen; the replica's textures and (the same) model list
// beside robot's. Throws when the window does not become full screen.
void setUp(int &argc, char **argv) {
    openRobotWindow(
        &argc, argv, [] {}, onResize);
    {
        const WorkingDirectory workDir(BENCH_SHIPPED_DIR);
        onInit();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((windowWidth != glutGet(GLUT_SCREEN_WIDTH) ||
            windowHeight != glutGet(GLUT_SCREEN_HEIGHT)) &&
           std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
    }
    if (windowWidth != glutGet(GLUT_SCREEN_WIDTH) || windowHeight != glutGet(GLUT_SCREEN_HEIGHT)) {
        throw std::runtime_error("the window did not become full screen");
    }
    ReplicaData data;
    if (!readReplicaData(BENCH_SHIPPED_DIR, data)) {
        throw std::runtime_error("no replica data in " BENCH_SHIPPED_DIR);
    }
    replicaSetup(data);
    const auto glText = [](GLenum name) {
        const GLubyte *text = glGetString(name);
        return text != nullptr ? std::string(reinterpret_cast<const char *>(text)) : "?";
    };
    benchmark::AddCustomContext("renderer", glText(GL_RENDERER) + ", OpenGL " + glText(GL_VERSION));
    benchmark::AddCustomContext("window",
                                std::to_string(windowWidth) + "x" + std::to_string(windowHeight));
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    try {
        setUp(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "robot_bench: %s\n", e.what());
        return 1;
    }
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
