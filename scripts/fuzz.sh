#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (default 30 s each, all at once), after
# replaying the inputs that once made one fail. A new failing input is kept in
# tests/fuzz/regressions/TARGET/ so that it is replayed from then on.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build}")/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DPRICELIST_FUZZ=ON -DPRICELIST_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=(fuzz_text fuzz_replace fuzz_names fuzz_page fuzz_html fuzz_keep fuzz_picture_size)
status=0
for t in "${targets[@]}"; do
  regressions=$root/tests/fuzz/regressions/$t
  if compgen -G "$regressions/*" >/dev/null; then
    "$build/tests/fuzz/$t" "$regressions"/* >/dev/null 2>&1 || { echo "FAIL $t: a kept input fails again"; status=1; }
  fi
done

pids=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus" "$root/tests/fuzz/regressions/$t"
  (cd "$build" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
     -artifact_prefix="$root/tests/fuzz/regressions/$t/" "$corpus" >"$build/$t.log" 2>&1) &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$build/$t.log" | tail -1)"
  else
    echo "FAIL $t: see $build/$t.log; the input is kept in tests/fuzz/regressions/$t/"
    status=1
  fi
done
exit $status
