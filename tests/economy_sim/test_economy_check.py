"""The headline figures and money model computed from result lines, and `zindle economy
check`: a promise holds only when it holds for every seed; the answer comes first."""
import csv
import json
import math
import os
import unittest

import common
import check
import figures


def row(player, day, played=True, cash_out=None, balance="0.00", paid=None, ads=None, earned="0.00"):
    return {"player": player, "day": day, "played": played, "cash_out_play_seconds": cash_out,
            "cash_balance": balance, "cash_earned": earned, "paid": paid or {}, "levels_won": 10,
            "ads": ads or {"interstitial": 0, "rewarded": 0, "slot": 0}}


TABLE = [{"id": 7, "pool_id": 3, "reward_type": 1}, {"id": 8, "pool_id": 3, "reward_type": 1},
         {"id": 10, "pool_id": 4, "reward_type": 1}, {"id": 19, "pool_id": 7, "reward_type": 2}]


class FiguresTest(unittest.TestCase):
    def setUp(self):
        self.params = {"players": 4, "days": 2, "rewards": {"table": TABLE}}
        one = {"n": 1, "cash": "0.10", "coins": 0}
        self.rows = [
            row(0, 1, cash_out=600, paid={"7": one, "8": one}, ads={"interstitial": 500, "rewarded": 500, "slot": 0}),
            row(0, 2, balance="30.00", paid={"10": one}),
            row(1, 1, cash_out=1800, paid={"7": one}), row(1, 2, balance="12.00"),
            row(2, 1), row(2, 2, played=False, balance="5.00"),
            row(3, 1, cash_out=1200), row(3, 2, played=False, balance="3.00"),
        ]

    def test_run_out_reach_retention_and_lifetime_cash(self):
        f = figures.compute(self.rows, self.params)
        self.assertEqual(f["player_days"], 6)
        self.assertEqual(f["retained_d2"], 0.5)
        self.assertEqual(f["day1_runout_share"], 0.75)
        self.assertEqual(f["day1_runout_median_min"], 20.0)  # of 10, 20 and 30 minutes
        self.assertEqual(f["_never_paid_ids"], [19])
        self.assertEqual((f["pool3_reach_min"], f["pool4_reach_min"]), (0.25, 0.25))  # id 8 and id 10: one of four
        self.assertEqual(f["lifetime_cash_installed_mean"], 12.5)  # churned players count with what they hold
        self.assertEqual(f["lifetime_cash_retained_mean"], 21.0)
        calm = figures.compute([dict(r, cash_out_play_seconds=None) for r in self.rows], self.params)
        self.assertEqual((calm["day1_runout_share"], calm["day1_runout_median_min"]), (0.0, math.inf))
        self.assertEqual(figures.show("day1_runout_median_min", math.inf), "never ran out")

    def test_withdrawals_at_the_threshold_against_ad_revenue(self):
        f = figures.compute(self.rows, self.params, ecpm={"interstitial": 10, "rewarded": 30, "slot": 0},
                            threshold=10)
        self.assertAlmostEqual(f["revenue"], 20.0)  # 500 x $10 / 1000 + 500 x $30 / 1000
        self.assertEqual(f["players_reaching_threshold"], 0.5)
        self.assertAlmostEqual(f["payout"], 42.0)
        self.assertAlmostEqual(f["unclaimed"], 8.0)
        self.assertAlmostEqual(f["cash_reaching_threshold"], 42 / 50)
        self.assertAlmostEqual(f["payout_per_revenue"], 2.1)
        self.assertAlmostEqual(f["break_even_ecpm"], 42.0)  # $42 over 1000 ads shown
        high = figures.compute(self.rows, self.params, threshold=100)
        self.assertEqual((high["payout"], high["unclaimed"], high["payout_per_revenue"]), (0, 50.0, 0.0))

    def test_intervals_and_how_figures_are_shown(self):
        m, lo, hi = figures.interval([0.9, 1.0, 0.95], "day1_runout_share")
        self.assertAlmostEqual(m, 0.95)
        self.assertLess(lo, 0.9)
        self.assertEqual(hi, 1.0)  # a share never above 100 %
        self.assertTrue(math.isnan(figures.interval([3.0], "payout")[1]))
        cases = [("payout", 1234.5, "$1,234.50"), ("day1_runout_share", 0.215, "21.5%"),
                 ("day1_runout_median_min", 25.46, "25.5 min"), ("payout_per_revenue", 2.345, "2.35x"),
                 ("payout", float("nan"), "n/a")]
        for name, v, text in cases:
            self.assertEqual(figures.show(name, v), text)

    def test_a_promise_holds_only_for_every_seed(self):
        t = {"figure": "day1_runout_share", "max": 0.5}
        self.assertEqual(check.verdict(t, [(1, 0.4), (2, 0.5)]), (True, []))
        self.assertEqual(check.verdict(t, [(1, 0.4), (2, 0.6)]), (False, [(2, 0.6)]))
        self.assertEqual(check.verdict({"figure": "x", "min": 1}, [(1, float("nan"))])[0], False)


class CheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = common.Scratch()
        cls.targets = common.write_json(os.path.join(cls.s.path, "targets.json"), {
            "cohort": {"players": 3, "days": 2, "distributions": "small.json"},
            "seeds": [1, 2],
            "money": {"cash_out_threshold": 1, "ecpm": {"rewarded": 20}},
            "targets": [{"figure": "day1_runout_median_min", "min": 0.5},
                        {"figure": "cash_per_day", "min": 0.5, "about": "cash paid per player-day"},
                        {"figure": "retained_d2", "min": 0.1}]})

    def test_the_shipped_table_passes_and_a_table_that_breaks_a_promise_fails(self):
        out = os.path.join(self.s.path, "ok")
        p = common.economy("check", "--targets", self.targets, "--jobs", "2", "--out", out, check=False)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertTrue(p.stdout.startswith("PASS: all 3 promises hold for seeds 1, 2\n"), p.stdout)
        result = common.load_json(os.path.join(out, "check.json"))
        self.assertTrue(result["holds"])
        self.assertEqual(sorted(result["targets"][1]["values"]), ["1", "2"])
        self.assertEqual(result["money"]["ecpm"]["rewarded"], 20)

        table = common.load_json(os.path.join(common.SOURCE, "assets", "JsonFile", "Reward.json"))
        for e in table:
            if e["reward_type"] == 1:
                e["value"] = round(e["value"] / 10, 4)
        cheap = common.write_json(os.path.join(self.s.path, "cheap.json"), table)
        out = os.path.join(self.s.path, "cheap")
        p = common.economy("check", "--targets", self.targets, "--rewards", cheap, "--out", out, check=False)
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        first, *rest = p.stdout.splitlines()
        self.assertEqual(first, "FAIL: 1 of 3 promises broken for seeds 1, 2")
        self.assertTrue(any(l.startswith("  [FAIL] cash paid per player-day >= $0.50") for l in rest), p.stdout)
        self.assertTrue(any(l.startswith("  [pass] ") for l in rest))

    def test_a_bad_targets_file_is_refused(self):
        cases = [({"cohort": {}, "targets": [{"figure": "happiness", "min": 1}]}, "no known figure"),
                 ({"cohort": {}, "targets": [{"figure": "payout"}]}, "needs a finite min or max"),
                 ({"cohort": {}}, "list of targets")]
        for bad, msg in cases:
            path = common.write_json(os.path.join(self.s.path, "bad-targets.json"), bad)
            p = common.economy("check", "--targets", path, "--out", os.path.join(self.s.path, "bad"), check=False)
            self.assertEqual(p.returncode, 2, bad)
            self.assertIn(msg, p.stderr)
            self.assertFalse(os.path.exists(os.path.join(self.s.path, "bad")))


class ReplicatesAndSweepTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = common.Scratch()

    def test_replicates_are_the_cohort_at_consecutive_seeds_with_intervals(self):
        out = os.path.join(self.s.path, "rep")
        p = common.economy("--players", "3", "--days", "2", "--seed", "11", "--distributions", self.s.dist,
                           "--replicates", "2", "--out", out)
        self.assertIn("seeds 11..12", p.stdout)
        single, _ = self.s.cohort("single", players=3, days=2)  # seed 11
        self.assertEqual(common.read(os.path.join(out, "seed-11", "results.jsonl")),
                         common.read(os.path.join(single, "results.jsonl")))
        rep = common.load_json(os.path.join(out, "replicates.json"))
        cash = rep["lifetime_cash_installed_mean"]
        self.assertEqual(sorted(cash["values"]), ["11", "12"])
        self.assertAlmostEqual(cash["mean"], sum(cash["values"].values()) / 2)
        self.assertLessEqual(cash["lo"], cash["mean"])
        self.assertGreaterEqual(cash["hi"], cash["mean"])

    def test_a_sweep_runs_every_point_of_the_grid_with_its_own_table(self):
        out = os.path.join(self.s.path, "sweep")
        p = common.economy("sweep", "--vary", "1.value=0.5,1.5", "--vary", "cash_scale=1,2", "--players", "2",
                           "--days", "1", "--distributions", self.s.dist, "--out", out)
        self.assertTrue(p.stdout.startswith("sweep of 1.value, cash_scale: 4 points"), p.stdout)
        with open(os.path.join(out, "sweep.csv")) as f:
            rows = {(float(r["1.value"]), float(r["cash_scale"])): r for r in csv.DictReader(f)}
        self.assertEqual(len(rows), 4)
        mean = {k: float(r["lifetime_cash_installed_mean"]) for k, r in rows.items()}
        # The level-1 reward is paid once to every player on day 1, at the point's value.
        self.assertAlmostEqual(mean[(1.5, 1.0)] - mean[(0.5, 1.0)], 1.0, places=6)
        self.assertGreater(mean[(0.5, 2.0)], 1.5 * mean[(0.5, 1.0)])
        table = common.load_json(os.path.join(out, "point-3", "Reward.json"))
        self.assertEqual(table[0]["value"], 3.0)  # id 1 at 1.5, doubled
        bad = common.economy("sweep", "--vary", "99.value=1", "--players", "1", "--days", "1", "--out",
                             os.path.join(self.s.path, "bad"), check=False)
        self.assertEqual(bad.returncode, 2)
        self.assertIn("no reward id 99", bad.stderr)


if __name__ == "__main__":
    unittest.main()
