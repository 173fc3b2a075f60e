#!/usr/bin/env bash
# Builds the Debian package in BUILD_DIR (default build/), lets lintian judge it (any error
# fails), installs it with dpkg, runs the installed brindlecast-send, and removes it again.
# Needs root, or sudo; refuses to touch a brindlecast package that was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if dpkg-query -W -f='${Status}' brindlecast 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-package: a brindlecast package is installed already; remove it first" >&2
  exit 1
fi

(cd "$build_dir" && cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/brindlecast_*_amd64.deb)
echo "check-package: $package"
lintian --fail-on error "$package" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$package" >/dev/null 2>&1

removed=false
remove() {
  $removed || "${sudo_cmd[@]}" dpkg -r brindlecast >/dev/null
  removed=true
}
trap remove EXIT
"${sudo_cmd[@]}" dpkg -i "$package" >/dev/null
version=$(/usr/bin/brindlecast-send --version)
echo "check-package: installed brindlecast-send --version: $version"
case "$version" in
  *1.0.0.2*) ;;
  *) echo "check-package: unexpected version text" >&2; exit 1 ;;
esac
for file in /usr/bin/brindlecast /usr/share/man/man1/brindlecast.1.gz \
            /usr/share/man/man1/brindlecast-send.1.gz /usr/share/applications/brindlecast.desktop; do
  [ -e "$file" ] || { echo "check-package: $file is not installed" >&2; exit 1; }
done
remove
if [ -e /usr/bin/brindlecast-send ] || [ -e /usr/bin/brindlecast ]; then
  echo "check-package: the programs are still there after removal" >&2
  exit 1
fi
echo "check-package: installed, ran and removed cleanly"
