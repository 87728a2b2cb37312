# The everyday commands. The build itself is CMake's, in build/<preset>.

JOBS ?= $(shell nproc)
SOURCES = find platform src tests examples benchmarks \( -name '*.h' -o -name '*.cpp' \) -print0

.PHONY: demo test asan bench format check-format packages clean
.NOTPARALLEL:

demo: build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target demo
	build/release/demo build/demo.obj

test: build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

asan: build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target run-benchmarks
	build/release/run-benchmarks

format: packages
	$(SOURCES) | xargs -0 -n 32 -P $(JOBS) clang-format -i

check-format: packages
	$(SOURCES) | xargs -0 -n 32 -P $(JOBS) clang-format --dry-run --Werror

packages:
	@tools/install-packages

build/%/build.ninja: CMakePresets.json | packages
	cmake --preset $*

clean:
	rm -rf build
