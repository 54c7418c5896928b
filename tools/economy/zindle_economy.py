#!/usr/bin/python3
"""zindle economy: runs a cohort of simulated players, locally or on a Dask cluster, and
reports on the result.

    zindle economy --players N --days D [--distributions FILE] [--rewards FILE]
                   [--jobs J | --scheduler tcp://HOST:PORT] [--seed S] [--replicates K]
                   [--ad-fill-rate X] [--ad-seconds S] [--ads FILE] [--javaside FILE] --out DIR
    zindle economy report RESULTS [RESULTS2] --out DIR [--ecpm-interstitial X ...]
    zindle economy check [--targets FILE] [--quick] [--rewards FILE] --out DIR
    zindle economy sweep --vary ID.FIELD=V1,V2 ... --players N --days D --out DIR

`zindle economy` execs this script with --zindle (the running game) and --assets (its
assets) in front of the user's arguments.
"""
import argparse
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
import inputs  # noqa: E402

PARAMS_FILE = "cohort.json"
RESULTS_FILE = "results.jsonl"


def fail(msg, code=2):
    print(f"zindle economy: {msg}", file=sys.stderr)
    sys.exit(code)


def read_json(path, what):
    try:
        return inputs.read_json_file(path, what)[1]
    except inputs.InputError as e:
        fail(str(e))


# ---------------------------------------------------------------- parameters


def read_table(path, default_path):
    """The reward table's text and records, checked; `path` None means the shipped one."""
    what = f"reward table {path}" if path else "the shipped reward table"
    try:
        text, table = inputs.read_json_file(path or default_path, "reward table")
        inputs.check_reward_table(table, what)
    except inputs.InputError as e:
        fail(str(e))
    return text, table


def build_params(args):
    dist_file = args.distributions or os.path.join(HERE, "distributions.json")
    dist = read_json(dist_file, "distributions file")
    if not isinstance(dist, dict):
        fail(f"distributions file {dist_file} is not a JSON object")
    dist = {k: v for k, v in dist.items() if not k.startswith("_")}
    try:
        cohort.check_distributions(dist)
        inputs.check_distribution_values(dist)
    except (cohort.CohortError, inputs.InputError) as e:
        fail(str(e))
    try:
        datetime.date.fromisoformat(args.start_date)
    except ValueError:
        fail(f"--start-date must be YYYY-MM-DD, got '{args.start_date}'")
    text, table = read_table(args.rewards, os.path.join(args.assets, "JsonFile", "Reward.json"))
    extra = {}
    ads = read_json(args.ads, "ad network file") if args.ads else {}
    if not isinstance(ads, dict):
        fail(f"ad network file {args.ads} is not a JSON object")
    if args.ad_fill_rate is not None:
        if not 0 <= args.ad_fill_rate <= 1:
            fail(f"--ad-fill-rate must be 0..1, got {args.ad_fill_rate:g}")
        ads["fillRate"] = args.ad_fill_rate
    if args.ad_seconds is not None:
        if not 0 <= args.ad_seconds <= 3600:
            fail(f"--ad-seconds must be 0..3600, got {args.ad_seconds:g}")
        ads["displayTime"] = args.ad_seconds
    if ads:
        extra["ads"] = ads
    if args.javaside:
        javaside = read_json(args.javaside, "Java side file")
        if not isinstance(javaside, dict):
            fail(f"Java side file {args.javaside} is not a JSON object")
        extra["javaside"] = javaside
    if extra:
        check_with_the_game(args, extra)
    return {
        "format": cohort.FORMAT_VERSION,
        "game": game_digests(args.zindle, args.assets),
        "players": args.players,
        "days": args.days,
        "seed": args.seed,
        "start_date": args.start_date,
        "distributions": dist,
        "rewards": {"swapped": bool(args.rewards), "text": text,
                    "sha256": hashlib.sha256(text.encode()).hexdigest(),
                    "table": table},
        **extra,
    }


def _file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def game_digests(zindle, assets):
    """What the cohort was played with: the program and the level data (each file by name
    and content); a result is only comparable with one of the same digests."""
    levels = hashlib.sha256()
    ldir = os.path.join(assets, "levels")
    try:
        names = sorted(n for n in os.listdir(ldir) if os.path.isfile(os.path.join(ldir, n)))
        for n in names:
            levels.update(n.encode() + b"\0" + _file_digest(os.path.join(ldir, n)).encode() + b"\n")
        program = _file_digest(os.path.realpath(zindle))
    except OSError as e:
        fail(f"cannot read the game or its level data: {e}")
    return {"program_sha256": program, "levels_sha256": levels.hexdigest()}


