# Developer shortcuts. ./run.sh and ./test.sh do not need make.
PRESET ?= linux

.PHONY: all build test run clean format bench fuzz soak check-windows deb

all: build

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --parallel

test:
	./test.sh

run:
	./run.sh

# The Debian package, in build/package.
deb:
	scripts/deb.sh

# Cross-compiles the Windows-only code that MinGW can build (installs it when
# missing); not part of ./test.sh.
check-windows:
	scripts/check_windows.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

# Idle cost of the real program, windowed and in full screen on 4K: first
# frame, CPU over 60 s against its budget, peak memory.
bench:
	scripts/bench_idle.sh 60

# Each fuzz target for a fixed number of inputs (FUZZ_RUNS).
FUZZ_RUNS ?= 200000
fuzz:
	scripts/fuzz.sh $(FUZZ_RUNS)

# Ten minutes of the display against changing services; memory and chains checked.
SOAK_MINUTES ?= 10
soak:
	scripts/soak.sh $(SOAK_MINUTES)
