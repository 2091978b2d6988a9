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
# The benchmark pieces that `make bench` runs, one after another. Each is a make target of its
# own that writes its Markdown section to $(BENCH_OUT)/TARGET.md; adding a piece is adding its
# name here.
BENCH_PIECES ?= bench-viewer bench-web bench-import bench-web-import bench-windows
# Options for bench/viewer.py, e.g. BENCH_ARGS="--only startup,memory".
BENCH_ARGS   ?=
# Options for bench/import/run.py, e.g. BENCH_IMPORT_ARGS="--runs 10".
BENCH_IMPORT_ARGS ?=
# The web page: its build folder, build type, and the port `make web` serves it on (0: a free
# one, chosen when it starts). The build writes the site, and only the site, into WEB_SITE (a
# folder web/CMakeLists.txt names), the folder to publish. The browser tests' npm packages and
# results go into WEB_TEST_DIR.
WEB_DIR        ?= build-web
WEB_SITE        = $(WEB_DIR)/site
WEB_BUILD_TYPE ?= Release
WEB_PORT       ?= 0
WEB_TEST_DIR   ?= $(BUILD_DIR)/web-test

# Windows: robot.exe cross-built with MinGW-w64 into WINDOWS_DIR, with freeglut built there from
# Debian's source as a static library; the Wine prefix of its tests lives there too.
WINDOWS_DIR        ?= build-windows
WINDOWS_BUILD_TYPE ?= Release
# Starts of each build timed by `make bench-windows`.
WINDOWS_BENCH_RUNS ?= 10
# `make release` writes every artifact and their checksums here.
RELEASE_DIR        ?= $(BUILD_DIR)/release

CONFIGURE = cmake -S . -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
CTEST     = ctest --output-on-failure -j $(JOBS) --test-dir
DEPS      = tools/install-deps.sh
# emcc's JavaScript optimizer needs Debian's acorn, which some builds of node do not look for.
EMENV     = NODE_PATH=/usr/share/nodejs

.PHONY: all build build-sanitize build-fuzz run test check lint fuzz bench bench-viewer bench-import \
        format clean build-web web web-test-setup test-web bench-web package test-package \
        windows test-windows release test-release bench-windows test-web-import bench-web-import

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
# sanitizers, the static analysis, each fuzz target for CHECK_FUZZ_SECONDS, the web page's
# browser tests, the browser's robot-import against the native one, the package's tests,
# robot.exe's tests under Wine, and the release's.
check:
	@$(DEPS) build import test bench lint fuzz web windows wine release
	$(MAKE) --no-print-directory test
	$(CTEST) $(BUILD_DIR) -L bench
	$(MAKE) --no-print-directory build-sanitize
	$(CTEST) $(SANITIZE_DIR)
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS)
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-web-import
	$(MAKE) --no-print-directory test-package
	$(MAKE) --no-print-directory test-windows
	$(MAKE) --no-print-directory test-release

# The web page: the same viewer built with emscripten in $(WEB_DIR)/; the static site it makes
# is $(WEB_SITE)/.
build-web:
	@$(DEPS) build web web-import
	$(EMENV) emcmake cmake -S . -B $(WEB_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(WEB_BUILD_TYPE)
	$(EMENV) cmake --build $(WEB_DIR) -j $(JOBS)

# Builds the page and serves it on 127.0.0.1 until interrupted; the server prints the address.
web: build-web
	@echo "Open the http:// address below in a browser; Ctrl-C stops the server."
	@python3 -u -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_SITE)

# What the browser tests and the page's benchmark need beside the page: the desktop viewer, the
# desktop frames' program and the swap counter, and playwright-core, installed exactly as web/test/package-lock.json pins it.
# The converter's tests and benchmark also need the native robot-import, and ImageMagick (from
# the headless group) for the JPEG they drop.
web-test-setup: build-web
	@$(DEPS) build import test web headless
	@command -v npm >/dev/null 2>&1 || $(DEPS) npm
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target robot robot-import web_reference_frame frame_probe
	mkdir -p $(WEB_TEST_DIR)
	cp web/test/package.json web/test/package-lock.json $(WEB_TEST_DIR)/
	cd $(WEB_TEST_DIR) && npm ci --no-audit --no-fund --loglevel=error

WEB_NODE = ROBOT_WEB_DIR=$(CURDIR)/$(WEB_SITE) ROBOT_DATA_DIR=$(CURDIR)/data \
	ROBOT_REFERENCE=$(CURDIR)/$(BUILD_DIR)/tests/web_reference_frame \
	ROBOT_IMPORT=$(CURDIR)/$(BUILD_DIR)/robot-import \
	NODE_PATH=$(CURDIR)/$(WEB_TEST_DIR)/node_modules node

