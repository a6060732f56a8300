#!/usr/bin/env bash
# Checks the install and the Debian package of a build folder (default:
# build/): an install into a scratch prefix holds the program, its language
# library and help documents, the desktop entry, the metainfo, the icon, the
# udev rules and the user guide with its screenshots; the desktop entry and
# the metainfo validate; the .deb builds, depends on the shared libraries the
# program uses and lists the same files. Prints what is wrong and exits 1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/corvane2-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }

icon="$root/language/english/icons/128.png"
size="$(file -b "$icon" | sed -nE 's/^PNG image data, ([0-9]+) x ([0-9]+),.*/\1x\2/p')"
[[ -n "$size" ]] || { echo "$icon is not a PNG image" >&2; exit 1; }

expected=(
  usr/bin/corvane2
  usr/share/corvane2/english.xrs
  usr/share/applications/corvane2.desktop
  usr/share/metainfo/com.kestravian.corvane2.metainfo.xml
  "usr/share/icons/hicolor/$size/apps/corvane2.png"
  usr/share/doc/corvane2/README.md
)
shopt -s nullglob
for f in "$root"/packaging/udev/*.rules; do expected+=("usr/lib/udev/rules.d/$(basename "$f")"); done
for f in "$root"/docs/help/*; do
  [[ "$(basename "$f")" == README.md ]] || expected+=("usr/share/corvane2/$(basename "$f")")
done
# Every screenshot the user guide shows, and each one there.
while read -r shot; do
  [[ -f "$root/$shot" ]] || fail "README.md shows $shot, which is missing (scripts/screenshots.sh makes it)"
  expected+=("usr/share/doc/corvane2/$shot")
done < <(grep -oE 'docs/screenshots/[A-Za-z0-9._-]+\.png' "$root/README.md" | sort -u)

cmake --install "$build" --prefix "$scratch/install/usr" >/dev/null
for f in "${expected[@]}"; do
  [[ -f "$scratch/install/$f" ]] || fail "the install lacks $f"
done
desktop-file-validate "$scratch/install/usr/share/applications/corvane2.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net --no-color "$scratch/install/usr/share/metainfo/com.kestravian.corvane2.metainfo.xml" \
  >"$scratch/appstream.txt" 2>&1 || { cat "$scratch/appstream.txt" >&2; fail "the metainfo is not valid"; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.txt" 2>&1 \
  || { cat "$scratch/cpack.txt" >&2; echo "cpack failed" >&2; exit 1; }
debs=("$scratch"/deb/corvane2_*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "cpack made no single corvane2 package" >&2; exit 1; }
listing="$(dpkg-deb -c "${debs[0]}" | awk '{print $6}')"
for f in "${expected[@]}"; do
  grep -qxF "./$f" <<<"$listing" || fail "the package lacks $f"
done
depends="$(dpkg-deb -f "${debs[0]}" Depends)"
for lib in libc6 libwxgtk3.2 libserialport0 libportaudio2 libsodium23; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
[[ $status -eq 0 ]] && echo "$(basename "${debs[0]}"): ${#expected[@]} files installed and packaged"
exit $status
