#!/usr/bin/env bash
# Runs the full-model benchmark (bench/full_model_bench.cpp on the basin of
# bench/full_model_basin.h): 10^6 cells on 1, 2, 4 and 8 threads and
# 2.5 x 10^5, 10^6 and 4 x 10^6 cells on 8 threads, each case in a process
# of its own (so that the peak resident memory belongs to that case), and
# prints one table per build. With "perf" as the first argument it also
# records 10^6 cells on 1 thread with perf (in a build with frame pointers,
# <build directory>-fp) and prints the time of every step operation, split
# into its serial part and its parallel loops, with the share of the
# 8-thread loop that the serial part takes. With "perf-only" it records
# and prints only that (no timed cases, so no share of the 8-thread loop).
#
#   bench/run_full_model.sh [perf|perf-only] [build directory, default build-bench] [second build directory]
#
# With a second build directory (a build of another source tree, such as
# the previous commit: git worktree add ../previous <commit>, then
# cmake -S ../previous -B ../previous/build-bench -DZENTROVA_BENCH=ON) both
# builds run every case, one after the other case by case, and a last table
# sets them side by side. A build directory without a benchmark executable
# is configured (from its own source tree when it has a CMake cache, else
# from this one) and built with -DZENTROVA_BENCH=ON. Waiting threads sleep
# (OMP_WAIT_POLICY=passive) unless the caller sets another policy.
set -euo pipefail

cd "$(dirname "$0")/.."
withPerf=0
cases=("1000/1" "1000/2" "1000/4" "1000/8" "500/8" "2000/8")
if [[ "${1:-}" == perf || "${1:-}" == perf-only ]]; then
  withPerf=1
  [[ "$1" == perf-only ]] && cases=()
  shift
fi
builds=("${1:-build-bench}")
[[ -n "${2:-}" ]] && builds+=("$2")

