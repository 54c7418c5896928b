#!/usr/bin/env bash
# The README's commands run as written: every indented block that follows the line
# "<!-- run by tests/install/readme_commands.sh -->" is run, one block at a time, with
# the build installed into a fresh prefix on PATH, from an empty directory and with a
# home of its own (so the default data directory is a fresh one). A block passes when
# every command in it exits 0 and every --screenshot FILE it names was written.
#
#   tests/install/readme_commands.sh BUILD_DIR README
set -euo pipefail
build="$1"
readme="$2"
marker='<!-- run by tests/install/readme_commands.sh -->'
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

# The blocks: after the marker, an optional blank line, then the lines indented by four
# (a trailing backslash continues a command), up to the first line that is neither.
awk -v marker="$marker" -v out="$tmp/block" '
    $0 == marker { n++; inblock = 1; started = 0; next }
    inblock && /^$/ && !started { next }
    inblock && /^    / { started = 1; print substr($0, 5) > (out n ".sh"); next }
    { inblock = 0 }
' "$readme"
shopt -s nullglob
blocks=("$tmp"/block*.sh)
[ "${#blocks[@]}" -gt 0 ] || { echo "no marked blocks in $readme"; exit 1; }

failed=0
for block in "${blocks[@]}"; do
    work="$tmp/work-$(basename "$block" .sh)"
    mkdir -p "$work" "$work/home"
    echo "--- $(basename "$block")"
    cat "$block"
    if ! (cd "$work" && env -u ZINDLE_ASSETS -u XDG_STATE_HOME -u XDG_DATA_HOME HOME="$work/home" \
            PATH="$tmp/prefix/bin:$PATH" bash -euo pipefail "$block") >"$work/out.txt" 2>"$work/err.txt"; then
        echo "FAILED:"; cat "$work/out.txt" "$work/err.txt"; failed=1; continue
    fi
    for shot in $(grep -o -- '--screenshot [^ ]*' "$block" | awk '{print $2}'); do
        [ -s "$work/$shot" ] || { echo "FAILED: $shot was not written"; cat "$work/err.txt"; failed=1; }
    done
done
exit "$failed"
