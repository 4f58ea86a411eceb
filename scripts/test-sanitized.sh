#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cd "$root"
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >build-asan.log 2>&1 || { cat build-asan.log; exit 1; }
fi
cmake --build --preset asan >build-asan.log 2>&1 || { tail -n 60 build-asan.log; exit 1; }
ctest --preset asan "$@"
