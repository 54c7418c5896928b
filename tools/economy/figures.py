"""The headline figures of a cohort, from its results.jsonl and cohort.json alone (the
standard library only: the check and the report share them), with the money model that
turns ads shown and cash paid into revenue and payouts, and intervals over replicates.

Money model. Revenue: ads shown of each format times its eCPM (USD per 1000 shown).
Withdrawals: a player may cash out once the balance reaches the threshold and then takes
the whole balance; a balance below it at the end of the cohort is unclaimed. The game
itself never withdraws, so a balance only grows and the final one decides.
"""
import json
import math
import os
import statistics

AD_KINDS = ("interstitial", "rewarded", "slot")
DEFAULT_ECPM = {"interstitial": 8.0, "rewarded": 12.0, "slot": 2.0}
DEFAULT_THRESHOLD = 10.0
CASH_POOLS = (2, 3, 4)
# Two-sided 95 % Student t quantiles by degrees of freedom (more: the normal 1.96).
T95 = {1: 12.706, 2: 4.303, 3: 3.182, 4: 2.776, 5: 2.571, 6: 2.447, 7: 2.365, 8: 2.306, 9: 2.262, 10: 2.228,
       11: 2.201, 12: 2.179, 13: 2.160, 14: 2.145, 15: 2.131, 16: 2.120, 17: 2.110, 18: 2.101, 19: 2.093,
       20: 2.086, 25: 2.060, 30: 2.042, 40: 2.021, 60: 2.000, 120: 1.980}

# name -> (what it is, unit): the unit decides how it is shown ("usd", "share", "min", "n").
FIGURES = {
    "players": ("players installed", "n"),
    "player_days": ("player-days played", "n"),
    "retained_d2": ("share of installed players playing on day 2", "share"),
    "retained_d7": ("share of installed players playing on day 7", "share"),
    "retained_last": ("share of installed players playing on the last day", "share"),
    "day1_runout_share": ("share of day-1 players whose day's cash ran out", "share"),
    "day1_runout_median_min": ("median minutes of play into day 1 when it ran out (those who ran out)", "min"),
    "runout_share": ("share of player-days whose cash ran out", "share"),
    "ids_never_paid": ("reward ids of the table never paid", "n"),
    "pool3_reach_min": ("share of installed players paid each pool-3 id, lowest id", "share"),
    "pool4_reach_min": ("share of installed players paid each pool-4 id, lowest id", "share"),
    "levels_per_day": ("levels won per player-day", "n"),
    "cash_per_day": ("cash paid per player-day", "usd"),
    "lifetime_cash_installed_mean": ("lifetime cash per installed player, mean", "usd"),
    "lifetime_cash_installed_p90": ("lifetime cash per installed player, p90", "usd"),
    "lifetime_cash_retained_mean": ("lifetime cash per player retained to the last day, mean", "usd"),
    "cash_paid": ("cash the game paid (balances)", "usd"),
    "revenue": ("estimated ad revenue", "usd"),
    "revenue_per_installed": ("estimated ad revenue per installed player", "usd"),
    "cash_per_revenue": ("cash paid / ad revenue", "ratio"),
    "players_reaching_threshold": ("share of installed players whose balance reached the cash-out threshold", "share"),
    "cash_reaching_threshold": ("share of the cash held in balances at or above the threshold", "share"),
    "payout": ("cash withdrawn under the policy", "usd"),
    "unclaimed": ("cash left unclaimed below the threshold", "usd"),
    "payout_per_revenue": ("withdrawn cash / ad revenue", "ratio"),
    "break_even_ecpm": ("one eCPM for every ad shown that pays for the withdrawals", "usd"),
}


class FigureError(Exception):
    pass


