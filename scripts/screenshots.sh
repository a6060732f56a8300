#!/usr/bin/env bash
# Takes the user guide's screenshots again: builds the window tests, runs
# them under Xvfb with CORVANE_SCREENSHOT_DIR set (the tests that take
# pictures save them there), and puts every picture README.md shows into
# docs/screenshots/, removing those it no longer shows. Fails when one the
# README shows was not taken. CORVANE_BUILD_DIR names another build folder
# than build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" >/dev/null

shots="$(mktemp -d "${TMPDIR:-/tmp}/corvane2-shots.XXXXXX")"
trap 'rm -rf "$shots"' EXIT
while IFS= read -r -d '' program; do
    # A failing test is reported but does not keep the others' pictures back.
    CORVANE_SOURCE_DIR="$root" CORVANE_BINARY_DIR="$build" CORVANE_SCREENSHOT_DIR="$shots" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_brief=1 >"$shots/$(basename "$program").out" 2>&1 \
        || echo "$(basename "$program") failed; see its output with: $program" >&2
done < <(find "$build/tests" -type f -name '*_gui_test' -perm -u+x -print0)

mkdir -p "$root/docs/screenshots"
mapfile -t shown < <(grep -oE 'docs/screenshots/[A-Za-z0-9._-]+\.png' "$root/README.md" | sort -u)
status=0
for shot in "${shown[@]}"; do
    name="$(basename "$shot")"
    if [[ -f "$shots/$name" ]]; then
        cp "$shots/$name" "$root/docs/screenshots/$name"
    else
        echo "no window test took $name" >&2
        status=1
    fi
done
for old in "$root"/docs/screenshots/*.png; do
    [[ -e "$old" ]] || continue
    printf '%s\n' "${shown[@]}" | grep -qxF "docs/screenshots/$(basename "$old")" || rm -f "$old"
done
echo "${#shown[@]} screenshots in docs/screenshots/"
exit $status