def check_with_the_game(args, extra):
    """The game's own readers judge the ad network and Java side files: one launch of no
    length in a scratch directory, before anything is written to --out."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory(prefix="zindle-economy-check-") as scratch:
        opts = cohort.launch_options(extra, scratch)
        data = os.path.join(scratch, "data")
        p = subprocess.run([args.zindle, "--headless", "--seconds", "0", "--data-dir", data, "--no-sync", *opts],
                           env=cohort.game_env(args.assets), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    if p.returncode != 0:
        said = " ".join(p.stderr.strip().split()) or f"exit {p.returncode}"
        fail(f"the game refuses the cohort's ad network or Java side settings: {said}")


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


# Plans drawn for the ordering are kept for the run up to this many player-days (a cohort
# of millions would not fit in memory; it draws each plan again when it plays).
KEEP_PLANS_UP_TO = 50_000


def run_local(args, params, todo, progress):
    assets = args.assets
    if params["rewards"]["swapped"]:
        assets = cohort.assets_with_rewards(args.assets, params["rewards"]["text"],
                                            os.path.join(args.out, "assets"))
    extra = cohort.launch_options(params, args.out)
    stop = threading.Event()
    # One launcher (a session runner process) per thread, kept for all its players; each
    # thread takes the next player in order until none is left or one has failed. The
    # runners start before the players are ordered, so that they set up meanwhile.
    launchers = []
    failures = []
    lock = threading.Lock()
    try:
        for _ in range(min(args.jobs, len(todo))):
            launchers.append(cohort.launcher(args.zindle, assets, args.launch_per_session, extra))
        plans = {} if len(todo) * args.days <= KEEP_PLANS_UP_TO else None
        order = iter(cohort.longest_first(params, todo, plans))

        def worker(launch):
            try:
                while not stop.is_set():
                    with lock:
                        i = next(order, None)
                    if i is None:
                        break
                    plan = plans.pop(i, None) if plans is not None else None
                    lines = cohort.run_player(params, i, launch, os.path.join(args.out, "players", f"p{i:06d}"),
                                              keep_logs=args.keep_logs, plan=plan)
                    write_done(args.out, i, lines)
                    progress.player_done()
                # Done here: its runner ends now rather than after the last player of all.
                launch.close()
            except BaseException as e:
                with lock:
                    failures.append(e)
                stop.set()

        threads = [threading.Thread(target=worker, args=(launch,), daemon=True) for launch in launchers]
        for t in threads:
            t.start()
        try:
            for t in threads:
                t.join()
        except BaseException:
            stop.set()
            for t in threads:
                t.join()
            raise
        if failures:
            raise failures[0]
    finally:
        for launch in launchers:
            launch.close()


def task_key(params, shard):
    """A shard's Dask key: a digest of the whole cohort definition and the shard's players.
    A scheduler hands the result of a finished key to whoever asks for it again, so two
    cohorts that differ in anything (days, distributions, start date, table) must never
    share one; the same cohort asked twice may."""
    digest = hashlib.sha256(params_text(params).encode())
    digest.update(("players:" + ",".join(str(i) for i in shard)).encode())
    return f"zindle-economy-{digest.hexdigest()[:32]}"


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
        # Longest first, as locally: the scheduler starts tasks in about the order they come.
        order = cohort.longest_first(params, todo)
        shards = [order[k:k + args.shard_size] for k in range(0, len(order), args.shard_size)]
        futures = [client.submit(cohort.run_shard, params, shard, zindle, None, assets, args.launch_per_session,
                                 key=task_key(params, shard), pure=False)
                   for shard in shards]
        for fut in as_completed(futures):
            result = fut.result()
            for i, lines in sorted(result.items()):
                write_done(args.out, int(i), lines)
            progress.player_done(len(result))
    finally:
        client.close()


def usable_cores():
    """The cores this process may run on (taskset, a container's share), not the machine's."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def cmd_run(argv, zindle, assets):
    p = argparse.ArgumentParser(
        prog="zindle economy", description="Run a cohort of simulated players.", allow_abbrev=False,
        epilog="The players run the game that started this tool, with its assets. "
               "To report on results: zindle economy report RESULTS [RESULTS2] --out DIR "
               "(see zindle economy report --help); to check the table's promises: zindle economy check; "
               "a grid of table parameters: zindle economy sweep.")
    p.add_argument("--players", type=int, required=True, help="players in the cohort")
    p.add_argument("--days", type=int, required=True, help="calendar days each player may play")
    p.add_argument("--distributions", help="JSON file of the player distributions (default: the shipped one)")
    p.add_argument("--rewards", help="another reward table (a Reward.json) to run the cohort with")
    p.add_argument("--jobs", type=int, default=usable_cores(),
                   help="players run at once (default: the cores this process may run on)")
    p.add_argument("--seed", type=int, default=1, help="cohort seed (default 1)")
    p.add_argument("--start-date", default="2026-01-05", help="calendar date of day 1 (default 2026-01-05)")
    p.add_argument("--out", required=True, help="directory of results.jsonl, cohort.json and the players' data")
    p.add_argument("--scheduler", help="run the players on this Dask scheduler (tcp://HOST:PORT)")
    p.add_argument("--shard-size", type=int, default=4, help="players per Dask task (default 4)")
    p.add_argument("--worker-zindle", help="the game's path on the workers (default: this game's path)")
    p.add_argument("--worker-assets", help="assets on the workers (default: beside the workers' game)")
    p.add_argument("--connect-timeout", default="30s", help="Dask scheduler connect timeout")
    p.add_argument("--ad-fill-rate", type=float, help="share of ad loads the simulated network fills, 0..1 (default 1)")
    p.add_argument("--ad-seconds", type=float, help="seconds a shown ad stays up (default 5)")
    p.add_argument("--ads", help="the simulated ad network's settings (the game's --ads file); the two options above "
                                 "override its fillRate and displayTime")
    p.add_argument("--javaside", help="the stand-in Java services' settings (the game's --javaside file)")
    p.add_argument("--replicates", type=int, default=1,
                   help="run the cohort with K seeds (--seed, --seed+1, ...) into OUT/seed-S and give every "
                        "headline figure with its 95%% interval (replicates.txt)")
    p.add_argument("--cash-out-threshold", type=float, default=None,
                   help="with --replicates: the withdrawal threshold of the money figures (default $10)")
    p.add_argument("--keep-logs", action="store_true", help="keep the call logs and log.txt of every launch")
    p.add_argument("--launch-per-session", action="store_true",
                   help="start the game once per session (slower; the same results) instead of playing a "
                        "worker's sessions back to back in one process")
    args = p.parse_args(argv)
    args.zindle, args.assets = zindle, assets
    if args.replicates != 1:
        return run_replicates(argv, args)
    if args.cash_out_threshold is not None:
        fail("--cash-out-threshold goes with --replicates; report and check take their own")
    if not 1 <= args.players <= inputs.MAX_PLAYERS or not 1 <= args.days <= inputs.MAX_DAYS:
        fail(f"--players must be 1..{inputs.MAX_PLAYERS} and --days 1..{inputs.MAX_DAYS}, at least 1 each")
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
    ppath = os.path.join(args.out, PARAMS_FILE)
    fresh = not os.path.lexists(ppath)
    if not fresh:
        if os.path.islink(ppath) or not os.path.isfile(ppath):
            fail(f"{ppath} is not a file the simulator wrote; use a new --out")
        with open(ppath, encoding="utf-8", errors="replace") as f:
            if f.read() != text:
                fail(f"{args.out} holds another cohort (its {PARAMS_FILE} differs); use a new --out")
    try:
        inputs.check_out_dir(args.out, args.players, fresh)
    except inputs.InputError as e:
        fail(str(e))
    os.makedirs(os.path.join(args.out, "done"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "players"), exist_ok=True)
    if fresh:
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


def _without(argv, names):
    """argv with the options `names` (and their values) taken out."""
    out, skip = [], False
    for a in argv:
        if skip:
            skip = False
            continue
        if a in names:
            skip = True
            continue
        if a.split("=", 1)[0] in names and "=" in a:
            continue
        out.append(a)
    return out


def run_replicates(argv, args):
    import check
    import figures
    if not 2 <= args.replicates <= 100:
        fail("--replicates must be 2..100")
    threshold = figures.DEFAULT_THRESHOLD if args.cash_out_threshold is None else args.cash_out_threshold
    if not inputs.is_number(threshold) or threshold < 0:
        fail("--cash-out-threshold must be a finite number, 0 or more")
    base = _without(argv, {"--replicates", "--seed", "--out", "--cash-out-threshold"})
    per_seed = []
    for k in range(args.replicates):
        seed = args.seed + k
        sub = os.path.join(args.out, f"seed-{seed}")
        code = cmd_run(base + ["--seed", str(seed), "--out", sub], args.zindle, args.assets)
        if code != 0:
            return code
        rows, params = figures.load(os.path.join(sub, RESULTS_FILE))
        per_seed.append((seed, figures.compute(rows, params, threshold=threshold)))
    seeds = [s for s, _ in per_seed]
    text = (f"{args.players} players x {args.days} days, seeds {seeds[0]}..{seeds[-1]}; withdrawal at "
            f"${threshold:,.2f}; every figure the mean over the seeds with its 95% interval\n"
            + "\n".join(check.figure_lines(per_seed)) + "\n")
    with open(os.path.join(args.out, "replicates.txt"), "w") as f:
        f.write(text)
    with open(os.path.join(args.out, "replicates.json"), "w") as f:
        json.dump(check.plain({name: dict(zip(("mean", "lo", "hi"), figures.interval([p[name] for _, p in per_seed],
                                                                                     name)),
                                          values={str(s): p[name] for s, p in per_seed})
                               for name in figures.FIGURES}), f, indent=1, sort_keys=True)
        f.write("\n")
    sys.stdout.write(text)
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
    if rest and rest[0] == "sweep":
        import sweep
        assets = known.assets
        if not assets and known.zindle:
            try:
                assets = cohort.assets_beside(known.zindle)
            except cohort.CohortError as e:
                fail(str(e))
        return sweep.main(rest[1:], lambda argv: cmd_run(argv, known.zindle, known.assets),
                          os.path.join(assets or "", "JsonFile", "Reward.json"))
    if rest and rest[0] == "check":
        import check
        return check.main(rest[1:], lambda argv: cmd_run(argv, known.zindle, known.assets))
    return cmd_run(rest, known.zindle, known.assets)


if __name__ == "__main__":
    def _interrupt(*_):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, _interrupt)
    sys.exit(main(sys.argv[1:]))
