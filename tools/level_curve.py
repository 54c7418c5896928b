#!/usr/bin/env python3
"""The difficulty curve of the shipped levels as the default bot plays them: headless
runs of the game with --autoplay, read back from the statistics calls of each run
(zindle_game_begin, zindle_game_fail and zindle_game_win with the level number).

    python3 tools/level_curve.py ZINDLE_BINARY [--assets DIR] [--seeds 5] [--seconds 5400]

Prints, per decade of levels, the deaths per level and the play seconds per level
(from the start control to the win, deaths and revives included), averaged over the
seeds, and the levels won in one hold (one begin, no death, under 4 s of play).
"""
import argparse
import collections
import json
import os
import subprocess
import tempfile


def run(binary, assets, seed, seconds):
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, ZINDLE_ASSETS=assets)
        subprocess.run([binary, "--headless", "--autoplay", "--seconds", str(seconds), "--levels", "120",
                        "--seed", str(seed), "--data-dir", data], env=env, check=True, stdout=subprocess.DEVNULL)
        deaths = collections.Counter()
        play = collections.Counter()
        begins = collections.Counter()
        won = {}
        begin_t = None
        with open(os.path.join(data, "java-calls.jsonl")) as f:
            for line in f:
                c = json.loads(line)
                if c.get("method") != "upload103Statistics":
                    continue
                op, obj, t = c["args"][1], c["args"][2], c["t"]
                if op == "zindle_game_begin":
                    begin_t = t
                    begins["next"] += 1
                elif op in ("zindle_game_fail", "zindle_game_win") and begin_t is not None:
                    level = int(obj)
                    play[level] += t - begin_t
                    begins[level] += begins.pop("next", 0)
                    if op == "zindle_game_fail":
                        deaths[level] += 1
                        begin_t = t  # a revive plays on from here
                    else:
                        won[level] = True
                        begin_t = None
        return deaths, play, begins, won


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary")
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    ap.add_argument("--seeds", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=5400)
    a = ap.parse_args()
    per_decade = collections.defaultdict(lambda: [0, 0.0, 0])  # deaths, seconds, levels won
    one_hold = collections.Counter()
    for seed in range(1, a.seeds + 1):
        deaths, play, begins, won = run(a.binary, a.assets, seed, a.seconds)
        for level in won:
            d = per_decade[(level - 1) // 10]
            d[0] += deaths[level]
            d[1] += play[level]
            d[2] += 1
            if deaths[level] == 0 and play[level] < 4.0:
                one_hold[level] += 1
    print("levels    won  deaths/level  seconds/level")
    for k in sorted(per_decade):
        deaths, secs, n = per_decade[k]
        print("%3d-%-3d  %5d  %12.2f  %13.1f" % (10 * k + 1, 10 * k + 10, n, deaths / n, secs / n))
    late = sorted(l for l in one_hold if l > 10)
    print("won with no death in under 4 s of play, after level 10:", ", ".join("%d (x%d)" % (l, one_hold[l]) for l in late) or "none")


if __name__ == "__main__":
    main()
