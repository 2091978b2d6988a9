# robot: a thin layer over CMake. Each build is a preset of CMakePresets.json (its configure
# line); each target installs the Debian packages it needs (tools/scripts/install-deps.sh GROUP,
# and no more), then forwards to a preset, a CMake target or a CTest label. `make help` lists
# the targets from the "##" line on each rule. Every variable below can be set on the command
# line, for example `make test JOBS=1` or `make run RUN_SECONDS=10`.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR     ?= build-fuzz
WEB_DIR      ?= build-web
WINDOWS_DIR  ?= build-windows
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
# Added to every configure of the desktop builds, e.g. CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=Debug.
CMAKE_FLAGS  ?=
# How long `make run` lets the viewer run where no display can be reached, seconds.
RUN_SECONDS  ?= 4
# Fuzzing time of each target in `make fuzz` and in `make check`, seconds.
FUZZ_SECONDS ?= 60
CHECK_FUZZ_SECONDS ?= 30
# The port `make web` serves the page on (0: a free one, chosen when it starts).
WEB_PORT     ?= 0
# The benchmark pieces that `make bench` runs, one after another. Each is a make target of its
# own that writes its Markdown section to $(BENCH_OUT)/TARGET.md; adding a piece is adding its
# name here.
BENCH_PIECES ?= bench-viewer bench-web bench-import bench-web-import bench-windows
BENCH_OUT    ?= $(BUILD_DIR)/bench-results
# Options for bench/viewer.py, e.g. BENCH_ARGS="--only startup,memory".
BENCH_ARGS   ?=
# Options for bench/import/run.py, e.g. BENCH_IMPORT_ARGS="--runs 10".
BENCH_IMPORT_ARGS ?=
# Starts of each build timed by `make bench-windows`.
WINDOWS_BENCH_RUNS ?= 10
# `make release` writes every artifact and their checksums here.
RELEASE_DIR  ?= $(BUILD_DIR)/release
# The Debian releases robot is built and tested on, by their code names: `make release` writes
# a package for each, `make test-package` installs each in its own release and `make check`
# runs `make test-debian` for each but the one this machine runs. A release other than this
# machine's is a system of its own, kept in /var/cache/robot/RELEASE
# (tools/scripts/debian-system.sh). RELEASE is the one `make test-debian` tests.
DEBIAN_RELEASES ?= bookworm trixie
RELEASE      ?= trixie

# The folders that the other builds write and the desktop build's tests read: the page's site
# (the folder to publish, named by web/CMakeLists.txt), and the browser tests' npm packages and
# results (web/test/CMakeLists.txt).
WEB_SITE      = $(WEB_DIR)/site
WEB_TEST_DIR  = $(BUILD_DIR)/web-test

DEPS      = tools/scripts/install-deps.sh
# This machine's release and the others of DEBIAN_RELEASES; a command run in a clone of the
# current commit in a system of release $(1) (options $(2)), its packages and screenshots copied to
# build/debian-RELEASE/; and make as run there (which looks at no other release).
THIS_RELEASE   := $(shell . /etc/os-release 2>/dev/null && echo "$$VERSION_CODENAME")
OTHER_RELEASES  = $(filter-out $(THIS_RELEASE),$(DEBIAN_RELEASES))
IN_SYSTEM       = tools/scripts/debian-system.sh $(2) --out $(BUILD_DIR)/debian-$(1) $(1)
SYSTEM_MAKE     = make DEBIAN_RELEASES= JOBS=$(JOBS)
DESKTOP   = cmake --preset default -B $(BUILD_DIR) -DROBOT_WEB_SITE=$(CURDIR)/$(WEB_SITE) \
            -DROBOT_WINDOWS_DIR=$(CURDIR)/$(WINDOWS_DIR) $(CMAKE_FLAGS)
