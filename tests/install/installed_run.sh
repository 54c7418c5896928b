#!/usr/bin/env bash
# The installed game runs from anywhere: install the build into a fresh prefix, run the
# installed program headless from an unrelated directory with no asset override, and
# check the summary it prints.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
[ -x "$tmp/prefix/bin/zindle" ] || { echo "no bin/zindle in the prefix"; exit 1; }
[ -f "$tmp/prefix/share/zindle/JsonFile/Reward.json" ] || { echo "no assets in share/zindle"; exit 1; }
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
summary="$(env -u ZINDLE_ASSETS "$tmp/prefix/bin/zindle" --headless --autoplay --levels 3 --seed 4 \
    --clock 2026-03-01T10:00:00 --data-dir "$tmp/data" 2>"$tmp/stderr")" || {
    echo "the installed program failed:"; cat "$tmp/stderr"; exit 1; }
echo "$summary"
# Three levels won, so the level data, tables and settings were all found.
echo "$summary" | grep -q '"levels_won":3' || { echo "expected 3 levels won"; exit 1; }
[ -s "$tmp/data/prefs.db" ] || { echo "no store written"; exit 1; }
