#!/usr/bin/env bash
# Installs the Debian packages Warmex needs to build, test and package, where they are missing.
# (CPack needs `file` and dpkg-dev's dpkg-shlibdeps for the package's dependencies: without the
# latter it would build a package that depends on no Qt library. Xvfb and openbox give the tests
# of window activation between two programs a real display with a window manager; lintian checks
# the package in the test `paket`; libxcb1-dev lets the main window set its Motif hints, and
# x11-utils' xprop reads them back in a test; systemd-analyze (systemd) and desktop-file-validate
# (desktop-file-utils) the service unit and the desktop entry in the test `einheiten`. The MQTT
# tests start a broker of their own and subscribe with its command-line client; the network line's
# tests put ser2net in front of the emulator, and one of them puts it in a network namespace of its
# own (iproute2) whose traffic it then drops (nftables). The web page is served with Qt HttpServer
# (whose CMake package wants Qt WebSockets' too) and pushed as Server-Sent Events, draws its charts
# with Debian's Chart.js, and is tested in a headless chromium driven by node.)
set -euo pipefail
pakete=(cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-serialport-dev qt6-charts-dev
        qt6-svg-dev libqt6svg6 libqt6opengl6-dev libgtest-dev libbenchmark-dev fonts-liberation fonts-dejavu-core libgl-dev libxcb1-dev x11-utils
        file dpkg-dev xvfb openbox clang-format lintian desktop-file-utils systemd openssl libmosquitto-dev mosquitto mosquitto-clients
        ser2net iproute2 nftables qt6-httpserver-dev qt6-websockets-dev libjs-chart.js chromium nodejs)
fehlt=()
for p in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlt+=("$p")
done
if [ ${#fehlt[@]} -gt 0 ]; then
  echo "Installing: ${fehlt[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Run this as root, or install sudo, so that the packages can be installed." >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${fehlt[@]}"
fi
