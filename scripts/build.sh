#!/usr/bin/env bash
# Installs what is missing, then configures and builds Varnex into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cd "$root"
if [ ! -f build/build.ninja ]; then
  cmake --preset default >build.log 2>&1 || { cat build.log; exit 1; }
fi
cmake --build --preset default >build.log 2>&1 || { tail -n 60 build.log; exit 1; }
