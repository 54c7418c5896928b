#!/usr/bin/env bash
# Golden-run comparison: the same headless scenarios on two builds, compared byte for
# byte (summary without its wall time, the store as JSON, both call logs, the cash
# service's books as SQL text and the debug log). A change meant to keep behaviour must pass it.
#
#   tools/golden_runs.sh [--quick] BIN_A BIN_B     run both and compare (exit 1 on a difference)
#   tools/golden_runs.sh [--quick] --record DIR BIN  keep one build's outputs in DIR
#   tools/golden_runs.sh --against DIR BIN           compare a build with outputs kept before
#
# --quick leaves out the 25-hour session. ZINDLE_GOLDEN_JOBS sets the parallel runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
assets="$(cd "$here/../assets" && pwd)"
quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi

scenarios() {
    echo "seed1|--seed 1 --seconds 900 --clock 2026-03-01T10:00:00"
    echo "seed7|--seed 7 --seconds 900 --clock 2026-03-01T10:00:00"
    echo "seed42|--seed 42 --seconds 900 --clock 2026-06-15T21:30:00"
    echo "weak-reviver|--seed 3 --seconds 900 --skill 0.7 --revive-rate 1 --clock 2026-03-01T10:00:00"
    echo "ads-fail|--seed 5 --seconds 900 --ad-always-fail --clock 2026-03-01T10:00:00"
    echo "slow-cash|--seed 9 --seconds 900 --javaside @slowcash --clock 2026-03-01T10:00:00"
    echo "levels100|--seed 11 --levels 100 --seconds 100000 --clock 2026-03-01T10:00:00"
    [ "$quick" = 1 ] || echo "day25h|--seed 2 --seconds 90000 --clock 2026-03-01T23:00:00"
}

# One scenario's outputs into DIR/NAME: the summary without wall time, the store, logs.
run_one() {
    local bin="$1" out="$2" name="$3" args="$4"
    local d="$out/$name" data="$out/$name/data"
    rm -rf "$d"; mkdir -p "$data"
    args="${args//@slowcash/$out/slowcash.json}"
    # shellcheck disable=SC2086
    (cd "$d" && ZINDLE_ASSETS="$assets" "$bin" --headless --autoplay --data-dir "$data" $args >summary.raw 2>stderr.txt) ||
        echo "exit $?" >"$d/exit.txt"
    sed -E 's/"wall_seconds":[-0-9.eE+]+,?//' "$d/summary.raw" >"$d/summary.json"
    rm -f "$d/summary.raw"
    ZINDLE_ASSETS="$assets" "$bin" prefs --data-dir "$data" >"$d/prefs.json" 2>&1 || true
    rm -f "$data/prefs.db" "$data/prefs.db-wal" "$data/prefs.db-shm"
    # The cash service's books as SQL text: what they hold, not how SQLite laid it out.
    if [ -f "$data/kestro-cash.db" ]; then
        sqlite3 -readonly "$data/kestro-cash.db" .dump >"$d/kestro-cash.sql" 2>&1 || echo "dump failed" >>"$d/kestro-cash.sql"
        rm -f "$data/kestro-cash.db" "$data/kestro-cash.db-wal" "$data/kestro-cash.db-shm"
    fi
}

record() {
    local out="$1" bin
    bin="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    mkdir -p "$out"; out="$(cd "$out" && pwd)"
    echo '{"cash": {"latency": 2.0}}' >"$out/slowcash.json"
    local jobs="${ZINDLE_GOLDEN_JOBS:-$(nproc)}" pids=() n=0
    while IFS='|' read -r name args; do
        run_one "$bin" "$out" "$name" "$args" &
        pids+=($!); n=$((n + 1))
        if [ "$n" -ge "$jobs" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); n=$((n - 1)); fi
    done < <(scenarios)
    wait
}

compare() {
    local a="$1" b="$2" bad=0
    while IFS='|' read -r name _; do
        if diff -r -q "$a/$name" "$b/$name" >/dev/null; then
            echo "identical  $name"
        else
            echo "DIFFERENT  $name"; diff -r -q "$a/$name" "$b/$name" | sed 's/^/    /' || true
            bad=1
        fi
    done < <(scenarios)
    return $bad
}

case "${1:-}" in
    --record) record "$2" "$3" ;;
    --against)
        tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
        record "$tmp" "$3"; compare "$2" "$tmp" ;;
    ""|-h|--help) sed -n '2,11p' "$0"; exit 2 ;;
    *)
        tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
        record "$tmp/a" "$1"; record "$tmp/b" "$2"; compare "$tmp/a" "$tmp/b" ;;
esac
