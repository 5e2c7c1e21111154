#!/usr/bin/env bash
# Runs, in one go on a built tree, every benchmark behind the performance table
# (the deal, the click and the record, the PDF, the workbook export, start-up and
# memory), each filtered to the cases the table shows, and prints one Markdown
# table: case, measured (median), the reference measured in the same run, their
# ratio and the target. Takes a few minutes.
#
#   tools/perf_table.sh [BUILD_DIR]      (default build/default; the benchmarks must be built)
#
# PERF_TABLE_CPUS=12-14 pins every benchmark to those processors (taskset).
# The benchmarks' own outputs stay in a folder that is named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
bench=$build/bench
for program in grouping_bench record_bench window_bench record_pdf_bench roster_window_bench startup_bench; do
    [[ -x $bench/$program ]] || { echo "no $bench/$program: build first (cmake --build $build)" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/perf-table.XXXXXX")
pin=()
if [[ -n ${PERF_TABLE_CPUS:-} ]]; then pin=(taskset -c "$PERF_TABLE_CPUS"); fi

# Runs one benchmark, its output kept in $out/NAME.txt; a failure is told and
# leaves its rows empty rather than ending the whole table.
run() {
    local name=$1
    shift
    echo "running $name ..." >&2
    if ! "${pin[@]}" "$@" >"$out/$name.txt" 2>"$out/$name.err"; then
        echo "  $name failed (see $out/$name.err); its rows stay empty" >&2
    fi
}

# Google Benchmark programs: medians from their JSON file, whatever their console shows.
json=(--benchmark_out_format=json --benchmark_repetitions=7)
run grouping_bench "$bench/grouping_bench" "${json[@]}" --benchmark_out="$out/grouping_bench.json" \
    --benchmark_filter='^(Core|Floor)/(n60_g4|n600_g6|n6000_g10_tol0\.005)$'
run record_bench "$bench/record_bench" "${json[@]}" --benchmark_out="$out/record_bench.json" \
    --benchmark_filter='^(Run|MakeRecord|MakeRecordQt|Digest|Parse|ParseFloor|Open|OpenFloor)/n10000_g1000$'
# Programs that print their own figures: read by their labels.
run window_bench "$bench/window_bench" --repetitions=7
run record_pdf_bench "$bench/record_pdf_bench" --repetitions=1
run roster_window_bench "$bench/roster_window_bench" 5
run startup_bench "$bench/startup_bench" --runs=15

python3 - "$out" <<'EOF'
import json
import os
import re
import sys

out = sys.argv[1]


def text(name):
    try:
        with open(os.path.join(out, name + ".txt"), encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def medians(name):
    """Median real time in ms of every benchmark in NAME.json (its only run where it has one)."""
    try:
        with open(os.path.join(out, name + ".json"), encoding="utf-8") as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return {}
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    found = {}
    for run in runs:
        key = run.get("run_name", run.get("name", ""))
        ms = run.get("real_time", 0) * scale.get(run.get("time_unit", "ns"), 1e-6)
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                found[key] = ms
        elif key not in found:
            found[key] = ms
    return found


def number_after(source, label):
    """The first number on the line that starts with LABEL (blanks before it allowed)."""
    match = re.search(r"^\s*" + re.escape(label) + r"[^\d\n]*?(\d+(?:\.\d+)?)", source, re.M)
    return float(match.group(1)) if match else None


rows = []


def row(case, measured, reference, reference_name, target, unit="ms"):
    def shown(value):
        if value is None:
            return "—"
        return ("%.3g" % value if value < 10 else "%.1f" % value) + " " + unit
    ratio = "%.2f×" % (measured / reference) if measured and reference else "—"
    ref = reference_name if reference is None else "%s %s" % (reference_name, shown(reference))
    rows.append((case, shown(measured), ref if reference_name else "—", ratio, target))


deal = medians("grouping_bench")
for case, label, target in [("n60_g4", "deal, 60 subjects / 4 groups", "≤ 2×"),
                            ("n600_g6", "deal, 600 / 6", "≤ 2.5×"),
                            ("n6000_g10_tol0.005", "deal, 6000 / 10, 25 attempts", "≤ 3×")]:
    row(label, deal.get("Core/" + case), deal.get("Floor/" + case), "draws and adds only (floor)", target)

# The window's click against the core's run alone, for every case the window benchmark has.
window = text("window_bench")
summary = window.split("Medians of this run", 1)[1] if "Medians of this run" in window else ""
window_cases = re.findall(r"^(\S+)\s+(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s", summary, re.M)
for case, window_ms, core_ms in window_cases:
    target = "≤ 3×" if "10000" in case else "—"
    row("click in the window, %s (run + what follows it)" % case, float(window_ms), float(core_ms),
        "the run alone", target)
record = medians("record_bench")
if not any("10000" in case for case, _, _ in window_cases):
    run_ms, made_ms = record.get("Run/n10000_g1000"), record.get("MakeRecord/n10000_g1000")
    both = run_ms + made_ms if run_ms is not None and made_ms is not None else None
    row("run + record made, 10k / 1000 groups (core, no window)", both, run_ms, "the run alone", "≤ 3×")


def newest_row(case, results, choices, target):
    """One row of CASE from the first of CHOICES (measured, reference, reference's name) that RESULTS
    holds both cases of: newer builds first, the last choice for the oldest."""
    for measured, reference, reference_name in choices:
        if (measured in results and reference in results) or (measured, reference, reference_name) == choices[-1]:
            row(case, results.get(measured), results.get(reference), reference_name, target)
            return


newest_row("record made (10k)", record,
           [("MakeRecord/n10000_g1000", "Digest/n10000_g1000", "SHA-256 of its text alone (libcrypto)"),
            ("MakeRecord/n10000_g1000", "MakeRecordQt/n10000_g1000", "the same with Qt's SHA-256")], "—")
# The record file opened against reading it, parsing it and one digest; older builds time the text only.
newest_row("record opened (10k)", record,
           [("Open/n10000_g1000", "OpenFloor/n10000_g1000", "read + parse + one fast digest (floor)"),
            ("Parse/n10000_g1000", "ParseFloor/n10000_g1000", "parse + one fast digest (floor)")], "≤ 1.2×")

pdf = re.search(r"^10000\s+(\d+(?:\.\d+)?)\s+\S+\s+\S+\s+\d+\s+(\d+)", text("record_pdf_bench"), re.M)
row("record as PDF (10k%s)" % (", %s pages" % pdf.group(2) if pdf else ""),
    float(pdf.group(1)) if pdf else None, None, None, "≤ 300 ms")

workbook = text("roster_window_bench")
row("XLSX export after a real run (10k, with the record sheet)", number_after(workbook, "xlsx after a real run"),
    number_after(workbook, "zlib level 6 of the same XML"), "zlib level 6 of the same XML", "≤ 60 ms")


def startup(label):
    """First paint, RSS: the medians on the line of LABEL."""
    for line in text("startup_bench").splitlines():
        if line.startswith(label):
            numbers = re.findall(r"\d+(?:\.\d+)?", line[len(label):])
            if len(numbers) >= 7:
                return float(numbers[0]), float(numbers[3])
    return None, None


program, bare = startup("program"), startup("bare window (same captions)")
bare_name = "bare QMainWindow, menu + status bar, same captions"
row("start to first paint under Xvfb", program[0], bare[0], bare_name, "≤ 1.15×")
row("memory after start (RSS)", program[1], bare[1], bare_name, "≤ 1.2×", unit="MB")
# The program opens its commands' libraries on first use: the floor is the window's serif captions.
floor = startup("bare + serif captions")
if floor[0] is not None:
    floor_case = "floor: the bare window with the window's serif captions"
    row(floor_case + ", first paint", floor[0], bare[0], bare_name, "—")
    row(floor_case + ", memory", floor[1], bare[1], bare_name, "—", unit="MB")

print("| case | measured (median) | reference in the same run | ratio | target |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
EOF
echo >&2
echo "the benchmarks' own outputs: $out" >&2
