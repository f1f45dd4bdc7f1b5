#!/usr/bin/env bash
# Builds Warmex and runs every test: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. `--quick` skips the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The code keeps the style of .clang-format; drift fails the run before anything is built.
bash scripts/format.sh --check
# A German locale, so that the tests of number reading run under a decimal comma locale too.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed" ||
      { $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends locales; }; } &&
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "note: no German locale; the locale test will be skipped" >&2
fi
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

build() {  # build dir, extra cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  # The web page's browser test drives chromium through puppeteer-core from the npm registry.
  [ -d "$dir/browser/node_modules/puppeteer-core" ] ||
    (cd "$dir/browser" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

build build
if [ "${1:-}" != "--quick" ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  build build-asan -DWARMEX_SANITIZE=ON -DWARMEX_BENCH=OFF
fi