# The browser tests: the page in headless Chromium, held to the desktop program's frames.
test-web: web-test-setup
	ROBOT_WEB_OUT=$(CURDIR)/$(WEB_TEST_DIR)/results $(WEB_NODE) --test \
	  web/test/page.test.js web/test/convert.test.js web/test/big.test.js

# The browser's robot-import against the native one: the importer tests once more, each of
# their conversions run by the WebAssembly build too (under node) and compared byte for byte:
# output file, messages, exit status.
test-web-import: build-web
	@$(DEPS) build import test
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target import_tests
	ROBOT_IMPORT_WASM=$(CURDIR)/$(WEB_SITE)/robot-import.js $(CTEST) $(BUILD_DIR) -L '^import$$'

# The page's figures beside the desktop viewer's: download, first frame, frame rate, CPU; and
# its first frame beside a bare page (built here, in $(WEB_DIR)/bench-bare/, not in the site).
bench-web: web-test-setup
	$(EMENV) cmake --build $(WEB_DIR) -j $(JOBS) --target robot_bare_page
	ROBOT_BINARY=$(CURDIR)/$(BUILD_DIR)/robot \
	  ROBOT_SWAP_COUNTER=$(CURDIR)/$(BUILD_DIR)/bench/libframe_probe.so \
	  ROBOT_BARE_PAGE_DIR=$(CURDIR)/$(WEB_DIR)/bench-bare \
	  $(WEB_NODE) bench/web.js --out $(BENCH_OUT)/$@.md

# The page's converter beside the native robot-import: its size, conversion times of a 100,000-
# triangle glTF, the importer benchmark's million-triangle sphere and STL spheres of 1, 2.5 and 5
# million triangles, the largest model.
bench-web-import: web-test-setup
	cmake --build $(BUILD_DIR) -j $(JOBS) --target import_bench_sphere
	ROBOT_SPHERE=$(CURDIR)/$(BUILD_DIR)/bench/import/import_bench_sphere \
	  $(WEB_NODE) bench/web_import.js --out $(BENCH_OUT)/$@.md

# Benchmarks: every piece of BENCH_PIECES in turn (never side by side, which would time each
# other), then $(BENCH_OUT)/results.md: the machine, and each piece's section.
bench:
	@mkdir -p $(BENCH_OUT)
	@for piece in $(BENCH_PIECES); do $(MAKE) --no-print-directory $$piece || exit 1; done
	bench/machine.sh > $(BENCH_OUT)/results.md
	cat $(BENCH_PIECES:%=$(BENCH_OUT)/%.md) >> $(BENCH_OUT)/results.md
	@echo "make bench: written to $(BENCH_OUT)/results.md"

# The viewer's piece: robot's start-up, memory, cadence, instructions and frame cost, each
# beside a bare GLUT program and one that makes exactly robot's OpenGL calls (bench/viewer.py),
# on a private full-screen-sized Xvfb.
bench-viewer:
	@$(DEPS) build test bench
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_viewer
	@mkdir -p $(BENCH_OUT)
	XVFB_SCREEN=1920x1080x24 tools/with-xvfb.sh \
	  bench/viewer.py $(BENCH_ARGS) $(BUILD_DIR) $(BENCH_OUT)/$@.md

# The Debian package, $(BUILD_DIR)/robot_VERSION_ARCH.deb, built by CPack from the install rules
# (`cmake --install` installs the same files).
package:
	@$(DEPS) build import package
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package

# The installed tree and the package: lintian, contents, dependencies. In CI (CI=true) also
# installs the package, starts robot from its menu entry on a virtual X server, looks at the
# screen, and purges the package again.
test-package: package
	@$(DEPS) build import package headless
	tests/package/check-install.sh $(BUILD_DIR)
	tests/package/check-package.sh $(BUILD_DIR)
	tests/package/try-package.sh $(BUILD_DIR)

# The importer's benchmark: robot-import model on a sphere of a million triangles, beside the
# libraries alone on the same file (time and peak memory). Writes $(BENCH_OUT)/$@.md;
# `make bench-import BENCH_IMPORT_ARGS="--runs 10"` times more runs.
bench-import:
	@$(DEPS) build import bench-import
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target robot-import import_bench_sphere import_bench_libraries import_bench_steps
	bench/import/run.py --build $(BUILD_DIR) --out $(BENCH_OUT)/$@.md $(BENCH_IMPORT_ARGS)

# ---------------------------------------------------------------------------------------------
# Windows and the release.

