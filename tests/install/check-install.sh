#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks what a desktop needs of it: the
# programs, the notice sound, a valid menu entry and its icon.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAILED: $*" >&2; exit 1; }
for program in pellucor pellucor-reg pellucor-xbee-sim; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
[ -s "$prefix/share/pellucor/notice.wav" ] || fail "the notice sound is not installed"
entry="$prefix/share/applications/pellucor.desktop"
[ -f "$entry" ] || fail "the menu entry is not installed"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "the menu entry starts $exec_name, which is not installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the icon $icon is not installed"
echo "installed tree complete"
