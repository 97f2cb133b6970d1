#!/bin/bash
# Runs a Windows program under Wine: ctest's emulator for the cross-compiled tests.
# Under `make test` the environment is already set; a ctest started by hand in $BUILD/win gets
# the same prefix and locale here (it must have an X display: DISPLAY).
# Windows programs end their lines with CR LF; ctest and the test discovery want LF.
set -uo pipefail

# A test may ask for another prefix than the session's: PRICELIST_WINE_DPI (LogPixels) and
# PRICELIST_WINE_LOCALE (a Unix locale without .UTF-8, such as en_US for code page 1252).
if [[ -z ${WINEPREFIX:-} || -z ${LOCPATH:-} || -n ${PRICELIST_WINE_DPI:-} || -n ${PRICELIST_WINE_LOCALE:-} ]]; then
  exe=$(realpath -m "$1")
  BUILD=${BUILD:-$(dirname "$(dirname "$exe")")}  # programs live in $BUILD/win
  # shellcheck source=scripts/wine-env.sh
  DPI=${PRICELIST_WINE_DPI:-96} WINE_LOCALE=${PRICELIST_WINE_LOCALE:-zh_CN}
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  pl_wine_env
  [[ -n ${DISPLAY:-} ]] || { echo "wine-exec: no DISPLAY; run make test, or start an X server" >&2; exit 1; }
  pl_locale && pl_ensure_prefix || exit 1
  # Kept warm between the tests, and gone a little after the last one.
  pl_wineserver_running || { pl_wineserver_start 20 && pl_warm_up "$(dirname "$exe")"; }
fi

# The output goes through files, and what the program printed follows once it ends: a process
# it started that outlives it (the desktop Wine starts for the first program on it, a service)
# holds what it inherited, and ctest would wait for a pipe until that one ends too. A test that
# ctest stops (its time limit) still shows what it printed.
out=$(mktemp)
err=$(mktemp)
said() {
  sed 's/\r$//' "$out"
  sed 's/\r$//' "$err" >&2
  rm -f "$out" "$err"
}
trap 'said; exit 143' TERM INT
wine "$@" >"$out" 2>"$err"
status=$?
said
exit "$status"
