# make        builds build/vasket
# make test   builds and runs every test (warnings are errors), then the same
#             tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make demo   builds and runs the tool on the sample image
# make bench  builds a Release build in build-bench, makes a workload with the tool
#             and prints vasket's times beside plain cat, cp, tar and cksum
# make fuzz   builds the fuzz targets with clang and runs each for FUZZ_SECONDS
#             (the harness works in a folder of its own, so every path is absolute)

BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_listing fuzz_info_file fuzz_split_cat fuzz_conversions fuzz_image_edits fuzz_archive_files

.PHONY: all test test-plain test-sanitize demo bench fuzz clean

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
	@echo '$$ vasket -crc samples/demo.ssd'
	@./$(BUILD)/vasket -crc samples/demo.ssd
	@set -e; bin=$(abspath $(BUILD))/vasket; work=$$(mktemp -d); \
	  cp samples/demo.ssd $$work/; cd $$work; \
	  echo '$$ vasket -e demo.ssd    (every file, with its .inf, and demo.cat)'; $$bin -e demo.ssd; \
	  ls; echo '$$ cat demo.$$_HELLO.inf'; cat 'demo.$$_HELLO.inf'; echo; \
	  echo '$$ vasket -a copy.ssd demo.$$_!BOOT demo.$$_HELLO demo.B_NOTES'; \
	  $$bin -a copy.ssd 'demo.$$_!BOOT' 'demo.$$_HELLO' demo.B_NOTES; \
	  echo '$$ vasket -crc copy.ssd'; $$bin -crc copy.ssd; \
	  if cmp -s demo.ssd copy.ssd; then echo 'copy.ssd is byte for byte demo.ssd'; fi; \
	  cd /; rm -rf $$work

bench:
	bench/run.sh $(BENCH_BUILD)

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVASKET_FUZZ=ON -DVASKET_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./$(FUZZ_BUILD)/fuzz/make_seeds $(FUZZ_BUILD)/seeds
	set -e; for t in $(FUZZ_TARGETS); do \
	  corpus=$(abspath $(FUZZ_BUILD))/corpus/$$t; mkdir -p $$corpus; \
	  seeds=$(abspath $(FUZZ_BUILD))/seeds/$${t#fuzz_}; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  ./$(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=300000 -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(abspath $(FUZZ_BUILD))/$$t- $$corpus $$seeds; \
	done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
