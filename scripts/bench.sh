#!/bin/bash
# Benchmarks of the build over large folders (`make test` runs none of them; timings are measured here,
# never asserted):
#   core   bench/core_bench natively: the portable build against a one-pass floor, and its memory
#   win    bench/win/wine_bench under Wine: the real pricelist.exe, driven from outside, against
#          what Win32 needs at least for the same folder and page, and the folder dialog opened
#          again after each build (its "reopen" column); then the rebuild that keeps (是) over the
#          page filled in at every row, against the plain build (time and peak working set)
#   scripts/bench.sh [files...]    folder sizes of the Wine run (default: 1 1000 10000 100000;
#                                  the folder of 1 picture shows what any run costs)
#   RUNS=K                         runs of the program per size, whose median counts (default 3)
#   WIDTH=D                        a picture width of D digits typed in before each build (rows
#                                  that long are what the boxes' layout finds hardest; at most
#                                  32, the longest width the program takes)
#   CORE=0                         the Wine run only, without core_bench before it
#   KEEP=0                         no rebuilds that keep in the Wine run
#   PROFILE=1                      the Wine run traced (a few Win32 calls of the program, with
#                                  their times): where each run's time goes, by bench/win/phases.py
#   BUILDS=0                       no builds under Wine (wine_bench), the pictures of the list only
#   PICTURES="ROWSxWIDTHxHEIGHT…"   the folders of photos of bench/win/pictures_bench (default
#                                  "100x4000x3000 1000x1600x1200"), or 0 for none
# Trees: $BUILD/bench-native and $BUILD/bench-win, both Release. Other work on the machine shows
# in the figures: run again when they look noisy.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
BUILD=$(realpath -m "${BUILD:-build}")
export BUILD

if [[ -n ${WIDTH:-} ]] && ! [[ $WIDTH =~ ^[0-9]+$ && $WIDTH -le 32 ]]; then
  echo "WIDTH=$WIDTH: a number of digits up to 32, the longest width the program takes" >&2
  exit 2
fi
scripts/build.sh bench-native bench-win
native=$BUILD/bench-native
win=$BUILD/bench-win

if [[ ${CORE:-1} != 0 ]]; then
  echo "=== core build (native, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg))"
  # Its reporter colours its lines whatever the output is: plain text into a file or a pipe.
  if [[ -t 1 ]]; then
    "$native/bench/core_bench"
  else
    "$native/bench/core_bench" | sed -u 's/\x1b\[[0-9;]*m//g'
  fi
fi

source scripts/wine-env.sh
trap pl_wine_end EXIT
pl_wine_session

rc=0
if [[ ${BUILDS:-1} != 0 ]]; then
# The folders of pictures wine_bench uses, made here and kept between runs: Wine makes each new
# file only after looking through the whole folder for a name that differs in case alone, so the
# time grows with the square of the count (10,000 took 47 s there; 100,000 would take over an hour).
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1 1000 10000 100000)
for n in "${sizes[@]}"; do
  folder=$win/商品图片-$n
  rm -f "$folder/报价单.html"
  [[ -d $folder && $(find "$folder" -maxdepth 1 -type f | wc -l) -eq $n ]] && continue
  echo "making a folder of $n pictures" >&2
  rm -rf "$folder"
  mkdir -p "$folder"
  wine "$win/wine_bench.exe" --names "$n" </dev/null | python3 -c '
import os, sys
folder = os.fsencode(sys.argv[1])
for line in sys.stdin.buffer:
    with open(os.path.join(folder, line.rstrip(b"\r\n")), "xb") as f:
        f.write(b"\xff\xd8\xff\xe0 picture")
' "$folder"
done

echo
echo "=== the program under Wine (load $(cut -d' ' -f1-3 /proc/loadavg))"
keep=()
[[ ${KEEP:-1} != 0 ]] || keep=(--no-keep)
if [[ -z ${PROFILE:-} ]]; then
  wine "$win/wine_bench.exe" ${RUNS:+--runs "$RUNS"} ${WIDTH:+--width "$WIDTH"} "${keep[@]}" "${sizes[@]}" </dev/null | sed -u 's/\r$//' || rc=$?
else
  # Only the calls that mark the phases are traced, which keeps the run close to its usual speed.
  trace=$win/wine_bench-trace.log
  relay='HKCU\Software\Wine\Debug'
  calls="GetFileAttributesW;FindFirstFileExW;FindClose;CreateFileW;WriteFile;MoveFileExW;ReplaceFileW;MessageBoxW"
  wine reg add "$relay" /v RelayInclude /t REG_SZ /d "$calls" /f </dev/null >/dev/null 2>&1
  WINEDEBUG=+timestamp,+relay,+debugstr wine "$win/wine_bench.exe" ${RUNS:+--runs "$RUNS"} ${WIDTH:+--width "$WIDTH"} "${keep[@]}" "${sizes[@]}" \
    </dev/null 2>"$trace" | sed -u 's/\r$//' || rc=$?
  wine reg delete "$relay" /v RelayInclude /f </dev/null >/dev/null 2>&1 || true
  grep -a -E '^([0-9]+ files, run|made a folder|program run failed|floor listed)' "$trace" >&2 || true
  echo
  echo "=== where the time goes (traced; the trace: $trace)"
  python3 bench/win/phases.py "$trace" || rc=1
fi
fi

if [[ ${PICTURES:-} != 0 ]]; then
  echo
  echo "=== the pictures of the list under Wine (load $(cut -d' ' -f1-3 /proc/loadavg))"
  # shellcheck disable=SC2086
  wine "$win/pictures_bench.exe" ${RUNS:+--runs "$RUNS"} ${PICTURES:-100x4000x3000 1000x1600x1200} </dev/null |
    sed -u 's/\r$//' || rc=$?
fi
echo "(load at the end $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$rc"
