# SPDX-License-Identifier: GPL-3.0-or-later

# make run       - install what is missing, build, start Rollbild
# make test      - install what is missing, build, run every test
# make test-desktops - the real-program tests again from the terminal of each
#                  emulated desktop (DESKTOPS), which they must leave alone
# make install   - Rollbild with its menu entry, icon, AppStream metadata and
#                  manual page under PREFIX (default /usr/local; sudo only where needed)
# make package   - a Debian package, build/release/rollbild_<version>-1_<arch>.deb;
#                  the same commit always gives the same bytes
# make bench     - the tracer's, the picture commands' and the SVG save's benchmarks
# make bench-desktop - the real program on 4K and 8K virtual screens (Xvfb)
# make sanitize  - the tests again, built with AddressSanitizer and UBSan
# make soak      - the soak at length (1,000 rounds) on the sanitizer build
# make fuzz      - a short libFuzzer run of every fuzz target (clang)
# make fuzz-long - every fuzz target for FUZZ_SECONDS each
# make screenshot - the README's picture (docs/rollbild.png) from the real program
#
# Each kind of build is configured once, in a folder of its own, by a preset
# of CMakePresets.json (cmake --preset NAME, then cmake --build --preset
# NAME): build/release for the program, its install and its package,
# build/tests, build/bench, build/sanitize and build/fuzz. So no target
# switches another's options on, and after make bench a make test builds no
# benchmark.
RELEASE_BUILD  = build/release
TESTS_BUILD    = build/tests
BENCH_BUILD    = build/bench
SAN_BUILD      = build/sanitize
FUZZ_BUILD     = build/fuzz
JOBS    ?= $(shell nproc)
# What building and running the program needs (dpkg-dev: dpkg-buildflags,
# Debian's hardening flags, which every build takes; libacl1-dev and
# libattr1-dev: a save keeps the file's ACL and extended attributes); the
# tests (acl and attr: getfacl, setfacl, getfattr, setfattr), the benchmark
# and the fuzzers add theirs.
RUN_PACKAGES     = cmake make g++ pkg-config qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n \
                   libsleef-dev libspng-dev libjpeg62-turbo-dev libtiff-dev libxcb1-dev dpkg-dev \
                   libacl1-dev libattr1-dev
PACKAGE_PACKAGES = $(RUN_PACKAGES) file
TEST_PACKAGES    = $(PACKAGE_PACKAGES) libgtest-dev libgmock-dev xvfb libx11-dev libxtst-dev python3 \
                   openbox desktop-file-utils appstream lintian man-db python3-debian imagemagick \
                   weston qt6-wayland libweston-10-dev gcc pngcheck libtiff-tools libjpeg-turbo-progs jpeginfo \
                   xpmutils dbus-daemon dbus-bin dbus-x11 at-spi2-core qt6-gtk-platformtheme x11-utils \
                   librsvg2-bin qt6-svg-dev gdb inkscape libxml2-utils acl attr
BENCH_PACKAGES = $(RUN_PACKAGES) libbenchmark-dev xvfb libx11-dev libxtst-dev imagemagick time
FUZZ_PACKAGES  = $(RUN_PACKAGES) clang-14 libclang-rt-14-dev
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PREFIX  ?= /usr/local

.PHONY: all deps build run install package tests-build test test-desktops screenshot bench bench-desktop sanitize-configure sanitize soak fuzz-build fuzz fuzz-long clean

all: build

# Installs the Debian packages of $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

build: deps
	cmake --preset release
	cmake --build --preset release -j$(JOBS) --target rollbild

run: build
	./$(RELEASE_BUILD)/rollbild

# The nearest folder of PREFIX that exists decides whether sudo is needed.
install: build
	cmake --build --preset release -j$(JOBS) --target rollbild_icon rollbild_compressed
	@dir="$(PREFIX)"; while [ ! -d "$$dir" ]; do dir=$$(dirname "$$dir"); done; \
	if [ -w "$$dir" ]; then run=""; else run="$(SUDO)"; fi; \
	echo "$$run cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)"; \
	$$run cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

package: build
	$(call install_missing,$(PACKAGE_PACKAGES))
	cmake --build --preset release -j$(JOBS) --target package

tests-build:
	$(call install_missing,$(TEST_PACKAGES))
	cmake --preset tests
	cmake --build --preset tests -j$(JOBS)

test: tests-build
	ctest --preset tests -j$(JOBS)

# The desktops a developer runs make test from: no session at all (with
# dbus-x11's autolaunch installed), GNOME on Wayland, KDE and Xfce on X11.
# Each gives the tests its display, compositor, bus, variables and home; the
# tests must use none of them (tests/harness/in_desktop.cpp checks).
# The home tests' own emulated desktops are the same code for every row of
# theirs; from each terminal two of them run: none and GNOME's.
DESKTOPS ?= NoSession GnomeWayland KdeX11 XfceX11
DESKTOP_TESTS_LEFT_OUT ?= HomeTest\..*/(LoginFolderOnly|KdeX11|XfceX11|XfceNewAccount)
test-desktops: tests-build
	@for desktop in $(DESKTOPS); do \
	  echo "== the real-program tests from a terminal of $$desktop"; \
	  ./$(TESTS_BUILD)/tests/harness/in_desktop $$desktop \
	    ctest --preset tests -L realprogram -E '$(DESKTOP_TESTS_LEFT_OUT)' -j$(JOBS) || exit 1; \
	done

