#!/usr/bin/python3
"""The browser build's fonts, cut to the glyphs the game can show, and the check that none is missing.

Every text the game can show is made of printable ASCII (numbers, amounts, the Latin texts)
and of the characters its sources and assets spell: the string literals of src/ (escapes
decoded, so "\\xF0\\x9F\\x8E\\x81" counts as the gift emoji) and the strings of assets/*.json.
Each font keeps what it has of that set; the check then fails, naming the characters, when
one is in none of the cut fonts, or when a text character (not an emoji, not an icon of the
private-use area) is missing from the text faces.

    tools/web_glyphs.py --src src --assets assets --out DIR     cut and check
    tools/web_glyphs.py --check DIR --src src --assets assets    check only
"""
import argparse
import json
import os
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

FONTS = {
    "DejaVuSans.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "DejaVuSans-Bold.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "fontawesome-webfont.ttf": "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
    "NotoColorEmoji.ttf": "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
}
TEXT_FACES = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8)?"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)", re.S)
SIMPLE = {b"n": b"\n", b"t": b"\t", b"r": b"\r", b"0": b"\0", b"\\": b"\\", b'"': b'"', b"'": b"'"}


def decode_literal(body):
    """The characters of a C++ string literal's body (byte escapes joined before UTF-8)."""
    def repl(m):
        e = m.group(1)
        if e[:1] == b"x":
            return bytes([int(e[1:], 16)])
        if e[:1] in (b"u", b"U"):
            return chr(int(e[1:], 16)).encode("utf-8")
        if e[:1].isdigit() and e != b"0":
            return bytes([int(e, 8) & 0xFF])
        return SIMPLE.get(e, e)
    return ESCAPE.sub(repl, body.encode("utf-8")).decode("utf-8", errors="ignore")


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def game_characters(src, assets):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for root, _, files in os.walk(src):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    for m in LITERAL.finditer(f.read()):
                        chars.update(decode_literal(m.group(1)))
    for root, _, files in os.walk(assets):
        for name in files:
            if name.endswith(".json"):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    for s in json_strings(json.load(f)):
                        chars.update(s)
    # Control characters and the joiners of emoji sequences are never drawn on their own.
    return sorted(c for c in chars if ord(c) >= 0x20 and c not in "\u200d\ufe0f\ufe0e" and ord(c) != 0x7F)


def is_emoji_or_icon(c):
    o = ord(c)
    return 0xE000 <= o <= 0xF8FF or o >= 0x1F000 or 0x2600 <= o <= 0x27BF or 0x2300 <= o <= 0x23FF


def cmap(path):
    return set(TTFont(path, lazy=True).getBestCmap().keys())


def check(out, chars):
    maps = {name: cmap(os.path.join(out, name)) for name in FONTS}
    missing = [c for c in chars if not any(ord(c) in m for m in maps.values())]
    missing_text = [c for c in chars if not is_emoji_or_icon(c) and not all(ord(c) in maps[f] for f in TEXT_FACES)]
    ok = True
    if missing:
        print("glyphs missing from every font: " + " ".join("U+%04X" % ord(c) for c in missing), file=sys.stderr)
        ok = False
    if missing_text:
        print("glyphs missing from the text faces: " + " ".join("U+%04X" % ord(c) for c in missing_text),
              file=sys.stderr)
        ok = False
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out")
    ap.add_argument("--check")
    a = ap.parse_args()
    chars = game_characters(a.src, a.assets)
    if a.out:
        os.makedirs(a.out, exist_ok=True)
        unicodes = ",".join("U+%04X" % ord(c) for c in chars)
        for name, path in FONTS.items():
            subprocess.run(["/usr/bin/pyftsubset", path, "--unicodes=" + unicodes, "--output-file=" + os.path.join(
                a.out, name), "--no-hinting", "--desubroutinize", "--layout-features=*"], check=True)
    folder = a.out or a.check
    if not folder:
        ap.error("--out or --check")
    if not check(folder, chars):
        return 1
    print("%d characters, every one in the cut fonts" % len(chars))
    return 0


if __name__ == "__main__":
    sys.exit(main())
