#!/usr/bin/python3
"""zindle economy: runs a cohort of simulated players, locally or on a Dask cluster, and
reports on the result.

    zindle economy --players N --days D [--distributions FILE] [--rewards FILE]
                   [--jobs J | --scheduler tcp://HOST:PORT] [--seed S] --out DIR
    zindle economy report RESULTS [RESULTS2] --out DIR [--ecpm-interstitial X ...]

`zindle economy` execs this script with --zindle (the running game) and --assets (its
assets) in front of the user's arguments.
"""
import argparse
import concurrent.futures
import datetime
import hashlib
import json
import os
import signal
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cohort  # noqa: E402

PARAMS_FILE = "cohort.json"
RESULTS_FILE = "results.jsonl"


def fail(msg, code=2):
    print(f"zindle economy: {msg}", file=sys.stderr)
    sys.exit(code)


def read_json(path, what):
    try:
        with open(path) as f:
            return json.load(f)
    except OSError as e:
        fail(f"cannot read {what} {path}: {e.strerror}")
    except ValueError as e:
        fail(f"{what} {path} is not valid JSON: {e}")


# ---------------------------------------------------------------- parameters


def build_params(args):
    dist_file = args.distributions or os.path.join(HERE, "distributions.json")
    dist = read_json(dist_file, "distributions file")
    dist = {k: v for k, v in dist.items() if not k.startswith("_")}
    try:
        cohort.check_distributions(dist)
    except cohort.CohortError as e:
        fail(str(e))
    try:
        datetime.date.fromisoformat(args.start_date)
    except ValueError:
        fail(f"--start-date must be YYYY-MM-DD, got '{args.start_date}'")
    if args.rewards:
        try:
            with open(args.rewards) as f:
                text = f.read()
        except OSError as e:
            fail(f"cannot read reward table {args.rewards}: {e.strerror}")
    else:
        with open(os.path.join(args.assets, "JsonFile", "Reward.json")) as f:
            text = f.read()
    try:
        table = json.loads(text)
        assert isinstance(table, list) and all(isinstance(e, dict) for e in table)
        for e in table:
            for k in ("id", "pool_id", "day_limit", "life_limit", "reward_type", "value"):
                float(e[k])
    except (ValueError, AssertionError, KeyError, TypeError):
        fail(f"reward table {args.rewards or 'of the assets'} is not a list of reward records")
    return {
        "format": cohort.FORMAT_VERSION,
        "players": args.players,
        "days": args.days,
        "seed": args.seed,
        "start_date": args.start_date,
        "distributions": dist,
        "rewards": {"swapped": bool(args.rewards), "text": text,
                    "sha256": hashlib.sha256(text.encode()).hexdigest(),
                    "table": table},
    }


def params_text(params):
    return json.dumps(params, sort_keys=True, indent=1) + "\n"


# ---------------------------------------------------------------- running


class Progress:
    def __init__(self, total, already, days):
        self.total, self.done, self.days = total, already, days
        self.start = time.monotonic()
        self.fresh = 0
        self.lock = threading.Lock()
        self.last = 0.0

    def player_done(self, n=1):
        with self.lock:
            self.done += n
            self.fresh += n
            now = time.monotonic()
            if now - self.last < 1.0 and self.done < self.total:
                return
            self.last = now
            mins = (now - self.start) / 60
            rate = self.fresh * self.days / mins if mins > 0 else 0
            left = (self.total - self.done) * self.days / rate if rate > 0 else 0
            print(f"economy: {self.done}/{self.total} players ({rate:.0f} player-days/min, "
                  f"about {left:.1f} min left)", file=sys.stderr, flush=True)


def write_done(out, index, lines):
    path = os.path.join(out, "done", f"p{index:06d}.jsonl")
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("".join(line + "\n" for line in lines))
    os.replace(tmp, path)


def finished_players(out, players):
    done = set()
    for name in os.listdir(os.path.join(out, "done")):
        if name.startswith("p") and name.endswith(".jsonl"):
            try:
                i = int(name[1:-6])
            except ValueError:
                continue
            if i < players:
                done.add(i)
    return done


def merge(out, players):
    tmp = os.path.join(out, RESULTS_FILE + ".tmp")
    with open(tmp, "w") as dst:
        for i in range(players):
            with open(os.path.join(out, "done", f"p{i:06d}.jsonl")) as src:
                dst.write(src.read())
    os.replace(tmp, os.path.join(out, RESULTS_FILE))


def run_local(args, params, todo, progress):
    assets = args.assets
    if params["rewards"]["swapped"]:
        assets = cohort.assets_with_rewards(args.assets, params["rewards"]["text"],
                                            os.path.join(args.out, "assets"))
    stop = threading.Event()

    def one(i):
        if stop.is_set():
            return
        lines = cohort.run_player(params, i, args.zindle, os.path.join(args.out, "players", f"p{i:06d}"),
                                  assets, keep_logs=args.keep_logs)
        write_done(args.out, i, lines)
        progress.player_done()

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(one, i) for i in todo]
        try:
            for f in concurrent.futures.as_completed(futures):
                f.result()
        except BaseException:
            stop.set()
            for f in futures:
                f.cancel()
            raise


