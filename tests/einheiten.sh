#!/usr/bin/env bash
# The files the package hands to the system: the service unit checked by systemd, the desktop
# entry by the freedesktop validator (desktop-file-utils, which scripts/deps.sh installs). A tool
# that is not installed skips its check, and the test counts as skipped (status 77) unless both
# have run: a pass always means both files were checked.
set -euo pipefail
quelle=$1 warmex=$2
fehlt=()
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if command -v systemd-analyze >/dev/null; then
  # The unit names the program by its name, which systemd looks up in its own path; the check
  # takes the built one.
  sed "s|^ExecStart=warmex |ExecStart=$warmex |" "$quelle/resources/warmex.service" >"$tmp/warmex.service"
  grep -q "^ExecStart=$warmex " "$tmp/warmex.service"
  # Dependencies such as sysinit.target are not there in a container without systemd running.
  ausgabe=$(systemd-analyze verify --man=no "$tmp/warmex.service" 2>&1 || true)
  if grep -v -e 'sysinit.target' -e '^$' <<<"$ausgabe" | grep .; then
    echo "systemd-analyze verify found the problems above" >&2
    exit 1
  fi
  # The exposure systemd rates the unit at (README states it); systemd 250 and later rate a
  # unit file without a running manager.
  if stufe=$(systemd-analyze security --offline=yes --no-pager "$tmp/warmex.service" 2>/dev/null |
      sed -n 's/.*Overall exposure level for warmex.service: \([0-9.]*\).*/\1/p') && [ -n "$stufe" ]; then
    awk -v s="$stufe" 'BEGIN { exit !(s <= 1.4) }' ||
      { echo "warmex.service: exposure $stufe, 1.4 expected" >&2; exit 1; }
  fi
else
  fehlt+=(systemd-analyze)
fi
# The window finds the service's socket and reads its days: a runtime folder every user may
# enter, and a user of the package's own whose primary group is the one the unit runs as, so
# that the files it writes belong to the group that may use the line.
einheit=$quelle/resources/warmex.service
wert() { sed -n "s/^$1=//p" "$einheit"; }
[ "$(wert RuntimeDirectory)" = warmex ] && [ "$(wert RuntimeDirectoryMode)" = 0755 ] ||
  { echo "warmex.service: RuntimeDirectory=warmex with mode 0755 expected" >&2; exit 1; }
[ "$(wert StateDirectoryMode)" = 0750 ] && [ "$(wert UMask)" = 0027 ] ||
  { echo "warmex.service: the days readable by the group only (0750, umask 0027) expected" >&2; exit 1; }
if grep -q '^DynamicUser=yes' "$einheit"; then
  echo "warmex.service: a dynamic user's files no window may read" >&2
  exit 1
fi
if command -v systemd-sysusers >/dev/null; then
  mkdir -p "$tmp/wurzel/etc"
  echo "$(wert Group):x:20:" >"$tmp/wurzel/etc/group"
  : >"$tmp/wurzel/etc/passwd"
  systemd-sysusers --root="$tmp/wurzel" "$quelle/resources/warmex.sysusers" >/dev/null 2>&1
  grep -q "^$(wert User):x:[0-9]*:20:" "$tmp/wurzel/etc/passwd" ||
    { echo "warmex.sysusers does not make the unit's user $(wert User) in its group $(wert Group)" >&2; exit 1; }
else
  fehlt+=(systemd-sysusers)
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$quelle/resources/warmex.desktop"
  grep -qx 'Name=Warmex mit Jahresarchiv' "$quelle/resources/warmex.desktop"
  # The action that shows the service's days names the unit's data folder.
  ordner=$(grep '^ExecStart=' "$quelle/resources/warmex.service" | grep -o -- '--data-dir [^ ]*')
  grep -qx "Exec=warmex $ordner" "$quelle/resources/warmex.desktop" ||
    { echo "warmex.desktop has no action with the service's $ordner" >&2; exit 1; }
else
  fehlt+=(desktop-file-validate)
fi
if [ ${#fehlt[@]} -gt 0 ]; then
  echo "not installed, so not checked: ${fehlt[*]}" >&2
  exit 77
fi
