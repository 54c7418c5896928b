"""A cohort of simulated players, each a series of real headless launches of the game
(by default played back to back in one long-lived process, `zindle session-runner`).

Everything a player does is drawn from a random source seeded by (cohort seed, player
index) alone, and each player has a data directory of its own, so a player's result lines
do not depend on which process, thread or machine ran it, nor in which order.

This module is also what a Dask worker imports (the client uploads it), so it needs
nothing beyond the standard library.
"""
import datetime
import decimal
import hashlib
import json
import math
import os
import random
import shutil
import subprocess
import tempfile

FORMAT_VERSION = 1
REWARD_ID_COUNT = 23
# Pools whose exhaustion means that no cash is left today (the game's own rule).
CASH_POOLS = (2, 3, 4)
CALL_LOG = "java-calls.jsonl"
# Files a launch appends to and that the simulator reads or need not keep (with the names
# the game rotates them to).
SESSION_LOGS = ("java-calls.jsonl", "ads-calls.jsonl", "log.txt", "java-calls.jsonl.1", "ads-calls.jsonl.1",
                "log.old.txt")
# The Java side's answer that carries a grant.
GRANT_METHOD = "OnLaunchEventFinish"
# Answer type codes of a grant (cash, coins).
TYPE_CASH, TYPE_COINS = 4, 5


class CohortError(Exception):
    pass


# ---------------------------------------------------------------- distributions


def draw(rng, dist, name):
    """One draw from a distribution given as a small JSON object."""
    if isinstance(dist, (int, float)):
        return dist
    kind = dist.get("kind")
    if kind == "const":
        return dist["value"]
    if kind == "uniform":
        return dist["min"] + (dist["max"] - dist["min"]) * rng.random()
    if kind == "normal":
        # Box-Muller from two uniform draws: the same numbers on every Python version.
        u1 = 1.0 - rng.random()
        u2 = rng.random()
        z = math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)
        v = dist["mean"] + dist["sd"] * z
        return min(max(v, dist.get("min", -math.inf)), dist.get("max", math.inf))
    if kind == "choice":
        values = dist["values"]
        weights = dist.get("weights", [1] * len(values))
        return values[_pick(rng, weights)]
    if kind == "histogram":
        bins = dist["bins"]
        lo, hi, _ = bins[_pick(rng, [b[2] for b in bins])]
        return lo + (hi - lo) * rng.random()
    raise CohortError(f"distribution '{name}': unknown kind {kind!r}")


def _pick(rng, weights):
    total = float(sum(weights))
    x = rng.random() * total
    acc = 0.0
    for i, w in enumerate(weights):
        acc += w
        if x < acc:
            return i
    return len(weights) - 1


def retention_share(points, day):
    """Share of the cohort still playing on calendar day `day` (1-based), by linear
    interpolation between the curve's points; flat after the last point."""
    pts = sorted((int(d), float(s)) for d, s in points)
    if day <= pts[0][0]:
        return pts[0][1]
    for (d0, s0), (d1, s1) in zip(pts, pts[1:]):
        if d0 <= day <= d1:
            return s0 + (s1 - s0) * (day - d0) / (d1 - d0)
    return pts[-1][1]


REQUIRED = ("skill", "revive_rate", "sessions_per_day", "session_minutes", "launch_hour", "retention")


def check_distributions(dist):
    missing = [k for k in REQUIRED if k not in dist]
    if missing:
        raise CohortError("distributions: missing " + ", ".join(missing))
    points = dist["retention"].get("points") if isinstance(dist["retention"], dict) else None
    if not points or any(len(p) != 2 or not 0 <= p[1] <= 1 for p in points):
        raise CohortError("distributions: retention needs points [[day, share 0..1], ...]")
    probe = random.Random(0)
    for k in REQUIRED[:-1]:
        draw(probe, dist[k], k)


# ---------------------------------------------------------------- a player's plan


def player_rng(cohort_seed, index):
    digest = hashlib.sha256(f"zindle-economy:{cohort_seed}:{index}".encode()).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


