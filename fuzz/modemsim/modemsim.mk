# The simulated modem driver's request handling under libFuzzer (clang).
#
#   make -f fuzz/modemsim/modemsim.mk                 build build/fuzz/modemsim/fuzz_modemsim
#   make -f fuzz/modemsim/modemsim.mk fuzz-modemsim   fuzz for MODEMSIM_FUZZ_SECONDS (default 60)
#   make -f fuzz/modemsim/modemsim.mk replay-modemsim run the committed corpus once
#
# Run from the top of the tree; usable as an include of a larger Makefile too
# (every name here starts with MODEMSIM_ or ends in -modemsim).

MODEMSIM_FUZZ_DIR := fuzz/modemsim
MODEMSIM_FUZZ_OUT := build/fuzz/modemsim
MODEMSIM_FUZZ_BIN := $(MODEMSIM_FUZZ_OUT)/fuzz_modemsim
MODEMSIM_FUZZ_C_SOURCES := modemsim/answer.c modemsim/dispatch.c modemsim/text.c
MODEMSIM_FUZZ_CXX_SOURCES := $(MODEMSIM_FUZZ_DIR)/fuzz_dispatch.cpp
MODEMSIM_FUZZ_CPPFLAGS := -DMODEMSIM_KERNEL_STANDIN -I$(MODEMSIM_FUZZ_DIR) -Imodemsim
MODEMSIM_FUZZ_SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all
MODEMSIM_FUZZ_SECONDS ?= 60
MODEMSIM_CLANG ?= clang
MODEMSIM_CLANGXX ?= clang++

.PHONY: build-modemsim fuzz-modemsim replay-modemsim

build-modemsim: $(MODEMSIM_FUZZ_BIN)

$(MODEMSIM_FUZZ_BIN): $(MODEMSIM_FUZZ_C_SOURCES) $(MODEMSIM_FUZZ_CXX_SOURCES) $(wildcard modemsim/*.h) $(MODEMSIM_FUZZ_DIR)/kernel_standin.h
	@mkdir -p $(MODEMSIM_FUZZ_OUT)/obj
	for f in $(MODEMSIM_FUZZ_C_SOURCES); do \
	  $(MODEMSIM_CLANG) -std=c11 -g -O1 -Wall -Wextra -Werror -fsanitize=fuzzer-no-link $(MODEMSIM_FUZZ_SANITIZE) \
	    $(MODEMSIM_FUZZ_CPPFLAGS) -c $$f -o $(MODEMSIM_FUZZ_OUT)/obj/$$(basename $$f .c).o || exit 1; \
	done
	$(MODEMSIM_CLANGXX) -std=c++17 -g -O1 -Wall -Wextra -Werror -fsanitize=fuzzer $(MODEMSIM_FUZZ_SANITIZE) \
	  $(MODEMSIM_FUZZ_CPPFLAGS) $(MODEMSIM_FUZZ_CXX_SOURCES) \
	  $(patsubst modemsim/%.c,$(MODEMSIM_FUZZ_OUT)/obj/%.o,$(MODEMSIM_FUZZ_C_SOURCES)) -o $@

# New inputs go to build/, the committed seeds stay as they are. Inputs up to 9000
# bytes reach blocks past the 1024 bytes a log line shows.
fuzz-modemsim: $(MODEMSIM_FUZZ_BIN)
	@mkdir -p $(MODEMSIM_FUZZ_OUT)/corpus
	$(MODEMSIM_FUZZ_BIN) -max_total_time=$(MODEMSIM_FUZZ_SECONDS) -max_len=9000 -dict=$(MODEMSIM_FUZZ_DIR)/modemsim.dict \
	  -artifact_prefix=$(MODEMSIM_FUZZ_OUT)/ $(MODEMSIM_FUZZ_OUT)/corpus $(MODEMSIM_FUZZ_DIR)/corpus

replay-modemsim: $(MODEMSIM_FUZZ_BIN)
	$(MODEMSIM_FUZZ_BIN) -runs=0 $(MODEMSIM_FUZZ_DIR)/corpus
