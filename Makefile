# make run   installs what running needs, builds the program, starts it
# make test  installs what testing needs too, builds everything, runs every test
# make package  builds the Debian package in the build folder
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

# Debian 12 packages the program needs to build and run.
RUN_PACKAGES = g++ cmake ninja-build make pkg-config \
  qt6-base-dev libgl-dev libxcb1-dev libmpfr-dev libexpat1-dev libboost-dev \
  fonts-liberation2 fonts-dejavu-core
# What the tests and benchmarks add: GoogleTest, Google Benchmark and the
# libraries it compares with, X servers and tools for the window under X,
# clang for the fuzz targets, the locales of the locale tests, the checkers
# and renderers of the pictures (an XML checker, an SVG renderer, a browser,
# PNG reading), and the package's checkers.
TEST_PACKAGES = libgtest-dev libgmock-dev libbenchmark-dev libpolyclipping-dev \
  xvfb xauth x11-utils xdotool imagemagick openbox desktop-file-utils \
  clang libclang-rt-14-dev \
  locales \
  libxml2-utils librsvg2-bin chromium libpng-dev \
  lintian appstream dpkg-dev file

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-run build run test check bench install package clean

all: build

deps-run:
	@./scripts/install-deps.sh $(RUN_PACKAGES)

deps:
	@./scripts/install-deps.sh $(RUN_PACKAGES) $(TEST_PACKAGES)

# The program alone; a build folder made here builds no tests until make test.
run: deps-run
	@[ -f $(BUILD)/build.ninja ] || $(CONFIGURE) -DMARENDO_TESTS=OFF -DMARENDO_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target marendo
	$(BUILD)/app/marendo

# Everything, the tests and benchmarks included (configured again when the
# folder was made by make run).
build: deps
	@grep -q '^MARENDO_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null && \
	  grep -q '^MARENDO_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	  $(CONFIGURE) -DMARENDO_TESTS=ON -DMARENDO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	JOBS=$(JOBS) ./scripts/test-extra.sh $(BUILD)

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package (stripped, Depends computed), left in the build folder.
package: build
	cd $(BUILD) && umask 022 && cpack -G DEB

clean:
	rm -rf $(BUILD)
