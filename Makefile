# make run   build, make a sample board (kept in .run/board) and run the pager on it
# make test  install what is missing, build and run every test
BUILD ?= build
BOARD ?= .run/board

.PHONY: all deps configure build test run clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset default

build: configure
	cmake --build $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j8
	@if [ -x tests/e2e/run ]; then tests/e2e/run $(BUILD); fi

run: build
	@scripts/run-sample $(BUILD) $(BOARD)

clean:
	rm -rf $(BUILD)

# The sanitizer job: unit tests and whole-program checks on a build with the address and
# undefined-behaviour sanitizers (build-asan). Every report fails the job: the sanitizers
# write to files in build-asan/sanitizer-logs, which must stay empty.
.PHONY: test-sanitizers
SANITIZER_LOGS = $(CURDIR)/build-asan/sanitizer-logs
SANITIZER_ENV = ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan:detect_leaks=1:strict_string_checks=1 \
  UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1:halt_on_error=1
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
