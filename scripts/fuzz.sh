#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time (default 10 s;
# `scripts/fuzz.sh 600` for ten minutes each). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
sekunden=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWARMEX_FUZZ=ON -DWARMEX_TESTS=OFF -DWARMEX_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0
for ziel in build-fuzz/fuzz/fuzz_*; do
  [ -f "$ziel" ] && [ -x "$ziel" ] || continue
  name=$(basename "$ziel")
  korpus=tests/korpus/${name#fuzz_}
  arbeit=build-fuzz/korpus/${name#fuzz_}
  mkdir -p "$arbeit"
  echo "== $name for ${sekunden}s"
  # New inputs go to the build folder; the seed corpus in the repository stays as it is.
  "$ziel" -max_total_time="$sekunden" -max_len=8192 -timeout=10 -artifact_prefix=build-fuzz/ \
    -print_final_stats=1 "$arbeit" "$korpus" 2>&1 | tail -n 12
done
