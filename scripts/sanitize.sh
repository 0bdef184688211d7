#!/usr/bin/env bash
# Builds the program and its tests a second time, into <source root>/build-asan, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test under them. A finding ends
# the test that hit it with a report on its output, so ctest counts it as failed.
#   scripts/sanitize.sh [ctest arguments, e.g. -R tst_tender]
# Leak checks are off: the embedded database engine keeps its own allocations until the process ends.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build-asan"

export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

"$ROOT/scripts/install-deps.sh"

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
echo "sanitize: configuring $BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILL_BENCH=OFF -DTILL_TEST_TIMEOUT=900 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
echo "sanitize: building"
cmake --build "$BUILD"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/till-runtime.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$BUILD"
echo "sanitize: running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
  ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@" </dev/null || status=$?
exit "$status"
