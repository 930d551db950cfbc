# make        builds build/vasket
# make test   builds and runs every test (warnings are errors), then the same
#             tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make demo   builds and runs the tool on the sample image
# make fuzz   builds the fuzz targets with clang and runs each for FUZZ_SECONDS

BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all test test-plain test-sanitize demo fuzz clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: test-plain test-sanitize

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVASKET_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVASKET_WERROR=ON -DVASKET_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

demo: all
	@echo '$$ vasket -c samples/demo.ssd'
	@./$(BUILD)/vasket -c samples/demo.ssd
	@echo '$$ vasket -crc samples/demo.ssd'
	@./$(BUILD)/vasket -crc samples/demo.ssd

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz
