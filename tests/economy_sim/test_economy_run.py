"""Cohorts through the real game: the result does not depend on scheduling, an interrupted
run resumes without redoing finished players, and another reward table is really used."""
import json
import os
import signal
import subprocess
import unittest

import common
import cohort  # on the path common sets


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

    def test_one_launch_per_session_gives_the_same_bytes_as_the_session_runner(self):
        # The reference plays every worker's sessions in one process; this one starts the game
        # (and `zindle prefs`) once per session and reads the grants from the call logs.
        out, _ = self.s.cohort("per-session", players=5, days=3, extra=("--jobs", "2", "--launch-per-session"))
        for name in ("results.jsonl", "cohort.json"):
            self.assertEqual(common.read(os.path.join(out, name)), common.read(os.path.join(self.ref, name)), name)
        for p in range(5):
            self.assertEqual(common.read(os.path.join(out, "players", f"p{p:06d}", "prefs.db")),
                             common.read(os.path.join(self.ref, "players", f"p{p:06d}", "prefs.db")), p)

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

    def test_without_jobs_it_runs_a_player_on_each_core_it_may_use(self):
        # Pinned to one core (as taskset would), the default is one session runner at a time.
        code = ("import sys; sys.path.insert(0, sys.argv[1]); import zindle_economy; "
                "print(zindle_economy.usable_cores())")
        one = sorted(os.sched_getaffinity(0))[:1]
        out = subprocess.run([common.PYTHON, "-c", code, common.TOOL], stdout=subprocess.PIPE, text=True,
                             check=True, preexec_fn=lambda: os.sched_setaffinity(0, one)).stdout
        self.assertEqual(out.strip(), "1")

    def test_bad_options_are_refused_with_the_reason(self):
        cases = [(["--players", "0", "--days", "1"], "at least 1"),
                 (["--players", "1", "--days", "1", "--distributions", "/nonexistent.json"], "cannot read"),
                 (["--players", "1", "--days", "1", "--rewards", self.s.dist], "not a list of reward records")]
        for args, msg in cases:
            p = common.economy(*args, "--out", os.path.join(self.s.path, "bad"), check=False)
            self.assertEqual(p.returncode, 2, args)
            self.assertIn(msg, p.stderr, args)

    def test_bad_input_is_refused_in_one_sentence_before_anything_is_written(self):
        table = common.load_json(os.path.join(common.SOURCE, "assets", "JsonFile", "Reward.json"))

        def rewards(name, change):
            t = [dict(e) for e in table]
            change(t)
            return ["--rewards", common.write_json(os.path.join(self.s.path, name), t)]

        def raw(name, text):
            path = os.path.join(self.s.path, name)
            with open(path, "w") as f:
                f.write(text)
            return path

        small = json.dumps(common.SMALL)
        nan = raw("nan.json", small.replace('"min": 0.7', '"min": NaN', 1))
        inf = raw("inf.json", small.replace('"max": 3', '"max": Infinity', 1))
        deep = raw("deep.json", "[" * 100000 + "]" * 100000)
        cases = [
            (["--distributions", nan], "NaN is not a number"),
            (["--distributions", inf], "Infinity is not a number"),
            (["--distributions", raw("neg_sd.json", small.replace('"uniform", "min": 0.7, "max": 0.95',
                                                                  '"normal", "mean": 0.8, "sd": -1', 1))],
             "negative sd"),
            (["--rewards", deep], "nests deeper"),
            (["--distributions", raw("many.json", small.replace('"values": [1, 2]', '"values": [1, 1000000000]', 1))],
             "more than 100 sessions a day"),
            (rewards("neg_id.json", lambda t: t[0].update(id=-1)), "id -1, outside 1..23"),
            (rewards("dup_id.json", lambda t: t[1].update(id=1)), "id 1 appears twice"),
            (rewards("id99.json", lambda t: t[0].update(id=99)), "id 99, outside"),
            (rewards("neg_limit.json", lambda t: t[2].update(day_limit=-2)), "negative day_limit"),
            (rewards("half.json", lambda t: t[2].update(life_limit=1.5)), "not a whole number"),
            (rewards("pool.json", lambda t: t[2].update(pool_id=9)), "pool 9"),
        ]
        for extra, msg in cases:
            out = os.path.join(self.s.path, "refused")
            p = common.economy("--players", "2", "--days", "1", "--distributions", self.s.dist, *extra,
                               "--out", out, check=False)
            self.assertEqual(p.returncode, 2, (extra, p.stderr))
            self.assertIn(msg, p.stderr, extra)
            self.assertEqual(len(p.stderr.strip().splitlines()), 1, p.stderr)
            self.assertFalse(os.path.exists(out), extra)

    def test_an_out_dir_with_files_the_simulator_did_not_write_is_refused(self):
        def fresh_with_foreign_result(out):
            os.makedirs(os.path.join(out, "done"))
            with open(os.path.join(out, "done", "p000000.jsonl"), "w") as f:
                f.write('{"player": 0}\n')

        def resumed(out, change):
            os.makedirs(os.path.join(out, "players"))
            with open(os.path.join(self.ref, "cohort.json")) as src, open(os.path.join(out, "cohort.json"), "w") as f:
                f.write(src.read())
            change(out)

        elsewhere = os.path.join(self.s.path, "elsewhere")
        os.makedirs(elsewhere, exist_ok=True)
        cases = [
            ("foreign", fresh_with_foreign_result, "not empty and holds no cohort"),
            ("linked", lambda out: resumed(out, lambda o: os.symlink(elsewhere, os.path.join(o, "players", "p000001"))),
             "symbolic link players/p000001"),
            ("stranger", lambda out: resumed(out, lambda o: os.makedirs(os.path.join(o, "players", "p000099"))),
             "not a player of this cohort"),
            ("extra", lambda out: resumed(out, lambda o: open(os.path.join(o, "notes.txt"), "w").close()),
             "holds notes.txt"),
        ]
        for name, make, msg in cases:
            out = os.path.join(self.s.path, "out-" + name)
            make(out)
            before = sorted(os.walk(out))
            p = common.economy("--players", "5", "--days", "3", "--seed", "11", "--distributions", self.s.dist,
                               "--out", out, check=False)
            self.assertEqual(p.returncode, 2, (name, p.stderr))
            self.assertIn(msg, p.stderr, name)
            self.assertEqual(sorted(os.walk(out)), before, name)
            self.assertEqual(os.listdir(elsewhere), [])

    def test_the_cohorts_ad_network_settings_reach_every_launch(self):
        out, _ = self.s.cohort("no-fill", players=3, days=2, extra=("--ad-fill-rate", "0", "--ad-seconds", "12"))
        self.assertEqual(common.load_json(os.path.join(out, "cohort.json"))["ads"],
                         {"fillRate": 0.0, "displayTime": 12.0})
        rows = self.lines(out)
        self.assertTrue(any(r["played"] for r in rows))
        self.assertEqual(sum(r["ads"]["interstitial"] + r["ads"]["rewarded"] for r in rows), 0)
        ref = self.lines(self.ref)
        self.assertGreater(sum(r["ads"]["interstitial"] + r["ads"]["rewarded"] for r in ref), 0)
        # The game's own reader judges the file, before anything is written.
        bad = common.write_json(os.path.join(self.s.path, "bad-ads.json"), {"fillrate": 0.5})
        refused = os.path.join(self.s.path, "bad-ads")
        p = common.economy("--players", "2", "--days", "1", "--ads", bad, "--out", refused, check=False)
        self.assertEqual(p.returncode, 2, p.stderr)
        self.assertIn("refuses the cohort's ad network", p.stderr)
        self.assertIn("fillrate", p.stderr)
        self.assertFalse(os.path.exists(refused))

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


