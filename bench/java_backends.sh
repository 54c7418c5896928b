#!/usr/bin/env bash
# Whole-process time of a headless run on each Java backend, side by side: RUNS alternating
# runs of each (in-process, jvm, in-process, ...) on fresh data directories, medians in
# seconds. The runs' outputs are compared byte for byte too.
#   bench/java_backends.sh BUILD_DIR [LEVELS=100] [RUNS=7] [SEED=3]
set -euo pipefail
bin="$1/zindle"
levels="${2:-100}"
runs="${3:-7}"
seed="${4:-3}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
for ((i = 0; i < runs; ++i)); do
  for b in in-process jvm; do
    d="$work/$b-$i"
    s=$(date +%s.%N)
    "$bin" --headless --autoplay --levels "$levels" --seconds 100000 --seed "$seed" \
      --clock 2026-03-01T20:00:00 --data-dir "$d" --java "$b" > "$d.summary" 2>/dev/null
    e=$(date +%s.%N)
    echo "$b $(echo "$e - $s" | bc)" >> "$work/times"
  done
done
for f in java-calls.jsonl ads-calls.jsonl log.txt kestro-cash.json; do
  cmp -s "$work/in-process-0/$f" "$work/jvm-0/$f" || echo "DIFFERENT: $f"
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
for b in in-process jvm; do
  printf "%-10s levels=%s runs=%s median=%ss (all: %s)\n" "$b" "$levels" "$runs" \
    "$(grep "^$b " "$work/times" | cut -d' ' -f2 | median)" "$(grep "^$b " "$work/times" | cut -d' ' -f2 | tr '\n' ' ')"
done
grep -o '"levels_won":[0-9]*' "$work/jvm-0.summary"
