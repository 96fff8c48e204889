# The two commands of the README. Each installs what is missing first, so a fresh Debian machine
# needs nothing else.
JOBS ?= $(shell nproc)

.PHONY: run test deps build-debug build-release bench clean

run: deps build-release
	scripts/run-app

test: deps build-debug
	ctest --preset debug -j $(JOBS)

deps:
	@scripts/install-deps

build-debug:
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

build-release:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: deps build-release
	scripts/run-benchmarks

clean:
	rm -rf build
