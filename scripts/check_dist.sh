#!/bin/bash
# The download, checked as `make test` checks everything: made twice, from two build trees in
# different places, it has the same bytes; unpacked, its program passes the end-to-end tests under
# Wine (the 32-bit Win32 tests driving the unpacked pricelist.exe), and its resources and header
# are what the tests of the built program ask for. The checks need the Wine session of
# scripts/test.sh (an X display) and the win32 tree; making the two zips needs neither, so
# scripts/test.sh makes them while the Win32 suites run.
#
#   scripts/check_dist.sh          both
#   scripts/check_dist.sh make     the two zips, compared
#   scripts/check_dist.sh check    the zip made before, unpacked and tested
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
BUILD=$(realpath -m "${BUILD:-build}")
check=$BUILD/dist-check
zip=$check/first.zip
step=${1:-both}

if [[ $step != check ]]; then
  rm -rf "$check"
  mkdir -p "$check"
  scripts/dist.sh "$BUILD/dist-win32" "$zip" >/dev/null
  again=$(scripts/dist.sh "$check/elsewhere/tree" "$check/again.zip")
  if ! cmp -s "$zip" "$again"; then
    echo "dist: the same sources gave two different zips ($zip, $again)" >&2
    exit 1
  fi
  echo "dist: the same bytes from two build trees ($(sha256sum <"$zip" | cut -c1-16), $(stat -c %s "$zip") bytes)"
fi
[[ $step != make ]] || exit 0

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$check/unpacked"
program=$(find "$check/unpacked" -name pricelist.exe)
[[ -n $program ]] || { echo "dist: no pricelist.exe in the zip" >&2; exit 1; }
python3 scripts/check_imports.py --cache "$BUILD/win32/imports-cache" "$program"
python3 tests/page/check_docs.py "$(dirname "$program")/tutorial/tutorial.html"
PRICELIST_PROGRAM=$(winepath -w "$program" 2>/dev/null)
export PRICELIST_PROGRAM
wine "$BUILD/win32/win_tests.exe" --gtest_filter='EndToEnd.*:TheProgram.*' </dev/null 2>&1 | sed -u 's/\r$//' | tee "$check/e2e.log"
[[ ${PIPESTATUS[0]} -eq 0 ]]
