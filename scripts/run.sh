#!/usr/bin/env bash
# Builds Warmex and starts it on a demo data folder with the simulated controller.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target warmex
mkdir -p demo/Archiv demo/Jahr
exec ./build/warmex --simulation --year-archive --data-dir demo "$@"
