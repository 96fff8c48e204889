# Shorthands for those who have make; the scripts they call need only bash and apt.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
export JOBS

.PHONY: run test install bench clean

run:
	scripts/run

test:
	scripts/test

# A release build of the application and the development backend, installed under $(DESTDIR)$(PREFIX).
install:
	scripts/install-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target wallpapers dev-backend
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

bench:
	scripts/install-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/run-benchmarks

clean:
	rm -rf build
