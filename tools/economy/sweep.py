"""zindle economy sweep: the same cohort over a grid of reward table parameters, each
point over one or more seeds, the points' headline figures side by side.

    zindle economy sweep --vary 9.value=0.1,0.2 [--vary 4.day_limit=4,5,6 | --vary cash_scale=0.5,1]
                         --players N --days D [--seeds 1,2,3] [--distributions FILE] [--rewards BASE]
                         [--jobs J | --scheduler ADDR] --out DIR

A parameter is ID.FIELD (a field of one reward: value, day_limit, life_limit) or
cash_scale (every cash reward's value times the factor, to the cent). Each point's table
is OUT/point-N/Reward.json, its cohorts OUT/point-N/seed-S; sweep.csv and sweep.txt hold
the figures (mean and 95 % interval over the seeds).
"""
import argparse
import copy
import csv
import itertools
import json
import os
import sys

import figures
import inputs

FIELDS = ("value", "day_limit", "life_limit")
SHOWN = ("day1_runout_share", "day1_runout_median_min", "ids_never_paid", "pool3_reach_min", "pool4_reach_min",
         "lifetime_cash_installed_mean", "lifetime_cash_installed_p90", "revenue_per_installed", "payout",
         "payout_per_revenue", "break_even_ecpm")


def fail(msg):
    print(f"zindle economy sweep: {msg}", file=sys.stderr)
    sys.exit(2)


def parse_vary(text, table):
    name, eq, values = text.partition("=")
    if not eq or not values:
        fail(f"--vary needs NAME=V1,V2,..., got '{text}'")
    try:
        vals = [float(v) for v in values.split(",")]
    except ValueError:
        fail(f"--vary {name}: the values must be numbers, got '{values}'")
    if not all(inputs.is_number(v) and v >= 0 for v in vals):
        fail(f"--vary {name}: the values must be finite, 0 or more")
    if name == "cash_scale":
        return name, vals
    rid, dot, field = name.partition(".")
    if not dot or not rid.isdigit() or field not in FIELDS:
        fail(f"--vary names ID.FIELD (FIELD one of {', '.join(FIELDS)}) or cash_scale, got '{name}'")
    if not any(int(e["id"]) == int(rid) for e in table):
        fail(f"--vary {name}: the table has no reward id {rid}")
    if field != "value" and not all(v.is_integer() for v in vals):
        fail(f"--vary {name}: a limit is a whole number")
    return name, vals


def apply(table, point):
    t = copy.deepcopy(table)
    for name, v in point:
        if name == "cash_scale":
            for e in t:
                if int(e["reward_type"]) == 1:
                    e["value"] = round(e["value"] * v, 2)
            continue
        rid, _, field = name.partition(".")
        for e in t:
            if int(e["id"]) == int(rid):
                e[field] = v if field == "value" else int(v)
    return t


def main(argv, run, default_table_path):
    p = argparse.ArgumentParser(prog="zindle economy sweep", description="A cohort over a grid of table parameters.")
    p.add_argument("--vary", action="append", required=True, help="ID.FIELD=V1,V2,... or cash_scale=F1,F2,...")
    p.add_argument("--players", type=int, required=True)
    p.add_argument("--days", type=int, required=True)
    p.add_argument("--seeds", default="1", help="comma-separated cohort seeds of every point (default 1)")
    p.add_argument("--distributions", help="player distributions file")
    p.add_argument("--rewards", help="the table the grid starts from (default: the shipped one)")
    p.add_argument("--cash-out-threshold", type=float, default=figures.DEFAULT_THRESHOLD)
    p.add_argument("--jobs", type=int)
    p.add_argument("--scheduler")
    p.add_argument("--out", required=True)
    args = p.parse_args(argv)
    base = args.rewards or default_table_path
    try:
        _, table = inputs.read_json_file(base, "reward table")
        inputs.check_reward_table(table, f"reward table {base}")
    except inputs.InputError as e:
        fail(str(e))
    try:
        seeds = [int(s) for s in args.seeds.split(",")]
    except ValueError:
        fail(f"--seeds must be whole numbers separated by commas, got '{args.seeds}'")
    axes = [parse_vary(v, table) for v in args.vary]
    if len({n for n, _ in axes}) != len(axes):
        fail("--vary names each parameter once")
    points = list(itertools.product(*[[(n, v) for v in vals] for n, vals in axes]))
    if len(points) * len(seeds) > 400:
        fail(f"the grid is {len(points)} points x {len(seeds)} seeds; keep it to 400 cohorts")
    tables = []
    for point in points:
        t = apply(table, point)
        try:
            inputs.check_reward_table(t, "a point of the grid")
        except inputs.InputError as e:
            fail(str(e))
        tables.append(t)
    rows = []
    for k, (point, t) in enumerate(zip(points, tables)):
        pdir = os.path.join(args.out, f"point-{k}")
        os.makedirs(pdir, exist_ok=True)
        tpath = os.path.join(pdir, "Reward.json")
        with open(tpath, "w") as f:
            f.write("[\n" + ",\n".join("  " + json.dumps(e) for e in t) + "\n]\n")
        per = []
        for seed in seeds:
            sub = os.path.join(pdir, f"seed-{seed}")
            argv = ["--players", str(args.players), "--days", str(args.days), "--seed", str(seed), "--rewards", tpath,
                    "--out", sub]
            for opt in ("distributions", "jobs", "scheduler"):
                if getattr(args, opt) is not None:
                    argv += [f"--{opt}", str(getattr(args, opt))]
            code = run(argv)
            if code != 0:
                return code
            r, params = figures.load(os.path.join(sub, "results.jsonl"))
            per.append(figures.compute(r, params, threshold=args.cash_out_threshold))
        row = {"point": k}
        row.update({n: v for n, v in point})
        for name in SHOWN:
            row[name], row[name + " lo"], row[name + " hi"] = figures.interval([f[name] for f in per], name)
        rows.append(row)
    names = [n for n, _ in axes]
    with open(os.path.join(args.out, "sweep.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        for r in rows:
            w.writerow({k: (round(v, 6) if isinstance(v, float) else v) for k, v in r.items()})
    lines = [f"sweep of {', '.join(names)}: {len(points)} points x seeds {args.seeds}, {args.players} players x "
             f"{args.days} days; mean (95% interval)"]
    for r in rows:
        lines.append(f"point {r['point']}: " + ", ".join(f"{n}={r[n]:g}" for n in names))
        for name in SHOWN:
            iv = ""
            if r[name + " lo"] == r[name + " lo"]:
                iv = f" ({figures.show(name, r[name + ' lo'])} .. {figures.show(name, r[name + ' hi'])})"
            lines.append(f"    {figures.FIGURES[name][0]}: {figures.show(name, r[name])}{iv}")
    text = "\n".join(lines) + "\n"
    with open(os.path.join(args.out, "sweep.txt"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0
