# make run      build the two programs, make a sample board (kept in .run/board) and run
#               the pager on it
# make install  build the two programs and the kit's library and install them, their
#               manual pages, the sample board's text files, the kit's headers, CMake
#               package and doorkit.pc under $(DESTDIR)$(PREFIX)
# make package  the same as Debian packages (doorkit, doorkit-dev) in $(BUILD)/packages
# make docs     the API reference of the public headers in $(BUILD)/docs
# make test     install what is missing, build everything and run every test
BUILD ?= build
BOARD ?= .run/board
PREFIX ?= /usr/local
DESTDIR ?=
PROGRAMS := pager doorkit

.PHONY: all deps deps-run configure configure-programs build programs test format-check run \
	install package docs clean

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

test: build format-check docs
	ctest --test-dir $(BUILD) --output-on-failure -j8
	@if [ -x tests/e2e/run ]; then tests/e2e/run $(BUILD); fi

format-check: deps
	@scripts/format-check

run: programs
	@scripts/run-sample $(BUILD) $(BOARD)

# The installed programs carry no symbols (the build tree keeps its own for debugging).
STRIP ?= strip
install: programs
	cmake --build $(BUILD) --target doorkit_install_set
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	$(STRIP) --strip-unneeded "$(DESTDIR)$(PREFIX)/bin/sysop-pager" "$(DESTDIR)$(PREFIX)/bin/doorkit"

docs: deps
	@scripts/make-docs $(BUILD)

package: programs
	cmake --build $(BUILD) --target doorkit_install_set
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/packages

clean:
	rm -rf $(BUILD)

# The sanitizer job: unit tests and whole-program checks on a build with the address and
# undefined-behaviour sanitizers (build-asan). Every report fails the job: the sanitizers
# write to files in build-asan/sanitizer-logs, which must stay empty.
.PHONY: test-sanitizers
SANITIZER_LOGS = $(CURDIR)/build-asan/sanitizer-logs
# A sanitized door runs two to three times slower: the fault rows' bound on the time from a
# fault to the door's end gets a second more (the normal build keeps 2 s).
SANITIZER_ENV = ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan:detect_leaks=1:strict_string_checks=1 \
  UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1:halt_on_error=1 \
  FAULT_BOUND_S=3
test-sanitizers: deps
	@[ -f build-asan/build.ninja ] || cmake --preset asan
	cmake --build build-asan
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	$(SANITIZER_ENV) ctest --preset asan
	$(SANITIZER_ENV) tests/e2e/run build-asan
	@scripts/sanitizer-reports $(SANITIZER_LOGS)

# A short fuzz pass: every target for FUZZ_SECONDS, FUZZ_JOBS of them at a time.
.PHONY: fuzz-short
FUZZ_SECONDS ?= 60
fuzz-short: deps
	fuzz/run.sh $(FUZZ_SECONDS)
