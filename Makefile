# The commands of the README. Each installs the Debian packages that it lacks; CMake presets do the building.
# CORPUS names an optional folder of third-party JPEG files with a manifest.tsv, for the tests and the fuzzers.

ifdef CORPUS
export VEXA_CORPUS := $(abspath $(CORPUS))
endif

PHOTOGRAPHS ?= /usr/share/backgrounds
FUZZ_SECONDS ?= 1200

SOURCES = $(shell find bench codec examples fuzz platform support tests transform -name '*.cpp' -o -name '*.h')
CTEST := ctest --parallel $(shell nproc)

# $(call build,PRESET[,TARGETS])
# A second configure reads no toolchain file, which CMake would report as a variable left unused.
build = cmake --preset $(1) --log-level=WARNING --no-warn-unused-cli >/dev/null && cmake --build --preset $(1) $(if $(2),--target $(2))

.PHONY: demo test test-win32 test-win64 test-native test-asan test-tsan test-fuzz
.PHONY: check-format format lint bench fuzz dist clean

demo:
	tools/install-packages build win64 wine64
	$(call build,win64,vexadec decode_clip make_clip)
	tools/demo $(FRAMES)

# The 32-bit tests may have to boot an emulated machine, so everything else goes on beside them.
test:
	tools/install-packages build native win32 win64 wine32 wine64 fuzz format
	@$(MAKE) --no-print-directory --jobs=2 --output-sync=line check-format test-win32 test-win64 test-asan \
	  test-native test-tsan test-fuzz

test-win32:
	$(call build,win32)
	tools/test-win32

test-win64 test-native test-asan test-fuzz: test-%:
	$(call build,$*)
	$(CTEST) --preset $*

test-tsan:
	$(call build,tsan,pool_tests)
	$(CTEST) --preset tsan

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

format:
	tools/install-packages format
	@clang-format -i $(SOURCES)

lint:
	tools/install-packages build native win64 lint
	tools/lint

# The DLL ships in 32 bits, so the codec is timed in both word sizes where the machine builds and runs 32-bit programs.
RUNS_32_BIT = mkdir -p build && echo 'int main() { return 0; }' | g++ -m32 -x c++ - -o build/probe32 2>/dev/null && \
  build/probe32

bench:
	tools/install-packages build native native32 win32 win64 wine64 bench
	$(call build,native,codec_bench)
	$(call build,win64,dll_bench)
	$(call build,win32,dll_bench)
	build/native/bin/codec_bench $(PHOTOGRAPHS) build/frames
	@if $(RUNS_32_BIT); then \
	  $(call build,native32,codec_bench) && build/native32/bin/codec_bench $(PHOTOGRAPHS) build/frames32; \
	else echo "No 32-bit timings of the codec: this machine cannot build or run a 32-bit Linux program."; fi
	@for frames in 320x240 1080p; do for bits in 64 32; do \
	  tools/run-in-wine build/win$$bits/bin/dll_bench.exe build/frames/$$frames/*.jpg || \
	    echo "No timing of the $$bits-bit DLL at $$frames: it did not run under Wine here."; \
	done; done

fuzz:
	tools/install-packages build native fuzz
	$(call build,fuzz)
	tools/fuzz $(FUZZ_SECONDS)

dist:
	tools/install-packages build win32
	$(call build,win32,vexadec)
	mkdir -p dist
	i686-w64-mingw32-strip -o dist/vexadec.dll build/win32/bin/vexadec.dll
	cp README.md dist/
	cd dist && cmake -E tar cf vexadec-win32.zip --format=zip vexadec.dll README.md && rm vexadec.dll README.md
	@echo "The archive is dist/vexadec-win32.zip"

clean:
	rm -rf build dist