SCREENSHOT_PACKAGES = $(RUN_PACKAGES) xvfb openbox imagemagick x11-utils
screenshot: build
	$(call install_missing,$(SCREENSHOT_PACKAGES))
	tools/screenshot.sh $(RELEASE_BUILD)/rollbild docs/rollbild.png

bench:
	$(call install_missing,$(BENCH_PACKAGES))
	cmake --preset bench
	cmake --build --preset bench -j$(JOBS) --target rollbild_bench rollbild_picture_bench rollbild_svg_bench
	./$(BENCH_BUILD)/bench/rollbild_bench
	./$(BENCH_BUILD)/bench/rollbild_picture_bench
	./$(BENCH_BUILD)/bench/rollbild_svg_bench

# Rollbild on virtual screens of 3840 x 2160 and 7680 x 4320 beside a plain
# Qt window with a picture of the same size, DESKTOP_ROUNDS rounds each:
# start, memory, copy, clear and saves, as a table.
DESKTOP_ROUNDS ?= 7
bench-desktop:
	$(call install_missing,$(BENCH_PACKAGES))
	cmake --preset bench
	cmake --build --preset bench -j$(JOBS) --target rollbild_desktop_bench
	./$(BENCH_BUILD)/bench/rollbild_desktop_bench $(DESKTOP_ROUNDS)

# Sanitizer build: any report fails the test that caused it. Leak reports are
# suppressed only for the system libraries listed (with reasons) in lsan.supp.
SAN_ENV    = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
             UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
             LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

sanitize-configure:
	$(call install_missing,$(TEST_PACKAGES))
	cmake --preset sanitize

sanitize: sanitize-configure
	$(SAN_ENV) cmake --build --preset sanitize -j$(JOBS)
	$(SAN_ENV) ctest --preset sanitize -j$(JOBS)

# The soak through the real window at length, on the sanitizer build:
# SOAK_ROUNDS generator rounds and SOAK_TEXTS typed parameter sets. The seed
# is printed; SOAK_SEED=... repeats a run. A run longer than SOAK_TIMEOUT
# counts as hung.
SOAK_ROUNDS  ?= 1000
SOAK_TEXTS   ?= 1000
SOAK_SEED    ?=
SOAK_TIMEOUT ?= 3h

soak: sanitize-configure
	$(SAN_ENV) cmake --build --preset sanitize -j$(JOBS) --target test_soak
	@start=$$(date +%s); \
	cd $(SAN_BUILD) && $(SAN_ENV) SOAK_ROUNDS=$(SOAK_ROUNDS) SOAK_TEXTS=$(SOAK_TEXTS) \
	  $(if $(SOAK_SEED),SOAK_SEED=$(SOAK_SEED)) timeout $(SOAK_TIMEOUT) ./tests/test_soak; status=$$?; \
	[ $$status = 124 ] && echo "soak: no end after $(SOAK_TIMEOUT), taken as a hang"; \
	echo "soak: $(SOAK_ROUNDS) rounds, $(SOAK_TEXTS) typed sets, $$(( $$(date +%s) - start )) s, exit $$status"; \
	exit $$status

# libFuzzer, built with clang in a build of its own. Each target keeps the
# inputs that grow its coverage in $(FUZZ_BUILD)/corpus/TARGET, so each run
# goes on where the last one stopped; it starts from fuzz/seeds/TARGET and
# fuzz/TARGET.dict where they exist. A failing input lands in $(FUZZ_BUILD)/
# as crash-* with the mismatch printed above it.
FUZZ_TARGETS    ?= fuzz_number_texts fuzz_tracer
FUZZ_CI_SECONDS ?= 30
FUZZ_SECONDS    ?= 600
fuzz_run = for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  seeds=""; [ -d fuzz/seeds/$$t ] && seeds=fuzz/seeds/$$t; \
	  dict=""; [ -f fuzz/$$t.dict ] && dict=-dict=fuzz/$$t.dict; \
	  echo "== $$t for $(1) s (log: $(FUZZ_BUILD)/$$t.log)"; \
	  ./$(FUZZ_BUILD)/fuzz/$$t $$dict -max_len=4096 -max_total_time=$(1) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$t $$seeds > $(FUZZ_BUILD)/$$t.log 2>&1; \
	  status=$$?; \
	  if [ $$status -ne 0 ]; then tail -n 40 $(FUZZ_BUILD)/$$t.log; echo "$$t FAILED (status $$status)"; exit 1; fi; \
	  echo "$$t: $$(awk '/^stat::number_of_executed_units/ {print $$2}' $(FUZZ_BUILD)/$$t.log) inputs," \
	       "$$(awk '/^stat::average_exec_per_sec/ {print $$2}' $(FUZZ_BUILD)/$$t.log) a second, no crash, no mismatch"; \
	done

fuzz-build:
	$(call install_missing,$(FUZZ_PACKAGES))
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@$(call fuzz_run,$(FUZZ_CI_SECONDS))

fuzz-long: fuzz-build
	@$(call fuzz_run,$(FUZZ_SECONDS))

clean:
	rm -rf build
