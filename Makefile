# Thin wrapper around CMake; CMakePresets.json holds the real configuration.
.PHONY: setup build run test bench soak docs clean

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

soak: build
	ORVALE_SOAK=full ctest --preset default -L soak

# Every picture of the README and docs/GUIDE.md, drawn again by the program.
docs: build
	./build/docs_pictures --out docs

clean:
	rm -rf build build-asan