def plan_player(params, index):
    """Everything the player will do, drawn before anything runs. The number of draws per
    day does not depend on earlier outcomes, so day d's plan is the same in any cohort of
    at least d days."""
    dist = params["distributions"]
    rng = player_rng(params["seed"], index)
    skill = round(draw(rng, dist["skill"], "skill"), 4)
    revive = round(draw(rng, dist["revive_rate"], "revive_rate"), 4)
    skill, revive = min(max(skill, 0.0), 1.0), min(max(revive, 0.0), 1.0)
    start = datetime.date.fromisoformat(params["start_date"])
    points = dist["retention"]["points"]
    days = []
    active = True
    for d in range(1, params["days"] + 1):
        stay = rng.random()
        if d > 1 and active:
            prev, cur = retention_share(points, d - 1), retention_share(points, d)
            active = prev > 0 and stay < cur / prev
        n = int(draw(rng, dist["sessions_per_day"], "sessions_per_day"))
        raw = []
        for _ in range(max(n, 0)):
            hour = draw(rng, dist["launch_hour"], "launch_hour")
            minutes = draw(rng, dist["session_minutes"], "session_minutes")
            seed = rng.getrandbits(31) + 1
            raw.append((int(round(hour * 3600)), int(round(minutes * 60)), seed))
        days.append({"day": d, "date": (start + datetime.timedelta(days=d - 1)).isoformat(),
                     "active": active, "sessions": _lay_out(sorted(raw))})
    return {"player": index, "skill": skill, "revive_rate": revive, "days": days}


# What starting one session costs beside its frames, in simulated seconds of play (engine
# and store set-up, the start scene, the hand-back): for ordering players by their work.
SESSION_OVERHEAD_SECONDS = 40


def planned_work(params, index, plan=None):
    """How much playing player `index` takes, in simulated seconds, from its plan alone."""
    if plan is None:
        plan = plan_player(params, index)
    return sum(s["seconds"] + SESSION_OVERHEAD_SECONDS for d in plan["days"] if d["active"] for s in d["sessions"])


def longest_first(params, indices, plans=None):
    """`indices` with the most work first (ties by index): handed to a few workers in this
    order, the short players fill in at the end and no worker waits long for the last one.
    The plans drawn on the way go into `plans` ({index: plan}) when given, for run_player."""

    def work(i):
        plan = plan_player(params, i)
        if plans is not None:
            plans[i] = plan
        return planned_work(params, i, plan)

    return sorted(indices, key=lambda i: (-work(i), i))


def _lay_out(sessions):
    """Sessions of one day one after another (a minute apart at least), inside the day."""
    out = []
    free_from = 0
    for start, length, seed in sessions:
        start = max(start, free_from, 0)
        length = min(length, 86399 - start)
        if length < 60:
            continue
        out.append({"start": start, "seconds": length, "seed": seed})
        free_from = start + length + 60
    return out


# ---------------------------------------------------------------- running the game


def assets_beside(zindle):
    """Where the game would find its assets when started from `zindle`."""
    env = os.environ.get("ZINDLE_ASSETS")
    if env:
        return env
    exe_dir = os.path.dirname(os.path.realpath(zindle))
    for cand in (os.path.join(exe_dir, "assets"), os.path.join(exe_dir, "..", "share", "zindle")):
        if os.path.isdir(cand):
            return os.path.normpath(cand)
    raise CohortError(f"no assets beside {zindle}; give --assets or set ZINDLE_ASSETS")


def assets_with_rewards(base, rewards_text, into):
    """A copy of the assets (links to the files) with JsonFile/Reward.json replaced."""
    os.makedirs(into, exist_ok=True)
    for entry in os.listdir(base):
        if entry == "JsonFile":
            continue
        link = os.path.join(into, entry)
        if not os.path.lexists(link):
            os.symlink(os.path.abspath(os.path.join(base, entry)), link)
    jdir = os.path.join(into, "JsonFile")
    os.makedirs(jdir, exist_ok=True)
    src = os.path.join(base, "JsonFile")
    for entry in os.listdir(src):
        if entry.startswith("Reward."):
            continue
        link = os.path.join(jdir, entry)
        if not os.path.lexists(link):
            os.symlink(os.path.abspath(os.path.join(src, entry)), link)
    tmp = os.path.join(jdir, "Reward.json.tmp")
    with open(tmp, "w") as f:
        f.write(rewards_text)
    os.replace(tmp, os.path.join(jdir, "Reward.json"))
    return into