def run_dask(args, params, todo, progress):
    try:
        from distributed import Client, as_completed
    except ImportError:
        fail("--scheduler needs Dask's distributed package (Debian: python3-distributed)")
    client = Client(args.scheduler, timeout=args.connect_timeout)
    try:
        # Workers import the player runner from the uploaded module, not from an install.
        client.upload_file(os.path.join(HERE, "cohort.py"))
        zindle = args.worker_zindle or args.zindle
        assets = args.worker_assets
        shards = [todo[k:k + args.shard_size] for k in range(0, len(todo), args.shard_size)]
        futures = [client.submit(cohort.run_shard, params, shard, zindle, None, assets,
                                 key=f"zindle-economy-{params['seed']}-{shard[0]}-{len(shard)}-"
                                     f"{params['rewards']['sha256'][:12]}", pure=False)
                   for shard in shards]
        for fut in as_completed(futures):
            result = fut.result()
            for i, lines in sorted(result.items()):
                write_done(args.out, int(i), lines)
            progress.player_done(len(result))
    finally:
        client.close()


def cmd_run(argv, zindle, assets):
    p = argparse.ArgumentParser(
        prog="zindle economy", description="Run a cohort of simulated players.",
        epilog="The players run the game that started this tool, with its assets. "
               "To report on results: zindle economy report RESULTS [RESULTS2] --out DIR "
               "(see zindle economy report --help).")
    p.add_argument("--players", type=int, required=True, help="players in the cohort")
    p.add_argument("--days", type=int, required=True, help="calendar days each player may play")
    p.add_argument("--distributions", help="JSON file of the player distributions (default: the shipped one)")
    p.add_argument("--rewards", help="another reward table (a Reward.json) to run the cohort with")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="players run at once (default: the cores)")
    p.add_argument("--seed", type=int, default=1, help="cohort seed (default 1)")
    p.add_argument("--start-date", default="2026-01-05", help="calendar date of day 1 (default 2026-01-05)")
    p.add_argument("--out", required=True, help="directory of results.jsonl, cohort.json and the players' data")
    p.add_argument("--scheduler", help="run the players on this Dask scheduler (tcp://HOST:PORT)")
    p.add_argument("--shard-size", type=int, default=4, help="players per Dask task (default 4)")
    p.add_argument("--worker-zindle", help="the game's path on the workers (default: this game's path)")
    p.add_argument("--worker-assets", help="assets on the workers (default: beside the workers' game)")
    p.add_argument("--connect-timeout", default="30s", help="Dask scheduler connect timeout")
    p.add_argument("--keep-logs", action="store_true", help="keep the call logs and log.txt of every launch")
    args = p.parse_args(argv)
    args.zindle, args.assets = zindle, assets
    if args.players < 1 or args.days < 1:
        fail("--players and --days must be at least 1")
    if args.jobs < 1 or args.shard_size < 1:
        fail("--jobs and --shard-size must be at least 1")
    if not args.zindle or not os.access(args.zindle, os.X_OK):
        fail(f"the game is not executable at '{args.zindle}' (give --zindle)")
    if not args.assets:
        try:
            args.assets = cohort.assets_beside(args.zindle)
        except cohort.CohortError as e:
            fail(str(e))
    params = build_params(args)
    text = params_text(params)
    os.makedirs(os.path.join(args.out, "done"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "players"), exist_ok=True)
    ppath = os.path.join(args.out, PARAMS_FILE)
    if os.path.exists(ppath):
        with open(ppath) as f:
            if f.read() != text:
                fail(f"{args.out} holds another cohort (its {PARAMS_FILE} differs); use a new --out")
    else:
        with open(ppath + ".tmp", "w") as f:
            f.write(text)
        os.replace(ppath + ".tmp", ppath)
    done = finished_players(args.out, args.players)
    todo = [i for i in range(args.players) if i not in done]
    if done:
        print(f"economy: resuming, {len(done)} of {args.players} players already done", file=sys.stderr)
    progress = Progress(args.players, len(done), args.days)
    try:
        if todo:
            (run_dask if args.scheduler else run_local)(args, params, todo, progress)
    except KeyboardInterrupt:
        print("economy: interrupted; run the same command again to resume", file=sys.stderr)
        return 130
    except cohort.CohortError as e:
        fail(str(e), 1)
    merge(args.out, args.players)
    print(f"economy: {args.players * args.days} player-days in {os.path.join(args.out, RESULTS_FILE)}",
          file=sys.stderr)
    return 0


def main(argv):
    pre = argparse.ArgumentParser(add_help=False)
    pre.add_argument("--zindle", default=os.environ.get("ZINDLE_BIN"))
    pre.add_argument("--assets", default=None)
    known, rest = pre.parse_known_args(argv)
    if rest and rest[0] == "report":
        try:
            import report
        except ModuleNotFoundError as e:
            package = {"pandas": "python3-pandas", "matplotlib": "python3-matplotlib"}.get(e.name)
            if not package:
                raise
            fail(f"report needs {e.name}, which is not installed (Debian: apt install {package})")
        return report.main(rest[1:])
    return cmd_run(rest, known.zindle, known.assets)


if __name__ == "__main__":
    def _interrupt(*_):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, _interrupt)
    sys.exit(main(sys.argv[1:]))
