#!/usr/bin/env bash
# The web page under load: the headless program on the controller emulator (pushing every 2 s)
# runs MINUTES without a page, then MINUTES with PAGES open push streams (and, with ABFRAGE=N, a
# state request from each page every N seconds). Prints the program's CPU seconds and RSS growth in each phase (and
# in each half of it) and the ratio of the CPU times.
#
#   [ABFRAGE=N] bash scripts/bench-web-last.sh [MINUTES] [PAGES]      (default 10 minutes, 20 pages)
#
# Uses the build in build/ (bash scripts/test.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
minuten=${1:-10}
seiten=${2:-20}
# A page holds its push stream only, as the browser's pages do; ABFRAGE=N makes each also ask for
# the state every N seconds, as a dashboard polling the API would.
abfrage=${ABFRAGE:-0}
sekunden=$((minuten * 60))
tmp=$(mktemp -d)
pids=()
aufraeumen() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap aufraeumen EXIT

mkdir -p "$tmp/daten/Archiv" "$tmp/daten/Jahr"
build/regler/warmex-regler --link "$tmp/regler.tty" --push 2 --day-minutes 120 >"$tmp/regler.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 50; ++i)); do
  [ -e "$tmp/regler.tty" ] && break
  sleep 0.1
done
port=$((20000 + RANDOM % 20000))
build/warmex --headless --port "$tmp/regler.tty" --data-dir "$tmp/daten" --http "127.0.0.1:$port" \
  >"$tmp/warmex.log" 2>&1 &
warmex=$!
pids+=("$warmex")
sleep 5

# CPU seconds of the program (all its threads, to the nanosecond) and its RSS in kB.
cpu() {
  local summe=0 t
  for t in /proc/"$warmex"/task/*/schedstat; do summe=$((summe + $(cut -d' ' -f1 "$t"))); done
  awk -v ns="$summe" 'BEGIN { printf "%.4f", ns / 1e9 }'
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$warmex/status"; }

phase() {  # name, with pages (0/1)
  local name=$1 mit=$2 c0 r0 rm c1 r1 s
  local seitenpids=()
  if [ "$mit" = 1 ]; then
    for ((s = 0; s < seiten; ++s)); do
      curl -sN "http://127.0.0.1:$port/api/ereignisse" >/dev/null 2>&1 &
      seitenpids+=($!)
      if [ "$abfrage" -gt 0 ]; then
        (while sleep "$abfrage"; do curl -s "http://127.0.0.1:$port/api/zustand" >/dev/null 2>&1 || true; done) &
        seitenpids+=($!)
      fi
    done
  fi
  # A minute to settle, then the measured span.
  sleep 60
  c0=$(cpu) r0=$(rss)
  # RSS at half time too: growth that keeps on in the second half is a leak, growth only in the
  # first is the allocator and the pages settling.
  sleep $((sekunden / 2))
  rm=$(rss)
  sleep $((sekunden - sekunden / 2))
  c1=$(cpu) r1=$(rss)
  for p in "${seitenpids[@]}"; do kill "$p" 2>/dev/null || true; done
  awk -v n="$name" -v c0="$c0" -v c1="$c1" -v r0="$r0" -v rm="$rm" -v r1="$r1" \
    'BEGIN { printf "%s cpu_s=%.4f rss_start_kB=%d rss_growth_kB=%d (first half %d, second half %d)\n",
             n, c1 - c0, r0, r1 - r0, rm - r0, r1 - rm }'
}

ohne=$(phase without_pages 0)
echo "$ohne"
mit=$(phase "with_${seiten}_pages" 1)
echo "$mit"
awk -v a="$ohne" -v b="$mit" 'BEGIN {
  split(a, x, "cpu_s="); split(x[2], y, " "); split(b, u, "cpu_s="); split(u[2], v, " ");
  printf "cpu with pages / without: %.2fx (the pages add %.4f s)\n", (y[1] > 0 ? v[1] / y[1] : 0), v[1] - y[1] }'
