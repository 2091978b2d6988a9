# robot: set-up, build, run and test, as a thin layer over CMake. Every variable below can be
# set on the command line, for example `make test JOBS=1` or `make run RUN_SECONDS=10`.
# Each target installs the Debian packages it needs (tools/install-deps.sh), and no more.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
BUILD_TYPE   ?= RelWithDebInfo
GENERATOR    ?= Ninja
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
RUN_SECONDS  ?= 4
CMAKE_FLAGS  ?=
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
# Fuzzing time of each target in `make check`.
CHECK_FUZZ_SECONDS ?= 30
BENCH_OUT    ?= $(BUILD_DIR)/bench-results
BENCH_ARGS   ?=
BENCH_IMPORT_ARGS ?=

CONFIGURE = cmake -S . -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
CTEST     = ctest --output-on-failure -j $(JOBS) --test-dir
DEPS      = tools/install-deps.sh

.PHONY: all build build-sanitize build-fuzz run test check lint fuzz bench bench-import format clean

all: build

# The viewer (and whatever optional parts find their packages installed).
build:
	@$(DEPS) build
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The same build with AddressSanitizer and UndefinedBehaviorSanitizer.
build-sanitize:
	@$(DEPS) build import test
	$(CONFIGURE) -B $(SANITIZE_DIR) -DROBOT_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

# The fuzz targets of the two file readers: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer.
build-fuzz:
	@$(DEPS) build fuzz
	$(CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DROBOT_FUZZ=ON -DROBOT_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_model fuzz_bmp

# Fuzzes each file reader for FUZZ_SECONDS; fails on any finding.
fuzz: build-fuzz
	tools/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# clang-tidy and cppcheck on every file that the two builds compile; fails on any finding.
# Needs the builds configured only, not built.
lint:
	@$(DEPS) build import test bench lint
	$(CONFIGURE) -B $(BUILD_DIR)
	$(CONFIGURE) -B $(SANITIZE_DIR) -DROBOT_SANITIZE=ON
	tools/lint.py -j $(JOBS) $(BUILD_DIR) $(SANITIZE_DIR)

# Starts the viewer; without an X display, takes a screenshot on a virtual one instead.
run: build
	@tools/run.sh $(BUILD_DIR) $(RUN_SECONDS)

# What to run after every change: the normal build and the desktop program's whole test suite
# (unit, GL, import and end-to-end tests). Every test that needs an X server starts a virtual
# one (Xvfb) of its own.
test:
	@$(DEPS) build import test
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(CTEST) $(BUILD_DIR) -LE bench

# Everything CI holds: `make test`, the benchmarks' own checks, the whole suite again under the
# sanitizers, the static analysis, and each fuzz target for CHECK_FUZZ_SECONDS.
check:
	@$(DEPS) build import test bench lint fuzz
	$(MAKE) --no-print-directory test
	$(CTEST) $(BUILD_DIR) -L bench
	$(MAKE) --no-print-directory build-sanitize
	$(CTEST) $(SANITIZE_DIR)
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS)

# Benchmarks: start-up, frame cost, cadence, memory and loading, each beside a bare GLUT program
# and a program that makes exactly robot's OpenGL calls. Writes $(BENCH_OUT)/results.md. Parts
# and rounds can be chosen, e.g. `make bench BENCH_ARGS="--only startup --rounds 30"`.
bench:
	@$(DEPS) build import test bench
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(BUILD_DIR)/bench/robot_bench_run --out $(BENCH_OUT) $(BENCH_ARGS)
	$(MAKE) --no-print-directory bench-import

# The importer's benchmark: robot-import model on a sphere of a million triangles, beside the
# libraries alone on the same file (time and peak memory). Writes $(BENCH_OUT)/import.md;
# `make bench-import BENCH_IMPORT_ARGS="--runs 10"` times more runs.
bench-import:
	@$(DEPS) build import bench-import
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target robot-import import_bench_sphere import_bench_libraries
	bench/import/run.py --build $(BUILD_DIR) --out $(BENCH_OUT) $(BENCH_IMPORT_ARGS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
