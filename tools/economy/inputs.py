"""What the simulator accepts from its user, checked before anything is written: JSON
files (strict: no NaN or Infinity, bounded depth), reward tables, distributions and the
output directory. Every refusal is one sentence (InputError)."""
import json
import math
import os
import re

# The game's reward ids and pools (Reward.json), and its reward types (1 cash, 2 coins).
REWARD_IDS = range(1, 24)
POOLS = range(1, 8)
REWARD_TYPES = (1, 2)
MAX_DEPTH = 32
# Player indices are written with six digits.
MAX_PLAYERS = 1_000_000
MAX_DAYS = 3650

DONE_NAME = re.compile(r"p(\d{6})\.jsonl(\.tmp)?$")
PLAYER_NAME = re.compile(r"p(\d{6})$")


class InputError(Exception):
    pass


def _no_constant(name):
    raise ValueError(f"{name} is not a number JSON allows")


def _depth(value, limit):
    # Iterative: a deep file must not exhaust the interpreter's own stack.
    stack = [(value, 1)]
    while stack:
        v, d = stack.pop()
        if d > limit:
            return False
        if isinstance(v, dict):
            stack.extend((x, d + 1) for x in v.values())
        elif isinstance(v, list):
            stack.extend((x, d + 1) for x in v)
    return True


def _nesting(text):
    """Deepest bracket nesting of a JSON text, strings skipped."""
    depth = deepest = 0
    in_string = escaped = False
    for c in text:
        if in_string:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in "[{":
            depth += 1
            deepest = max(deepest, depth)
        elif c in "]}":
            depth -= 1
    return deepest


def parse_json(text, what):
    """Strict JSON: NaN, Infinity and nesting deeper than MAX_DEPTH are refused."""
    if _nesting(text) > MAX_DEPTH:
        raise InputError(f"{what} nests deeper than {MAX_DEPTH} levels")
    try:
        value = json.loads(text, parse_constant=_no_constant)
    except (ValueError, RecursionError) as e:
        raise InputError(f"{what} is not valid JSON: {e}")
    if not _depth(value, MAX_DEPTH):
        raise InputError(f"{what} nests deeper than {MAX_DEPTH} levels")
    return value


