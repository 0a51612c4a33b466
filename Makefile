# Kelvaro: one entry point for setting up, building, testing and the demo.
#   make demo       set up, build, and run the program's main job
#   make test       set up, build every preset and run every test suite
#   make demo-stop  end what the demo started
#   make dist       the release packages, in build/dist/
#   make fuzz       explore with every fuzzer (KELVARO_FUZZ_SECONDS each)

.PHONY: all setup demo demo-stop dist test-dist bench test test-layers test-host test-sanitize test-host32 test-win64 build-win32 test-win32 test-fuzz fuzz clean

SHELL := /bin/bash
PRESETS_BUILD = cmake --preset $(1) >/dev/null && cmake --build --preset $(1)

all: test

setup:
	@scripts/setup

demo: setup
	@cmake --preset host >/dev/null && cmake --build --preset host --target kelvaro-raw kelvaro-testcard >/dev/null
	@cmake --preset win64 >/dev/null && cmake --build --preset win64 --target kelvaro camsim >/dev/null
	@scripts/demo

# The release packages, Release and stripped: zips, MSIs and SHA256SUMS in
# build/dist/.
dist:
	scripts/dist

# What make dist wrote, its executables run, and the x64 package installed,
# upgraded and uninstalled under Wine.
test-dist: dist test-win64 test-host
	scripts/with-32bit tests/dist/dist_test.sh

# Ends the demo's Kelvaro, its Wine server and its virtual display.
demo-stop:
	@scripts/demo --stop

test: setup test-layers test-host test-sanitize test-host32 test-win64 test-win32 test-dist test-fuzz
	@echo "make test: every suite passed"

# Each folder includes only from the folders its layer may use.
test-layers:
	scripts/check-layers

test-host:
	$(call PRESETS_BUILD,host)
	ctest --preset host

test-sanitize:
	$(call PRESETS_BUILD,sanitize)
	ctest --preset sanitize

# The 32-bit portable core; its byte comparison uses the host kelvaro-raw.
test-host32: test-host
	$(call PRESETS_BUILD,host32)
	ctest --preset host32

# The win64 byte comparison uses the host build of kelvaro-raw.
test-win64: test-host
	$(call PRESETS_BUILD,win64)
	scripts/wine-bench run ctest --preset win64

build-win32:
	$(call PRESETS_BUILD,win32)

# The shipped 32-bit build under 32-bit Wine, compared with the host tool and
# driven by the win64 build's probe.
test-win32: build-win32 test-host test-win64
	scripts/test-win32

# Replays every seed and committed finding, then a fixed exploration.
test-fuzz:
	$(call PRESETS_BUILD,fuzz)
	ctest --preset fuzz

# Explores from random seeds, KELVARO_FUZZ_SECONDS (300) a fuzzer; what it
# finds lands in build/fuzz/tests/fuzz/work/NAME-found/, and its output says
# how to add it to the corpus that make test replays.
fuzz: setup
	$(call PRESETS_BUILD,fuzz)
	ctest --preset fuzz-explore

# Benchmarks with libyuv and libswscale as anchors; prints each goal's ratio
# from the fastest repetitions, the medians' ratio beside it. Repetitions of
# all benchmarks are interleaved at random, so a slow spell of a shared
# machine falls on ours and the anchors alike.
bench:
	@scripts/setup --bench
	$(call PRESETS_BUILD,bench)
	@mkdir -p build/bench
	build/bench/bench/pipeline_bench --benchmark_out=build/bench/results.json \
	  --benchmark_out_format=json --benchmark_min_time=0.15 --benchmark_repetitions=9 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	build/bench/bench/png_bench

clean:
	rm -rf build
