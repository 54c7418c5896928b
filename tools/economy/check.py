"""zindle economy check: runs the cohort a targets file describes once per seed and says
whether the reward table keeps its promises. A promise holds when it holds for every
seed; each figure is also given as a mean with its 95 % interval over the seeds.

    zindle economy check [--targets FILE] [--quick] [--rewards FILE] [--seeds 1,2,3]
                         [--jobs J | --scheduler ADDR] --out DIR

Exit 0 when every promise holds, 1 when one is broken, 2 on bad input.
"""
import argparse
import json
import os
import sys

import figures
import inputs

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TARGETS = os.path.join(HERE, "targets.json")


def fail(msg):
    print(f"zindle economy check: {msg}", file=sys.stderr)
    sys.exit(2)


def read_targets(path):
    try:
        _, targets_doc = inputs.read_json_file(path, "targets file")
    except inputs.InputError as e:
        fail(str(e))
    if not isinstance(targets_doc, dict) or not isinstance(targets_doc.get("cohort"), dict) or not isinstance(
            targets_doc.get("targets"), list) or not targets_doc["targets"]:
        fail(f"targets file {path} needs a cohort object and a list of targets")
    for t in targets_doc["targets"]:
        if not isinstance(t, dict) or t.get("figure") not in figures.FIGURES:
            fail(f"targets file {path}: a target names no known figure ({t.get('figure') if isinstance(t, dict) else t})")
        bounds = [k for k in ("min", "max") if k in t]
        if not bounds or not all(inputs.is_number(t[k]) for k in bounds):
            fail(f"targets file {path}: target {t['figure']} needs a finite min or max")
    seeds = targets_doc.get("seeds", [1])
    if not isinstance(seeds, list) or not seeds or not all(isinstance(s, int) and not isinstance(s, bool)
                                                           for s in seeds):
        fail(f"targets file {path}: seeds must be a list of whole numbers")
    money = targets_doc.get("money", {})
    if not isinstance(money, dict):
        fail(f"targets file {path}: money must be an object")
    return targets_doc


def money_of(spec_money, args=None):
    ecpm = dict(figures.DEFAULT_ECPM, **spec_money.get("ecpm", {}))
    threshold = spec_money.get("cash_out_threshold", figures.DEFAULT_THRESHOLD)
    for k, v in list(ecpm.items()) + [("cash_out_threshold", threshold)]:
        if not inputs.is_number(v) or v < 0:
            fail(f"money: {k} must be a finite number, 0 or more")
    return ecpm, threshold


def verdict(target, values):
    """(holds, the seeds' values that break it)."""
    broken = []
    for seed, v in values:
        ok = v == v and ("min" not in target or v >= target["min"]) and ("max" not in target or v <= target["max"])
        if not ok:
            broken.append((seed, v))
    return not broken, broken


def bound_text(t):
    name = t["figure"]
    parts = []
    if "min" in t:
        parts.append(f">= {figures.show(name, t['min'])}")
    if "max" in t:
        parts.append(f"<= {figures.show(name, t['max'])}")
    return " and ".join(parts)


def evaluate(targets_doc, per_seed):
    """per_seed: [(seed, figures)] -> list of result records, in the targets' order."""
    out = []
    for t in targets_doc["targets"]:
        name = t["figure"]
        values = [(seed, f[name]) for seed, f in per_seed]
        holds, broken = verdict(t, values)
        mean, lo, hi = figures.interval([v for _, v in values], name)
        out.append({"figure": name, "about": t.get("about", figures.FIGURES[name][0]), "bound": bound_text(t),
                    "holds": holds, "values": {str(s): v for s, v in values}, "mean": mean, "lo": lo, "hi": hi,
                    "broken_seeds": [s for s, _ in broken]})
    return out


def text_report(targets_doc, results, seeds, per_seed):
    held = sum(r["holds"] for r in results)
    lines = []
    seeds_text = ", ".join(str(s) for s in seeds)
    if held == len(results):
        lines.append(f"PASS: all {len(results)} promises hold for seeds {seeds_text}")
    else:
        lines.append(f"FAIL: {len(results) - held} of {len(results)} promises broken for seeds {seeds_text}")
    c = targets_doc["cohort"]
    money = per_seed[0][1]["_money"]
    lines.append(f"cohort: {c['players']} players x {c['days']} days, {c.get('distributions', 'default')}; "
                 f"withdrawal at {figures.show('payout', money['threshold'])}; eCPM "
                 + ", ".join(f"{k} ${v:g}" for k, v in money["ecpm"].items()))
    for r in results:
        name = r["figure"]
        iv = ""
        if r["lo"] == r["lo"]:
            iv = f" (95% {figures.show(name, r['lo'])} .. {figures.show(name, r['hi'])})"
        per = ", ".join(f"{s}: {figures.show(name, v)}" for s, v in r["values"].items())
        mark = "pass" if r["holds"] else "FAIL"
        lines.append(f"  [{mark}] {r['about']} {r['bound']}: mean {figures.show(name, r['mean'])}{iv}; "
                     f"by seed {per}")
    lines.append("other figures (mean over the seeds, 95% interval):")
    lines += figure_lines(per_seed, skip={r["figure"] for r in results})
    never = sorted({i for _, f in per_seed for i in f["_never_paid_ids"]})
    if never:
        lines.append("  reward ids never paid in some seed: " + " ".join(str(i) for i in never))
    return "\n".join(lines) + "\n"


