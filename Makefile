# Thin wrapper around CMake; CMakePresets.json holds the real configuration.
# `make run` needs only the program's packages; `make test` installs what every test needs.
.PHONY: build setup setup-package setup-report setup-test configure-tests run test bench perf soak docs install package web web-serve web-perf report help clean

PREFIX ?= /usr/local

# The first target: plain `make` builds the program.
build: setup
	cmake --preset default
	cmake --build --preset default --target orvale

setup:
	@scripts/setup.sh run

setup-package:
	@scripts/setup.sh package

setup-report:
	@scripts/setup.sh report

setup-test:
	@scripts/setup.sh test

run: build
	./build/orvale

# Tests and benchmarks are required from here on, so a missing library stops the configure.
configure-tests: setup-test
	cmake --preset default -DORVALE_TESTS=ON

# Both halves (normal with the browser build, and sanitizer) run whatever the other gave, then
# one summary names what passed and what failed in each (scripts/test-all.sh).
test: setup-test
	scripts/test-all.sh

BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

bench: configure-tests
	cmake --build --preset default --target orvale_bench
	./build/orvale_bench $(BENCH_ARGS)

# tools/perf.sh: CPU of the program and of the X server, frames/s, wake-ups and memory of the
# running program; PERF_PROGRAMS lists more programs to measure beside it in the same run.
perf: configure-tests
	cmake --build --preset default --target orvale orvale_frame_counter orvale_perf_floor
	tools/perf.sh build/orvale $(PERF_PROGRAMS)
	tools/perf_sources.sh build/orvale

soak: configure-tests
	cmake --build --preset default
	ORVALE_SOAK=full ctest --test-dir build -L soak --output-on-failure --no-tests=error

# Every picture of the README and docs/GUIDE.md, drawn again by the program.
docs: configure-tests web
	cmake --build --preset default --target docs_pictures
	./build/docs_pictures --out docs
	/usr/bin/python3 tools/experiment_report.py --out build/docs-report docs/experiment-example.csv >/dev/null
	cp build/docs-report/report.png docs/guide-report.png
	cp build/docs-report/figures.csv docs/guide-report-figures.csv
	ctest --preset default -R '^web.install_playwright$$' --output-on-failure
	node tools/web_screenshot.mjs --site build-web --modules build/tests/web/deps --out docs/web.png

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the program (stripped), desktop entry, icons,
# metainfo, man page, guide and licences.
install: setup-package build
	cmake --build --preset default --target orvale_install_files
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# build/orvale_<version>_amd64.deb
package: setup-package build
	cmake --build --preset default --target orvale_install_files
	cd build && cpack

# The reading experiment's report from its logs: `make report RESULTS="a.csv b.csv"` writes the
# tests, the tables and the plots into REPORT_DIR (tools/experiment_report.py, installed as
# orvale-report); REPORT_ARGS adds options, e.g. REPORT_ARGS="--power time_s=0.2".
REPORT_DIR ?= report
report:
	@test -n "$(RESULTS)" || { echo 'make report: give the logs, e.g. make report RESULTS="a.csv b.csv"' >&2; exit 2; }
	@scripts/setup.sh report
	/usr/bin/python3 tools/experiment_report.py --out "$(REPORT_DIR)" $(REPORT_ARGS) $(RESULTS)

help:
	@echo "make [build]   set-up (program packages only) and build build/orvale"
	@echo "make run       the same, then start the program"
	@echo "make test      set-up of every test tool, build everything, run every test (normal and sanitizer builds)"
	@echo "make bench     the benchmarks, build/orvale_bench"
	@echo "make perf      the running program's CPU, the X server's, frames/s, wake-ups, memory (tools/perf.sh)"
	@echo "make soak      the long reliability runs"
	@echo "make docs      draw every picture of the README and docs/GUIDE.md again"
	@echo "make report    the reading experiment's tests, tables and plots: make report RESULTS=\"a.csv b.csv\""
	@echo "make install   install under PREFIX (default /usr/local), honouring DESTDIR"
	@echo "make package   build/orvale_<version>_amd64.deb"
	@echo "make web       the browser build: build-web/index.html, orvale.js, orvale.wasm"
	@echo "make web-serve serve build-web/ on WEB_HOST (127.0.0.1) port WEB_PORT (8080)"
	@echo "make web-perf  the page's main-thread time and the native program's CPU, clock running"
	@echo "make clean     remove the build folders"

# The browser build in build-web/; the native build renders its glyph table (tools/glyph_table).
web: build
	cmake --build --preset default --target orvale_glyph_table
	cmake --preset web
	cmake --build --preset web

WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
web-serve: web
	node tools/web_serve.mjs build-web --host $(WEB_HOST) --port $(WEB_PORT)

# Main-thread busy time of the page with the clock running, beside the native program's CPU.
web-perf: configure-tests web
	cmake --build --preset default
	ctest --preset default -R '^web.install_playwright$$' --output-on-failure
	node tools/web_perf.mjs --site build-web --program build/orvale --modules build/tests/web/deps

clean:
	rm -rf build build-asan build-web
