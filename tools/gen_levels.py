#!/usr/bin/env python3
"""Generates the shipped levels and colour presets (assets/levels/levels.json and
color_presets.json) from a fixed seed. Run by hand after changing it and commit the output:

    python3 tools/gen_levels.py [--seed N] [--count N] [--out assets/levels]

Levels ramp from a short tower with no obstacle at all (a new player wins it by holding)
to towers of about a hundred rings where most segments are obstacles and the safe lane
moves every few rings. Every row keeps at least one normal segment. Rows are written
bottom ring first (row 0), as the game reads them; the player meets the last row first.

Two rules keep the levels fun (tools/check_levels enforces them on the output):
- from level FIRE_RUN_FROM + 1 on, every level holds a run of at least FIRE_RUN open rings
  (no obstacle), enough to fill the fire bar in one hold, somewhere below its top third;
- from level NO_ONE_HOLD_FROM + 1 on, a gate near the top (two rings whose obstacle arcs
  overlap all the way round) stops a touch held from the start, whatever the tower's
  turn: no level is cleared in one hold. It comes before any streak can fill the bar.
"""
import argparse
import json
import os
import random

# (name, ring top, ring bottom, background bottom, background top), hex RGB.
PRESETS = [
    ("Coral Reef", "FF6B6B", "C44569", "FFE3E3", "FFF5E1"),
    ("Ocean", "00C6FB", "005BEA", "D7F1FF", "F0FAFF"),
    ("Mint", "43E97B", "1FB89A", "E6FFF5", "F7FFFC"),
    ("Sunset", "FA709A", "FEC140", "FFF1E6", "FFE0EC"),
    ("Lavender", "A18CD1", "E58FCB", "F3EEFF", "FFF0FA"),
    ("Citrus", "F6C445", "FD8A65", "FFF8E1", "FFFDF5"),
    ("Twilight", "667EEA", "764BA2", "E4E8FF", "F4F0FF"),
    ("Forest", "A8E063", "3E8E22", "E9F5DB", "F7FCEF"),
    ("Cherry", "F45C43", "C21E3A", "FFE8E8", "FFF6F0"),
    ("Lagoon", "26D0CE", "1A5A9A", "DFF8FB", "F2FDFF"),
    ("Peach", "FFB88C", "DE6262", "FFF0E8", "FFF9F5"),
    ("Grape", "A55EEA", "4A00E0", "EDE4FF", "F8F4FF"),
    ("Lemon Lime", "DCE35B", "45B649", "F8FCE3", "FDFFF2"),
    ("Orchid", "F953C6", "B91D73", "FFE4F5", "FFF3FB"),
    ("Sky", "89D4FE", "4A7FE8", "E8F7FF", "FFFFFF"),
    ("Autumn", "F2C94C", "E2703A", "FFF3E0", "FFFAF0"),
    ("Jade", "38EF7D", "11998E", "DDF7EE", "F2FFF9"),
    ("Dusk Rose", "E8A6B8", "636FA4", "FBEFEA", "F4F1FB"),
    ("Blue Raspberry", "00B4DB", "0063A0", "E0F7FC", "F5FDFF"),
    ("Candy", "FFC371", "FF5F6D", "FFF0EC", "FFFBF0"),
]

TEMPLATE_SEGMENTS = {0: 12, 1: 10, 2: 8}

# comboStartColums + comboRequireColums of the shipped tuning: smashes in one hold to a full bar.
FIRE_RUN = 22
FIRE_RUN_FROM = 5      # level indices from which the rules hold
NO_ONE_HOLD_FROM = 10


def rgba(hex6):
    return [round(int(hex6[k:k + 2], 16) / 255.0, 4) for k in (0, 2, 4)] + [1.0]


def presets_json():
    out = []
    for name, top, bottom, bg_bottom, bg_top in PRESETS:
        out.append({
            "name": name,
            "startColor": rgba(top),
            "endColor": rgba(bottom),
            "cameraStartColor": rgba(bg_bottom),
            "cameraEndColor": rgba(bg_top),
        })
    return {"presets": out}


def lerp(a, b, t):
    return a + (b - a) * t


def template_for(index, rng):
    # The first levels stay on the widest ring; later ones mix the three templates.
    if index < 6:
        return 0
    return rng.choice([0, 0, 1, 2])


def row_with_obstacles(segments, start, count):
    row = [0] * segments
    for k in range(count):
        row[(start + k) % segments] = 1
    return row


def scattered_row(segments, count, safe, rng):
    # Obstacles anywhere but the safe segment.
    cells = [s for s in range(segments) if s != safe]
    rng.shuffle(cells)
    row = [0] * segments
    for s in cells[:count]:
        row[s] = 1
    return row


