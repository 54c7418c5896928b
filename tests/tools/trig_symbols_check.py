#!/usr/bin/env python3
"""No simulation object calls the C library's trigonometry.

The desktop's C library (glibc) and the browser's (musl) round the last bit of sinf, cosf,
atan2f, ... apart, so a simulation that called them would play differently in the two
builds. Game code calls src/platform/base/PortableMath.h instead; this check lists every
object in the given static libraries that still references a libm trigonometric symbol
and fails unless the object is one of the drawing- and sound-only files below.

    trig_symbols_check.py [--nm NM] [--no-allow-list] LIBRARY.a...

--no-allow-list reports the drawing files too (the check's own test: it must name them).
An allow-list entry that matches no object fails as well, so the list cannot go stale.
"""
import argparse
import re
import subprocess
import sys

# Objects whose results are drawn or heard, never fed back into the simulation.
ALLOWED = {
    "Camera.cpp.o": "the projection matrix (tanf of the field of view)",
    "ParticleBillboards.cpp.o": "particle quads, built by the renderer only",
    "ClipSynth.cpp.o": "the synthesized sound clips' samples",
    "Vibration.cpp.o": "the drawn camera shake of a vibration",
}
TRIG = re.compile(r"^(?:__)?(?:sin|cos|tan|asin|acos|atan|atan2|sincos)(?:f|l)?(?:_finite)?(?:@.*)?$")


UNDEFINED = re.compile(r"^(?P<lib>.*?):(?P<obj>[^:]+\.o):\s+U\s+(?P<sym>\S+)$")


def undefined_symbols(nm, library):
    """{object: [trigonometric symbols it references]} of one static library."""
    out = subprocess.run([nm, "-A", "-u", library], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():  # "lib.a:Object.cpp.o:                 U sinf"
        m = UNDEFINED.match(line)
        if m and TRIG.match(m["sym"]):
            found.setdefault(m["obj"], []).append(m["sym"])
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--no-allow-list", action="store_true")
    ap.add_argument("libraries", nargs="+")
    args = ap.parse_args()
    allowed = {} if args.no_allow_list else ALLOWED
    seen_objects, bad = set(), []
    for lib in args.libraries:
        objects = subprocess.run([args.nm, "-A", lib], capture_output=True, text=True).stdout
        seen_objects.update(m.group(1) for m in re.finditer(r":([^:\s]+\.o):", objects))
        for obj, symbols in sorted(undefined_symbols(args.nm, lib).items()):
            if obj not in allowed:
                bad.append(f"{lib}: {obj} calls the C library's {', '.join(sorted(set(symbols)))}")
    stale = [o for o in allowed if o not in seen_objects]
    for line in bad:
        print(line)
    for o in stale:
        print(f"allow-list entry {o} matches no object of the libraries")
    if bad:
        print("use eng::pmath (platform/base/PortableMath.h) or MathUtil's AngleAxis/QuatFromRadians/Slerp")
    return 1 if bad or stale else 0


if __name__ == "__main__":
    sys.exit(main())
