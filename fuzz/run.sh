#!/bin/sh
# Builds the reader harnesses with clang 14 and libFuzzer in build-fuzz/ and
# runs each for the given number of seconds, one process each, at most six
# at a time (ZENTROVA_FUZZ_AT_ONCE), so that the machine stays usable for
# others.
#   fuzz/run.sh [seconds] [harness ...]      (default: 600 s, every harness)
#   fuzz/run.sh --build [harness ...]        builds them and runs none (CI)
# Each harness keeps its corpus in build-fuzz/corpus/<harness>/ and writes
# its log and any crash, leak, timeout or out-of-memory input into
# build-fuzz/runs/<harness>/ (an absolute prefix: harnesses change
# directory), which each run begins anew; the last lines name the findings
# and the last status line (executions, coverage, corpus) of each harness.
# Every harness gets the numbers of fuzz/numbers.dict (not finite, too large,
# negative, outside 0..1) as words to insert.
# ZENTROVA_FUZZ_JOBS sets the parallel compile jobs (default 4),
# ZENTROVA_WERROR=ON makes compiler warnings errors.
set -eu
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = "--build" ]; then
  build_only=1
  shift
else
  seconds=${1:-600}
  [ $# -gt 0 ] && shift
fi
build=$(pwd)/build-fuzz
dict=$(pwd)/fuzz/numbers.dict
# Every harness: one fuzz/<harness>_fuzz.cpp each.
harnesses=${*:-$(for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_FUZZ=ON \
  -DZENTROVA_TESTS=OFF -DZENTROVA_WERROR="${ZENTROVA_WERROR:-OFF}" >/dev/null
targets=""
for h in $harnesses; do targets="$targets fuzz_$h"; done
# shellcheck disable=SC2086
cmake --build "$build" -j"${ZENTROVA_FUZZ_JOBS:-4}" --target $targets
[ "$build_only" = 1 ] && exit 0
python3 fuzz/seeds.py "$build/corpus"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export OMP_NUM_THREADS=1
# The harnesses make and remove a temporary directory per input; in memory
# that costs microseconds, on a shared disk milliseconds.
if [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi
at_once=${ZENTROVA_FUZZ_AT_ONCE:-6}
running=0
for h in $harnesses; do
  runs="$build/runs/$h"
  rm -rf "$runs"
  mkdir -p "$runs"
  (cd "$runs" && exec "$build/fuzz/fuzz_$h" -jobs=1 -workers=1 -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -dict="$dict" -artifact_prefix="$runs/" \
     "$build/corpus/$h" \
     >run.log 2>&1) &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait
    running=0
  fi
done
wait
for h in $harnesses; do
  runs="$build/runs/$h"
  found=$(find "$runs" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  last=$(grep -h -E '^#[0-9]+' "$runs"/fuzz-*.log 2>/dev/null | tail -n 1 | cut -c1-100)
  echo "$h: $found finding(s) in $runs; $last"
done
