# Quellix: `make run` runs it, `make test` builds and passes every test.
.PHONY: all build run test asan bench fuzz install package clean

PREFIX ?= /usr/local

all: build

build:
	@scripts/deps.sh
	@scripts/build.sh build

run:
	@scripts/run.sh

test:
	@scripts/test.sh

# Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@scripts/deps.sh test
	@scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQUELLIX_SANITIZE=ON -DQUELLIX_BENCH=OFF
	@cd build-asan && ctest --output-on-failure -j "$$(nproc)" -L unit

bench:
	@scripts/bench.sh

fuzz:
	@scripts/deps.sh fuzz
	@scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUELLIX_FUZZ=ON -DQUELLIX_BENCH=OFF

# make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# A Debian package in build/ (quellix_VERSION_ARCH.deb).
package:
	@scripts/deps.sh package
	@scripts/build.sh build
	@cd build && cpack -G DEB

clean:
	rm -rf build build-asan build-bench build-fuzz
