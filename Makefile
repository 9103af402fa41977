# make run  - install what is missing, build, start Rollbild
# make test - install what is missing, build, run every test
# make sanitize  - the same tests on a build with AddressSanitizer and UBSan
# make fuzz      - a one-minute libFuzzer run over the number texts
# make fuzz-long - the same for ten minutes
BUILD   ?= build
JOBS    ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config qt6-base-dev qt6-image-formats-plugins \
           libgtest-dev libgmock-dev libbenchmark-dev libsleef-dev \
           xvfb libx11-dev libxtst-dev
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test bench sanitize fuzz-build fuzz fuzz-long clean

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
	$(call install_missing,$(PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/rollbild

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	./$(BUILD)/bench/rollbild_bench

# Sanitizer build: any report fails the test that caused it. Leak reports are
# suppressed only for the system libraries listed (with reasons) in lsan.supp.
SAN_BUILD ?= build-sanitize
SAN_ENV    = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
             UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
             LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROLLBILD_SANITIZE=ON
	$(SAN_ENV) cmake --build $(SAN_BUILD) -j$(JOBS)
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j$(JOBS)

# libFuzzer over the number texts (fuzz/, a project of its own built with
# clang). Inputs that grow coverage are kept in $(FUZZ_BUILD)/corpus, so each
# run goes on where the last one stopped; a failing input lands in
# $(FUZZ_BUILD)/ as crash-* with the mismatch printed above it.
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 600
FUZZ_PACKAGES  = cmake make qt6-base-dev clang-14 libclang-rt-14-dev
FUZZ_RUN       = ./$(FUZZ_BUILD)/fuzz_number_texts -dict=fuzz/number_texts.dict -max_len=4096 \
                 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus fuzz/seeds

fuzz-build:
	$(call install_missing,$(FUZZ_PACKAGES))
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	mkdir -p $(FUZZ_BUILD)/corpus

fuzz: fuzz-build
	$(FUZZ_RUN) -max_total_time=60

fuzz-long: fuzz-build
	$(FUZZ_RUN) -max_total_time=$(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
