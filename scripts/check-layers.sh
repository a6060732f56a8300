#!/usr/bin/env bash
# Checks the layering the build relies on:
# - no operating-system header outside platform/;
# - no wx header in a source that builds without a display (the window
#   sources are named as the build names them: *Dlg, *Dialog, *Wnd, *Ctrl,
#   *Button, *View, *App, *Splash, Wx*, *Window*).
# Prints each offending line and exits 1 when there is one.
set -uo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root" || exit 2

product=(common controls links recordings recorder integrations storeforward language)
os_headers='(unistd|fcntl|termios|poll|pthread|dlfcn|signal|dirent|pwd|grp|spawn|sched|semaphore|syslog|ifaddrs|glob|fnmatch|libgen|netdb|windows|winsock2?|libserialport|portaudio|ftdi|libusb|libftdi1/ftdi|libusb-1\.0/libusb)\.h|(sys|netinet|arpa|linux|asm|net)/[A-Za-z0-9_/]+\.h'

status=0
existing=()
for d in "${product[@]}"; do [[ -d "$d" ]] && existing+=("$d"); done

os_hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($os_headers)>" \
            --include='*.h' --include='*.cpp' "${existing[@]}" 2>/dev/null)
if [[ -n "$os_hits" ]]; then
    echo "Operating-system headers outside platform/:"
    echo "$os_hits"
    status=1
fi

is_window_source() {
    local base
    base=$(basename "$1")
    base=${base%.*}
    [[ "$base" =~ (Dlg|Dialog|Wnd|Ctrl|Button|View|App|Splash)$ || "$base" == Wx* || "$base" == *Window* ]]
}

wx_hits=""
while IFS= read -r -d '' f; do
    is_window_source "$f" && continue
    hit=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<wx/' "$f")
    [[ -n "$hit" ]] && wx_hits+=$(sed "s|^|$f:|" <<<"$hit")$'\n'
done < <(find platform "${existing[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0)
if [[ -n "$wx_hits" ]]; then
    echo "wx headers in sources that build without a display:"
    printf '%s' "$wx_hits"
    status=1
fi
exit $status
