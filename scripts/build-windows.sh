#!/usr/bin/env bash
# Cross-builds Varnex for Windows (x86_64, MinGW-w64) into build-windows/,
# with the CMake preset `windows`, and packs varnex.exe and varnexctl.exe
# with what they need into build-windows/varnex-VERSION-win64.zip and the
# installer build-windows/varnex-VERSION-win64-setup.exe;
# `ctest --preset windows` then runs the Windows suites under Wine.
#   scripts/build-windows.sh [TARGET...]   only the named targets (default: everything and both packages)
# Qt for Windows comes from $VARNEX_QT_WINDOWS; else from the cached build
# (qt6-mingw-6.4.2.tar.xz in $VARNEX_QT_WINDOWS_CACHE, else in
# ../shared/qt-windows beside the project), unpacked into build-windows-qt/;
# else it is built from sources into build-windows-qt/ with
# scripts/build-qt-windows.sh, which takes about 37 minutes on two cores.
# The Windows suites talk to the Linux simulator, which is built first
# (build/sim/varnex-sim).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --windows
bash "$root/scripts/build.sh" varnex-sim
cd "$root"

qt_dir=build-windows-qt/qt6-mingw
if [ -n "${VARNEX_QT_WINDOWS:-}" ]; then
  qt_dir=$VARNEX_QT_WINDOWS
elif [ ! -f build-windows-qt/.complete ]; then
  cache=${VARNEX_QT_WINDOWS_CACHE:-$root/../shared/qt-windows}
  rm -rf build-windows-qt
  mkdir -p build-windows-qt
  if [ -f "$cache/qt6-mingw-6.4.2.tar.xz" ]; then
    echo "Unpacking Qt for Windows from $cache…"
    [ ! -f "$cache/SHA256SUMS" ] || (cd "$cache" && sha256sum --quiet -c SHA256SUMS)
    tar -xJf "$cache/qt6-mingw-6.4.2.tar.xz" -C build-windows-qt
  else
    echo "No cached Qt for Windows in $cache."
    bash scripts/build-qt-windows.sh build-windows-qt/qt6-mingw
  fi
  touch build-windows-qt/.complete
fi
export VARNEX_QT_WINDOWS=$(cd "$qt_dir" && pwd)

mkdir -p build-windows
if [ ! -f build-windows/build.ninja ]; then
  echo "Configuring the Windows build…"
  cmake --preset windows >build-windows/configure.log 2>&1 || { cat build-windows/configure.log; exit 1; }
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
echo "Building ${*:-everything} for Windows…"
cmake --build --preset windows "${targets[@]}" >build-windows/build.log 2>&1 || { tail -n 60 build-windows/build.log; exit 1; }
if [ $# -eq 0 ]; then
  cmake --build --preset windows --target windows-installer >>build-windows/build.log 2>&1 || { tail -n 30 build-windows/build.log; exit 1; }
  echo "Made $(ls build-windows/varnex-*-win64.zip) and $(ls build-windows/varnex-*-win64-setup.exe)"
fi