def read_json_file(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise InputError(f"cannot read {what} {path}: {e.strerror}")
    except UnicodeDecodeError:
        raise InputError(f"{what} {path} is not UTF-8 text")
    return text, parse_json(text, f"{what} {path}")


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def _whole(v):
    return is_number(v) and float(v).is_integer()


def check_reward_table(table, what):
    """The rows the game reads, with values it can pay: ids 1..23 once each, known pools
    and types, whole non-negative limits, a finite non-negative value."""
    if not isinstance(table, list) or not table or not all(isinstance(e, dict) for e in table):
        raise InputError(f"{what} is not a list of reward records")
    seen = set()
    for n, e in enumerate(table, 1):
        for k in ("id", "pool_id", "day_limit", "life_limit", "reward_type", "value"):
            if k not in e:
                raise InputError(f"{what}: record {n} has no {k}")
            if not is_number(e[k]):
                raise InputError(f"{what}: record {n} has a {k} that is not a finite number")
        for k in ("id", "pool_id", "day_limit", "life_limit", "reward_type"):
            if not _whole(e[k]):
                raise InputError(f"{what}: record {n} has a {k} that is not a whole number")
        rid = int(e["id"])
        if rid not in REWARD_IDS:
            raise InputError(f"{what}: record {n} has id {rid}, outside {REWARD_IDS[0]}..{REWARD_IDS[-1]}")
        if rid in seen:
            raise InputError(f"{what}: id {rid} appears twice")
        seen.add(rid)
        if int(e["pool_id"]) not in POOLS:
            raise InputError(f"{what}: id {rid} has pool {int(e['pool_id'])}, outside {POOLS[0]}..{POOLS[-1]}")
        if int(e["reward_type"]) not in REWARD_TYPES:
            raise InputError(f"{what}: id {rid} has reward_type {int(e['reward_type'])} (1 cash, 2 coins)")
        for k in ("day_limit", "life_limit", "value"):
            if e[k] < 0:
                raise InputError(f"{what}: id {rid} has a negative {k}")


def _check_dist(d, name):
    if is_number(d):
        return
    if not isinstance(d, dict):
        raise InputError(f"distribution '{name}' is neither a number nor an object")
    kind = d.get("kind")

    def num(k):
        if not is_number(d.get(k)):
            raise InputError(f"distribution '{name}' needs a finite number {k}")
        return d[k]

    if kind == "const":
        num("value")
    elif kind == "uniform":
        if num("min") > num("max"):
            raise InputError(f"distribution '{name}' has min above max")
    elif kind == "normal":
        num("mean")
        if num("sd") < 0:
            raise InputError(f"distribution '{name}' has a negative sd")
        lo = num("min") if "min" in d else -math.inf
        hi = num("max") if "max" in d else math.inf
        if lo > hi:
            raise InputError(f"distribution '{name}' has min above max")
    elif kind == "choice":
        values = d.get("values")
        if not isinstance(values, list) or not values or not all(is_number(v) for v in values):
            raise InputError(f"distribution '{name}' needs a list of finite numbers as values")
        weights = d.get("weights", [1] * len(values))
        if (not isinstance(weights, list) or len(weights) != len(values) or not all(is_number(w) and w >= 0
                                                                                    for w in weights)
                or sum(weights) <= 0):
            raise InputError(f"distribution '{name}' needs one non-negative weight per value, not all zero")
    elif kind == "histogram":
        bins = d.get("bins")
        if (not isinstance(bins, list) or not bins
                or not all(isinstance(b, list) and len(b) == 3 and all(is_number(x) for x in b) for b in bins)):
            raise InputError(f"distribution '{name}' needs bins [[lo, hi, weight], ...] of finite numbers")
        if any(b[0] > b[1] or b[2] < 0 for b in bins) or sum(b[2] for b in bins) <= 0:
            raise InputError(f"distribution '{name}' has a bin with lo above hi or a negative weight, "
                             "or no weight at all")
    # An unknown kind is left to the cohort's own check, which names it.


# More sessions than this in a day cannot fit (each is a minute at least, a minute apart)
# and would only make the plan endless.
MAX_SESSIONS_PER_DAY = 100


def _largest(d):
    """The largest value a (checked) distribution can draw; inf when unbounded."""
    if is_number(d):
        return d
    kind = d.get("kind")
    if kind == "const":
        return d["value"]
    if kind in ("uniform",):
        return d["max"]
    if kind == "normal":
        return d.get("max", math.inf) if d.get("sd", 0) > 0 else min(d["mean"], d.get("max", math.inf))
    if kind == "choice":
        return max(d["values"])
    if kind == "histogram":
        return max(b[1] for b in d["bins"])
    return math.inf


def check_distribution_values(dist):
    for name, d in dist.items():
        if name == "retention":
            points = d.get("points") if isinstance(d, dict) else None
            if (not isinstance(points, list) or not points
                    or not all(isinstance(p, list) and len(p) == 2 and all(is_number(x) for x in p) for p in points)):
                raise InputError("distributions: retention needs points [[day, share 0..1], ...] of finite numbers")
            days = [p[0] for p in points]
            if any(not _whole(x) or x < 1 for x in days) or len(set(days)) != len(days):
                raise InputError("distributions: retention days must be whole numbers from 1, each once")
        else:
            _check_dist(d, name)
            if name == "sessions_per_day" and _largest(d) > MAX_SESSIONS_PER_DAY:
                raise InputError(f"distribution 'sessions_per_day' can draw more than {MAX_SESSIONS_PER_DAY} "
                                 "sessions a day; give it a max")


def check_out_dir(out, players, fresh):
    """Refuses an --out that is not ours to write: anything but a directory; in a fresh
    cohort, any content; in a resumed one, files the simulator does not write, and
    symbolic links anywhere it writes."""
    if os.path.islink(out):
        raise InputError(f"--out {out} is a symbolic link; give the directory itself")
    if not os.path.exists(out):
        return
    if not os.path.isdir(out):
        raise InputError(f"--out {out} is not a directory")
    entries = os.listdir(out)
    if fresh:
        if entries:
            raise InputError(f"--out {out} is not empty and holds no cohort; use a new or empty directory")
        return
    allowed = {"cohort.json", "results.jsonl", "results.jsonl.tmp", "done", "players", "assets", "cohort.json.tmp",
               "ads.json", "ads.json.tmp", "javaside.json", "javaside.json.tmp"}
    for e in entries:
        path = os.path.join(out, e)
        if e not in allowed:
            raise InputError(f"--out holds {e}, which the simulator did not write; use a new --out")
        if os.path.islink(path):
            raise InputError(f"--out holds a symbolic link {e}; the simulator writes only real files there")
    for sub, pattern, want_dir in (("done", DONE_NAME, False), ("players", PLAYER_NAME, True)):
        folder = os.path.join(out, sub)
        if not os.path.exists(folder):
            continue
        if not os.path.isdir(folder):
            raise InputError(f"--out holds {sub}, which is not a directory; use a new --out")
        for e in os.listdir(folder):
            path = os.path.join(folder, e)
            m = pattern.match(e)
            if os.path.islink(path):
                raise InputError(f"--out holds a symbolic link {sub}/{e}; the simulator writes only real files there")
            if not m or int(m.group(1)) >= players or os.path.isdir(path) != want_dir:
                raise InputError(f"--out holds {sub}/{e}, which is not a player of this cohort; use a new --out")