def _run(cmd, env):
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise CohortError(f"{' '.join(cmd)} failed ({p.returncode}): {p.stderr.strip()[-2000:]}")
    return p.stdout


def _clock(date, seconds):
    h, rem = divmod(seconds, 3600)
    return f"{date}T{h:02d}:{rem // 60:02d}:{rem % 60:02d}"


def _grants_of(sends):
    """Grants answered during a launch, from the Java side's sends (call log records or the
    session runner's): (sim time, id, type, amount text)."""
    grants = []
    for send in sends:
        if not isinstance(send, dict) or send.get("method") != GRANT_METHOD:
            continue
        parts = str(send.get("arg", "")).split(",")
        if len(parts) < 3:
            continue
        try:
            grants.append((float(send.get("t", 0)), int(parts[0]), int(parts[1]), parts[2]))
        except ValueError:
            continue
    return grants


def _read_new_calls(path, offset):
    """The sends of the call log from `offset` on, each with its record's time."""
    sends = []
    with open(path, "rb") as f:
        f.seek(offset)
        for raw in f:
            try:
                rec = json.loads(raw)
            except ValueError:
                continue
            send = rec.get("send")
            if isinstance(send, dict):
                sends.append(dict(send, t=rec.get("t", 0)))
    return _grants_of(sends)


def _summary_of(printed, index):
    try:
        return json.loads(printed.strip().splitlines()[-1])
    except (ValueError, IndexError):
        raise CohortError(f"player {index}: the game printed no summary line")


def game_env(assets):
    env = dict(os.environ)
    env["ZINDLE_ASSETS"] = assets
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def launch_options(params, into):
    """The cohort's ad network and Java side behaviour as the files a launch is given
    (written into `into`); the arguments that name them."""
    extra = []
    for key, opt in (("ads", "--ads"), ("javaside", "--javaside")):
        if params.get(key) is not None:
            path = os.path.join(into, key + ".json")
            with open(path + ".tmp", "w") as f:
                json.dump(params[key], f, sort_keys=True)
            os.replace(path + ".tmp", path)
            extra += [opt, path]
    return extra


class LaunchPerSession:
    """Every session a process of its own; grants from its call log, the store from
    `zindle prefs`."""

    # The call log is read from where the session began: emptied after each session, it
    # cannot be rotated away under that offset.
    reads_logs = True

    def __init__(self, zindle, assets, extra=()):
        self.zindle, self.env, self.extra = zindle, game_env(assets), list(extra)

    def play(self, args, data_dir, index):
        calls = os.path.join(data_dir, CALL_LOG)
        offset = os.path.getsize(calls) if os.path.exists(calls) else 0
        summary = _summary_of(_run([self.zindle, *args, *self.extra], self.env), index)
        if not os.path.exists(calls):
            # Grant amounts and times come from the call log: without it they would read as zero.
            raise CohortError(f"player {index}: the game wrote no {CALL_LOG} in {data_dir}")
        return summary, _read_new_calls(calls, offset)

    def prefs(self, data_dir):
        return json.loads(_run([self.zindle, "prefs", "--data-dir", data_dir], self.env))

    def close(self):
        pass