def figure_lines(per_seed, skip=()):
    """Every headline figure: the mean over the seeds and its 95 % interval."""
    lines = []
    for name, (about, _) in figures.FIGURES.items():
        if name in skip or name == "players":
            continue
        mean, lo, hi = figures.interval([f[name] for _, f in per_seed], name)
        iv = f" ({figures.show(name, lo)} .. {figures.show(name, hi)})" if lo == lo else ""
        lines.append(f"  {about}: {figures.show(name, mean)}{iv}")
    return lines


def run_seeds(run, cohort_spec, base_dir, seeds, out, extra):
    """Runs the cohort once per seed into OUT/seed-S (resumable); returns [(seed, results path)]."""
    done = []
    for seed in seeds:
        sub = os.path.join(out, f"seed-{seed}")
        argv = ["--players", str(cohort_spec["players"]), "--days", str(cohort_spec["days"]), "--seed", str(seed),
                "--out", sub] + extra
        if cohort_spec.get("distributions"):
            argv += ["--distributions", os.path.join(base_dir, cohort_spec["distributions"])]
        if cohort_spec.get("start_date"):
            argv += ["--start-date", cohort_spec["start_date"]]
        code = run(argv)
        if code != 0:
            sys.exit(code)
        done.append((seed, os.path.join(sub, "results.jsonl")))
    return done


def plain(v):
    """JSON without NaN or Infinity: null for a figure that has no value."""
    if isinstance(v, float) and (v != v or v in (float("inf"), float("-inf"))):
        return None
    if isinstance(v, dict):
        return {k: plain(x) for k, x in v.items()}
    if isinstance(v, list):
        return [plain(x) for x in v]
    return v


def main(argv, run):
    p = argparse.ArgumentParser(prog="zindle economy check",
                                description="Run the targets file's cohort per seed and check the table's promises.")
    p.add_argument("--targets", default=DEFAULT_TARGETS, help="targets file (default: the shipped targets.json)")
    p.add_argument("--quick", action="store_true", help="the targets file's small cohort (its \"quick\" part), as CI runs it")
    p.add_argument("--seeds", help="comma-separated cohort seeds (default: the targets file's)")
    p.add_argument("--rewards", help="another reward table to check")
    p.add_argument("--jobs", type=int, help="players run at once")
    p.add_argument("--scheduler", help="run the players on this Dask scheduler")
    p.add_argument("--out", required=True, help="directory of the cohorts (one per seed) and check.json")
    args = p.parse_args(argv)
    targets_doc = read_targets(args.targets)
    cohort_spec = dict(targets_doc["cohort"])
    seeds = targets_doc.get("seeds", [1])
    if args.quick:
        quick = targets_doc.get("quick", {})
        if not isinstance(quick, dict):
            fail("targets file: quick must be an object")
        seeds = quick.get("seeds", seeds)
        cohort_spec.update({k: v for k, v in quick.items() if k != "seeds"})
    if args.seeds:
        try:
            seeds = [int(s) for s in args.seeds.split(",")]
        except ValueError:
            fail(f"--seeds must be whole numbers separated by commas, got '{args.seeds}'")
    ecpm, threshold = money_of(targets_doc.get("money", {}))
    for k in ("players", "days"):
        if not isinstance(cohort_spec.get(k), int) or cohort_spec[k] < 1:
            fail(f"targets file: cohort {k} must be a whole number, 1 or more")
    extra = []
    for opt in ("rewards", "jobs", "scheduler"):
        if getattr(args, opt) is not None:
            extra += [f"--{opt}", str(getattr(args, opt))]
    for opt in ("ad_fill_rate", "ad_seconds"):
        if opt in cohort_spec:
            extra += ["--" + opt.replace("_", "-"), str(cohort_spec[opt])]
    base_dir = os.path.dirname(os.path.abspath(args.targets))
    paths = run_seeds(run, cohort_spec, base_dir, seeds, args.out, extra)
    per_seed = []
    for seed, path in paths:
        try:
            rows, params = figures.load(path)
        except figures.FigureError as e:
            fail(str(e))
        per_seed.append((seed, figures.compute(rows, params, ecpm, threshold)))
    results = evaluate(targets_doc, per_seed)
    text = text_report(dict(targets_doc, cohort=cohort_spec), results, seeds, per_seed)
    with open(os.path.join(args.out, "check.json"), "w") as f:
        json.dump(plain({"holds": all(r["holds"] for r in results), "seeds": seeds, "cohort": cohort_spec,
                         "money": {"ecpm": ecpm, "cash_out_threshold": threshold}, "targets": results}), f,
                  indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(args.out, "check.txt"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0 if all(r["holds"] for r in results) else 1
