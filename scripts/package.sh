#!/usr/bin/env bash
# Builds the Debian package build/varnex_<version>_<arch>.deb.
#   sudo apt install ./build/varnex_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$root"/build/varnex_*.deb
