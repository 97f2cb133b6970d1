#!/bin/bash
# The download for sellers: a zip that is unpacked and run, holding the 32-bit program (it runs on
# every supported Windows, 32- and 64-bit), a short Chinese text saying what it is and how to
# start, and the tutorial with its pictures. The same sources give the same bytes: the program is
# built without build paths or link times, the zip's entries are sorted and dated by the commit.
#
#   scripts/dist.sh [tree] [zip]   defaults: $BUILD/dist-win32 and dist/pricelist-<version>.zip
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
BUILD=$(realpath -m "${BUILD:-build}")
JOBS=${JOBS:-$(nproc)}
version=$(sed -n 's/^#define PRICELIST_VERSION_TEXT "\(.*\)"$/\1/p' app/version.h)
tree=$(realpath -m "${1:-$BUILD/dist-win32}")
zip=$(realpath -m "${2:-dist/pricelist-$version.zip}")

mkdir -p "$(dirname "$tree")"
cmake -S "$root" -B "$tree" -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPRICELIST_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-s >"$tree.configure.log" 2>&1 || {
  cat "$tree.configure.log" >&2
  exit 1
}
echo "building the program for the download in $tree" >&2
cmake --build "$tree" -j "$JOBS" --target pricelist_exe >"$tree.build.log" 2>&1 || {
  cat "$tree.build.log" >&2
  exit 1
}

# Dated by the commit the sources come from; outside a git checkout, by the zip format's first day.
when=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
mkdir -p "$(dirname "$zip")"
python3 scripts/make_zip.py "$zip" "$when" "pricelist-$version" \
  "pricelist.exe=$tree/pricelist.exe" \
  "readme.txt=text:$tree/app/readme.txt" \
  "tutorial/tutorial.html=docs/tutorial.html" \
  "tutorial/window-96dpi.png=docs/window-96dpi.png" \
  "tutorial/tutorial-built.png=docs/tutorial-built.png" \
  "tutorial/tutorial-folder.png=docs/tutorial-folder.png" \
  "tutorial/tutorial-writer.png=docs/tutorial-writer.png" \
  "tutorial/tutorial-browser.png=docs/tutorial-browser.png" \
  "tutorial/tutorial-maximised.png=docs/tutorial-maximised.png" \
  "tutorial/tutorial-copied.png=docs/tutorial-copied.png" \
  "tutorial/tutorial-pictures.png=docs/tutorial-pictures.png" \
  "tutorial/tutorial-list-picture.png=docs/tutorial-list-picture.png"
echo "$zip"
