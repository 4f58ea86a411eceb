#!/usr/bin/env bash
# Installs what is missing, cross-builds for Windows, and runs the Windows
# suites under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build-windows.sh"
cd "$root"
ctest --preset windows "$@"
