#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (build/fuzz) for a bounded time, all
# at once, each starting from its committed seed corpus and kept crash
# inputs. Prints libFuzzer's final figures for each; fails when any target
# found a crash, which is left in build/fuzz/crashes/<target>/.
#   tools/fuzz.sh [seconds per target, 45 unless given]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
targets=(number_readers draw_pool grouping_run roster_block run_record workbook_reader design_file)
work=build/fuzz/runs

# Input length and memory bounds. The draw pool and grouping run targets start
# at their full length limit (-len_control=0): libFuzzer otherwise raises the
# limit from a few bytes so slowly that in a run of CI's length their inputs
# stay below about 100 bytes, and their long seeds (hundreds of bytes: rosters
# of 24 to 100 subjects a line, hundreds of draws) would only be cut. 4 KB
# holds a roster of some 400 subjects or 2000 draws. A pasted block must reach the column and
# cell-length limits (16384 fields, 32767 characters), so it may be 64 KB. A
# record input is a saved file of a few kilobytes or a run of up to 4000
# made-up subjects. Their largest single allocations stay below 2 MB; more
# than 16 MB (256 times the longest block) fails the run, as does a process
# beyond 2 GB (most of which is AddressSanitizer's quarantine). A workbook of
# 64 KB may inflate to the reader's limit of 64 MB, which one shared-strings
# table may hold: up to 160 MB in one allocation is allowed there.
declare -A limits=(
    [number_readers]="-max_len=16384 -rss_limit_mb=2048"
    [draw_pool]="-max_len=4096 -len_control=0 -rss_limit_mb=2048"
    [grouping_run]="-max_len=4096 -len_control=0 -rss_limit_mb=2048"
    [roster_block]="-max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=16"
    [run_record]="-max_len=32768 -rss_limit_mb=2048 -malloc_limit_mb=16"
    [workbook_reader]="-max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=160"
    [design_file]="-max_len=8192 -rss_limit_mb=2048 -malloc_limit_mb=16"
)

pids=()
for target in "${targets[@]}"; do
    program=build/fuzz/fuzz/fuzz_$target
    [[ -x $program ]] || { echo "no $program: build the fuzz preset first" >&2; exit 1; }
    # New inputs go to a scratch corpus; the committed ones are only read.
    mkdir -p "$work/corpus/$target" "build/fuzz/crashes/$target" fuzz/regressions/"$target"
    # shellcheck disable=SC2086 # the limits are separate options
    "$program" -max_total_time="$seconds" -timeout=10 ${limits[$target]} \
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
        grep -E "invariant failed|ERROR: |runtime error|SUMMARY|Test unit written|out-of-memory|malloc\(" "$work/$target.log" || tail -n 30 "$work/$target.log"
    fi
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$work/$target.log" || true
    # How long the inputs it found are: a target whose inputs stay short
    # never reaches what only long rosters or long runs of draws do.
    find "$work/corpus/$target" -type f -printf '%s\n' | sort -n | awk '
        { size[NR] = $1 }
        END { if (NR) printf "inputs found: %d, bytes: median %d, 90%% %d, longest %d\n",
                             NR, size[int((NR + 1) / 2)], size[int((NR * 9 + 9) / 10)], size[NR] }'
done
if ((failed)); then
    echo "A fuzz target crashed. Keep the input as a regression case: fuzz/regressions/<target>/, then fix." >&2
fi
exit "$failed"
