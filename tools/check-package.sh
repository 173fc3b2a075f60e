#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages in BUILD_DIR (default build/): brindlecast-send, and brindlecast
# where the dialog is built. Lets lintian judge each (any error fails), installs
# brindlecast-send alone and shows that it pulls in no Qt library, runs it, then installs the
# dialog's package beside it, checks its files and removes both again.
# With ARCH (the second argument, default the machine's) the packages of a cross build are
# made and judged, and brindlecast-send's dependencies are checked, but nothing is installed.
# Needs root, or sudo; refuses to touch brindlecast packages that were installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
arch=${2:-$(dpkg --print-architecture)}
native=false
[ "$arch" = "$(dpkg --print-architecture)" ] && native=true
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

fail() { echo "check-package: $*" >&2; exit 1; }

if $native; then
  for name in brindlecast brindlecast-send; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
      fail "the package $name is installed already; remove it first"
    fi
  done
fi

rm -f "$build_dir"/brindlecast*_"$arch".deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
sender=$build_dir/brindlecast-send_1.0.0.2_${arch}.deb
dialog=$build_dir/brindlecast_1.0.0.2_${arch}.deb
[ -f "$sender" ] || fail "$sender was not made"
packages=("$sender")
[ -f "$dialog" ] && packages+=("$dialog")

for package in "${packages[@]}"; do
  echo "check-package: $package"
  lintian --fail-on error "$package" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$package" >/dev/null 2>&1 || fail "lintian refuses $package"
done

# The sender is for benches without a desktop: nothing of Qt or of a display may come with it.
depends=$(dpkg-deb -f "$sender" Depends)
echo "check-package: brindlecast-send depends on: $depends"
if grep -qiE 'qt|libx11|libxcb|libgl' <<<"$depends"; then
  fail "brindlecast-send depends on a display library: $depends"
fi
$native || { echo "check-package: $arch packages made and judged"; exit 0; }

installed=()
remove() {
  [ ${#installed[@]} -eq 0 ] || "${sudo_cmd[@]}" dpkg -r "${installed[@]}" >/dev/null
  installed=()
}
trap remove EXIT

# dpkg -i of the sender alone fails if a dependency is missing, so a Qt dependency that the
# check above did not name would show here on a machine without Qt.
"${sudo_cmd[@]}" dpkg -i "$sender" >/dev/null
installed=(brindlecast-send)
version=$(/usr/bin/brindlecast-send --version)
echo "check-package: installed brindlecast-send --version: $version"
case "$version" in
  *1.0.0.2*GPL-3.0-or-later*) ;;
  *) fail "unexpected version text" ;;
esac
if ldd /usr/bin/brindlecast-send | grep -qi 'libQt'; then
  fail "the installed brindlecast-send loads Qt"
fi
[ -e /usr/share/man/man1/brindlecast-send.1.gz ] || fail "the sender's manual page is not installed"
[ -e /usr/bin/brindlecast ] && fail "the sender's package holds the dialog program"

if [ -f "$dialog" ]; then
  "${sudo_cmd[@]}" dpkg -i "$dialog" >/dev/null
  installed=(brindlecast brindlecast-send)
  for file in /usr/bin/brindlecast /usr/share/man/man1/brindlecast.1.gz \
              /usr/share/applications/brindlecast.desktop \
              /usr/share/icons/hicolor/32x32/apps/brindlecast.png; do
    [ -e "$file" ] || fail "$file is not installed"
  done
fi
remove
if [ -e /usr/bin/brindlecast-send ] || [ -e /usr/bin/brindlecast ]; then
  fail "the programs are still there after removal"
fi
echo "check-package: installed, ran and removed cleanly"
