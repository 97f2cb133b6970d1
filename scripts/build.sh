#!/bin/bash
# Configures and builds the trees named on the command line (default: native win win32):
#   native  g++: the portable core, its tests and core_bench              -> $BUILD/native
#   win     mingw-w64: pricelist.exe, the Win32 tests, the programs they start and wine_bench -> $BUILD/win
#   win32   the same for 32-bit Windows (i686)                            -> $BUILD/win32
#   asan    native again, with AddressSanitizer and UBSan                 -> $BUILD/asan
#   bench-native  g++, Release: bench/core_bench only                   -> $BUILD/bench-native
#   bench-win     mingw-w64, Release: wine_bench, pictures_bench and the program they drive -> $BUILD/bench-win
# The benchmarks are compiled in the everyday trees as well, so that a change that breaks one
# fails `make build` and `make test`; `make bench` times them in the Release trees.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
BUILD=$(realpath -m "${BUILD:-build}")
JOBS=${JOBS:-$(nproc)}
toolchain_for() {  # win | win32
  if [[ $1 == win32 ]]; then echo "$root/cmake/mingw-w64-i686.cmake"; else echo "$root/cmake/mingw-w64.cmake"; fi
}

configure() {  # dir, cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -Wno-dev "$@" >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log" >&2
    echo "configuring $dir failed" >&2
    return 1
  }
}

compile() {  # dir [target]
  echo "building ${2:+$2 in }$1" >&2
  cmake --build "$1" -j "$JOBS" ${2:+--target "$2"}
}

# GoogleTest built with the cross compiler of the tree (win or win32), installed into the build
# tree once; without GoogleMock, which no test uses.
gtest_win() {  # tree
  local prefix=$BUILD/gtest-$1 log=$BUILD/gtest-$1-build.log
  [[ -f $prefix/lib/cmake/GTest/GTestConfig.cmake ]] && return 0
  echo "building GoogleTest for Windows ($1) into $prefix" >&2
  rm -rf "$BUILD/gtest-$1-build" "$prefix"
  if ! {
    cmake -S /usr/src/googletest -B "$BUILD/gtest-$1-build" -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$(toolchain_for "$1")" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" &&
      cmake --build "$BUILD/gtest-$1-build" -j "$JOBS" &&
      cmake --install "$BUILD/gtest-$1-build"
  } >"$log" 2>&1; then
    cat "$log" >&2
    echo "building GoogleTest for Windows failed" >&2
    return 1
  fi
}

mkdir -p "$BUILD"
trees=("$@")
[[ ${#trees[@]} -gt 0 ]] || trees=(native win win32)
for tree in "${trees[@]}"; do
  case $tree in
    native)
      configure "$BUILD/native" -DCMAKE_BUILD_TYPE="${NATIVE_BUILD_TYPE:-RelWithDebInfo}" -DPRICELIST_BENCH=ON
      compile "$BUILD/native"
      ;;
    asan)
      configure "$BUILD/asan" -DCMAKE_BUILD_TYPE=Debug -DPRICELIST_SANITIZE=ON
      compile "$BUILD/asan"
      ;;
    win | win32)
      gtest_win "$tree"
      configure "$BUILD/$tree" -DCMAKE_TOOLCHAIN_FILE="$(toolchain_for "$tree")" \
        -DCMAKE_BUILD_TYPE="${WIN_BUILD_TYPE:-Release}" -DCMAKE_PREFIX_PATH="$BUILD/gtest-$tree" -DPRICELIST_BENCH=ON
      compile "$BUILD/$tree"
      ;;
    bench-native)
      configure "$BUILD/bench-native" -DCMAKE_BUILD_TYPE=Release -DPRICELIST_BENCH=ON -DPRICELIST_TESTS=OFF
      compile "$BUILD/bench-native" core_bench
      ;;
    bench-win)
      configure "$BUILD/bench-win" -DCMAKE_TOOLCHAIN_FILE="$(toolchain_for win)" -DCMAKE_BUILD_TYPE=Release \
        -DPRICELIST_BENCH=ON -DPRICELIST_TESTS=OFF
      compile "$BUILD/bench-win" wine_bench && compile "$BUILD/bench-win" pictures_bench
      ;;
    *)
      echo "unknown tree: $tree (native, win, win32, asan, bench-native, bench-win)" >&2
      exit 2
      ;;
  esac
done
