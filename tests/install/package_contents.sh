#!/usr/bin/env bash
# The .deb installs like the others: its relations for the optional parts, the man page,
# the documentation with a machine-readable copyright file, the desktop entry and icons.
#
#   tests/install/package_contents.sh PACKAGE.deb
set -euo pipefail
deb="$1"
fail() { echo "package_contents: $*"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }

for p in python3-pandas python3-matplotlib; do
    field Recommends | grep -qw "$p" || fail "Recommends lacks $p"
done
for p in java17-runtime-headless python3-distributed; do
    field Suggests | grep -qw "$p" || fail "Suggests lacks $p"
done

files="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/zindle ./usr/share/man/man6/zindle.6.gz ./usr/share/doc/zindle/copyright \
         ./usr/share/doc/zindle/README.md ./usr/share/applications/zindle.desktop \
         ./usr/share/icons/hicolor/256x256/apps/zindle.png ./usr/share/icons/hicolor/512x512/apps/zindle.png; do
    grep -qx -- "$f" <<<"$files" || fail "no $f in the package"
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
# The copyright file: the machine-readable format, and every licence it names is given.
copyright="$tmp/usr/share/doc/zindle/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
for l in $(grep '^License: ' "$copyright" | awk '{print $2}' | sort -u); do
    grep -q "^License: $l\$" "$copyright" || fail "licence $l is named but not given"
done
grep -q 'OFL-1.1' "$copyright" || fail "the fonts' licence is missing"
# The man page reads, the icons are the sizes they claim, the desktop entry is valid.
zcat "$tmp/usr/share/man/man6/zindle.6.gz" | grep -q '^\.TH ZINDLE 6' || fail "the man page has no title line"
for size in 256 512; do
    png="$tmp/usr/share/icons/hicolor/${size}x${size}/apps/zindle.png"
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size} px icon is ${w}x${h}"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tmp/usr/share/applications/zindle.desktop" || fail "the desktop entry does not validate"
fi
"$tmp/usr/bin/zindle" --version | grep -q '^zindle [0-9]' || fail "zindle --version says nothing"
echo "package_contents: $(basename "$deb") ok"