class SessionRunner:
    """One long-lived `zindle session-runner` playing sessions back to back, each a fresh
    engine over its data directory; it hands back the summary, the Java side's answers
    and the store directly."""

    reads_logs = False

    def __init__(self, zindle, assets, extra=()):
        self.zindle, self.extra = zindle, list(extra)
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen([zindle, "session-runner"], env=game_env(assets), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.errors, text=True, bufsize=1)
        self.last_prefs = {}

    def _said(self):
        self.errors.seek(0)
        return self.errors.read().strip()[-2000:]

    def play(self, args, data_dir, index):
        try:
            # Only the grants are read from the Java side's answers (see _grants_of).
            self.proc.stdin.write(json.dumps({"args": [*args, *self.extra], "methods": [GRANT_METHOD]}) + "\n")
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
        except (BrokenPipeError, OSError):
            line = ""
        if not line:
            code = self.proc.wait()
            raise CohortError(f"player {index}: the session runner ended ({code}): {self._said()}")
        answer = json.loads(line)
        if answer.get("exit") != 0:
            raise CohortError(f"{self.zindle} {' '.join(args)} failed ({answer.get('exit')}): "
                              f"{answer.get('error') or self._said()}")
        self.last_prefs = answer.get("prefs") or {}
        return _summary_of(answer.get("stdout", ""), index), _grants_of(answer.get("sends", []))

    def prefs(self, data_dir):
        return self.last_prefs

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait()
        self.proc.stdout.close()
        self.errors.close()


def launcher(zindle, assets, per_session=False, extra=()):
    return (LaunchPerSession if per_session else SessionRunner)(zindle, assets, extra)


def _cash_left(table, prefs):
    """Whether a level can still grant cash in the current reward day (pools 2, 3, 4)."""
    active = {int(p) for p in str(prefs.get("s_ActiveRewardPool", "")).split(";") if p.strip()}
    for e in table:
        pool = int(e["pool_id"])
        if pool not in CASH_POOLS or pool not in active:
            continue
        rid = int(e["id"])
        life = int(prefs.get(f"life_reward_pool_count_{rid}", 0))
        today = int(prefs.get(f"today_reward_pool_count_{rid}", 0))
        if life < int(e["life_limit"]) and today < int(e["day_limit"]):
            return True
    return False


def _dec(text):
    try:
        return decimal.Decimal(str(text))
    except decimal.InvalidOperation:
        return decimal.Decimal(0)


def _money(d):
    return format(d.quantize(decimal.Decimal("0.01")), "f")