# The source tree a build directory was configured from (this one if none).
sourceOf() {
  local cache="$1/CMakeCache.txt"
  if [[ -f "$cache" ]]; then sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache"; else pwd; fi
}
# Configures and builds the benchmark of a build directory when it has none.
ensureBench() {  # build directory, source tree, extra cmake arguments...
  local build="$1" source="$2"
  shift 2
  if [[ ! -x "$build/bench/zentrova_bench" ]]; then
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTROVA_BENCH=ON "$@" >/dev/null
    cmake --build "$build" -j4 --target zentrova_bench >/dev/null
  fi
}
# The timed cases run the builds themselves (perf-only runs only their -fp builds).
if [[ ${#cases[@]} -gt 0 ]]; then
  for b in "${builds[@]}"; do ensureBench "$b" "$(sourceOf "$b")"; done
fi
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
for c in "${cases[@]}"; do
  for k in "${!builds[@]}"; do
    key="${k}_${c/\//_}"
    uptime | sed 's/.*load average: //' >"$results/$key.load"
    "${builds[$k]}/bench/zentrova_bench" --benchmark_filter="^BM_FullModel/$c/" --benchmark_format=json \
      >"$results/$key.json" 2>/dev/null
  done
done

if [[ "$withPerf" == 1 ]]; then
  for k in "${!builds[@]}"; do
    # A build with frame pointers, so that perf sees whole call chains.
    fp="${builds[$k]}-fp"
    ensureBench "$fp" "$(sourceOf "${builds[$k]}")" -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer
    uptime | sed 's/.*load average: //' >"$results/$k.perf.load"
    # cpu-clock samples weigh the CPU time (ns) they stand for, whatever the load.
    perf record -e cpu-clock -F 99 -g -o "$results/$k.perf.data" "$fp/bench/zentrova_bench" \
      --benchmark_filter='^BM_FullModel/1000/1/' --benchmark_format=json >"$results/$k.perf.json" 2>/dev/null
    perf script -i "$results/$k.perf.data" -F period,ip,sym 2>/dev/null >"$results/$k.perf.txt"
  done
fi

python3 - "$results" "$withPerf" "${builds[@]}" -- "${cases[@]}" <<'EOF'
import json, os, re, sys
folder, withPerf = sys.argv[1], sys.argv[2] == "1"
split = sys.argv.index("--")
builds, cases = sys.argv[3:split], sys.argv[split + 1:]
STEPS = 100

def rows_of(k):
    rows = []
    for c in cases:
        key = f"{k}_{c.replace('/', '_')}"
        with open(f"{folder}/{key}.json") as f:
            b = json.load(f)["benchmarks"][0]
        with open(f"{folder}/{key}.load") as f:
            load = f.read().strip()
        side, threads = map(int, c.split("/"))
        rows.append((side * side, threads, b["real_time"], b.get("cell_steps", 0.0), b.get("peak_B_per_cell", 0.0),
                     b.get("init_s", 0.0), load, b.get("error_message", "")))
    return rows

def print_table(rows):
    serial = {r[0]: r[2] for r in rows if r[1] == 1}
    print(f"{'cells':>9} {'threads':>7} {'loop s':>8} {'cell-steps/s':>13} {'speed-up':>8} {'ns/cell-step':>12} "
          f"{'peak B/cell':>11} {'init s':>7}  load (1, 5, 15 min)")
    for cells, threads, seconds, rate, peak, init, load, error in rows:
        speedup = f"{serial[cells] / seconds:8.2f}" if cells in serial else f"{'':>8}"
        perCell = f"{1e9 / rate * threads:12.1f}" if rate > 0 else f"{'':>12}"
        print(f"{cells:>9} {threads:>7} {seconds:8.2f} {rate:13.4g} {speedup} {perCell} "
              f"{peak:11.0f} {init:7.2f}  {load} {error}")
    eight = sorted((r for r in rows if r[1] == 8), key=lambda r: r[0])
    if len(eight) > 1:
        base = eight[0]
        print("growth on 8 threads (loop time relative to the smallest basin, against the ratio of the cells):")
        for r in eight[1:]:
            print(f"  {r[0] / base[0]:5.1f} x the cells: {r[2] / base[2]:5.2f} x the time")

# (operation, entry functions, patterns of its parallel loops). A sample
# counts for the innermost function of its call chain that is an entry
# function (the serial part) or that holds a parallel loop. perf cannot
# follow a call chain out of a parallel loop through the OpenMP run time, so
# a sample in a loop is known only by the function that holds the loop
# (ForEachIndex<...>, before ForEachRow<...>), whose name holds the function
# (or class) that defines the loop's body; it counts for the first operation
# whose pattern that name holds. The entry functions are those the step
# calls and those they end with (a call at the end leaves no frame of the
# caller) and name also the serial loops of the operation.
OPERATIONS = [
    ("interpolation", ["meteointerpol::InterpolateTimeStep", "meteointerpol::AddZoneStatistics"], ["meteointerpol::"]),
    ("regional superposition", ["RegionalSuperposition::RunTimeStep", "RegionalSuperposition::WriteSuperpositionResults"],
     ["cSuperposition::", "RegionalSuperposition::"]),
    ("precipitation correction", ["precicorrclass::CorrectStationData", "precicorrclass::CorrectPrecipitationGrid"],
     ["precicorrclass::"]),
    ("daily vegetation parameters", ["defaultini::updateMultiLayerParameterGrids", "defaultini::CountVegetationPeriod"],
     ["updateMultiLayerParameterGrids", "defaultini::CountVegetationPeriod"]),
    ("radiation correction with shading", ["expokorrklasse::RunTimeStep", "expokorrklasse::ComputeCorrection"],
     ["expokorrklasse::", "CastTerrainShadows"]),
    ("potential evapotranspiration", ["verdunstungsmodellklasse::CalcPotentialEvapotranspiration"],
     ["verdunstungsmodellklasse::CalcPotentialEvapotranspiration", "verdunstungsmodellklasse::AverageDaylightSunshine",
      "verdunstungsmodellklasse::UpdateVegetationTerms"]),
    ("snow model", ["schneemodellklasse::RunTimeStep"], ["schneemodellklasse::"]),
    ("snow evaporation", ["verdunstungsmodellklasse::CalcSnowEvaporation"], ["verdunstungsmodellklasse::CalcSnowEvaporation"]),
    ("interception", ["interzeptionsmodellklasse::RunTimeStep"], ["interzeptionsmodellklasse::"]),
    ("infiltration excess", ["infiltrationsmodellklasse::ComputeExcess"], ["infiltrationsmodellklasse::"]),
    ("soil model", ["bodenmodellklasse::RunTimeStep"], ["bodenmodellklasse::"]),
    ("real evapotranspiration", ["verdunstungsmodellklasse::CalcRealEvapotranspiration"],
     ["verdunstungsmodellklasse::CalcRealEvapotranspiration"]),
    ("routing", ["abflussmodellklasse::RunTimeStep"], ["abflussmodellklasse::"]),
    ("grid statistics of the settings", ["defaultini::AddGridStatistics"], ["defaultini::AddGridStatistics"]),
]

# (operation, True for a parallel loop) of a sample's call chain (innermost
# first, symbols without "zentrova::"), or None.
def classify(chain):
    for symbol in chain:
        if symbol.startswith(("ForEachIndex<", "ForEachRow<")):
            return next((op for op, _, patterns in OPERATIONS if any(p in symbol for p in patterns)), ""), True
        for op, entries, _ in OPERATIONS:
            # The function itself, or a lambda or loop template of its body.
            if any(symbol == e or e + "(" in symbol for e in entries):
                return op, False
    return None

def print_operations(k, build, loop8):
    one = json.load(open(f"{folder}/{k}.perf.json"))["benchmarks"][0]["cpu_time"]
    serial = {op: 0.0 for op, _, _ in OPERATIONS}
    parallel = {op: 0.0 for op, _, _ in OPERATIONS}
    unclaimed = total = 0.0  # parallel loops of no operation above; every sample
    for sample in open(f"{folder}/{k}.perf.txt").read().split("\n\n"):
        lines = sample.strip().split("\n")
        if not lines[0].strip().isdigit():
            continue
        seconds = int(lines[0]) * 1e-9
        total += seconds
        # A frame is "address symbol"; the symbol may hold blanks.
        chain = [f.strip().split(" ", 1)[-1].removeprefix("zentrova::") for f in lines[1:]]
        found = classify(chain)
        if found is None:
            continue
        op, inLoop = found
        if op == "":
            unclaimed += seconds
        else:
            (parallel if inLoop else serial)[op] += seconds
    load = open(f"{folder}/{k}.perf.load").read().strip()
    eight = f"; the serial part takes the same time on 8 threads, where the loop took {loop8:.1f} s" if loop8 else ""
    print(f"\n{build}: CPU time of the step operations, 10^6 cells on 1 thread (perf; process {total:.1f} s, "
          f"loop {one:.1f} s, load {load}){eight}:")
    print(f"{'operation':<36} {'serial s':>9} {'parallel s':>10} {'% of loop':>9} {'serial % of 8-thread loop':>26}")
    share8 = lambda s: f"{100 * s / loop8:26.1f}" if loop8 else f"{'':>26}"
    serialSum = parallelSum = 0.0
    for op, _, _ in OPERATIONS:
        s, p = serial[op], parallel[op]
        serialSum += s
        parallelSum += p
        print(f"{op:<36} {s:9.2f} {p:10.2f} {100 * (s + p) / one:9.1f} {share8(s)}")
    print(f"{'all operations above':<36} {serialSum:9.2f} {parallelSum:10.2f} {100 * (serialSum + parallelSum) / one:9.1f} "
          f"{share8(serialSum)}")
    print(f"{'parallel loops of none of them':<36} {'':>9} {unclaimed:10.2f} {100 * unclaimed / one:9.1f}")

tables = [rows_of(k) for k in range(len(builds))] if cases else [[] for _ in builds]
for build, rows in zip(builds, tables):
    if rows:
        print(f"\n{build}:")
        print_table(rows)
if cases:
    print("\nns/cell-step counts thread time: threads x loop time / (cells x steps)")
if cases and len(builds) == 2:
    print(f"\nside by side: loop seconds of the first ({builds[0]}) and the second ({builds[1]}) build:")
    print(f"{'cells':>9} {'threads':>7} {'first s':>9} {'second s':>9} {'second/first':>12} {'peak B/cell':>12}")
    for a, b in zip(*tables):
        print(f"{a[0]:>9} {a[1]:>7} {a[2]:9.2f} {b[2]:9.2f} {b[2] / a[2]:12.2f} {a[4]:6.0f}/{b[4]:<5.0f}")
if withPerf:
    for k, build in enumerate(builds):
        loop8 = next((r[2] for r in tables[k] if r[0] == 1000000 and r[1] == 8), None)
        print_operations(k, build, loop8)
EOF