def load(results):
    """Rows and parameters of a cohort: results.jsonl and the cohort.json beside it."""
    rows = []
    try:
        with open(results, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                if line.strip():
                    try:
                        rows.append(json.loads(line))
                    except ValueError as e:
                        raise FigureError(f"{results}:{n} is not a JSON line ({e})")
    except OSError as e:
        raise FigureError(f"cannot read {results}: {e.strerror}")
    if not rows:
        raise FigureError(f"{results} holds no player-days")
    ppath = os.path.join(os.path.dirname(os.path.abspath(results)), "cohort.json")
    try:
        with open(ppath, encoding="utf-8") as f:
            params = json.load(f)
    except (OSError, ValueError):
        raise FigureError(f"{ppath} (the cohort's parameters, written beside the results) is missing or bad")
    return rows, params


def quantile(values, q):
    """Linear interpolation between order statistics (pandas' default)."""
    v = sorted(values)
    if not v:
        return math.nan
    pos = (len(v) - 1) * q
    lo = math.floor(pos)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def _mean(values):
    return sum(values) / len(values) if values else math.nan


def compute(rows, params, ecpm=None, threshold=DEFAULT_THRESHOLD):
    ecpm = dict(DEFAULT_ECPM, **(ecpm or {}))
    n = params["players"]
    days = params["days"]
    played = [r for r in rows if r["played"]]
    f = {"players": n, "player_days": len(played)}
    on_day = {}
    for r in played:
        on_day.setdefault(r["day"], []).append(r)
    f["retained_d2"] = len(on_day.get(2, [])) / n if days >= 2 else math.nan
    f["retained_d7"] = len(on_day.get(7, [])) / n if days >= 7 else math.nan
    f["retained_last"] = len(on_day.get(days, [])) / n
    day1 = on_day.get(1, [])
    ran1 = [r["cash_out_play_seconds"] / 60 for r in day1 if r["cash_out_play_seconds"] is not None]
    f["day1_runout_share"] = len(ran1) / len(day1) if day1 else math.nan
    # Nobody ran out: the day's cash outlasted every session.
    f["day1_runout_median_min"] = quantile(ran1, 0.5) if ran1 or not day1 else math.inf
    f["runout_share"] = _mean([r["cash_out_play_seconds"] is not None for r in played])
    table = params["rewards"]["table"]
    paid_n = {}
    reached = {}
    for r in played:
        for rid, v in r["paid"].items():
            paid_n[int(rid)] = paid_n.get(int(rid), 0) + v["n"]
            if v["n"]:
                reached.setdefault(int(rid), set()).add(r["player"])
    never = sorted(int(e["id"]) for e in table if paid_n.get(int(e["id"]), 0) == 0)
    f["ids_never_paid"] = len(never)
    f["_never_paid_ids"] = never
    for pool in (3, 4):
        ids = [int(e["id"]) for e in table if int(e["pool_id"]) == pool and int(e["reward_type"]) == 1]
        f[f"pool{pool}_reach_min"] = min((len(reached.get(i, ())) / n for i in ids), default=math.nan)
    f["levels_per_day"] = _mean([r["levels_won"] for r in played])
    f["cash_per_day"] = _mean([float(r["cash_earned"]) for r in played])
    last = {}
    for r in rows:
        if r["player"] not in last or r["day"] > last[r["player"]]["day"]:
            last[r["player"]] = r
    balances = [float(r["cash_balance"]) for r in last.values()]
    f["lifetime_cash_installed_mean"] = _mean(balances)
    f["lifetime_cash_installed_p90"] = quantile(balances, 0.9)
    retained = {r["player"] for r in on_day.get(days, [])}
    f["lifetime_cash_retained_mean"] = _mean([float(r["cash_balance"]) for p, r in last.items() if p in retained])
    f["cash_paid"] = sum(balances)
    shown = {k: sum(int(r["ads"].get(k, 0)) for r in played) for k in AD_KINDS}
    f["_ads_shown"] = shown
    f["revenue"] = sum(shown[k] * ecpm[k] for k in AD_KINDS) / 1000.0
    f["revenue_per_installed"] = f["revenue"] / n
    f["cash_per_revenue"] = f["cash_paid"] / f["revenue"] if f["revenue"] > 0 else math.inf
    over = [b for b in balances if b >= threshold]
    f["players_reaching_threshold"] = len(over) / n
    f["cash_reaching_threshold"] = sum(over) / f["cash_paid"] if f["cash_paid"] > 0 else math.nan
    f["payout"] = sum(over)
    f["unclaimed"] = f["cash_paid"] - f["payout"]
    f["payout_per_revenue"] = f["payout"] / f["revenue"] if f["revenue"] > 0 else (0.0 if not over else math.inf)
    impressions = sum(shown.values())
    f["break_even_ecpm"] = f["payout"] * 1000.0 / impressions if impressions else math.inf
    f["_money"] = {"ecpm": ecpm, "threshold": threshold}
    return f


def interval(values, name=None):
    """Mean and 95 % interval (Student t over the replicates), kept inside the range the
    figure can take (a share in 0..1, money and counts from 0); a single value has none."""
    v = [x for x in values if x == x]
    if not v:
        return math.nan, math.nan, math.nan
    m = _mean(v)
    if len(v) < 2 or any(math.isinf(x) for x in v):
        return m, math.nan, math.nan
    dof = len(v) - 1
    t = T95.get(dof) or next((T95[k] for k in sorted(T95) if k >= dof), 1.96)
    half = t * statistics.stdev(v) / math.sqrt(len(v))
    lo, hi = m - half, m + half
    unit = FIGURES.get(name, ("", ""))[1]
    if unit in ("share", "usd", "min", "n", "ratio"):
        lo = max(lo, 0.0)
    if unit == "share":
        hi = min(hi, 1.0)
    return m, lo, hi


def show(name, value):
    unit = FIGURES.get(name, ("", "n"))[1]
    if value is None or value != value:
        return "n/a"
    if math.isinf(value):
        return "never ran out" if unit == "min" else "unbounded"
    if unit == "usd":
        return f"${value:,.2f}"
    if unit == "share":
        return f"{value * 100:.1f}%"
    if unit == "min":
        return f"{value:.1f} min"
    if unit == "ratio":
        return f"{value:.2f}x"
    return f"{value:,.4g}" if isinstance(value, float) else f"{value:,}"
