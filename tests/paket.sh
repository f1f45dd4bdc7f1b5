#!/usr/bin/env bash
# The Debian package and its manual pages: every option that `--help` lists is described in the
# program's manual page, the pages format without a warning, the package built from this build
# folder has its maintainer scripts, and lintian finds neither an error nor a warning in it, nor
# in its pedantic run any hardening missing. Without lintian only the manual
# pages are checked; without man and lintian the test is skipped (status 77).
set -euo pipefail
quelle=$1 bau=$2 warmex=$3 regler=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
geprueft=0

if command -v man >/dev/null; then
  for paar in "warmex:$warmex" "warmex-regler:$regler"; do
    name=${paar%%:*} programm=${paar#*:}
    seite=$bau/deb/$name.1
    # Warnings of the formatter (a broken macro, a line it cannot fit) come on standard error.
    warnungen=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$seite" 2>&1 >/dev/null || true)
    if [ -n "$warnungen" ]; then
      echo "$seite: $warnungen" >&2
      exit 1
    fi
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$seite" | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
    optionen=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$programm" --help |
               grep -o -- '--[a-z][a-z-]*' | grep -v -x -e '--help-all' | sort -u)
    [ -n "$optionen" ]
    for o in $optionen; do
      if ! grep -q -- "$o\b" <<<"$text"; then
        echo "$name --help lists $o, its manual page does not" >&2
        exit 1
      fi
    done
  done
  geprueft=1
fi

if command -v lintian >/dev/null; then
  (cd "$bau" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; exit 1; }
  deb=$(ls "$tmp"/warmex_*.deb)
  inhalt=$(dpkg-deb -c "$deb")
  for pfad in ./usr/share/man/man1/warmex.1.gz ./usr/share/man/man1/warmex-regler.1.gz \
              ./usr/share/doc/warmex/copyright ./usr/share/doc/warmex/changelog.Debian.gz \
              ./usr/share/doc/warmex/README.md.gz \
              ./usr/lib/systemd/system/warmex.service ./usr/lib/sysusers.d/warmex.conf ./etc/warmex.conf; do
    grep -q " $pfad\$" <<<"$inhalt" || { echo "$pfad is not in the package" >&2; exit 1; }
  done
  [ "$(dpkg-deb --info "$deb" conffiles)" = /etc/warmex.conf ] || { echo "conffiles" >&2; exit 1; }
  # The maintainer scripts: executable shell that tells systemd of the unit on install and removal
  # and stops the service on removal, and never starts it on a fresh install.
  dpkg-deb -e "$deb" "$tmp/control"
  for skript in postinst prerm postrm; do
    [ -x "$tmp/control/$skript" ] || { echo "no executable $skript in the package" >&2; exit 1; }
    sh -n "$tmp/control/$skript"
  done
  grep -q 'systemctl --system daemon-reload' "$tmp/control/postinst"
  grep -q 'systemd-sysusers .*warmex.conf' "$tmp/control/postinst"
  grep -q 'systemctl --system daemon-reload' "$tmp/control/postrm"
  grep -q "deb-systemd-invoke stop 'warmex.service'" "$tmp/control/prerm"
  if grep -E "deb-systemd-invoke (start|restart)|systemctl .*(start|enable)" "$tmp/control/postinst"; then
    echo "postinst must not start the service: it has no port yet" >&2
    exit 1
  fi
  # The settings file in the package is the README's example, and offers no key that the unit
  # sets on its command line, where it would always be overridden.
  dpkg-deb -x "$deb" "$tmp/inhalt"
  cmp "$tmp/inhalt/etc/warmex.conf" "$quelle/resources/warmex.conf"
  sed -n '/^## Settings/,/^## /p' "$quelle/README.md" | sed -n '/^```ini$/,/^```$/p' | sed '1d;$d' >"$tmp/readme.conf"
  cmp "$tmp/readme.conf" "$quelle/resources/warmex.conf" || { echo "README's settings example differs" >&2; exit 1; }
  for option in $(grep '^ExecStart=' "$quelle/resources/warmex.service" | grep -o -- '--[a-z-]*' | sed 's/^--//'); do
    if grep -E "^;?$option=" "$quelle/resources/warmex.conf"; then
      echo "warmex.conf offers $option, which the unit's --$option overrides" >&2
      exit 1
    fi
  done
  status=0
  ausgabe=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  # Its note on running as root, which a test may well do, is no finding.
  grep -v 'running with root privileges' <<<"$ausgabe" || true
  [ "$status" = 0 ] || exit 1
  # The pedantic run, informational tags too: nothing of the hardening is missing (bind-now,
  # fortify, PIE, relro, stack protector).
  if lintian --pedantic -I "$deb" 2>&1 | grep 'hardening-'; then
    echo "lintian finds the hardening above missing" >&2
    exit 1
  fi
  geprueft=1
fi
[ "$geprueft" = 1 ] || exit 77
