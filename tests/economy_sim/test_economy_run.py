"""Cohorts through the real game: the result does not depend on scheduling, an interrupted
run resumes without redoing finished players, and another reward table is really used."""
import json
import os
import signal
import subprocess
import unittest

import common


class RunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = common.Scratch()
        cls.ref, _ = cls.s.cohort("ref", players=5, days=3, extra=("--jobs", "1"))

    def lines(self, out):
        with open(os.path.join(out, "results.jsonl")) as f:
            return [json.loads(l) for l in f]

    def test_results_are_one_line_per_player_day_with_the_games_own_figures(self):
        rows = self.lines(self.ref)
        self.assertEqual([(r["player"], r["day"]) for r in rows], [(p, d) for p in range(5) for d in (1, 2, 3)])
        day1 = [r for r in rows if r["day"] == 1]
        self.assertTrue(all(r["played"] and r["login_days"] == 1 for r in day1))
        # Every player is paid the level-1 reward and the first-launch reward on day 1.
        self.assertTrue(all(r["paid"]["1"]["n"] == 1 and r["paid"]["24"]["n"] == 1 for r in day1))
        for r in rows:
            if not r["played"]:
                self.assertEqual((r["sessions"], r["cash_earned"], r["grants"]), (0, "0.00", {}))
            # The balance the game reports grows by what the cash service answered.
            self.assertEqual(r["cash_earned"], r["cash_paid"])
        params = common.load_json(os.path.join(self.ref, "cohort.json"))
        self.assertEqual((params["players"], params["days"], params["seed"]), (5, 3, 11))
        for p in range(5):
            self.assertTrue(os.path.exists(os.path.join(self.ref, "players", f"p{p:06d}", "prefs.db")))

    def test_the_number_of_parallel_players_does_not_change_a_byte(self):
        out, _ = self.s.cohort("jobs4", players=5, days=3, extra=("--jobs", "4"))
        for name in ("results.jsonl", "cohort.json"):
            self.assertEqual(common.read(os.path.join(out, name)), common.read(os.path.join(self.ref, name)), name)

    def test_an_interrupted_run_resumes_without_redoing_finished_players(self):
        out = os.path.join(self.s.path, "interrupted")
        cmd = [common.ZINDLE, "economy", "--players", "5", "--days", "3", "--seed", "11", "--distributions",
               self.s.dist, "--out", out, "--jobs", "1"]
        p = subprocess.Popen(cmd, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        first = p.stderr.readline()  # the progress line of the first finished player
        self.assertIn("1/5 players", first)
        p.send_signal(signal.SIGINT)
        rest = p.stderr.read()
        p.stderr.close()
        self.assertEqual(p.wait(), 130, rest)
        self.assertIn("interrupted", rest)
        self.assertFalse(os.path.exists(os.path.join(out, "results.jsonl")))
        done = sorted(os.listdir(os.path.join(out, "done")))
        self.assertTrue(1 <= len(done) < 5, done)
        stamps = {d: os.stat(os.path.join(out, "done", d)).st_mtime_ns for d in done}
        # An unfinished player's data directory may be left half played: it starts over.
        again = common.economy(*cmd[2:])
        self.assertIn(f"resuming, {len(done)} of 5 players already done", again.stderr)
        self.assertEqual({d: os.stat(os.path.join(out, "done", d)).st_mtime_ns for d in done}, stamps)
        self.assertEqual(common.read(os.path.join(out, "results.jsonl")),
                         common.read(os.path.join(self.ref, "results.jsonl")))

    def test_an_out_dir_of_another_cohort_is_refused(self):
        p = common.economy("--players", "5", "--days", "3", "--seed", "12", "--distributions", self.s.dist,
                           "--out", self.ref, check=False)
        self.assertEqual(p.returncode, 2)
        self.assertIn("holds another cohort", p.stderr)

    def test_bad_options_are_refused_with_the_reason(self):
        cases = [(["--players", "0", "--days", "1"], "at least 1"),
                 (["--players", "1", "--days", "1", "--distributions", "/nonexistent.json"], "cannot read"),
                 (["--players", "1", "--days", "1", "--rewards", self.s.dist], "not a list of reward records")]
        for args, msg in cases:
            p = common.economy(*args, "--out", os.path.join(self.s.path, "bad"), check=False)
            self.assertEqual(p.returncode, 2, args)
            self.assertIn(msg, p.stderr, args)

    def test_another_reward_table_is_the_one_the_game_pays_from(self):
        table = common.load_json(os.path.join(common.SOURCE, "assets", "JsonFile", "Reward.json"))
        table[0]["value"] = 0.75  # the level-1 reward
        rewards = common.write_json(os.path.join(self.s.path, "rewards.json"), table)
        out, _ = self.s.cohort("swapped", players=5, days=3, extra=("--rewards", rewards))
        rows = self.lines(out)
        self.assertTrue(all(r["paid"]["1"]["cash"] == "0.75" for r in rows if r["day"] == 1))
        ref = {(r["player"], r["day"]): r for r in self.lines(self.ref)}
        for r in rows:
            if r["day"] == 1:
                self.assertAlmostEqual(float(r["cash_earned"]) - float(ref[(r["player"], 1)]["cash_earned"]), 0.25)
        # The shipped assets are untouched.
        self.assertEqual(common.load_json(os.path.join(common.SOURCE, "assets", "JsonFile", "Reward.json"))[0]["value"],
                         common.load_json(os.path.join(self.ref, "cohort.json"))["rewards"]["table"][0]["value"])


if __name__ == "__main__":
    unittest.main()
