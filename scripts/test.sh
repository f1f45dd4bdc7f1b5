#!/usr/bin/env bash
# Builds Warmex and runs every test: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. `--quick` skips the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

build() {  # build dir, extra cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

build build
if [ "${1:-}" != "--quick" ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  build build-asan -DWARMEX_SANITIZE=ON -DWARMEX_BENCH=OFF
fi
