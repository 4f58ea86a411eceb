#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Varnex need
# (with --fuzz, also clang and its fuzzing runtime; with --windows, the MinGW-w64
# cross compiler, Wine to run the Windows build's tests, zip, and NSIS for the
# installer).
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libudev-dev libxcb1-dev
  qt6-qpa-plugins qt6-translations-l10n
  fonts-arphic-uming fonts-wqy-microhei fonts-dejavu-core
  xvfb xauth xdotool imagemagick x11vnc openbox
  libx11-dev libxtst-dev
  umockdev libumockdev-dev help2man
  python3-serial
  libmosquitto-dev mosquitto mosquitto-clients openssl
  desktop-file-utils dpkg-dev
)
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
[ "${1:-}" = "--windows" ] && packages+=(g++-mingw-w64-x86-64-posix wine wine64 zip nsis)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages (this takes a few minutes): ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
