#!/bin/bash
# screenshot.sh [dpi] [out.png] [maximised]: starts the program on an Xvfb of its own at that DPI
# (default 96; the prefix of another DPI is a copy with its LogPixels), waits for its window (and
# maximises it, on a screen of 1280x1024 at 96 DPI, with "maximised"), takes a picture of the
# screen and ends the program.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
export DPI=${1:-${DPI:-96}}
maximised=${3:-}
[[ $DPI =~ ^[0-9]+$ && ( -z $maximised || $maximised == maximised ) ]] ||
  { echo "usage: $0 [dpi] [out.png] [maximised]" >&2; exit 2; }
BUILD=$(realpath -m "${BUILD:-build}")
out=$(realpath -m "${2:-$BUILD/screenshot-$DPI.png}")
exe=$BUILD/win/pricelist.exe
[[ -f $exe ]] || { echo "no $exe: run make build" >&2; exit 1; }

unset DISPLAY
if [[ -n $maximised ]]; then
  export XVFB_SCREEN="$((1280 * DPI / 96))x$((1024 * DPI / 96))x24"
else
  export XVFB_SCREEN="$((1024 * DPI / 96))x$((768 * DPI / 96))x24"
fi
source scripts/wine-env.sh
trap pl_wine_end EXIT
pl_wine_session || exit 1

wine "$exe" </dev/null >/dev/null 2>&1 &
program=$!
window=
for ((i = 0; i < 300; i++)); do
  window=$(xdotool search --onlyvisible --classname pricelist.exe 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$program" 2>/dev/null || { echo "the program ended before it showed a window" >&2; exit 1; }
  sleep 0.1
done
[[ -n $window ]] || { echo "no window of the program after 30 s" >&2; kill "$program"; exit 1; }
if [[ -n $maximised ]]; then
  wine "$BUILD/win/drive_window.exe" maximise </dev/null >/dev/null 2>&1 ||
    { echo "the window could not be maximised" >&2; kill "$program"; exit 1; }
fi
sleep 1  # let it paint
mkdir -p "$(dirname "$out")"
import -window root "$out" || exit 1
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
echo "$out"
