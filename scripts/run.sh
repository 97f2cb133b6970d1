#!/bin/bash
# Starts the built program under Wine on $DISPLAY, or on an Xvfb of its own when there is none,
# and waits until it ends. Arguments go to the program.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
source scripts/wine-env.sh
exe=$BUILD/win/pricelist.exe
[[ -f $exe ]] || { echo "no $exe: run make build" >&2; exit 1; }

trap pl_wine_end EXIT
pl_wine_session || exit 1
[[ -n $pl_started_xvfb ]] && echo "no DISPLAY: the program runs on the Xvfb $DISPLAY (end it with Ctrl-C)" >&2
wine "$exe" "$@"