BUILD     = cmake --build $(BUILD_DIR) -j $(JOBS)
CTEST     = ctest --output-on-failure -j $(JOBS) --test-dir
# emcc's JavaScript optimizer needs Debian's acorn, which some builds of node do not look for.
EMENV     = NODE_PATH=/usr/share/nodejs
WEB_NODE  = ROBOT_WEB_DIR=$(CURDIR)/$(WEB_SITE) ROBOT_DATA_DIR=$(CURDIR)/data \
            ROBOT_REFERENCE=$(CURDIR)/$(BUILD_DIR)/web/test/web_reference_frame \
            ROBOT_IMPORT=$(CURDIR)/$(BUILD_DIR)/robot-import \
            NODE_PATH=$(CURDIR)/$(WEB_TEST_DIR)/node_modules node

.PHONY: all help build build-sanitize build-fuzz run test check lint fuzz format clean \
        build-web web web-test-setup test-web test-web-import package test-package \
        windows test-windows release test-release test-debian \
        bench bench-viewer bench-web bench-import bench-web-import bench-windows

all: build ## The same as make build

help: ## Lists the targets, one line each
	@echo "make TARGET [VARIABLE=VALUE...]; the variables are at the top of the Makefile."
	@sed -n 's/^\([a-z][a-z0-9-]*\):.*## \(.*\)/\1|\2/p' $(firstword $(MAKEFILE_LIST)) | \
	  awk -F'|' '{ printf "  %-17s %s\n", $$1, $$2 }'

# ---------------------------------------------------------------------------------------------
# The desktop program.

build: ## Builds the viewer and whatever optional parts find their packages, in build/
	@$(DEPS) build
	$(DESKTOP)
	$(BUILD)

run: build ## Starts the viewer (without a display: a screenshot on a virtual one)
	@tools/scripts/run.sh $(BUILD_DIR) $(RUN_SECONDS)

test: ## Builds and runs the desktop program's whole test suite: what to run after every change
	@$(DEPS) build import test
	$(DESKTOP)
	$(BUILD)
	$(CTEST) $(BUILD_DIR) -LE '^(bench|web|windows)$$'

check: ## Everything CI holds: test, bench checks, sanitizers, lint, fuzz, web, package, Windows, release, test-debian
	@$(DEPS) build import test bench lint fuzz web windows wine release
	$(MAKE) --no-print-directory test
	$(CTEST) $(BUILD_DIR) -L '^bench$$'
	$(MAKE) --no-print-directory build-sanitize
	$(CTEST) $(SANITIZE_DIR)
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS)
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-web-import
	@for release in $(OTHER_RELEASES); do \
	  $(MAKE) --no-print-directory test-debian RELEASE=$$release || exit 1; done
	$(MAKE) --no-print-directory test-package
	$(MAKE) --no-print-directory test-windows
	$(MAKE) --no-print-directory test-release

build-sanitize: ## Builds everything with AddressSanitizer and UBSan, in build-sanitize/
	@$(DEPS) build import test
	cmake --preset sanitize -B $(SANITIZE_DIR) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

build-fuzz: ## Builds the fuzz targets of the two file readers and of robot-import model, in build-fuzz/
	@$(DEPS) build import fuzz
	cmake --preset fuzz -B $(FUZZ_DIR) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_model fuzz_bmp fuzz_import import_unpack \
	  robot-import

# Each file reader for FUZZ_SECONDS, failing on any finding; then robot-import model for
# FUZZ_SECONDS in fork mode, recording the library's faults, failing on any that robot-import
# does not survive with its one line.
fuzz: build-fuzz ## Fuzzes the file readers and robot-import model for FUZZ_SECONDS each
	tools/scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

lint: ## Runs clang-tidy and cppcheck on every file the two builds compile; fails on any finding
	@$(DEPS) build import test bench lint
	$(DESKTOP)
	cmake --preset sanitize -B $(SANITIZE_DIR) $(CMAKE_FLAGS)
	tools/scripts/lint.py -j $(JOBS) $(BUILD_DIR) $(SANITIZE_DIR)

format: ## Formats every C++ file with clang-format
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean: ## Removes every build folder
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WEB_DIR) $(WINDOWS_DIR)

# ---------------------------------------------------------------------------------------------
# The web page.

