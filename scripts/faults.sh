#!/bin/bash
# The long sweeps (`make faults`; `make test` runs one fast row of each): the real program, 64- and
# 32-bit, under Wine in a session of its own, frozen, killed and raced from outside while it
# rebuilds a page the seller filled in (tests/win/sweep.py), and two instances of it on a small
# drive that fills, for many rounds (Instances.TwoOnAFillingDiskNeverLoseTheOnlyCopy).
#   scripts/faults.sh                 every sweep, both programs
#   PICTURES=N                        pictures in the folder of the sweeps (default 2000)
#   SAVES=N                           saves at random moments per program (default 100)
#   CHECKS=N                          stops right after the last check per program (default 20)
#   EVENTS=N                          stops and kills at each of the first N events (default: all)
#   ROUNDS=N                          rounds of the two instances on the filling drive (default 40)
#   SWEEPS=a,b                        only these (check, stop, save, kill, twokills, truncating,
#                                     deep, reused, instances)
#   TREES="win win32"                 the programs
# Results: $BUILD/faults/<tree>.md (each run's table) and $BUILD/faults/summary.md, printed at the end;
# the folder of each run not held, as the run left it, with what the program said and the events
# seen, in $BUILD/faults/kept/<tree>/<trial> (the table names it; the work folder itself goes).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
BUILD=$(realpath -m "${BUILD:-build}")
export BUILD
trees=${TREES:-win win32}
# shellcheck disable=SC2086
scripts/build.sh $trees || exit 1

source scripts/wine-env.sh
# A prefix, server and Xvfb of its own (a copy of the session's prefix), beside any other session.
export WINE_SUITE=faults
unset DISPLAY
trap pl_wine_end EXIT
folders=()
for tree in $trees; do folders+=("$BUILD/$tree"); done
pl_wine_session "${folders[@]}" || exit 1

out=$BUILD/faults
mkdir -p "$out"
summary=$out/summary.md
{
  echo "# make faults, $(git log -1 --format='%h %cs' 2>/dev/null), $(nproc) CPUs"
  echo
} >"$summary"
wanted() { [[ -z ${SWEEPS:-} || ",$SWEEPS," == *",$1,"* ]]; }
# The sweeps of sweep.py among those chosen; none when only the instances are.
only=()
run_sweep=1
if [[ -n ${SWEEPS:-} ]]; then
  IFS=, read -ra chosen <<<"$SWEEPS"
  sweeps=()
  for sweep in "${chosen[@]}"; do [[ $sweep == instances ]] || sweeps+=("$sweep"); done
  if [[ ${#sweeps[@]} -gt 0 ]]; then only=(--only "$(IFS=,; echo "${sweeps[*]}")"); else run_sweep=0; fi
fi
status=0
for tree in $trees; do
  if [[ $run_sweep == 1 ]]; then
    echo "=== the sweeps ($tree)" >&2
    python3 tests/win/sweep.py --program "$BUILD/$tree/pricelist.exe" --tools "$BUILD/$tree" \
      --work "$out/$tree-work" --out "$out/$tree.md" --pictures "${PICTURES:-2000}" --saves "${SAVES:-100}" \
      --checks "${CHECKS:-20}" --events "${EVENTS:-0}" --kept "$out/kept/$tree" "${only[@]}" || status=1
    cat "$out/$tree.md" >>"$summary"
    rm -rf "$out/$tree-work"
  fi
  if wanted instances; then
    echo "=== two instances on a filling drive ($tree)" >&2
    PRICELIST_ROUNDS=${ROUNDS:-40} ctest --test-dir "$BUILD/$tree" -R 'TwoOnAFillingDisk' --output-on-failure \
      >"$out/$tree-instances.log" 2>&1 || status=1
    {
      echo
      echo "### two instances on a filling drive, $tree"
      echo
      grep -a -m1 'rounds on a filling disk' "$BUILD/$tree/Testing/Temporary/LastTest.log" ||
        echo "(skipped: no small drive could be mounted)"
      grep -a -E 'tests passed' "$out/$tree-instances.log"
      echo
    } >>"$summary"
  fi
done
cat "$summary"
exit "$status"