class SessionRunnerMethodsTest(unittest.TestCase):
    """A session runner asked for some of the Java side's answers hands back exactly those,
    and refuses a request whose method list is not one."""

    def ask(self, lines):
        env = cohort.game_env(cohort.assets_beside(common.ZINDLE))
        p = subprocess.run([common.ZINDLE, "session-runner"], input="".join(json.dumps(l) + "\n" for l in lines),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        return p.returncode, [json.loads(l) for l in p.stdout.splitlines()]

    def test_only_the_asked_methods_come_back_and_the_rest_of_the_answer_is_the_same(self):
        s = common.Scratch()
        self.addCleanup(s.dir.cleanup)
        args = ["--headless", "--autoplay", "--seed", "7", "--clock", "2026-01-05T10:00:00", "--seconds", "120",
                "--skill", "0.9", "--revive-rate", "0.5", "--no-sync"]
        code, (full, only) = self.ask([{"args": [*args, "--data-dir", os.path.join(s.path, "a")]},
                                       {"args": [*args, "--data-dir", os.path.join(s.path, "b")],
                                        "methods": [cohort.GRANT_METHOD]}])
        self.assertEqual(code, 0)
        self.assertEqual((full["exit"], only["exit"]), (0, 0))
        self.assertGreater(len({x["method"] for x in full["sends"]}), 1, "the launch answers more than grants")
        grants = [x for x in full["sends"] if x["method"] == cohort.GRANT_METHOD]
        self.assertTrue(grants)
        self.assertEqual(only["sends"], grants)
        self.assertEqual(only["prefs"], full["prefs"])

    def test_a_method_list_that_is_not_one_is_refused(self):
        s = common.Scratch()
        self.addCleanup(s.dir.cleanup)
        args = ["--headless", "--seconds", "0", "--data-dir", os.path.join(s.path, "d")]
        for methods in ("OnLaunchEventFinish", [], [1], {"a": 1}):
            with self.subTest(methods=methods):
                code, answers = self.ask([{"args": args, "methods": methods}])
                self.assertEqual(code, 2)
                self.assertEqual(answers[-1]["exit"], 2)
                self.assertIn("methods", answers[-1]["error"])


if __name__ == "__main__":
    unittest.main()
