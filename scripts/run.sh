#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh" -DCORVANE_BENCH=OFF
exec "$here/../build/corvane2" "$@"
