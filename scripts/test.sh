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

scripts/build.sh native win win32 || exit 1

results=$BUILD/results
rm -rf "$results"
mkdir -p "$results"
# Each suite leaves a line "STATUS SUMMARY" in $results/<name> (also from a suite run beside
# another, in a subshell of its own); the summary at the end reads them in order.
record() {  # name, status, summary
  echo "$2 $3" >"$results/$1"
}
run_ctest() {  # name, tree, ctest arguments...
  local name=$1 tree=$2 log=$BUILD/ctest-$1.log
  shift 2
  echo "=== $name tests ($tree)" >&2
  ctest --test-dir "$tree" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  record "$name" "$rc" "$name: $(grep -E 'tests passed|No tests were found' "$log" | tail -1 | tr -d '\r')"
  return "$rc"
}

# Only the sanitized programs read these.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_ctest native "$BUILD/native" -j "$JOBS"

# What needs no window runs beside the Win32 suites, which mostly wait for windows, at the lowest
# priority so that it takes only the time they leave: the sanitized native tests, the fuzz
# targets for a bounded time each (FUZZ_SECONDS; `make fuzz` runs them longer), and the two
# builds of the download.
echo "=== the sanitized tests, fuzz (${FUZZ_SECONDS:-30} s each) and the download's two builds, beside the Win32 suites" >&2
lowest() { renice -n 19 -p "$BASHPID" >/dev/null; }
(
  lowest
  if scripts/build.sh asan >"$BUILD/asan.build.log" 2>&1; then
    run_ctest asan "$BUILD/asan" -j "$JOBS" >/dev/null 2>&1
  else
    record asan 1 "asan: the build failed, see $BUILD/asan.build.log"
  fi
) &
asan=$!
(
  lowest
  if BUILD=$BUILD scripts/fuzz.sh "${FUZZ_SECONDS:-30}" >"$BUILD/fuzz.log" 2>&1; then
    record fuzz 0 "fuzz: $(grep -c ': Done' "$BUILD/fuzz.log") targets ran clean"
  else
    record fuzz 1 "fuzz: failed, see $BUILD/fuzz.log"
  fi
) &
fuzz=$!
dist_made=$BUILD/dist-made.status
rm -f "$dist_made"
(
  lowest
  trap 'echo "${status:-1}" >"$dist_made"' EXIT
  scripts/check_dist.sh make >"$BUILD/dist-make.log" 2>&1
  status=$?
) &

source scripts/wine-env.sh
# A failing Win32 test leaves a picture of the screen here; those of an earlier run would mislead.
rm -rf "$BUILD/win/screenshots" "$BUILD/win32/screenshots"

dist_check() {
  echo "=== the download (make dist)" >&2
  while [[ ! -s $dist_made ]]; do sleep 1; done
  if [[ $(cat "$dist_made") == 0 ]] && scripts/check_dist.sh check >"$BUILD/dist-check.log" 2>&1; then
    record dist 0 "dist: $(grep -m1 'same bytes' "$BUILD/dist-make.log"); unpacked: $(grep -a 'PASSED' "$BUILD/dist-check.log" | tail -1)"
  else
    tail -40 "$BUILD/dist-make.log" "$BUILD/dist-check.log" >&2
    record dist 1 "dist: failed, see $BUILD/dist-make.log and $BUILD/dist-check.log"
  fi
}

# A suite in a Wine session of its own: its own server and Xvfb, and the 32-bit suite its own
# prefix (WINE_SUITE), so that it runs beside the other; the download's check (the 32-bit
# program) follows the 32-bit suite.
win_suite() {  # name tree [prefix of its own]
  (
    export WINE_SUITE=${3:-}
    trap pl_wine_end EXIT
    if pl_wine_session "$2"; then
      run_ctest "$1" "$2" -j "$WIN_JOBS"
      [[ $1 != win32 ]] || dist_check
    else
      record "$1" 1 "$1: no Wine session"
    fi
  ) >"$BUILD/suite-$1.out" 2>&1
}

# Side by side from two cores on (WIN_SUITES_AT_ONCE=1 or 2 chooses), each on an Xvfb of its own:
# a suite mostly waits for windows (on two cores the two side by side took 3¼ minutes, the CPUs
# busy a third of the time); with a DISPLAY given, one after the other on it. What each printed follows once both are done; the logs are the same as one
# after the other.
at_once=${WIN_SUITES_AT_ONCE:-}
if [[ -z $at_once ]]; then
  if [[ -z ${DISPLAY:-} && $(nproc) -ge 2 ]]; then at_once=2; else at_once=1; fi
fi
if [[ $at_once -ge 2 && -z ${DISPLAY:-} ]]; then
  # Both prefixes ready first: the 32-bit suite's is a copy of the session's, made while no
  # test runs in it.
  if (WINE_SUITE=win32 && pl_wine_env && pl_locale && pl_xvfb && pl_ensure_prefix; status=$?; pl_wine_end; exit $status); then
    echo "=== win64 and win32 tests side by side ($BUILD/suite-win64.out, $BUILD/suite-win32.out)" >&2
    win_suite win64 "$BUILD/win" &
    win64=$!
    win_suite win32 "$BUILD/win32" win32 &
    wait "$win64" "$!"
    cat "$BUILD/suite-win64.out" "$BUILD/suite-win32.out" >&2
  else
    record win64 1 "win64: no Wine prefix"
    record win32 1 "win32: no Wine prefix"
  fi
else
  trap pl_wine_end EXIT
  if pl_wine_session "$BUILD/win" "$BUILD/win32"; then
    run_ctest win64 "$BUILD/win" -j "$WIN_JOBS"
    run_ctest win32 "$BUILD/win32" -j "$WIN_JOBS"
    dist_check
  else
    record win64 1 "win64: no Wine session"
    record win32 1 "win32: no Wine session"
  fi
  pl_wine_end
fi

wait "$asan" "$fuzz"
# The sanitized tests ran out of sight: a failure shows its output here.
if [[ $(cut -d' ' -f1 "$results/asan" 2>/dev/null) != 0 ]]; then
  cat "$BUILD/ctest-asan.log" >&2 2>/dev/null || tail -40 "$BUILD/asan.build.log" >&2
fi
cat "$BUILD/fuzz.log" >&2
echo >&2
failed=()
# Every suite runs in every make test: one without a result (it stopped, or its result could not
# be written, as on a full disk) has failed.
for name in native asan fuzz win64 win32 dist; do
  status= summary=
  [[ -s $results/$name ]] && read -r status summary <"$results/$name"
  if [[ ! $status =~ ^[0-9]+$ ]]; then
    echo "$name: no result, the suite did not finish (see its log)"
    failed+=("$name")
    continue
  fi
  echo "$summary"
  [[ $status -eq 0 ]] || failed+=("$name")
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
