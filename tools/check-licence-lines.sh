#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists every source, script and build file that git tracks but whose first lines do not
# name the project's licence; exits non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case "$file" in
    *.cpp|*.h|*.cmake|*.sh|*.py|*.nsi|*.nsh|*.ld|*.1|CMakeLists.txt|*/CMakeLists.txt) ;;
    *)
      # Scripts without an ending: whatever starts with #!.
      [ -x "$file" ] && [ "$(head -c 2 "$file")" = '#!' ] || continue ;;
  esac
  if ! head -n 3 "$file" | grep -qF "$tag"; then
    echo "check-licence-lines: $file does not say \"$tag\" in its first lines" >&2
    missing=1
  fi
done < <(git ls-files -z)
exit "$missing"
