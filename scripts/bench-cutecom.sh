#!/usr/bin/env bash
# Pushes the same flood of controller answers into a pseudo terminal read by Warmex, with its
# receive buffer window shown, and by cutecom (a Qt serial terminal from Debian's packages), in
# turns, three times each, and prints each run, the medians and the ratio cutecom / Warmex.
# `LESER="warmex cat"` compares with cat instead, which only copies the bytes to /dev/null.
#
#   bash scripts/bench-cutecom.sh [BYTES]      (default 33554432, 32 MB)
#
# Both run on a virtual X server (Xvfb) and are started as a user would: Warmex's "Recv Buffer"
# and cutecom's "Open" are pressed with xdotool. cutecom needs hardware flow control in its
# session on a pseudo terminal, or it fails on DTR and RTS. Release build in build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
bytes=${1:-33554432}
runden=3
read -r -a leser <<<"${LESER:-warmex cutecom}"

pakete=(cutecom xvfb xdotool)
fehlt=()
for p in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlt+=("$p")
done
if [ ${#fehlt[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${fehlt[@]}"
fi
bash scripts/deps.sh >/dev/null
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWARMEX_TESTS=OFF -DWARMEX_BENCH=ON >/dev/null
cmake --build build-release --target warmex bench_flut >/dev/null

tmp=$(mktemp -d)
anzeige=":$((90 + RANDOM % 100))"
Xvfb "$anzeige" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
aufraeumen() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap aufraeumen EXIT
export DISPLAY=$anzeige
sleep 1

# One push: starts the reader on the terminal, presses its button, prints the figures.
lauf() {  # warmex|cutecom
  local art=$1 tty pid ergebnis fenster flut ein aus versuch
  coproc FLUT { build-release/bench/bench_flut "$bytes"; }
  flut=$FLUT_PID aus=${FLUT[0]} ein=${FLUT[1]}
  read -r tty <&"$aus"
  if [ "$art" = warmex ]; then
    mkdir -p "$tmp/daten/Archiv" "$tmp/daten/Jahr"
    build-release/warmex --port "$tty" --data-dir "$tmp/daten" >/dev/null 2>&1 &
    pid=$!
    fenster=$(xdotool search --sync --name '^Warmex V' | head -1)
    # "Recv Buffer": 3720, 8640, 1935 x 360 twips, 15 twips a pixel; pressed until the
    # receive buffer window is there.
    for ((versuch = 0; versuch < 20; ++versuch)); do
      sleep 0.5
      xdotool mousemove --window "$fenster" 312 588 click 1
      xdotool search --name '^Receive Buffer$' >/dev/null && break
    done
  elif [ "$art" = cat ]; then
    stty -F "$tty" raw -echo
    cat "$tty" >/dev/null &
    pid=$!
  else
    mkdir -p "$tmp/cutecom/.config/CuteCom"
    cat >"$tmp/cutecom/.config/CuteCom/CuteCom5.conf" <<EOT
[sessions]
1\\BaudRate=19200
1\\DataBits=8
1\\Device=$tty
1\\FlowControl=1
1\\OpenMode=3
1\\Parity=0
1\\StopBits=1
1\\autoReconnect=false
1\\name=Default
1\\showCtrlCharacters=false
1\\showTimestamp=false
size=1
EOT
    HOME="$tmp/cutecom" XDG_CONFIG_HOME="$tmp/cutecom/.config" cutecom -s Default >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --name CuteCom >/dev/null
    sleep 1
    for fenster in $(xdotool search --name CuteCom); do
      xdotool windowfocus --sync "$fenster" 2>/dev/null && xdotool key --clearmodifiers alt+o 2>/dev/null || true
    done
  fi
  echo "$pid" >&"$ein"
  read -r ergebnis <&"$aus" || ergebnis="error: no result"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$flut" 2>/dev/null || true
  echo "$art $ergebnis"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
feld() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

ergebnisse=()
for ((i = 1; i <= runden; ++i)); do
  for art in "${leser[@]}"; do
    zeile=$(lauf "$art")
    echo "$zeile"
    ergebnisse+=("$zeile")
  done
done

echo "medians of $runden, $bytes bytes:"
for art in "${leser[@]}"; do
  printf '%s\n' "${ergebnisse[@]}" | grep "^$art " >"$tmp/$art.txt"
  for f in seconds cpu_s peak_B_per_B; do
    printf '%s_%s=%s\n' "$art" "$f" "$(feld "$f" <"$tmp/$art.txt" | median)"
  done
done | tee "$tmp/medians.txt"
andere=${leser[1]}
w=$(sed -n 's/^warmex_seconds=//p' "$tmp/medians.txt")
c=$(sed -n "s/^${andere}_seconds=//p" "$tmp/medians.txt")
wc=$(sed -n 's/^warmex_cpu_s=//p' "$tmp/medians.txt")
cc=$(sed -n "s/^${andere}_cpu_s=//p" "$tmp/medians.txt")
awk -v a="$andere" -v w="$w" -v c="$c" -v wc="$wc" -v cc="$cc" \
  'BEGIN { printf "warmex/%s: time %.2fx, CPU %.2fx\n", a, w / c, (cc > 0 ? wc / cc : 0) }'
