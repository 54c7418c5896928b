#!/usr/bin/env python3
"""How many translation units include a header, directly or through other headers.

Reads the #include "..." lines of the tree (a header is looked up beside the including
file, then in src/ and tests/, the build's include paths) and counts, for each header
named, the .cpp files that reach it, grouped by where they live: the program (src/, the
zindle target and the libraries it links), tests/, and the rest (bench/, fuzz/, tools/).
A touch of the header recompiles exactly those units.

    tools/rebuild_fanout.py [--root DIR] [--list] HEADER...   counts for these headers
    tools/rebuild_fanout.py --max N HEADER...                 exit 1 when a header reaches
                                                              more than N program units
    tools/rebuild_fanout.py [--root DIR] --top N              the N headers the program
                                                              recompiles most for
HEADER is a path from the repository root or from src/ (platform/core/Engine.h).
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SCANNED = ("src", "tests", "bench", "fuzz", "tools")
SEARCH = ("src", "tests")


def group_of(rel):
    top = rel.split("/", 1)[0]
    return {"src": "program", "tests": "tests"}.get(top, "other")


def scan(root):
    """includes[file] = [files it includes], all as paths relative to root."""
    files = []
    for top in SCANNED:
        for d, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                if n.endswith((".h", ".hpp", ".cpp", ".cc")):
                    files.append(os.path.relpath(os.path.join(d, n), root))
    includes = {}
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        out = []
        for inc in INCLUDE.findall(text):
            for base in [os.path.dirname(rel)] + list(SEARCH):
                cand = os.path.normpath(os.path.join(base, inc))
                if os.path.isfile(os.path.join(root, cand)):
                    out.append(cand)
                    break
        includes[rel] = out
    return includes


def reached_by(includes):
    """users[header] = the translation units that include it transitively."""
    users = defaultdict(set)
    for unit in includes:
        if not unit.endswith((".cpp", ".cc")):
            continue
        seen, stack = set(), list(includes[unit])
        while stack:
            h = stack.pop()
            if h in seen:
                continue
            seen.add(h)
            stack.extend(includes.get(h, ()))
        for h in seen:
            users[h].add(unit)
    return users


def resolve(root, name):
    for cand in (name, os.path.join("src", name)):
        if os.path.isfile(os.path.join(root, cand)):
            return os.path.normpath(cand)
    return None


def counts(units):
    c = defaultdict(int)
    for u in units:
        c[group_of(u)] += 1
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", default=os.path.normpath(os.path.join(here, "..")))
    p.add_argument("--top", type=int, default=0, help="list the N headers with the most program units")
    p.add_argument("--list", action="store_true", help="also name the units")
    p.add_argument("--max", type=int, default=None, help="fail when a header reaches more program units")
    p.add_argument("headers", nargs="*")
    a = p.parse_args()
    if not a.headers and not a.top:
        p.error("name a header or give --top N")
    includes = scan(a.root)
    users = reached_by(includes)
    total = counts(u for u in includes if u.endswith((".cpp", ".cc")))
    print(f"units: program {total['program']}, tests {total['tests']}, other {total['other']}")
    status = 0
    rows = []
    for name in a.headers:
        h = resolve(a.root, name)
        if h is None:
            print(f"{name}: no such header", file=sys.stderr)
            status = 1
            continue
        rows.append(h)
    if a.top:
        headers = [h for h in users if not h.endswith((".cpp", ".cc"))]
        headers.sort(key=lambda h: (-counts(users[h])["program"], h))
        rows.extend(headers[: a.top])
    for h in rows:
        c = counts(users[h])
        print(f"{h}: program {c['program']}, tests {c['tests']}, other {c['other']}")
        if a.max is not None and c["program"] > a.max:
            print(f"{h}: {c['program']} program units include it, more than {a.max}", file=sys.stderr)
            status = 1
        if a.list:
            for u in sorted(users[h]):
                print(f"    {u}")
    return status


if __name__ == "__main__":
    sys.exit(main())
