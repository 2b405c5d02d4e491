# Thin wrapper around CMake; CMakePresets.json holds the real configuration.
# `make run` needs only the program's packages; `make test` installs what every test needs.
.PHONY: build setup setup-package setup-test configure-tests run test bench soak install package help clean

PREFIX ?= /usr/local

# The first target: plain `make` builds the program.
build: setup
	cmake --preset default
	cmake --build --preset default --target orvale

setup:
	@scripts/setup.sh run

setup-package:
	@scripts/setup.sh package

setup-test:
	@scripts/setup.sh test

run: build
	./build/orvale

# Tests and benchmarks are required from here on, so a missing library stops the configure.
configure-tests: setup-test
	cmake --preset default -DORVALE_TESTS=ON

test: configure-tests
	cmake --build --preset default
	ctest --preset default
	cmake --preset asan -DORVALE_TESTS=ON
	cmake --build --preset asan
	ctest --preset asan

BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

bench: configure-tests
	cmake --build --preset default --target orvale_bench
	./build/orvale_bench $(BENCH_ARGS)

soak: configure-tests
	cmake --build --preset default
	ORVALE_SOAK=full ctest --test-dir build -L soak --output-on-failure --no-tests=error

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the program, desktop entry, icons, metainfo,
# man page and licences.
install: build
	cmake --build --preset default --target orvale_install_files
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# build/orvale_<version>_amd64.deb
package: setup-package build
	cmake --build --preset default --target orvale_install_files
	cd build && cpack

help:
	@echo "make [build]   set-up (program packages only) and build build/orvale"
	@echo "make run       the same, then start the program"
	@echo "make test      set-up of every test tool, build everything, run every test (normal and sanitizer builds)"
	@echo "make bench     the benchmarks, build/orvale_bench"
	@echo "make soak      the long reliability runs"
	@echo "make install   install under PREFIX (default /usr/local), honouring DESTDIR"
	@echo "make package   build/orvale_<version>_amd64.deb"
	@echo "make clean     remove the build folders"

clean:
	rm -rf build build-asan
