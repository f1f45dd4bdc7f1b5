#!/usr/bin/env bash
# Builds Warmex and its controller emulator, starts the emulator on a pseudo terminal and Warmex
# on that line with a demo data folder; the emulator stops when Warmex ends.
# `scripts/run.sh --simulation` starts Warmex with its built-in simulated controller instead.
# Both serve the web page on loopback port 8080 (WARMEX_HTTP=ADDRESS:PORT chooses another).
# Further arguments go to Warmex.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target warmex warmex-regler
mkdir -p demo/Archiv demo/Jahr
http=${WARMEX_HTTP:-127.0.0.1:8080}
echo "Web page at http://$http/"

if [ "${1:-}" = "--simulation" ]; then
  shift
  exec ./build/warmex --simulation --year-archive --data-dir demo --http "$http" "$@"
fi

# A stable path for the line: a restarted emulator is found there again.
link="$PWD/demo/regler.tty"
log=demo/regler.log
# A simulated day lasts two hours, and the readings are pushed every two seconds.
./build/regler/warmex-regler --link "$link" --push 2 --day-minutes 120 >"$log" 2>&1 &
regler=$!
trap 'kill "$regler" 2>/dev/null || true; wait "$regler" 2>/dev/null || true' EXIT
# Its first line, the path of the line, comes once the link is in place. The link alone says
# nothing: one left behind by an emulator that was killed may still be there.
for _ in $(seq 100); do
  [ "$(wc -l <"$log")" -ge 1 ] && break
  kill -0 "$regler" 2>/dev/null || break
  sleep 0.1
done
if [ "$(wc -l <"$log")" -lt 1 ] || ! kill -0 "$regler" 2>/dev/null; then
  echo "warmex-regler did not start:" >&2
  cat "$log" >&2
  exit 1
fi
echo "Controller emulator on $(head -n 1 "$log") (link $link)"
./build/warmex --port "$link" --year-archive --data-dir demo --http "$http" "$@"
