# make run   installs what is missing, builds, starts the program
# make test  installs what is missing, builds, runs every test
# make package  builds the Debian package in the build folder
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

# Debian 12 packages the project needs to build, test and run.
PACKAGES = g++ cmake ninja-build make pkg-config \
  qt6-base-dev libgl-dev fonts-liberation2 fonts-dejavu-core \
  libgtest-dev libgmock-dev libbenchmark-dev libpolyclipping-dev libboost-dev \
  xvfb xauth x11-utils xdotool imagemagick openbox desktop-file-utils \
  clang libclang-rt-14-dev \
  locales libxcb1-dev \
  lintian appstream dpkg-dev file

.PHONY: all deps build run test check bench install package clean

all: build

deps:
	@./scripts/install-deps.sh $(PACKAGES)

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/marendo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	./scripts/test-extra.sh $(BUILD)

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package (stripped, Depends computed), left in the build folder.
package: build
	cd $(BUILD) && umask 022 && cpack -G DEB

clean:
	rm -rf $(BUILD)