def make_level(index, total, rng):
    if index == 0:
        # The first level: a short tower without obstacles, won by holding the touch.
        return {"levelName": "Level 1 - First drop", "levelPlatformTypeID": 0,
                "levelPlatformsData": ["0" * 12] * 8}
    d = index / (total - 1)  # difficulty 0..1
    type_id = template_for(index, rng)
    segments = TEMPLATE_SEGMENTS[type_id]
    rows = int(round(lerp(10, 100, d ** 0.9))) + rng.randint(0, 4)
    if index >= FIRE_RUN_FROM:
        rows = max(rows, 2 * FIRE_RUN + rng.randint(0, 6))  # room for the fire run below the top third
    # Share of obstacle segments in a ring, and how long a safe lane holds.
    density = lerp(0.12, 0.80, d ** 0.6)
    section_lo = int(round(lerp(8, 2, d)))
    section_hi = int(round(lerp(16, 5, d)))
    blank_chance = lerp(0.45, 0.04, d)
    patterns = ["arc", "spiral"]
    if d > 0.2:
        patterns.append("zigzag")
    if d > 0.45:
        patterns += ["scatter", "split"]
    if d > 0.7:
        patterns += ["scatter", "split"]

    top_down = []
    warmup = 3 if d < 0.5 else 2  # the top rings are free, so the first touch is safe
    top_down += [[0] * segments for _ in range(warmup)]
    used_patterns = set()
    while len(top_down) < rows:
        length = min(rng.randint(section_lo, section_hi), rows - len(top_down))
        if rng.random() < blank_chance:
            top_down += [[0] * segments for _ in range(min(length, 3))]
            continue
        count = int(round(segments * density * rng.uniform(0.75, 1.1)))
        count = max(1, min(count, segments - 1))
        pattern = rng.choice(patterns)
        used_patterns.add(pattern)
        start = rng.randrange(segments)
        step = rng.choice([-1, 1])
        for k in range(length):
            if pattern == "arc":
                row = row_with_obstacles(segments, start, count)
            elif pattern == "spiral":
                row = row_with_obstacles(segments, start + step * (k // 2), count)
            elif pattern == "zigzag":
                swing = (k % 4) if (k % 8) < 4 else 4 - (k % 4)
                row = row_with_obstacles(segments, start + swing, count)
            elif pattern == "split":
                # Two obstacle arcs with the safe gaps between them.
                half = max(1, count // 2)
                row = row_with_obstacles(segments, start, half)
                other = row_with_obstacles(segments, start + segments // 2, count - half)
                row = [max(a, b) for a, b in zip(row, other)]
            else:
                row = scattered_row(segments, count, (start + k // 3) % segments, rng)
            if 0 not in row:
                row[rng.randrange(segments)] = 0
            top_down.append(row)
    top_down = top_down[:rows]
    if index >= NO_ONE_HOLD_FROM:
        # The gate: two rings whose obstacle arcs overlap at both ends, so a held ball
        # meets an obstacle at any turn; it stands before a streak could fill the bar.
        g = warmup + rng.randint(0, 8)
        start = rng.randrange(segments)
        half = segments // 2
        top_down[g] = row_with_obstacles(segments, start, half + 1)
        top_down[g + 1] = row_with_obstacles(segments, start + half, segments - half + 1)
        gate_end = g + 2
    else:
        gate_end = warmup
    if index >= FIRE_RUN_FROM:
        # The fire run: open rings below the top third; the bar it fills burns through
        # what follows it.
        run = FIRE_RUN + rng.randint(0, 4)
        lo = max(gate_end + 2, rows // 3)
        p = rng.randint(lo, max(lo, rows - run - 4))
        for k in range(p, min(rows, p + run)):
            top_down[k] = [0] * segments
    bottom_first = list(reversed(top_down))
    name = "Level {} - {}".format(index + 1, "/".join(sorted(used_patterns)) or "open")
    return {"levelName": name, "levelPlatformTypeID": type_id,
            "levelPlatformsData": ["".join(str(b) for b in row) for row in bottom_first]}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=20261223)
    ap.add_argument("--count", type=int, default=120)
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "levels"))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    levels = [make_level(i, args.count, rng) for i in range(args.count)]
    with open(os.path.join(args.out, "levels.json"), "w") as f:
        f.write('{\n  "generator": "tools/gen_levels.py --seed %d --count %d",\n  "levels": [\n' % (args.seed, args.count))
        for i, lv in enumerate(levels):
            f.write("    " + json.dumps(lv, separators=(", ", ": ")) + ("," if i + 1 < len(levels) else "") + "\n")
        f.write("  ]\n}\n")
    with open(os.path.join(args.out, "color_presets.json"), "w") as f:
        json.dump(presets_json(), f, indent=2)
        f.write("\n")
    rows = [len(lv["levelPlatformsData"]) for lv in levels]
    print("wrote %d levels (%d to %d rows) and %d presets" % (len(levels), min(rows), max(rows), len(PRESETS)))


if __name__ == "__main__":
    main()
