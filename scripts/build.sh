#!/usr/bin/env bash
# Installs what is missing, then configures and builds Varnex into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$root/build.log" 2>&1 \
    || { cat "$root/build.log"; exit 1; }
fi
cmake --build "$root/build" >"$root/build.log" 2>&1 || { tail -n 60 "$root/build.log"; exit 1; }
