#!/usr/bin/env bash
# Formats every C++ file of the repository with the style in .clang-format; `--check` only
# reports the files that differ from it and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t dateien < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  abweichend=()
  for f in "${dateien[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || abweichend+=("$f")
  done
  if [ ${#abweichend[@]} -gt 0 ]; then
    echo "Not formatted (run bash scripts/format.sh):" >&2
    printf '  %s\n' "${abweichend[@]}" >&2
    exit 1
  fi
else
  clang-format -i "${dateien[@]}"
fi
