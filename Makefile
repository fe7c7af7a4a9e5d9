# The two set-up commands of a new machine:
#   make run    installs what is missing, builds in Release and starts Vantorel
#   make test   installs what is missing, builds and runs the tests
SHELL  := /bin/bash
BUILD  ?= build
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf $(BUILD)
