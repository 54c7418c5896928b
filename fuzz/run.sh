#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and
# runs each for a bounded time, seeded with the shipped files. Non-zero on a finding.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]     default 8 (14 targets: about 2 minutes of fuzzing);
#                                        ZINDLE_FUZZ_BUILD_DIR sets the build directory
#
# A finding leaves its input as build/fuzz/findings/<target>/crash-*; replay it with
#   build/fuzz/fuzz/<target> build/fuzz/findings/<target>/crash-...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-8}"
build="${ZINDLE_FUZZ_BUILD_DIR:-$root/build/fuzz}"
jobs="${ZINDLE_FUZZ_JOBS:-6}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZINDLE_FUZZ=ON -DZINDLE_BENCH=OFF >/dev/null
targets=()
for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

assets="$root/assets"
# Seeds: the shipped file each reader reads, and the documented examples of the rest.
seed_files() {
    case "$1" in
        fuzz_json) ls "$assets"/levels/*.json "$assets"/JsonFile/*.json "$assets"/settings.json ;;
        fuzz_settings) echo "$assets/settings.json" ;;
        fuzz_levels) echo "$assets/levels/levels.json" ;;
        fuzz_ring_templates) echo "$assets/levels/ring_templates.json" ;;
        fuzz_color_presets) echo "$assets/levels/color_presets.json" ;;
        fuzz_project_data) echo "$assets/levels/project_data.json" ;;
        fuzz_reward_table) echo "$assets/JsonFile/Reward.json" ;;
        fuzz_money_table) echo "$assets/JsonFile/Money.json" ;;
        *) ;;
    esac
    ls "$root/fuzz/seeds/${1#fuzz_}"/* 2>/dev/null || true
}

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t" findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    while read -r f; do [ -n "$f" ] && cp -f "$f" "$corpus/"; done < <(seed_files "$t")
    log="$build/findings/$t.log"
    if UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" ASAN_OPTIONS="detect_leaks=1" \
        "$build/fuzz/$t" -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
        echo "ok       $t  ($execs runs)"
    else
        echo "FINDING  $t  (see $log)"; tail -n 30 "$log"; status=1
    fi
done
exit $status
