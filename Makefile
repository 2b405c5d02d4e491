# Thin wrapper around CMake; CMakePresets.json holds the real configuration.
.PHONY: setup build run test bench perf soak clean

setup:
	@scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default

run: build
	./build/orvale

test: build
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

bench: build
	./build/orvale_bench $(BENCH_ARGS)

# tools/perf.sh: CPU of the program and the X server, frames/s, wake-ups and memory of the
# running program; PERF_PROGRAMS lists more programs to measure beside it in the same run.
perf: build
	tools/perf.sh build/orvale $(PERF_PROGRAMS)

soak: build
	ORVALE_SOAK=full ctest --preset default -L soak

clean:
	rm -rf build build-asan
