# Thin wrapper around CMake; CMakePresets.json holds the real configuration.
.PHONY: setup build run test bench soak clean web web-serve web-perf

setup:
	@scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default

run: build
	./build/orvale

test: build web
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

bench: build
	./build/orvale_bench $(BENCH_ARGS)

soak: build
	ORVALE_SOAK=full ctest --preset default -L soak

# The browser build needs the native build's glyph table (tools/glyph_table).
web: build
	cmake --preset web
	cmake --build --preset web

WEB_PORT ?= 8080
web-serve: web
	node tools/web_serve.mjs build-web $(WEB_PORT)

# Main-thread busy time of the page with the clock running, beside the native program's CPU.
web-perf: web
	ctest --preset default -R '^web.install_playwright$$' --output-on-failure
	node tools/web_perf.mjs --site build-web --program build/orvale --modules build/tests/web/deps

clean:
	rm -rf build build-asan build-web
