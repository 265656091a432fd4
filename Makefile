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
