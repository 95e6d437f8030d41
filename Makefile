# make        build everything into dist/ (installs the Debian packages the machine lacks)
# make test   run every test: the cores' unit tests natively and as 32-bit Windows programs, and the
#             end-to-end tests under Wine on both architectures' programs (the 32-bit ones as on
#             64-bit Windows, under WoW64; emulated where the processor runs 64-bit code only),
#             ending with a line that says which of the two ran them
# make demo   run Orvanta and Lumbrix on their defaults against the simulated driver and Wine's shell
#             (ARCH=i686: the 32-bit programs, the ones users install)
# make bench  print the benchmark figures of docs/benchmarks.md (the start-up benchmark on
#             both architectures' programs, the i686 ones on their own Wine)
# make screenshots  refresh the pictures in docs/img/
# make fuzz   fuzz every harness in fuzz/ for FUZZ_SECONDS each (default 180) and print the rates
# make size   where the bytes of each shipped program go, per section and per object
# make reproducible  build what ships twice in two temporary folders and compare the bytes
# make release  dist/release/orvanta-lumbrix-<version>.zip (and its symbols), with SHA256SUMS;
#             signed when ORVANTA_SIGN_PKCS12 names a code-signing key (docs/release.md)

JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?=
ARCH ?= x86_64
CTEST = ctest --output-on-failure --timeout 600

.PHONY: all deps i686-env native cross-x86_64 cross-i686 test demo bench screenshots fuzz size reproducible release clean

all: deps native cross-x86_64 cross-i686

deps:
	@scripts/install-deps.sh

# The Wine that runs the 32-bit programs (scripts/i686/setup.sh).
i686-env: deps
	@scripts/install-deps.sh --i686

native: deps
	cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	cmake --build build/native -j $(JOBS)

cross-x86_64: deps
	cmake -S . -B build/x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build/x86_64 -j $(JOBS)

cross-i686: deps
	cmake -S . -B build/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build/i686 -j $(JOBS)

# The end-to-end files each have a Wine session and spend much of their time
# waiting on Wine and the simulated driver: CTest's slots are half-cores, twice
# the cores this run may use (nproc honours `taskset`), and each file claims
# one, Orvanta's timing suites two (tests/e2e/CMakeLists.txt). CTest ends with
# the time per group (its label time summary). The cores' unit tests built by
# cross-i686 run there too, as 32-bit Windows programs on the i686 programs'
# Wine (label unit-i686).
TEST_JOBS ?= $(shell echo $$((2 * $$(nproc))))

# The last line says which runtime ran the i686 suites (scripts/i686/coverage.sh).
test: all i686-env
	@cd build/native && $(CTEST) -j $(TEST_JOBS); status=$$?; cd ../.. && scripts/i686/coverage.sh; exit $$status

DEMO_ENV = $(if $(filter i686,$(ARCH)),i686-env)
demo: all $(DEMO_ENV)
	ARCH=$(ARCH) scripts/demo.sh

bench: all i686-env
	scripts/bench.sh

screenshots: all
	scripts/screenshots.sh

fuzz: deps
	scripts/fuzz.sh

size: cross-x86_64 cross-i686
	@for arch in i686 x86_64; do for program in Orvanta Lumbrix; do \
	    echo "== dist/$$arch/$$program.exe: $$(stat -c %s dist/$$arch/$$program.exe) bytes shipped"; \
	    python3 scripts/size_report.py build/$$arch/$$(echo $$program | tr A-Z a-z)/$$program.exe.map; \
	done; done

reproducible: deps
	scripts/check-reproducible.sh i686 x86_64

release: all
	python3 scripts/make_release.py

clean:
	rm -rf build dist
