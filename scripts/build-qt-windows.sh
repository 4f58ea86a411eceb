#!/usr/bin/env bash
# Builds Qt 6.4.2 for Windows (x86_64, MinGW-w64) from its sources, as the
# Windows build of Varnex needs it: Core, Gui, Widgets, Concurrent, Test,
# SerialPort and Charts as DLLs, with the windows, offscreen and minimal
# platform plugins. About 37 minutes on two cores.
#   scripts/build-qt-windows.sh PREFIX [SOURCES]
# SOURCES holds qtbase-6.4.2+dfsg.tar.xz (Debian's source of qtbase),
# qtserialport-6.4.2.tar.gz and qtcharts-6.4.2.tar.gz, and their SHA256SUMS
# (default: $VARNEX_QT_SOURCES, else ../shared/qt-src beside the project).
# The host's Qt, the same version, serves moc, rcc and uic. PREFIX is made
# relocatable: the toolchain file Qt's own chains to is put inside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 PREFIX [SOURCES]" >&2; exit 2; }
prefix=$(realpath -m "$1")
sources=${2:-${VARNEX_QT_SOURCES:-$root/../shared/qt-src}}
[ -f "$sources/qtbase-6.4.2+dfsg.tar.xz" ] || { echo "no Qt sources in $sources" >&2; exit 1; }
sources=$(cd "$sources" && pwd)
if [ -f "$sources/SHA256SUMS" ]; then
  (cd "$sources" && sha256sum --quiet -c SHA256SUMS)
fi

work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cp "$root/scripts/qt-windows/mingw-w64-x86_64.cmake" "$prefix/"
cd "$work"
echo "Building Qt for Windows into $prefix (about 37 minutes on two cores)"

# step LOG COMMAND...: runs COMMAND into LOG, and shows the log's end if it fails.
step() {
  local log=$1; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "failed: $*; the whole log is $work/$log" >&2; exit 1; }
}

tar xf "$sources/qtbase-6.4.2+dfsg.tar.xz"
# Debian's qtbase source leaves out the bundled wintab (hence no tablet
# events); with direct2d off, the windows plugin's DirectWrite font code
# must be built without it.
patch -s -d qtbase-everywhere-src-6.4.2 -p1 < "$root/scripts/qt-windows/qtbase-directwrite-without-direct2d.patch"
step configure-qtbase.log cmake -G Ninja -S qtbase-everywhere-src-6.4.2 -B build-qtbase \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
  -DFEATURE_vulkan=OFF -DFEATURE_testlib=ON -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_jpeg=OFF
step build-qtbase.log ninja -C build-qtbase -j2
step install-qtbase.log ninja -C build-qtbase install

for module in qtserialport qtcharts; do
  tar xzf "$sources/$module-6.4.2.tar.gz"
  step "configure-$module.log" "$prefix/bin/qt-cmake" -G Ninja -S "$module-6.4.2" -B "build-$module"
  step "build-$module.log" ninja -C "build-$module" -j2 install
done

cd /
rm -rf "$work"
echo "Qt for Windows is in $prefix"
