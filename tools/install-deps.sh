#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, with apt-get, whatever of the build and test dependencies is missing.
set -euo pipefail

packages=(
  libcli11-dev nlohmann-json3-dev libssl-dev
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
  libgtest-dev libgmock-dev
  srecord binutils
  libudev-dev libre2-dev
  # Conversion of other firmware formats: srecord's library (its headers need Boost's) and
  # libelf.
  libsrecord-dev libboost-dev libelf-dev
  # --publish, and the broker and judge its tests run.
  libmosquitto-dev mosquitto mosquitto-clients openssl
  dpkg-dev lintian
  # The device lab: network namespaces, link faults, and delay on a kernel without netem.
  iproute2 nftables vde-switch vde-wirefilter
  # A display of the tests' own that they can take away from the dialog.
  xvfb
)

# The Windows build: the MinGW-w64 cross-compiler (POSIX thread model, for std::thread) with
# windres, Python for the resource generator, 64-bit Wine to run the Windows tests (it needs
# no i386 architecture) with its fonts, a virtual display for the dialog under Wine, NSIS
# for the installer and GoogleTest's sources to build it for the Windows target.
windows_packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 python3
  wine64 fonts-wine xvfb nsis googletest
)

# The arm64 build of the engine, the platform layer and brindlecast-send: the cross-compiler,
# the user-mode emulator that runs its tests, and the :arm64 libraries it links (the headers
# of the header-only ones are shared with the native build).
arm64_packages=(
  crossbuild-essential-arm64 qemu-user-static
  libudev-dev:arm64 libssl-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libre2-dev:arm64
  libsrecord-dev:arm64 libelf-dev:arm64 libmosquitto-dev:arm64
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
new_architecture=false
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  new_architecture=true
fi

missing=()
for package in "${packages[@]}" "${windows_packages[@]}" "${arm64_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && ! $new_architecture && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
