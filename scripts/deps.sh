#!/usr/bin/env bash
# Installs the Debian packages Warmex needs to build and test, where they are missing.
set -euo pipefail
pakete=(cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-serialport-dev qt6-charts-dev
        qt6-svg-dev libqt6svg6 libqt6opengl6-dev libgtest-dev libbenchmark-dev fonts-liberation fonts-dejavu-core libgl-dev)
fehlt=()
for p in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlt+=("$p")
done
if [ ${#fehlt[@]} -gt 0 ]; then
  echo "Installing: ${fehlt[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${fehlt[@]}"
fi
