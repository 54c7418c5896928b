"""zindle economy report: tables, CSVs and PNG plots of one or two cohort result files, in
one self-contained report.html (the plots are embedded and also written beside it).

With two result files every table shows both cohorts side by side and their difference
(second minus first), and every plot shows both.
"""
import argparse
import base64
import html
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402

AD_KINDS = ("interstitial", "rewarded", "slot")
# Plots and tables of the report, in order: (name, title). The report test looks for each.
PLOTS = [
    ("cash_survival", "Share of players with cash still to earn, by minutes of play into the day"),
    ("cash_per_day", "Cash earned per player-day"),
    ("coins_per_day", "Coins earned per player-day"),
    ("cumulative_cash", "Cumulative cash per installed and per retained player"),
    ("cash_out", "Time into the day when the day's cash ran out"),
    ("grants_by_id", "Grants by reward id"),
    ("grants_by_pool", "Grants by pool"),
    ("ads_per_day", "Ads per player-day by kind"),
    ("levels_per_day", "Levels won per player-day"),
]
TABLES = [
    ("summary", "Cohort summary"),
    ("segments", "By skill (thirds of the cohort)"),
    ("daily", "Per day"),
    ("cash_out", "When the day's cash ran out"),
    ("grants_by_id", "Grants by reward id"),
    ("grants_by_pool", "Grants by pool"),
    ("ads", "Ads and estimated ad revenue"),
]


class ReportError(Exception):
    pass


# ---------------------------------------------------------------- loading


def load(path):
    import figures
    try:
        rows, params = figures.load(path)
    except figures.FigureError as e:
        raise ReportError(str(e))
    df = pd.DataFrame(rows)
    for col in ("cash_earned", "cash_balance", "cash_paid"):
        df[col] = df[col].astype(float)
    for kind in AD_KINDS:
        df["ads_" + kind] = df["ads"].map(lambda a, k=kind: int(a.get(k, 0)))
    df["cash_out_min"] = df["cash_out_play_seconds"].astype(float) / 60.0
    table = pd.DataFrame(params["rewards"]["table"])
    for c in ("id", "pool_id", "day_limit", "life_limit", "reward_type"):
        table[c] = table[c].astype(int)
    table["value"] = table["value"].astype(float)
    return {"df": df, "params": params, "table": table, "path": path, "rows": rows}


def p90(s):
    return s.quantile(0.9) if len(s) else float("nan")


# ---------------------------------------------------------------- tables of one cohort


def unanswered(act):
    counted, answered = {}, {}
    for _, r in act.iterrows():
        for rid, k in r["grants"].items():
            counted[(r["player"], rid)] = counted.get((r["player"], rid), 0) + k
        for rid, v in r["paid"].items():
            answered[(r["player"], rid)] = answered.get((r["player"], rid), 0) + v["n"]
    return int(sum(max(0, k - answered.get(key, 0)) for key, k in counted.items()))


