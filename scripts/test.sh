#!/bin/bash
# Builds every tree and runs every suite: native, native under ASan + UBSan, and Win32 under Wine
# for the 64-bit and the 32-bit program (on an Xvfb of its own when there is no DISPLAY). Runs them
# all, then fails if any failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
BUILD=$(realpath -m "${BUILD:-build}")
export BUILD
JOBS=${JOBS:-$(nproc)}
# The Win32 tests drive top-level windows and dialogs found by class and title: one at a time.
WIN_JOBS=${WIN_JOBS:-1}

scripts/build.sh native win win32 asan || exit 1

failed=()
summary=()
run_ctest() {  # name, tree, ctest arguments...
  local name=$1 tree=$2 log=$BUILD/ctest-$1.log
  shift 2
  echo "=== $name tests ($tree)" >&2
  ctest --test-dir "$tree" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  summary+=("$name: $(grep -E 'tests passed|No tests were found' "$log" | tail -1 | tr -d '\r')")
  [[ $rc -eq 0 ]] || failed+=("$name")
}

# Only the sanitized programs read these.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_ctest native "$BUILD/native" -j "$JOBS"
run_ctest asan "$BUILD/asan" -j "$JOBS"

# The fuzz targets, for a bounded time each (FUZZ_SECONDS; `make fuzz` runs them longer).
echo "=== fuzz (${FUZZ_SECONDS:-30} s each)" >&2
if BUILD=$BUILD scripts/fuzz.sh "${FUZZ_SECONDS:-30}" | tee "$BUILD/fuzz.log"; then
  summary+=("fuzz: $(grep -c ': Done' "$BUILD/fuzz.log") targets ran clean")
else
  failed+=(fuzz)
  summary+=("fuzz: failed, see $BUILD/fuzz.log")
fi

source scripts/wine-env.sh
trap pl_wine_end EXIT
# A failing Win32 test leaves a picture of the screen here; those of an earlier run would mislead.
rm -rf "$BUILD/win/screenshots" "$BUILD/win32/screenshots"
if pl_wine_session "$BUILD/win" "$BUILD/win32"; then
  run_ctest win64 "$BUILD/win" -j "$WIN_JOBS"
  run_ctest win32 "$BUILD/win32" -j "$WIN_JOBS"
  echo "=== the download (make dist)" >&2
  if scripts/check_dist.sh >"$BUILD/dist-check.log" 2>&1; then
    summary+=("dist: $(grep -m1 'same bytes' "$BUILD/dist-check.log"); unpacked: $(grep -a 'PASSED' "$BUILD/dist-check.log" | tail -1)")
  else
    tail -40 "$BUILD/dist-check.log" >&2
    failed+=(dist)
    summary+=("dist: failed, see $BUILD/dist-check.log")
  fi
else
  failed+=(win64 win32)
  summary+=("win64, win32: no Wine session")
fi
pl_wine_end

echo >&2
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