def run_player(params, index, launch, data_dir, keep_logs=False, plan=None):
    """Runs one player's days with `launch` (see launcher()); returns its result lines
    (text, one per day). `plan` is plan_player's for this player, when already drawn."""
    if plan is None:
        plan = plan_player(params, index)
    table = params["rewards"]["table"]
    if os.path.exists(data_dir):
        shutil.rmtree(data_dir)  # an unfinished player starts over
    os.makedirs(data_dir)
    cash = decimal.Decimal(0)
    coins = 0
    life = [0] * REWARD_ID_COUNT
    lines = []
    for day in plan["days"]:
        rec = {"player": index, "day": day["day"], "date": day["date"], "played": False,
               "skill": plan["skill"], "revive_rate": plan["revive_rate"]}
        totals = {"sessions": 0, "play_seconds": 0, "levels_won": 0, "deaths": 0, "revives": 0,
                  "login_days": 0}
        ads = {"interstitial": 0, "rewarded": 0, "slot": 0}
        grants = {}
        paid = {}
        cash_out = None
        day_cash = decimal.Decimal(0)
        last_cash_grant = None
        prefs = None
        played_before = 0
        cash_start, coins_start = cash, coins
        sessions = day["sessions"] if day["active"] else []
        for s in sessions:
            summary, new_grants = launch.play(
                ["--headless", "--autoplay", "--seed", str(s["seed"]), "--clock", _clock(day["date"], s["start"]),
                 "--seconds", str(s["seconds"]), "--data-dir", data_dir, "--skill", repr(plan["skill"]),
                 "--revive-rate", repr(plan["revive_rate"]), "--no-sync"], data_dir, index)
            if launch.reads_logs and not keep_logs:
                # Emptied, not removed: the next session appends to the same files instead of
                # making new ones (file creation is the dearer part on a busy file system).
                for name in SESSION_LOGS:
                    p = os.path.join(data_dir, name)
                    if os.path.exists(p):
                        os.truncate(p, 0)
            for t, rid, typ, amount in new_grants:
                slot = paid.setdefault(str(rid), {"n": 0, "cash": decimal.Decimal(0), "coins": 0})
                slot["n"] += 1
                if typ == TYPE_CASH:
                    slot["cash"] += _dec(amount)
                    day_cash += _dec(amount)
                    last_cash_grant = (played_before + t, s["start"] + t)
                elif typ == TYPE_COINS:
                    slot["coins"] += int(_dec(amount))
            totals["sessions"] += 1
            totals["play_seconds"] += s["seconds"]
            played_before += s["seconds"]
            for k in ("levels_won", "deaths", "revives"):
                totals[k] += int(summary.get(k, 0))
            totals["login_days"] = int(summary.get("login_days", 0))
            for k in ads:
                ads[k] += int(summary.get("ads_shown", {}).get(k, 0))
            new_cash, new_coins = _dec(summary.get("cash", "0")), int(summary.get("coins", 0))
            rec["played"] = True
            cash, coins = new_cash, new_coins
        if sessions:
            prefs = launch.prefs(data_dir)
            for rid in range(1, REWARD_ID_COUNT + 1):
                now = int(prefs.get(f"life_reward_pool_count_{rid}", 0))
                if now != life[rid - 1]:
                    grants[str(rid)] = now - life[rid - 1]
                life[rid - 1] = now
            cash_left = _cash_left(table, prefs)
            if not cash_left and last_cash_grant is not None:
                cash_out = last_cash_grant
            rec["cash_left"] = cash_left
            rec["active_pools"] = [int(p) for p in str(prefs.get("s_ActiveRewardPool", "")).split(";") if p.strip()]
        rec.update(totals)
        rec["ads"] = ads
        rec["cash_balance"] = _money(cash)
        rec["cash_earned"] = _money(cash - cash_start)
        rec["cash_paid"] = _money(day_cash)
        rec["coins_balance"] = coins
        rec["coins_earned"] = coins - coins_start
        rec["grants"] = dict(sorted(grants.items(), key=lambda kv: int(kv[0])))
        rec["paid"] = {k: {"n": v["n"], "cash": _money(v["cash"]), "coins": v["coins"]}
                       for k, v in sorted(paid.items(), key=lambda kv: int(kv[0]))}
        rec["cash_out_play_seconds"] = None if cash_out is None else round(cash_out[0], 1)
        rec["cash_out_clock_seconds"] = None if cash_out is None else round(cash_out[1], 1)
        rec.setdefault("cash_left", None)
        rec.setdefault("active_pools", None)
        lines.append(json.dumps(rec, sort_keys=True, separators=(",", ":")))
    # Played in a session runner, nothing reads the logs: they grow over the player's
    # sessions (the game bounds them) and go when it is done. Emptying them after each
    # session cost more than the session's own writes (a file emptied and written again is
    # flushed to the disk when it closes), and new files would cost more still.
    if not keep_logs:
        for name in SESSION_LOGS:
            p = os.path.join(data_dir, name)
            if os.path.exists(p):
                os.remove(p)
    return lines


def run_shard(params, indices, zindle, keep_dirs_under=None, assets=None, per_session=False):
    """What a worker runs: a few players, each in a scratch data directory. Returns
    {index: [lines]}. `assets` None means the assets beside `zindle` on this machine."""
    base = assets or assets_beside(zindle)
    with tempfile.TemporaryDirectory(prefix="zindle-economy-") as scratch:
        use = base
        if params["rewards"].get("swapped"):
            use = assets_with_rewards(base, params["rewards"]["text"], os.path.join(scratch, "assets"))
        out = {}
        launch = launcher(zindle, use, per_session, launch_options(params, scratch))
        try:
            for i in indices:
                root = keep_dirs_under or scratch
                out[i] = run_player(params, i, launch, os.path.join(root, f"p{i:06d}"))
        finally:
            launch.close()
        return out