build-web: ## Builds the web page and the browser's robot-import; the site is build-web/site/
	@$(DEPS) build web web-import
	$(EMENV) cmake --preset web -B $(WEB_DIR)
	$(EMENV) cmake --build $(WEB_DIR) -j $(JOBS)

web: build-web ## Builds the page and serves it on 127.0.0.1 (WEB_PORT) until interrupted
	@echo "Open the http:// address below in a browser; Ctrl-C stops the server."
	@python3 -u -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_SITE)

web-test-setup: build-web ## Builds what the browser tests need beside the page; installs their npm packages
	@$(DEPS) build import test web headless
	@command -v npm >/dev/null 2>&1 || $(DEPS) npm
	$(DESKTOP)
	$(BUILD) --target robot robot-import web_reference_frame frame_probe
	mkdir -p $(WEB_TEST_DIR)
	cp web/test/package.json web/test/package-lock.json $(WEB_TEST_DIR)/
	cd $(WEB_TEST_DIR) && npm ci --no-audit --no-fund --loglevel=error

test-web: web-test-setup ## Runs the browser tests (ctest -L web): the page in Chromium, Firefox ESR and WebKitGTK
	@$(DEPS) engines
	$(CTEST) $(BUILD_DIR) -L '^web$$'

test-web-import: build-web ## Runs the importer tests with the browser's robot-import beside the native one
	@$(DEPS) build import test
	$(DESKTOP)
	$(BUILD) --target import_tests
	ROBOT_IMPORT_WASM=$(CURDIR)/$(WEB_SITE)/robot-import.js $(CTEST) $(BUILD_DIR) -L '^import$$'

# ---------------------------------------------------------------------------------------------
# The Debian package, Windows and the release.

package: ## Builds this Debian release's package, build/robot_VERSION~debN_ARCH.deb (CPack)
	@$(DEPS) build import package
	$(DESKTOP)
	$(BUILD) --target package

# The other releases' packages are tested in their own systems, where installing one changes
# nothing of this machine.
test-package: package ## Checks the package; installs and starts each release's in its system (this one's in CI)
	@$(DEPS) build import package headless
	tests/package/check-install.sh $(BUILD_DIR)
	tests/package/check-package.sh $(BUILD_DIR)
	tests/package/try-package.sh $(BUILD_DIR)
	@for release in $(OTHER_RELEASES); do \
	  $(call IN_SYSTEM,$$release) '$(SYSTEM_MAKE) test-package CI=true' || exit 1; done

# In a fresh clone of the current commit in a system of RELEASE: what a new user does (the
# screenshot of `make run` must show the head), the desktop tests, the page and its tests, and
# that release's package, installed, started and purged there. The package and the screenshots
# are copied to build/debian-RELEASE/.
test-debian: ## In a fresh Debian RELEASE system (trixie): run, test, the page and package tests
	$(call IN_SYSTEM,$(RELEASE),--fresh) ' \
	  set -e; $(SYSTEM_MAKE) run; tests/package/check-screenshot.sh build/screenshot.png; \
	  $(SYSTEM_MAKE) test; $(SYSTEM_MAKE) build-web; $(SYSTEM_MAKE) test-web; \
	  $(SYSTEM_MAKE) test-web-import; $(SYSTEM_MAKE) test-package CI=true'

windows: ## Cross-builds robot.exe and its zip with MinGW-w64, in build-windows/
	@$(DEPS) build windows wine
	tools/scripts/windows-freeglut.sh $(WINDOWS_DIR) $(JOBS)
	cmake --preset windows -B $(WINDOWS_DIR) \
	  -DFreeGLUT_DIR=$(CURDIR)/$(WINDOWS_DIR)/freeglut/lib/cmake/FreeGLUT
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target package

test-windows: windows ## Runs robot.exe's tests under Wine and checks its zip (ctest -L windows)
	@$(DEPS) build test wine
	$(DESKTOP)
	$(BUILD) --target robot wine_tests
	$(CTEST) $(BUILD_DIR) -L '^windows$$'