# The version, from project() in CMakeLists.txt: the one place it is written.
VERSION := $(shell sed -n 's/^project.robot VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DEB_ARCH = $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
WINDOWS_CONFIGURE = cmake -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(WINDOWS_BUILD_TYPE) \
	-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/windows/mingw-w64-x86_64.cmake
WINDOWS_GLUT = $(CURDIR)/$(WINDOWS_DIR)/freeglut
WINDOWS_ZIP  = $(WINDOWS_DIR)/robot-$(VERSION)-windows-x86_64.zip
# Wine, for robot.exe's tests and benchmark: a prefix of its own inside the build folder, quiet,
# without its offers to install Mono and Gecko. The prefix is made once (several seconds) with
# no display, and every Wine process it started is waited for.
WINE_ENV    = WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE_PREFIX = @test -f $(WINDOWS_DIR)/wine/system.reg || \
	{ $(WINE_ENV) DISPLAY= wineboot -i && $(WINE_ENV) wineserver -w; }

# robot.exe and $(WINDOWS_ZIP): freeglut's source from Debian's archive (without touching the
# system's apt configuration) cross-built as a static library, then the viewer against it.
# MinGW-w64 builds it, and Wine, installed with it, runs it (wine build-windows/robot.exe).
windows:
	@$(DEPS) build windows wine
	glut_source=$$(tools/debian-source.sh $(WINDOWS_DIR)/source freeglut) && \
	  $(WINDOWS_CONFIGURE) -S "$$glut_source" -B $(WINDOWS_DIR)/freeglut-build \
	    -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
	    -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_INSTALL_PREFIX=$(WINDOWS_GLUT)
	cmake --build $(WINDOWS_DIR)/freeglut-build -j $(JOBS)
	cmake --install $(WINDOWS_DIR)/freeglut-build > /dev/null
	$(WINDOWS_CONFIGURE) -S . -B $(WINDOWS_DIR) -DFreeGLUT_DIR=$(WINDOWS_GLUT)/lib/cmake/FreeGLUT
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target package

# robot.exe under Wine on Xvfb (a prefix in $(WINDOWS_DIR)/wine, every Wine process ended after
# each test), held to the Linux build's frames; then the zip's contents and robot.exe's
# subsystem, imports and icon.
test-windows: windows
	@$(DEPS) build test wine
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target robot wine_tests
	tests/windows/check_zip.py $(WINDOWS_ZIP) $(WINDOWS_DIR)/robot.exe
	$(WINE_PREFIX)
	ROBOT_EXE=$(CURDIR)/$(WINDOWS_DIR)/robot.exe $(WINE_ENV) $(BUILD_DIR)/tests/wine_tests

# The Windows piece of `make bench`: robot.exe's start-up to its first frame under Wine beside
# the Linux build's, in one run, and the sizes of the release's artifacts.
bench-windows: release
	@$(DEPS) build test bench wine
	cmake --build $(BUILD_DIR) -j $(JOBS) --target robot windows_startup
	@mkdir -p $(BENCH_OUT)
	$(WINE_PREFIX)
	$(WINE_ENV) $(BUILD_DIR)/bench/windows_startup $(BUILD_DIR)/robot $(WINDOWS_DIR)/robot.exe \
	  data $(RELEASE_DIR) $(WINDOWS_BENCH_RUNS) $(BENCH_OUT)/$@.md

# Every artifact of version $(VERSION) into $(RELEASE_DIR): the Debian package, the Windows zip,
# the web page's site with LICENSE, the committed source, and their SHA-256 checksums.
release: package windows build-web
	@$(DEPS) release
	rm -rf $(RELEASE_DIR) && mkdir -p $(RELEASE_DIR)/web/robot-$(VERSION)-web
	cp $(BUILD_DIR)/robot_$(VERSION)_$(DEB_ARCH).deb $(WINDOWS_ZIP) $(RELEASE_DIR)/
	cp -R $(WEB_SITE)/. LICENSE $(RELEASE_DIR)/web/robot-$(VERSION)-web/
	cd $(RELEASE_DIR)/web && cmake -E tar cf ../robot-$(VERSION)-web.zip --format=zip \
	  robot-$(VERSION)-web
	rm -rf $(RELEASE_DIR)/web
	git archive --format=tar.gz --prefix=robot-$(VERSION)/ -o $(RELEASE_DIR)/robot-$(VERSION).tar.gz HEAD
	cd $(RELEASE_DIR) && sha256sum robot_$(VERSION)_$(DEB_ARCH).deb \
	  robot-$(VERSION)-windows-x86_64.zip robot-$(VERSION)-web.zip robot-$(VERSION).tar.gz > SHA256SUMS
	@echo "make release: written to $(RELEASE_DIR)/"

# Each artifact's contents and licence, the checksums, the version everywhere, and that the
# source tarball alone configures and builds robot with plain CMake.
test-release: release
	tests/release/check_release.py --release $(RELEASE_DIR) --build $(BUILD_DIR) \
	  --site $(WEB_SITE) --jobs $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WEB_DIR) $(WINDOWS_DIR)
