#!/usr/bin/env bash
# Runs the full-model benchmark (bench/full_model_bench.cpp): 10^6 cells on
# 1, 2, 4 and 8 threads and 2.5 x 10^5, 10^6 and 4 x 10^6 cells on 8
# threads, each case in a process of its own (so that the peak resident
# memory belongs to that case), and prints one table. With "perf" as the
# first argument it also records 10^6 cells on 1 thread with perf (in a
# build with frame pointers, <build directory>-fp) and prints the time of
# every step operation, and for the serial ones their share of the loop on
# 8 threads.
#
#   bench/run_full_model.sh [perf] [build directory, default build-bench]
#
# The build directory is configured and built with -DZENTROVA_BENCH=ON when
# it has no benchmark executable yet. Waiting threads sleep
# (OMP_WAIT_POLICY=passive) unless the caller sets another policy.
set -euo pipefail

cd "$(dirname "$0")/.."
withPerf=0
if [[ "${1:-}" == perf ]]; then
  withPerf=1
  shift
fi
build="${1:-build-bench}"
bench="$build/bench/zentrova_bench"
if [[ ! -x "$bench" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTROVA_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target zentrova_bench >/dev/null
fi
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
cases=("1000/1" "1000/2" "1000/4" "1000/8" "500/8" "2000/8")
for c in "${cases[@]}"; do
  uptime | sed 's/.*load average: //' >"$results/${c/\//_}.load"
  "$bench" --benchmark_filter="^BM_FullModel/$c/" --benchmark_format=json >"$results/${c/\//_}.json" 2>/dev/null
done

python3 - "$results" "${cases[@]}" <<'EOF'
import json, sys
folder, cases = sys.argv[1], sys.argv[2:]
STEPS = 100
rows = []
for c in cases:
    key = c.replace("/", "_")
    with open(f"{folder}/{key}.json") as f:
        b = json.load(f)["benchmarks"][0]
    with open(f"{folder}/{key}.load") as f:
        load = f.read().strip()
    side, threads = map(int, c.split("/"))
    rows.append((side * side, threads, b["real_time"], b["cell_steps"], b["peak_B_per_cell"], b["init_s"], load,
                 b.get("error_message", "")))
serial = {r[0]: r[2] for r in rows if r[1] == 1}
print(f"{'cells':>9} {'threads':>7} {'loop s':>8} {'cell-steps/s':>13} {'speed-up':>8} {'ns/cell-step':>12} "
      f"{'peak B/cell':>11} {'init s':>7}  load (1, 5, 15 min)")
for cells, threads, seconds, rate, peak, init, load, error in rows:
    speedup = f"{serial[cells] / seconds:8.2f}" if cells in serial else f"{'':>8}"
    print(f"{cells:>9} {threads:>7} {seconds:8.2f} {rate:13.4g} {speedup} {1e9 / rate * threads:12.1f} "
          f"{peak:11.0f} {init:7.2f}  {load} {error}")
eight = sorted((r for r in rows if r[1] == 8), key=lambda r: r[0])
if len(eight) > 1:
    base = eight[0]
    print("\ngrowth on 8 threads (loop time relative to the smallest basin, against the ratio of the cells):")
    for r in eight[1:]:
        print(f"  {r[0] / base[0]:5.1f} x the cells: {r[2] / base[2]:5.2f} x the time")
print("ns/cell-step counts thread time: threads x loop time / (cells x steps)")
EOF

if [[ "$withPerf" == 1 ]]; then
  # A build with frame pointers, so that perf sees whole call chains.
  fp="$build-fp"
  if [[ ! -x "$fp/bench/zentrova_bench" ]]; then
    cmake -S . -B "$fp" -DCMAKE_BUILD_TYPE=Release -DZENTROVA_BENCH=ON -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer >/dev/null
    cmake --build "$fp" -j4 --target zentrova_bench >/dev/null
  fi
  start=$(date +%s.%N)
  perf record -F 99 -g -o "$results/perf.data" "$fp/bench/zentrova_bench" --benchmark_filter='^BM_FullModel/1000/1/' \
    --benchmark_format=json >"$results/perf.json" 2>/dev/null
  end=$(date +%s.%N)
  perf report -i "$results/perf.data" --stdio --children --sort symbol -g none 2>/dev/null |
    sed 's/ *$//' >"$results/perf.txt"
  python3 - "$results" "$(echo "$end - $start" | bc)" <<'PYEOF'
import json, re, sys
folder, elapsed = sys.argv[1], float(sys.argv[2])
one = json.load(open(f"{folder}/perf.json"))["benchmarks"][0]["real_time"]
eight = json.load(open(f"{folder}/1000_8.json"))["benchmarks"][0]["real_time"]
# (operation, symbol prefix, serial): the parallel loops show up under their
# own symbols, as perf cannot follow a call chain through the OpenMP run time.
rows = [
    ("interpolation, cells", "ForEachRow<zentrova::meteointerpol::InterpolateCells", False),
    ("interpolation, zone statistics", "meteointerpol::AddZoneStatistics", True),
    ("regional superposition, cells", "ForEachRow<zentrova::ForEachActiveCell<zentrova::cSuperposition::", False),
    ("regional superposition, statistics", "RegionalSuperposition::WriteSuperpositionResults", True),
    ("precipitation correction, cells", "ForEachRow<zentrova::ForEachActiveCell<zentrova::precicorrclass::", False),
    ("daily vegetation parameters", "defaultini::updateMultiLayerParameterGrids", True),
    ("radiation correction, cells", "ForEachRow<zentrova::ForEachActiveCell<zentrova::expokorrklasse::", False),
    ("radiation correction, shading and grid resets", "expokorrklasse::ComputeCorrection", True),
    ("potential evapotranspiration, cells", "ForEachRow<zentrova::SumOverActiveCells<zentrova::verdunstungsmodellklasse::", False),
    ("potential evapotranspiration, statistics", "verdunstungsmodellklasse::CalcPotentialEvapotranspiration", True),
    ("snow model, cells", "ForEachRow<zentrova::ForEachActiveCell<zentrova::schneemodellklasse::", False),
    ("snow model, statistics", "schneemodellklasse::RunTimeStep", True),
    ("snow evaporation", "verdunstungsmodellklasse::CalcSnowEvaporation", True),
    ("interception", "interzeptionsmodellklasse::RunTimeStep", True),
    ("infiltration excess", "infiltrationsmodellklasse::RunTimeStep", True),
    ("soil model", "bodenmodellklasse::RunTimeStep", True),
    ("real evapotranspiration", "verdunstungsmodellklasse::CalcRealEvapotranspiration", True),
    ("routing", "abflussmodellklasse::RunTimeStep", True),
    ("grid statistics of the settings", "defaultini::AddGridStatistics", True),
]
shares = {}
for line in open(f"{folder}/perf.txt"):
    m = re.match(r"\s*([0-9.]+)%\s+[0-9.]+%\s+\[\.\]\s+zentrova::(\S+)", line)
    if not m:
        continue
    for label, prefix, _ in rows:
        if m.group(2).startswith(prefix):
            shares[label] = shares.get(label, 0.0) + float(m.group(1))
# One thread: the samples of an operation are its share of the whole process.
print(f"\ntime of the step operations, 10^6 cells on 1 thread (perf, inclusive; process {elapsed:.1f} s,")
print(f"loop {one:.1f} s); a serial one takes the same time on 8 threads, where the loop took {eight:.1f} s:")
print(f"{'operation':<48} {'serial':>6} {'% of loop':>9} {'s':>7} {'% of 8-thread loop':>19}")
serialSum = 0.0
for label, _, serial in rows:
    seconds = shares.get(label, 0.0) / 100 * elapsed
    serialSum += seconds if serial else 0.0
    share8 = f"{100 * seconds / eight:19.1f}" if serial else f"{'':>19}"
    print(f"{label:<48} {'yes' if serial else 'no':>6} {100 * seconds / one:9.1f} {seconds:7.2f} {share8}")
print(f"{'all serial operations above':<48} {'':>6} {100 * serialSum / one:9.1f} {serialSum:7.2f} {100 * serialSum / eight:19.1f}")
PYEOF
fi
