# make        builds build/vasket
# make test   builds and runs every test (warnings are errors), then the same
#             tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make demo   builds the tool and runs the README's quick start in a scratch folder
# make install   builds and installs the binary, the manual page and the bash
#             completion under PREFIX (default /usr/local), below DESTDIR if given
# make package   builds a Release binary in PKG_BUILD and makes a Debian package of it
# make bench  builds a Release build in BENCH_BUILD, makes a workload with the tool
#             and prints vasket's times beside plain cat, cp, tar and cksum
# make completion   writes the block of completion/vasket.bash that comes from the
#             table of commands (after a row is added or changed)
# make fuzz   builds the fuzz targets with clang and runs each for FUZZ_SECONDS
#             (the harness works in a folder of its own, so every path is absolute)

BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local
PKG_BUILD ?= build-package
BENCH_BUILD ?= build-bench

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_listing fuzz_info_file fuzz_split_cat fuzz_conversions fuzz_image_edits fuzz_archive_files fuzz_image_names fuzz_mmb_table fuzz_check fuzz_adfs fuzz_adfs_edit fuzz_basic

.PHONY: all test test-plain test-sanitize demo install package bench completion fuzz clean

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
	@set -e; bin=$(abspath $(BUILD))/vasket; script=$(abspath samples/quickstart.sh); \
	  work=$$(mktemp -d); trap 'rm -rf "$$work"' EXIT; cd "$$work"; sh "$$script" "$$bin"

install:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD)

package:
	cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=Release -DVASKET_TESTS=OFF -DVASKET_SANITIZE=OFF -DVASKET_FUZZ=OFF
	cmake --build $(PKG_BUILD) -j $(JOBS)
	cd $(PKG_BUILD) && cpack -G DEB

bench:
	bench/run.sh $(BENCH_BUILD)

completion:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target command_lists
	$(BUILD)/tests/command_lists completion > $(BUILD)/completion-block
	awk -v block=$(BUILD)/completion-block \
	  '/^# BEGIN table of commands/ { while ((getline line < block) > 0) print line; skip = 1; next } \
	   /^# END table of commands/ { skip = 0; next } !skip' completion/vasket.bash > $(BUILD)/vasket.bash
	mv $(BUILD)/vasket.bash completion/vasket.bash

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
	rm -rf $(BUILD) $(SAN_BUILD) $(PKG_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
