# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the quick start are `make run` and `make test`; both install what is missing first.
BUILD      ?= build
TEST_BUILD ?= build-test
DEB_BUILD  ?= build-deb
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
# Seconds one input may take before the fuzzer reports it as a finding.
FUZZ_TIMEOUT ?= 1

CONFIGURE = cmake -G Ninja -Wno-dev

.PHONY: setup build run test bench fuzz install deb check-package screenshots clean

setup:
	@scripts/setup

$(BUILD)/build.ninja:
	@$(CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=OFF >/dev/null

build: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

run: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target tarnwick
	@$(BUILD)/tarnwick

# The program, its desktop entry, icon and AppStream metadata under PREFIX (DESTDIR is honoured).
install: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target tarnwick
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(DEB_BUILD)/: built with Debian's hardening flags (fortify, stack protector,
# relro, bindnow, PIE) as dpkg-buildflags gives them; the packaged program is stripped, and its debug
# symbols are kept in $(DEB_BUILD)/debug/.build-id/ (gdb finds them with set debug-file-directory). CMake reads CFLAGS/CXXFLAGS/LDFLAGS when it first
# configures the folder; the preprocessor's flags go with the compiler's.
$(DEB_BUILD)/build.ninja:
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  $(CONFIGURE) -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=OFF \
	    -DTARNWICK_BENCH=OFF >/dev/null

deb: setup $(DEB_BUILD)/build.ninja
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@rm -f $(DEB_BUILD)/tarnwick_*.deb
	@cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	@ls $(DEB_BUILD)/tarnwick_*.deb

# The package's checks: lintian, the desktop entry and AppStream validators, and the installed program
# run from a throw-away root.
check-package: deb
	@scripts/check-package $(DEB_BUILD)

# The AppStream screenshots in data/screenshots/, taken from the real window on the sample folder.
screenshots: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target take-screenshots
	@$(BUILD)/data/take-screenshots data/screenshots

$(TEST_BUILD)/build.ninja:
	@$(CONFIGURE) -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_BENCH=OFF >/dev/null

test: setup $(TEST_BUILD)/build.ninja
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@bench/run $(BUILD) $(if $(BIG),--big) $(if $(MILLION),--million $(MILLION))

$(FUZZ_BUILD)/build.ninja:
	@CC=clang-14 CXX=clang++-14 $(CONFIGURE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON >/dev/null

fuzz: setup $(FUZZ_BUILD)/build.ninja
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
