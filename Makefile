# The two set-up commands of a new machine:
#   make run    installs what is missing, builds in Release and starts Vantorel
#   make test   installs what is missing, builds and runs the tests
# and:
#   make package         the Debian package of the installation (build/*.deb)
# and for CI:
#   make test-sanitize   the tests of the folders that read outside input
#                        (platform, data, the association's public files:
#                        pubdata, and the race site's pages: odds, prerace,
#                        results) and the walk through the whole program,
#                        built with AddressSanitizer and
#                        UndefinedBehaviorSanitizer in their own folder
#   make build-sanitize  that build alone
SHELL  := /bin/bash
BUILD  ?= build
SANITIZE_BUILD ?= build-asan
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?=

# Any report of the sanitizers (leaks included) ends the test executable with
# an error; nothing is suppressed. Freed memory stays with the process instead
# of going back to the system every second: the imports' tests free and take
# much memory, and the system calls to give it back cost a third of the run's
# system time. What is checked does not change.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_release_to_os_interval_ms=-1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The test executables the sanitizer build makes and runs: the layers that
# parse files, replies and SQL from outside (the vendor's archives and data
# files, the mark and memo backups, settings: platform and data; the
# association's public archives and texts: pubdata; the race
# site's odds, pre-race and result pages with their crafted and mutated
# variants: odds, prerace, results), and the walk through the whole program
# (its libraries are built for the test support anyway, so it adds one
# source file and a run of seconds). Not test_pubdata_real: it imports five
# real months several times over, seconds each in the optimised build of make
# test and many times that under the sanitizers. The whole suite would about
# double the time of CI; SANITIZE_TESTS="test_platform test_common ..."
# chooses others.
SANITIZE_TESTS ?= test_platform test_data test_pubdata test_odds test_prerace test_results test_walk

.PHONY: all deps configure build run test build-sanitize test-sanitize package bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && set -o pipefail && \
	  ctest -j $(JOBS) --output-on-failure --timeout 300 2>&1 | tee ctest.log | \
	  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed'

package: build
	cmake --build $(BUILD) --target package

build-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON \
	  -DVANTOREL_PCH=ON -DVANTOREL_BENCH=OFF $(CMAKE_FLAGS)
	$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target $(SANITIZE_TESTS)

test-sanitize: build-sanitize
	@$(SANITIZER_ENV) scripts/run-test-executables.sh $(SANITIZE_BUILD) $(JOBS) $(SANITIZE_TESTS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
