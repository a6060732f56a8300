#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Safe to run again; needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libwxgtk3.2-dev
  libserialport-dev libftdi1-dev libusb-1.0-0-dev portaudio19-dev
  libsodium-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  zip sox
  # Sound libraries' own headers (silencing their probing), GTK's for the
  # window tests' screenshots, and what checks the install and the package.
  libasound2-dev libjack-jackd2-dev libgtk-3-dev
  desktop-file-utils appstream dpkg-dev file
  # A private sound server for the tests that play real sound (machines
  # without a sound card): the daemon, its capture client, ALSA's plugin.
  pulseaudio pulseaudio-utils libasound2-plugins
  # A locale with a decimal comma and '.' grouping, so the tests that make
  # sure numbers on the wire ignore the user's locale run for real.
  locales
  # The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
