#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (build/fuzz) for a bounded time, the
# three at once, each starting from its committed seed corpus and kept crash
# inputs. Prints libFuzzer's final figures for each; fails when any target
# found a crash, which is left in build/fuzz/crashes/<target>/.
#   tools/fuzz.sh [seconds per target, 45 unless given]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
targets=(number_readers draw_pool grouping_run)
work=build/fuzz/runs

pids=()
for target in "${targets[@]}"; do
    program=build/fuzz/fuzz/fuzz_$target
    [[ -x $program ]] || { echo "no $program: build the fuzz preset first" >&2; exit 1; }
    # New inputs go to a scratch corpus; the committed ones are only read.
    mkdir -p "$work/corpus/$target" "build/fuzz/crashes/$target" fuzz/regressions/"$target"
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$target/" \
        "$work/corpus/$target" "fuzz/corpus/$target" "fuzz/regressions/$target" \
        >"$work/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "== $target: no crash"
    else
        failed=1
        echo "== $target: CRASH (input kept in build/fuzz/crashes/$target/)"
        grep -E "invariant failed|ERROR: |runtime error|SUMMARY|Test unit written" "$work/$target.log" || tail -n 30 "$work/$target.log"
    fi
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$work/$target.log" || true
done
if ((failed)); then
    echo "A fuzz target crashed. Keep the input as a regression case: fuzz/regressions/<target>/, then fix." >&2
fi
exit "$failed"
