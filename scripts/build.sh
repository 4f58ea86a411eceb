#!/usr/bin/env bash
# Installs what is missing, then configures and builds Varnex into build/.
#   scripts/build.sh [TARGET...]   only the named targets (default: everything)
# On a terminal the build shows its progress on one line; otherwise it goes
# to build/build.log, whose end is shown if the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cd "$root"
mkdir -p build
if [ ! -f build/build.ninja ]; then
  echo "Configuring the build…"
  cmake --preset default >build/configure.log 2>&1 || { cat build/configure.log; exit 1; }
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
echo "Building ${*:-everything} (the first build takes a few minutes)…"
if [ -t 1 ]; then
  cmake --build --preset default "${targets[@]}"
else
  cmake --build --preset default "${targets[@]}" >build/build.log 2>&1 || { tail -n 60 build/build.log; exit 1; }
fi