def tables_of(c, ecpm):
    df, table, params = c["df"], c["table"], c["params"]
    n = params["players"]
    act = df[df["played"]]
    g = act.groupby("day")
    days = pd.Index(range(1, int(df["day"].max()) + 1), name="day")
    daily = pd.DataFrame(index=days)
    daily["players"] = g.size().reindex(days, fill_value=0)
    daily["retained_share"] = daily["players"] / n
    for col, name in (("cash_earned", "cash"), ("coins_earned", "coins"), ("levels_won", "levels")):
        daily[f"{name}_mean"] = g[col].mean()
        daily[f"{name}_median"] = g[col].median()
        daily[f"{name}_p90"] = g[col].apply(p90)
    daily["cum_cash_per_retained"] = g["cash_balance"].mean()
    # Every installed player, with the balance held on the days not played.
    daily["cum_cash_per_installed"] = df.groupby("day")["cash_balance"].mean().reindex(days)
    for kind in AD_KINDS:
        daily[f"ads_{kind}_mean"] = g["ads_" + kind].mean()
    daily["play_minutes_mean"] = g["play_seconds"].mean() / 60
    daily = daily.reset_index()

    ran = act[act["cash_out_min"].notna()]
    gr = ran.groupby("day")
    cash_out = pd.DataFrame(index=days)
    cash_out["players"] = daily.set_index("day")["players"]
    cash_out["ran_out"] = gr.size().reindex(days, fill_value=0)
    cash_out["ran_out_share"] = (cash_out["ran_out"] / cash_out["players"]).where(cash_out["players"] > 0)
    cash_out["play_min_median"] = gr["cash_out_min"].median()
    cash_out["play_min_p90"] = gr["cash_out_min"].apply(p90)
    cash_out["play_min_of_day_mean"] = g["play_seconds"].mean() / 60
    cash_out = cash_out.reset_index()

    # Grants are the game's own counters (recorded when a reward is requested); amounts come
    # from the grants the cash service answered.
    counts = {}
    players_with = {}
    first_day = {}
    for _, r in act.iterrows():
        for rid, k in r["grants"].items():
            rid = int(rid)
            counts[rid] = counts.get(rid, 0) + k
            players_with.setdefault(rid, set()).add(r["player"])
            first_day.setdefault(rid, {})
            first_day[rid].setdefault(r["player"], r["day"])
    paid_cash, paid_coins, paid_n = {}, {}, {}
    for p in act["paid"]:
        for rid, v in p.items():
            rid = int(rid)
            paid_n[rid] = paid_n.get(rid, 0) + v["n"]
            paid_cash[rid] = paid_cash.get(rid, 0.0) + float(v["cash"])
            paid_coins[rid] = paid_coins.get(rid, 0) + int(v["coins"])
    pdays = max(len(act), 1)
    rows = []
    for _, e in table.iterrows():
        rid = int(e["id"])
        fd = first_day.get(rid)
        rows.append({
            "id": rid, "pool": int(e["pool_id"]), "kind": "cash" if e["reward_type"] == 1 else "coins",
            "value": e["value"], "day_limit": int(e["day_limit"]), "life_limit": int(e["life_limit"]),
            "grants": counts.get(rid, 0), "per_player_day": counts.get(rid, 0) / pdays,
            "players_reached": len(players_with.get(rid, ())), "first_day_median":
                float(pd.Series(list(fd.values())).median()) if fd else float("nan"),
            "cash_paid": paid_cash.get(rid, 0.0), "coins_paid": paid_coins.get(rid, 0),
            "never_paid": paid_n.get(rid, 0) == 0,
        })
    paid_players = {}
    for _, r in act.iterrows():
        for rid, v in r["paid"].items():
            if v["n"]:
                paid_players.setdefault(int(rid), set()).add(r["player"])
    extra = sorted(set(paid_n) - set(table["id"]))
    for rid in extra:  # requested by id with no table entry (the first-launch reward)
        rows.append({"id": rid, "pool": 0, "kind": "cash" if paid_cash.get(rid) else "coins", "value": float("nan"),
                     "day_limit": 0, "life_limit": 0, "grants": paid_n[rid], "per_player_day": paid_n[rid] / pdays,
                     "players_reached": len(paid_players.get(rid, ())), "first_day_median": float("nan"),
                     "cash_paid": paid_cash.get(rid, 0.0),
                     "coins_paid": paid_coins.get(rid, 0), "never_paid": False})
    by_id = pd.DataFrame(rows)
    by_pool = (by_id[by_id["pool"] > 0].groupby("pool")
               .agg(ids=("id", lambda s: " ".join(str(i) for i in s)), grants=("grants", "sum"),
                    cash_paid=("cash_paid", "sum"), coins_paid=("coins_paid", "sum"),
                    never_paid_ids=("id", lambda s: " ".join(str(i) for i in s if by_id.set_index("id").loc[i, "never_paid"]))))
    by_pool["per_player_day"] = by_pool["grants"] / pdays
    by_pool["never_paid"] = by_pool["cash_paid"].eq(0) & by_pool["coins_paid"].eq(0)
    by_pool = by_pool.reset_index()

    ads = pd.DataFrame({"kind": list(AD_KINDS)})
    ads["total"] = [int(act["ads_" + k].sum()) for k in AD_KINDS]
    ads["per_player_day"] = ads["total"] / pdays
    ads["ecpm_usd"] = [ecpm[k] for k in AD_KINDS]
    ads["revenue_usd"] = ads["total"] * ads["ecpm_usd"] / 1000.0
    ads["revenue_per_player_day_usd"] = ads["revenue_usd"] / pdays
    ads = pd.concat([ads, pd.DataFrame([{
        "kind": "all", "total": ads["total"].sum(), "per_player_day": ads["per_player_day"].sum(),
        "ecpm_usd": float("nan"), "revenue_usd": ads["revenue_usd"].sum(),
        "revenue_per_player_day_usd": ads["revenue_per_player_day_usd"].sum()}])], ignore_index=True)

    last = df.sort_values("day").groupby("player").last()
    full = act.groupby("player")["day"].nunique()
    summary = pd.DataFrame([
        ("players", n), ("days", params["days"]), ("seed", params["seed"]),
        ("reward table sha256", params["rewards"]["sha256"][:16]),
        ("player-days played", len(act)),
        ("players playing every day", int((full == params["days"]).sum())),
        ("cash paid per installed player (lifetime, mean)", last["cash_balance"].mean()),
        ("cash paid per installed player (lifetime, p90)", p90(last["cash_balance"])),
        ("cash paid per player-day (mean)", act["cash_earned"].mean()),
        ("coins per player-day (mean)", act["coins_earned"].mean()),
        ("levels won per player-day (mean)", act["levels_won"].mean()),
        ("share of player-days whose cash ran out", act["cash_out_min"].notna().mean()),
        # A session that ends with a grant requested but not yet answered: the game has
        # counted it, and no later launch answers it; a balance that lags the cash answered
        # that day catches up at the next start.
        ("grants counted by the game but never answered (a session ended first)", unanswered(act)),
        ("player-days whose closing balance lagged the grants answered that day",
         int((act["cash_earned"].round(2) != act["cash_paid"].round(2)).sum())),
        ("ids never paid", " ".join(str(i) for i in by_id[by_id["never_paid"]]["id"]) or "none"),
        ("cohort cash paid", act["cash_earned"].sum()),
        ("estimated ad revenue", ads[ads["kind"] == "all"]["revenue_usd"].iloc[0]),
    ], columns=["measure", "value"])
    # Segments: thirds of the cohort by the bot's skill.
    skills = df.groupby("player")["skill"].first().sort_values(kind="stable")
    third = {p: min(k * 3 // max(len(skills), 1), 2) for k, p in enumerate(skills.index)}
    seg_rows = []
    for k, name in enumerate(("low skill", "middle skill", "high skill")):
        ps = {p for p, t in third.items() if t == k}
        if not ps:
            continue
        sub = act[act["player"].isin(ps)]
        seg_rows.append({
            "segment": name, "players": len(ps), "skill_min": skills[list(ps)].min(),
            "skill_max": skills[list(ps)].max(),
            "levels_per_player_day": sub["levels_won"].mean(),
            "cash_per_player_day": sub["cash_earned"].mean(),
            "lifetime_cash_per_installed": last.loc[list(ps), "cash_balance"].mean(),
            "ran_out_share_of_player_days": sub["cash_out_min"].notna().mean(),
            "ads_per_player_day": (sub["ads_interstitial"] + sub["ads_rewarded"]).mean(),
        })
    segments = pd.DataFrame(seg_rows)

    # Survival of the day's cash: share of player-days still able to earn cash after t
    # minutes of play (a day that never ran out survives its whole session).
    ends = act["cash_out_min"]
    grid = list(range(0, int(max(act["play_seconds"].max() / 60, 1)) + 2))
    day1 = act["day"] == 1
    survival = pd.DataFrame({"minute": grid})
    survival["all_days"] = [float((ends.isna() | (ends > t)).mean()) for t in grid]
    survival["day_1"] = [float((ends[day1].isna() | (ends[day1] > t)).mean()) if day1.any() else float("nan")
                         for t in grid]
    return {"summary": summary, "segments": segments, "daily": daily, "cash_out": cash_out, "grants_by_id": by_id,
            "grants_by_pool": by_pool, "ads": ads, "survival": survival}


KEYS = {"summary": "measure", "segments": "segment", "daily": "day", "cash_out": "day", "grants_by_id": "id",
        "grants_by_pool": "pool", "ads": "kind"}
# Columns that describe the row rather than measure it: shown once, never differenced.
FIXED = {"grants_by_id": ("pool", "kind", "value", "day_limit", "life_limit"), "grants_by_pool": ("ids",)}


def side_by_side(name, a, b, labels):
    """Both cohorts' table, column by column, with the difference of each number."""
    key = KEYS[name]
    fixed = [c for c in FIXED.get(name, ()) if c in a.columns]
    merged = pd.merge(a, b, on=key, how="outer", suffixes=(f" [{labels[0]}]", f" [{labels[1]}]"), sort=False)
    out = pd.DataFrame({key: merged[key]})
    for col in a.columns:
        if col == key:
            continue
        ca, cb = f"{col} [{labels[0]}]", f"{col} [{labels[1]}]"
        if col in fixed:
            if (merged[ca].astype(str) == merged[cb].astype(str)).all():
                out[col] = merged[ca]
                continue
        out[ca], out[cb] = merged[ca], merged[cb]
        na, nb = pd.to_numeric(merged[ca], errors="coerce"), pd.to_numeric(merged[cb], errors="coerce")
        if na.notna().any() or nb.notna().any():
            if merged[ca].dtype != bool and col != "never_paid":
                out[f"{col} diff"] = nb - na
    return out


# ---------------------------------------------------------------- plots


def plot_lines(ax, cs, labels, ykey, stats, ylabel):
    styles = ["-", "--"]
    colors = {"mean": "tab:blue", "median": "tab:orange", "p90": "tab:green"}
    for ci, (t, lab) in enumerate(zip(cs, labels)):
        d = t["daily"]
        for st in stats:
            ax.plot(d["day"], d[f"{ykey}_{st}"], styles[ci], color=colors[st], marker="o", ms=3,
                    label=f"{st} [{lab}]" if len(cs) > 1 else st)
    ax.set_xlabel("calendar day")
    ax.set_ylabel(ylabel)
    ax.grid(alpha=0.3)
    outside_legend(ax)


def outside_legend(ax, handles=None, labels=None):
    """The legend right of the plot, where it covers no data."""
    if handles is None:
        handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles, labels, fontsize=7, loc="upper left", bbox_to_anchor=(1.02, 1), borderaxespad=0)


def make_plots(ts, labels, outdir):
    files = {}

    def save(fig, name):
        path = os.path.join(outdir, name + ".png")
        fig.tight_layout()
        fig.savefig(path, dpi=90, metadata={"Software": None})
        plt.close(fig)
        files[name] = path

    fig, ax = plt.subplots(figsize=(9, 4))
    for ci, (t, lab) in enumerate(zip(ts, labels)):
        sv = t["survival"]
        suffix = f" [{lab}]" if len(ts) > 1 else ""
        ax.step(sv["minute"], sv["day_1"] * 100, ["-", "--"][ci], where="post", color="tab:red", label="day 1" + suffix)
        ax.step(sv["minute"], sv["all_days"] * 100, ["-", "--"][ci], where="post", color="tab:blue",
                label="all days" + suffix)
    ax.set_xlabel("minutes of play into the day")
    ax.set_ylabel("player-days with cash left (%)")
    ax.set_ylim(0, 105)
    ax.set_title("Survival of the day's cash")
    ax.grid(alpha=0.3)
    outside_legend(ax)
    save(fig, "cash_survival")

    fig, ax = plt.subplots(figsize=(9, 4))
    plot_lines(ax, ts, labels, "cash", ("mean", "median", "p90"), "cash earned (USD)")
    ax.set_title("Cash earned per player-day (players who played)")
    save(fig, "cash_per_day")

    fig, ax = plt.subplots(figsize=(9, 4))
    plot_lines(ax, ts, labels, "coins", ("mean", "median", "p90"), "coins earned")
    ax.set_title("Coins earned per player-day")
    save(fig, "coins_per_day")

    fig, ax = plt.subplots(figsize=(9, 4))
    for ci, (t, lab) in enumerate(zip(ts, labels)):
        d = t["daily"]
        suffix = f" [{lab}]" if len(ts) > 1 else ""
        ax.plot(d["day"], d["cum_cash_per_installed"], ["-", "--"][ci], color="tab:blue", marker="o", ms=3,
                label="per installed player" + suffix)
        ax.plot(d["day"], d["cum_cash_per_retained"], ["-", "--"][ci], color="tab:gray", marker=".", ms=3,
                label="per player playing that day" + suffix)
    ax.set_xlabel("calendar day")
    ax.set_ylabel("cash balance (USD)")
    ax.set_title("Cumulative cash paid")
    ax.grid(alpha=0.3)
    outside_legend(ax)
    save(fig, "cumulative_cash")

    fig, ax = plt.subplots(figsize=(10, 4))
    width = 0.8 / len(ts)
    ax2 = ax.twinx()
    for ci, (t, lab) in enumerate(zip(ts, labels)):
        d = t["cash_out"]
        ax2.bar(d["day"] + (ci - (len(ts) - 1) / 2) * width, d["ran_out_share"].fillna(0), width, alpha=0.25,
                color=["tab:gray", "tab:purple"][ci], label=f"share ran out [{lab}]")
        ax.plot(d["day"], d["play_min_median"], ["-", "--"][ci], color="tab:red", marker="o", ms=3,
                label=f"median [{lab}]")
        ax.plot(d["day"], d["play_min_p90"], ["-", "--"][ci], color="tab:brown", marker="^", ms=3,
                label=f"p90 [{lab}]")
        ax.plot(d["day"], d["play_min_of_day_mean"], ["-", "--"][ci], color="tab:olive", lw=1,
                label=f"mean play minutes of the day [{lab}]")
    ax.set_zorder(ax2.get_zorder() + 1)
    ax.patch.set_visible(False)
    ax.set_xlabel("calendar day")
    ax.set_ylabel("minutes of play into the day")
    ax2.set_ylabel("share of players whose cash ran out")
    ax2.set_ylim(0, 1)
    ax.set_ylim(bottom=0)
    ax.set_title("When the day's cash ran out")
    ax.grid(alpha=0.3)
    h1, l1 = ax.get_legend_handles_labels()
    h2, l2 = ax2.get_legend_handles_labels()
    ax.legend(h1 + h2, l1 + l2, fontsize=7, loc="upper left", bbox_to_anchor=(1.1, 1), borderaxespad=0)
    save(fig, "cash_out")

    for name, key, title in (("grants_by_id", "id", "Grants per player-day by reward id"),
                             ("grants_by_pool", "pool", "Grants per player-day by pool")):
        fig, ax = plt.subplots(figsize=(10, 4))
        width = 0.8 / len(ts)
        for ci, (t, lab) in enumerate(zip(ts, labels)):
            d = t[name]
            if name == "grants_by_id":
                d = d[d["pool"] > 0]
            xs = list(range(len(d)))
            offs = [x + (ci - (len(ts) - 1) / 2) * width for x in xs]
            ax.bar(offs, d["per_player_day"], width, label=lab)
            never = [o for o, nv in zip(offs, d["never_paid"]) if nv]
            if never:
                ax.plot(never, [0] * len(never), "x", color="red", ms=6, mew=1.5, clip_on=False,
                        label="never paid" + (f" [{lab}]" if len(ts) > 1 else ""))
        ax.set_xticks(list(range(len(d))))
        ax.set_xticklabels([str(v) for v in d[key]], fontsize=7)
        ax.set_xlabel(key)
        ax.set_ylabel("grants per player-day")
        ax.set_title(title)
        ax.grid(alpha=0.3, axis="y")
        if ax.get_legend_handles_labels()[0]:
            outside_legend(ax)
        save(fig, name)

    fig, ax = plt.subplots(figsize=(9, 4))
    colors = {"interstitial": "tab:blue", "rewarded": "tab:orange", "slot": "tab:green"}
    for ci, (t, lab) in enumerate(zip(ts, labels)):
        d = t["daily"]
        for kind in AD_KINDS:
            ax.plot(d["day"], d[f"ads_{kind}_mean"], ["-", "--"][ci], color=colors[kind], marker="o", ms=3,
                    label=f"{kind} [{lab}]" if len(ts) > 1 else kind)
    ax.set_xlabel("calendar day")
    ax.set_ylabel("ads shown per player-day (mean)")
    ax.set_title("Ads per player-day by kind")
    ax.grid(alpha=0.3)
    outside_legend(ax)
    save(fig, "ads_per_day")

    fig, ax = plt.subplots(figsize=(9, 4))
    plot_lines(ax, ts, labels, "levels", ("mean", "median", "p90"), "levels won")
    ax.set_title("Levels won per player-day")
    save(fig, "levels_per_day")
    return files


# ---------------------------------------------------------------- html


def kind_of(name):
    """How a column (or a summary measure) is shown: money, a share or a plain number."""
    n = str(name).lower()
    if "share" in n:
        return "share"
    if "coins" in n or "levels" in n or n.startswith("ads_per"):
        return "n"
    if any(k in n for k in ("cash", "usd", "revenue", "payout", "unclaimed", "ecpm")):
        return "usd"
    return "n"


def fmt(v, name=""):
    if isinstance(v, bool):
        return "yes" if v else ""
    if isinstance(v, float):
        if v != v:
            return ""
        diff = str(name).endswith(" diff")
        kind = kind_of(name)
        if kind == "share":
            return f"{v * 100:+.1f} pp" if diff else f"{v * 100:.1f}%"
        if kind == "usd":
            sign = ("+" if v > 0 else "-" if v < 0 else "") if diff else ("-" if v < 0 else "")
            return f"{sign}${abs(v):,.2f}"
        return (f"{v:+.4g}" if diff else f"{v:.4g}") if abs(v) < 1000 else f"{v:,.0f}"
    return html.escape(str(v))


def grouped_columns(columns, labels):
    """Side-by-side columns grouped by what they measure: [(name, [columns])], where a
    measured column has its two cohorts' columns and their difference, in that order."""
    groups, seen = [], {}
    for c in columns:
        base = str(c)
        for suffix in [f" [{labels[0]}]", f" [{labels[1]}]", " diff"]:
            if base.endswith(suffix):
                base = base[: -len(suffix)]
                break
        if base not in seen:
            seen[base] = []
            groups.append((base, seen[base]))
        seen[base].append(c)
    return groups


def table_html(name, title, df, labels=None):
    """One table; with two cohorts each measured cell holds both cohorts' values and their
    difference one above the other, so a table is as wide as one cohort's."""
    cols = list(df.columns)
    groups = grouped_columns(cols, labels) if labels else [(c, [c]) for c in cols]
    head = "".join(f"<th>{html.escape(str(g))}</th>" for g, _ in groups)
    body = []
    never_cols = [i for i, c in enumerate(cols) if str(c).startswith("never_paid")]
    for row in df.itertuples(index=False):
        cls = ' class="never"' if any(row[i] is True for i in never_cols) else ""
        values = dict(zip(cols, row))
        cells = []
        for g, members in groups:
            parts = []
            for c in members:
                # The summary's rows are measures: each value is shown as its measure says.
                n = values["measure"] if name == "summary" and c != "measure" else c
                if str(c).endswith(" diff") and not str(n).endswith(" diff"):
                    n = f"{n} diff"
                text = fmt(values[c], n)
                parts.append(f'<span class="d">{text}</span>' if str(c).endswith(" diff") and text else text)
            cells.append("<td>" + "<br>".join(parts) + "</td>")
        body.append(f"<tr{cls}>" + "".join(cells) + "</tr>")
    note = ""
    if labels:
        note = (f'<p class="csv">Each cell: {html.escape(labels[0])}, below it {html.escape(labels[1])}, then the '
                "difference (a single value: the same in both).</p>\n")
    return (f'<h2 id="table-{name}">{html.escape(title)}</h2>\n'
            f'<p class="csv">CSV (one column per cohort): <a href="{name}.csv">{name}.csv</a></p>\n{note}'
            f'<table data-table="{name}"><thead><tr>{head}</tr></thead><tbody>\n' + "\n".join(body) +
            "\n</tbody></table>\n")


STYLE = """body{font-family:sans-serif;margin:2em;max-width:1200px}
table{border-collapse:collapse;font-size:12px;margin-bottom:1em}
td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}
th{background:#eee}tr.never td{background:#fdd}
td:first-child{text-align:left}
span.d{color:#555;font-size:11px}
.verdict-pass{color:#070;font-weight:bold}.verdict-fail{color:#b00;font-weight:bold}
.warn{background:#ffe9a8;padding:6px;border:1px solid #e0b000}
#headline table{font-size:14px}
img{max-width:100%;border:1px solid #ddd;margin-bottom:1em}
.csv{font-size:11px;color:#666}"""


def headline_html(cohorts, labels, money, targets):
    """The answers first: promises, payout against revenue, run-out, retention, cash."""
    import check
    import figures
    ecpm, threshold = money
    figs = [figures.compute(c["rows"], c["params"], ecpm, threshold) for c in cohorts]
    verdicts = [check.evaluate(targets, [(c["params"]["seed"], f)]) if targets else None
                for c, f in zip(cohorts, figs)]
    head = "".join(f"<th>{html.escape(l)}</th>" for l in labels)
    rows = []
    if targets:
        cells = []
        for v in verdicts:
            broken = [r for r in v if not r["holds"]]
            if broken:
                cells.append(f'<span class="verdict-fail">FAIL</span>: {len(broken)} of {len(v)} promises broken')
            else:
                cells.append(f'<span class="verdict-pass">PASS</span>: all {len(v)} promises hold')
        rows.append(("Promises (" + html.escape(targets.get("_name", "targets.json")) + ")", cells))
    show = figures.show
    rows.append((f"Withdrawn at the {show('payout', threshold)} cash-out threshold / estimated ad revenue",
                 [f"{show('payout', f['payout'])} / {show('revenue', f['revenue'])} = "
                  f"<b>{show('payout_per_revenue', f['payout_per_revenue'])}</b>" for f in figs]))
    rows.append(("All cash paid (balances) / ad revenue",
                 [f"{show('cash_paid', f['cash_paid'])} / {show('revenue', f['revenue'])} = "
                  f"{show('cash_per_revenue', f['cash_per_revenue'])}" for f in figs]))
    rows.append(("Players reaching the threshold; cash left unclaimed below it",
                 [f"{show('players_reaching_threshold', f['players_reaching_threshold'])}; "
                  f"{show('unclaimed', f['unclaimed'])}" for f in figs]))
    rows.append(("Break-even eCPM (one eCPM for every ad shown)",
                 [show("break_even_ecpm", f["break_even_ecpm"]) for f in figs]))
    rows.append(("Day 1: players whose day's cash ran out; median minutes of play when it did",
                 [f"{show('day1_runout_share', f['day1_runout_share'])}; "
                  f"{show('day1_runout_median_min', f['day1_runout_median_min'])}" for f in figs]))
    rows.append(("Retention: playing on day 2 / day 7 / the last day",
                 [" / ".join(show("retained_d2", f[k]) for k in ("retained_d2", "retained_d7", "retained_last"))
                  for f in figs]))
    rows.append(("Lifetime cash per installed player: mean / p90",
                 [f"{show('payout', f['lifetime_cash_installed_mean'])} / "
                  f"{show('payout', f['lifetime_cash_installed_p90'])}" for f in figs]))
    rows.append(("Lifetime cash per player retained to the last day: mean",
                 [show("payout", f["lifetime_cash_retained_mean"]) for f in figs]))
    body = "".join(f"<tr><td>{name}</td>" + "".join(f"<td>{c}</td>" for c in cells) + "</tr>\n"
                   for name, cells in rows)
    out = [f'<section id="headline"><h2>Answers</h2>\n<table data-table="headline"><thead><tr><th></th>{head}'
           f"</tr></thead><tbody>\n{body}</tbody></table>\n"]
    if targets:
        out.append("<details open><summary>Promises, one by one</summary><ul>")
        for k, t in enumerate(targets["targets"]):
            marks = []
            for v, l in zip(verdicts, labels):
                r = v[k]
                value = next(iter(r["values"].values()))
                css = "verdict-pass" if r["holds"] else "verdict-fail"
                marks.append(f'<span class="{css}">{"pass" if r["holds"] else "FAIL"}</span> '
                             f"{html.escape(show(r['figure'], value))}" + (f" [{html.escape(l)}]" if len(labels) > 1
                                                                           else ""))
            out.append(f"<li>{html.escape(verdicts[0][k]['about'])} {html.escape(verdicts[0][k]['bound'])}: "
                       + "; ".join(marks) + "</li>")
        out.append("</ul></details>\n")
    out.append(f"<p>Money: revenue is ads shown times eCPM ("
               + ", ".join(f"{k} ${v:g}" for k, v in ecpm.items()) + " per 1000 shown); a player withdraws the whole "
               f"balance once it reaches {show('payout', threshold)}, below that it stays unclaimed. Per installed "
               "player: every player of the cohort, churned or not; per retained: those still playing.</p>\n")
    out.append("</section>\n")
    return "".join(out)


def write_html(outdir, cohorts, labels, tables, files, ecpm, money=None, targets=None):
    parts = [f"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zindle economy report</title>"
             f"<style>{STYLE}</style></head><body>\n<h1>Zindle economy report</h1>\n"]
    if len(cohorts) == 2:
        a, b = cohorts[0]["params"], cohorts[1]["params"]
        for k, what in (("levels_sha256", "level data"), ("program_sha256", "program")):
            if a.get("game", {}).get(k) != b.get("game", {}).get(k):
                parts.append(f'<p class="warn">The cohorts were played with different {what} (or one does not '
                             "record it): a difference may come from it, not from the reward table.</p>\n")
        if (a["players"], a["days"]) != (b["players"], b["days"]):
            parts.append(f'<p class="warn">The cohorts differ in size ({a["players"]} vs {b["players"]} players, '
                         f'{a["days"]} vs {b["days"]} days): their totals do not compare; compare the per-player '
                         "and per-player-day figures.</p>\n")
    parts.append(headline_html(cohorts, labels, money or (ecpm, 10.0), targets))
    items = []
    for c, label in zip(cohorts, labels):
        pr = c["params"]
        where = os.path.join(os.path.basename(os.path.dirname(os.path.abspath(c["path"]))), os.path.basename(c["path"]))
        table = "another reward table" if pr["rewards"]["swapped"] else "the shipped reward table"
        items.append(f"<li><b>{html.escape(label)}</b>: {html.escape(where)}, {pr['players']} players &times; "
                     f"{pr['days']} days from {pr['start_date']}, seed {pr['seed']}, {table} "
                     f"(sha256 {pr['rewards']['sha256'][:12]}), "
                     + (f"program {pr['game']['program_sha256'][:12]}, levels {pr['game']['levels_sha256'][:12]}"
                        if "game" in pr else "program and levels not recorded") +
                     f"<details><summary>player distributions</summary>"
                     f"<pre>{html.escape(json.dumps(pr['distributions'], indent=1, sort_keys=True))}</pre></details></li>")
    parts.append("<ul>" + "".join(items) + "</ul>\n")
    if len(cohorts) > 1:
        parts.append(f"<p>Tables show both cohorts side by side; <i>diff</i> columns are "
                     f"{html.escape(labels[1])} minus {html.escape(labels[0])}.</p>\n")
    parts.append("<p>Per-player-day figures count the days a player played. Estimated ad revenue uses eCPM "
                 + ", ".join(f"{k} ${ecpm[k]:g}" for k in AD_KINDS) + " (per 1000 shown).</p>\n")
    for name, title in TABLES[:2]:
        parts.append(table_html(name, title, tables[name], labels if len(cohorts) > 1 else None))
    parts.append("<h2>Plots</h2>\n")
    for name, title in PLOTS:
        with open(files[name], "rb") as f:
            data = base64.b64encode(f.read()).decode()
        parts.append(f'<h3 id="plot-{name}">{html.escape(title)}</h3>\n'
                     f'<img data-plot="{name}" data-file="{name}.png" alt="{html.escape(title)}" '
                     f'src="data:image/png;base64,{data}">\n')
    for name, title in TABLES[2:]:
        parts.append(table_html(name, title, tables[name], labels if len(cohorts) > 1 else None))
    parts.append("</body></html>\n")
    with open(os.path.join(outdir, "report.html"), "w") as f:
        f.write("".join(parts))


def csv_of(df):
    """Numbers to six decimals, also in columns that mix numbers and text."""
    out = df.round(6)
    for c in out.columns:
        if out[c].dtype == object:
            out[c] = out[c].map(lambda v: round(v, 6) if isinstance(v, float) else v)
    return out


def main(argv):
    p = argparse.ArgumentParser(prog="zindle economy report",
                                description="Report on one cohort, or compare two, from their results.jsonl.")
    p.add_argument("results", nargs="+", help="results.jsonl of a cohort (one or two); cohort.json must be beside it")
    p.add_argument("--out", required=True, help="directory of report.html, its PNG plots and CSV tables")
    p.add_argument("--label", action="append", help="name of each cohort in the report (default: its directory)")
    p.add_argument("--ecpm-interstitial", type=float, default=8.0, help="USD per 1000 interstitials (default 8)")
    p.add_argument("--ecpm-rewarded", type=float, default=12.0, help="USD per 1000 rewarded videos (default 12)")
    p.add_argument("--ecpm-slot", type=float, default=2.0, help="USD per 1000 slot screens (default 2)")
    p.add_argument("--cash-out-threshold", type=float,
                   help="balance at which a player withdraws (default: the targets file's, else $10)")
    p.add_argument("--targets", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "targets.json"),
                   help="the promises the headline checks (default: the shipped targets.json)")
    p.add_argument("--no-targets", action="store_true", help="no promises in the headline")
    args = p.parse_args(argv)
    import figures
    import inputs
    targets = None
    if not args.no_targets:
        try:
            _, targets = inputs.read_json_file(args.targets, "targets file")
        except inputs.InputError as e:
            print(f"zindle economy report: {e}", file=sys.stderr)
            return 2
        if not isinstance(targets, dict) or not isinstance(targets.get("targets"), list) or not all(
                isinstance(t, dict) and t.get("figure") in figures.FIGURES for t in targets["targets"]):
            print(f"zindle economy report: {args.targets} is not a targets file", file=sys.stderr)
            return 2
        targets["_name"] = os.path.basename(args.targets)
    threshold = args.cash_out_threshold
    if threshold is None:
        threshold = (targets or {}).get("money", {}).get("cash_out_threshold", figures.DEFAULT_THRESHOLD)
    for v in (args.ecpm_interstitial, args.ecpm_rewarded, args.ecpm_slot, threshold):
        if not inputs.is_number(v) or v < 0:
            print("zindle economy report: eCPMs and the cash-out threshold are finite numbers, 0 or more",
                  file=sys.stderr)
            return 2
    if len(args.results) > 2:
        p.error("give one or two result files")
    labels = args.label or []
    if len(labels) not in (0, len(args.results)):
        p.error("give --label once per result file")
    if not labels:
        labels = [os.path.basename(os.path.dirname(os.path.abspath(r))) or r for r in args.results]
        if len(labels) == 2 and labels[0] == labels[1]:
            labels = ["A", "B"]
    ecpm = {"interstitial": args.ecpm_interstitial, "rewarded": args.ecpm_rewarded, "slot": args.ecpm_slot}
    try:
        cohorts = [load(r) for r in args.results]
    except ReportError as e:
        print(f"zindle economy report: {e}", file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    per = [tables_of(c, ecpm) for c in cohorts]
    if len(per) == 1:
        tables = per[0]
    else:
        tables = {name: side_by_side(name, per[0][name], per[1][name], labels) for name, _ in TABLES}
    for name, _ in TABLES:
        csv_of(tables[name]).to_csv(os.path.join(args.out, name + ".csv"), index=False)
    files = make_plots(per, labels, args.out)
    write_html(args.out, cohorts, labels, tables, files, ecpm, (ecpm, threshold), targets)
    print(f"zindle economy report: {os.path.join(args.out, 'report.html')}", file=sys.stderr)
    return 0