release: package windows build-web ## Writes every artifact (a package per Debian release) and checksums to build/release/
	@$(DEPS) release
	@for release in $(OTHER_RELEASES); do \
	  $(call IN_SYSTEM,$$release) '$(SYSTEM_MAKE) package' || exit 1; done
	tools/scripts/release.sh $(RELEASE_DIR) $(BUILD_DIR) $(WINDOWS_DIR) $(WEB_SITE) \
	  $(OTHER_RELEASES:%=$(BUILD_DIR)/debian-%)

test-release: release ## Checks the release: contents, licence, checksums, versions, the tarball builds
	tests/release/check_release.py --release $(RELEASE_DIR) --build $(BUILD_DIR) \
	  --site $(WEB_SITE) --jobs $(JOBS)

# ---------------------------------------------------------------------------------------------
# Benchmarks (docs/performance.md).

bench: ## Runs every piece of BENCH_PIECES in turn into build/bench-results/results.md
	@mkdir -p $(BENCH_OUT)
	@for piece in $(BENCH_PIECES); do $(MAKE) --no-print-directory $$piece || exit 1; done
	bench/machine.sh > $(BENCH_OUT)/results.md
	cat $(BENCH_PIECES:%=$(BENCH_OUT)/%.md) >> $(BENCH_OUT)/results.md
	@echo "make bench: written to $(BENCH_OUT)/results.md"

bench-viewer: ## The viewer beside a bare GLUT program and its replica (BENCH_ARGS="--only startup")
	@$(DEPS) build test bench
	$(DESKTOP)
	$(BUILD) --target bench_viewer
	@mkdir -p $(BENCH_OUT)
	XVFB_SCREEN=1920x1080x24 tools/scripts/with-xvfb.sh \
	  bench/viewer.py $(BENCH_ARGS) $(BUILD_DIR) $(BENCH_OUT)/$@.md

bench-web: web-test-setup ## The page beside the desktop viewer, a floor and a bare page; Lighthouse
	$(EMENV) cmake --build $(WEB_DIR) -j $(JOBS) --target robot_bare_page robot_floor_page
	ROBOT_BINARY=$(CURDIR)/$(BUILD_DIR)/robot \
	  ROBOT_SWAP_COUNTER=$(CURDIR)/$(BUILD_DIR)/bench/libframe_probe.so \
	  ROBOT_BARE_PAGE_DIR=$(CURDIR)/$(WEB_DIR)/bench-bare \
	  ROBOT_FLOOR_PAGE_DIR=$(CURDIR)/$(WEB_DIR)/bench-floor \
	  $(WEB_NODE) bench/web.js --out $(BENCH_OUT)/$@.md

bench-import: ## robot-import on a million triangles beside its libraries alone (BENCH_IMPORT_ARGS)
	@$(DEPS) build import bench-import
	$(DESKTOP)
	$(BUILD) --target robot-import import_bench_sphere import_bench_libraries import_bench_export \
	  import_bench_steps
	bench/import/run.py --build $(BUILD_DIR) --out $(BENCH_OUT)/$@.md $(BENCH_IMPORT_ARGS)

# The page's converter beside the native robot-import: its size, conversion times of a 100,000-
# triangle glTF, the importer benchmark's million-triangle sphere and STL spheres of 1, 2.5 and 5
# million triangles, the largest model.
bench-web-import: web-test-setup ## The page's converter beside the native robot-import
	$(BUILD) --target import_bench_sphere
	ROBOT_SPHERE=$(CURDIR)/$(BUILD_DIR)/bench/import/import_bench_sphere \
	  $(WEB_NODE) bench/web_import.js --out $(BENCH_OUT)/$@.md

bench-windows: release ## robot.exe's start-up under Wine beside the Linux build's; the artifacts' sizes
	@$(DEPS) build test bench wine
	$(BUILD) --target robot windows_startup
	@mkdir -p $(BENCH_OUT)
	tools/scripts/with-wine.sh $(WINDOWS_DIR) $(BUILD_DIR)/bench/windows_startup \
	  $(BUILD_DIR)/robot $(WINDOWS_DIR)/robot.exe data $(RELEASE_DIR) $(WINDOWS_BENCH_RUNS) \
	  $(BENCH_OUT)/$@.md
