# make run      build the two programs, make a sample board (kept in .run/board) and run
#               the pager on it
# make install  build the two programs and install them, their manual pages and the
#               sample board's text files under $(DESTDIR)$(PREFIX)
# make test     install what is missing, build everything and run every test
BUILD ?= build
BOARD ?= .run/board
PREFIX ?= /usr/local
DESTDIR ?=
PROGRAMS := pager doorkit

.PHONY: all deps deps-run configure configure-programs build programs test format-check run \
	install clean

all: build

deps:
	@scripts/install-deps

deps-run:
	@scripts/install-deps --run

# The programs alone need no test tools: a fresh build directory is made without tests.
configure-programs: deps-run
	@[ -f $(BUILD)/build.ninja ] || \
	  cmake --preset default -B $(BUILD) -DDOORKIT_TESTS=OFF -DDOORKIT_BENCH=OFF

# Everything: the tests and the benchmarks switched on (again, after `make run`).
configure: deps
	@grep -qs '^DOORKIT_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt && \
	  grep -qs '^DOORKIT_BENCH:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake --preset default -B $(BUILD) -DDOORKIT_TESTS=ON -DDOORKIT_BENCH=ON

build: configure
	cmake --build $(BUILD)

programs: configure-programs
	cmake --build $(BUILD) --target $(PROGRAMS)

test: build format-check
	ctest --test-dir $(BUILD) --output-on-failure -j8
	@if [ -x tests/e2e/run ]; then tests/e2e/run $(BUILD); fi

format-check: deps
	@scripts/format-check

run: programs
	@scripts/run-sample $(BUILD) $(BOARD)

install: programs
	cmake --build $(BUILD) --target sample_board
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD)
