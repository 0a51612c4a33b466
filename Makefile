# Kelvaro: one entry point for setting up, building, testing and the demo.
#   make demo       set up, build, and run the program's main job
#   make test       set up, build every preset and run every test suite
#   make check      the quick loop: the layering check, the host and
#                   sanitizer suites
#   make demo-stop  end what the demo started
#   make dist       the release packages, in build/dist/
#   make fuzz       explore with every fuzzer (KELVARO_FUZZ_SECONDS each)

SHELL := /bin/bash
BUILDS := build-host build-sanitize build-host32 build-win64 build-win32 build-fuzz
STAGE := scripts/stage
# Builds run below the suites' priority: a suite beside a build waits on
# windows, timers and emulated programs, and must not be starved by it.
NICE := nice -n 10

.PHONY: all setup demo demo-stop dist test check suites wine-template bench clean verify-release \
  test-layers test-host test-sanitize test-host32 test-win64 test-win32 test-dist test-fuzz fuzz \
  $(BUILDS)

all: test

setup:
	@scripts/setup

demo: setup
	@cmake --preset host >/dev/null && cmake --build --preset host --target kelvaro-raw kelvaro-testcard >/dev/null
	@cmake --preset win64 >/dev/null && cmake --build --preset win64 --target kelvaro camsim >/dev/null
	@scripts/demo

# Ends the demo's Kelvaro, its Wine server and its virtual display.
demo-stop:
	@scripts/demo --stop

# make test runs the suites side by side: one build at a time, in the order
# that starts the longest suites first, and each suite as soon as what it
# needs is built. The table at the end says when each stage started and how
# long it took.
test: setup
	@$(STAGE) --begin
	@status=0; $(MAKE) --no-print-directory -j4 --output-sync=target KELVARO_GATE=1 suites || status=$$?; \
	  $(STAGE) --table; \
	  if [ $$status -eq 0 ]; then echo "make test: every suite passed"; else exit $$status; fi

suites: test-layers test-host test-win64 test-win32 test-dist test-sanitize test-host32 test-fuzz

check: setup
	@$(MAKE) --no-print-directory -j3 --output-sync=target test-layers test-host test-sanitize

$(BUILDS): build-%:
	@$(STAGE) $@ bash -c 'cmake --preset $* >/dev/null && $(NICE) cmake --build --preset $*'

# The Wine prefix that the Windows suites copy, made once (its 32-bit half
# installs through qemu).
wine-template:
	@$(STAGE) $@ $(NICE) scripts/wine-prefix --template

ifdef KELVARO_GATE
# One build after another, the Windows ones first: their suites take
# longest.
build-win64: | build-host
build-win32: | build-win64
build-sanitize: | build-win32
build-host32: | build-sanitize
build-fuzz: | build-host32
test-win64 test-win32 test-dist: | wine-template
endif

# Each folder includes only from the folders its layer may use, and every
# program meets Win32 through its floor.
test-layers:
	@$(STAGE) $@ sh -c 'scripts/check-layers && scripts/check-win32-floor'

test-host: build-host
	@$(STAGE) $@ ctest --preset host

test-sanitize: build-sanitize
	@$(STAGE) $@ ctest --preset sanitize

# The 32-bit portable core; its byte comparison uses the host kelvaro-raw.
test-host32: build-host32 build-host
	@$(STAGE) $@ ctest --preset host32

# The win64 byte comparison uses the host build of kelvaro-raw.
test-win64: build-win64 build-host
	@$(STAGE) $@ scripts/wine-bench run ctest --preset win64

# The shipped 32-bit build under 32-bit Wine, compared with the host tool and
# driven by the win64 build's probe.
test-win32: build-win32 build-win64 build-host
	@$(STAGE) $@ scripts/test-win32

# The release packages, made of the tested Release builds (stripped, their
# line tables kept apart): zips, MSIs and SHA256SUMS in build/dist/.
dist: build-win64 build-win32
	@$(STAGE) $@ scripts/dist

# Two clean clones built in two folders, at two times, with two umasks,
# locales and directory orders, and their packages compared byte for byte.
verify-release:
	@scripts/verify-release

# What make dist wrote, its executables run, and the x64 package installed,
# upgraded and uninstalled under Wine.
test-dist: dist build-win64 build-host
	@$(STAGE) $@ scripts/with-32bit tests/dist/dist_test.sh

# Replays every seed and committed finding, then a fixed exploration.
test-fuzz: build-fuzz
	@$(STAGE) $@ ctest --preset fuzz

# Explores from random seeds, KELVARO_FUZZ_SECONDS (300) a fuzzer; what it
# finds lands in build/fuzz/tests/fuzz/work/NAME-found/, and its output says
# how to add it to the corpus that make test replays.
fuzz: setup build-fuzz
	ctest --preset fuzz-explore

# Benchmarks with libyuv and libswscale as anchors; prints each goal's ratio
# from the fastest repetitions, the medians' ratio beside it. Repetitions of
# all benchmarks are interleaved at random, so a slow spell of a shared
# machine falls on ours and the anchors alike.
bench:
	@scripts/setup --bench
	cmake --preset bench >/dev/null && cmake --build --preset bench
	@mkdir -p build/bench
	build/bench/bench/pipeline_bench --benchmark_out=build/bench/results.json \
	  --benchmark_out_format=json --benchmark_min_time=0.15 --benchmark_repetitions=9 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	build/bench/bench/png_bench

clean:
	rm -rf build
