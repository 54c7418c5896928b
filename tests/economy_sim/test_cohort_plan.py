"""The player plan and the rules the simulator reads from the game's store: no game runs."""
import os
import random
import tempfile
import unittest

import common  # noqa: F401  (puts the tool on the path)
import cohort


def params(players=50, days=5, seed=3):
    return {"players": players, "days": days, "seed": seed, "start_date": "2026-01-05",
            "distributions": common.SMALL, "rewards": {"table": []}}


class PlanTest(unittest.TestCase):
    def test_a_players_plan_depends_on_the_cohort_seed_and_its_index_only(self):
        p = params()
        self.assertEqual(cohort.plan_player(p, 7), cohort.plan_player(params(players=3), 7))
        self.assertNotEqual(cohort.plan_player(p, 7), cohort.plan_player(p, 8))
        self.assertNotEqual(cohort.plan_player(p, 7), cohort.plan_player(params(seed=4), 7))
        # A longer cohort plays the same first days.
        self.assertEqual(cohort.plan_player(p, 7)["days"], cohort.plan_player(params(days=9), 7)["days"][:5])

    def test_sessions_do_not_overlap_and_stay_inside_the_day(self):
        for i in range(200):
            for day in cohort.plan_player(params(days=3), i)["days"]:
                end = -60
                for s in day["sessions"]:
                    self.assertGreaterEqual(s["start"], end + 60)
                    self.assertLessEqual(s["start"] + s["seconds"], 86399)
                    self.assertGreaterEqual(s["seconds"], 60)
                    end = s["start"] + s["seconds"]

    def test_lay_out_pushes_a_session_past_the_one_before_and_cuts_or_drops_it_at_midnight(self):
        laid = cohort._lay_out([(1000, 600, 1), (1200, 300, 2), (86000, 600, 3), (86350, 100, 4)])
        self.assertEqual(laid, [{"start": 1000, "seconds": 600, "seed": 1},
                                {"start": 1660, "seconds": 300, "seed": 2},
                                {"start": 86000, "seconds": 399, "seed": 3}])

    def test_players_are_handed_out_longest_first_by_their_planned_play(self):
        p = params(players=40, days=4)
        order = cohort.longest_first(p, range(40))
        self.assertEqual(sorted(order), list(range(40)))
        work = [cohort.planned_work(p, i) for i in order]
        self.assertEqual(work, sorted(work, reverse=True))
        # The work is the active days' session seconds and a cost per session, so a churned
        # player with no sessions left weighs nothing.
        plan = cohort.plan_player(p, order[0])
        sessions = [s for d in plan["days"] if d["active"] for s in d["sessions"]]
        self.assertEqual(work[0], sum(s["seconds"] for s in sessions)
                         + len(sessions) * cohort.SESSION_OVERHEAD_SECONDS)
        # A subset (a resumed run) is ordered within itself.
        self.assertEqual(sorted(cohort.longest_first(p, [5, 3, 9])), [3, 5, 9])

    def test_churned_players_never_come_back_and_retention_follows_the_curve(self):
        p = params(players=4000, days=3)
        plans = [cohort.plan_player(p, i) for i in range(4000)]
        for plan in plans:
            active = [d["active"] for d in plan["days"]]
            self.assertTrue(active[0])
            self.assertEqual(active, sorted(active, reverse=True))
        day3 = sum(plan["days"][2]["active"] for plan in plans) / 4000
        self.assertAlmostEqual(day3, 0.7, delta=0.03)

    def test_retention_share_interpolates_and_stays_flat_after_the_last_point(self):
        pts = [[1, 1.0], [3, 0.5], [7, 0.1]]
        for day, share in ((1, 1.0), (2, 0.75), (3, 0.5), (5, 0.3), (7, 0.1), (30, 0.1)):
            self.assertAlmostEqual(cohort.retention_share(pts, day), share)

    def test_draws_stay_inside_their_bounds(self):
        rng = random.Random(5)
        cases = [({"kind": "normal", "mean": 0.5, "sd": 2, "min": 0.2, "max": 0.9}, 0.2, 0.9),
                 ({"kind": "uniform", "min": 3, "max": 4}, 3, 4),
                 ({"kind": "histogram", "bins": [[1, 2, 1], [10, 11, 0]]}, 1, 2),
                 ({"kind": "choice", "values": [5, 6], "weights": [0, 1]}, 6, 6),
                 (42, 42, 42)]
        for dist, lo, hi in cases:
            for _ in range(500):
                v = cohort.draw(rng, dist, "x")
                self.assertTrue(lo <= v <= hi, (dist, v))

    def test_bad_distributions_are_refused_with_the_reason(self):
        bad = dict(common.SMALL)
        del bad["skill"]
        with self.assertRaisesRegex(cohort.CohortError, "missing skill"):
            cohort.check_distributions(bad)
        bad = dict(common.SMALL, skill={"kind": "lognormal"})
        with self.assertRaisesRegex(cohort.CohortError, "unknown kind"):
            cohort.check_distributions(bad)
        bad = dict(common.SMALL, retention={"points": [[1, 1.5]]})
        with self.assertRaisesRegex(cohort.CohortError, "retention"):
            cohort.check_distributions(bad)


class CashLeftTest(unittest.TestCase):
    TABLE = [{"id": 4, "pool_id": 2, "day_limit": 2, "life_limit": 3},
             {"id": 7, "pool_id": 3, "day_limit": 1, "life_limit": 9},
             {"id": 11, "pool_id": 7, "day_limit": 9, "life_limit": 99}]

    def test_cash_is_left_while_an_active_cash_pool_has_a_grantable_entry(self):
        cases = [
            ({"s_ActiveRewardPool": "1;2;5;7;"}, True),
            ({"s_ActiveRewardPool": "1;2;5;7;", "today_reward_pool_count_4": 2}, False),  # day limit
            ({"s_ActiveRewardPool": "1;2;5;7;", "life_reward_pool_count_4": 3}, False),  # life limit
            ({"s_ActiveRewardPool": "1;2;3;5;7;", "today_reward_pool_count_4": 2}, True),  # pool 3 active
            ({"s_ActiveRewardPool": "1;2;3;5;7;", "today_reward_pool_count_4": 2,
              "today_reward_pool_count_7": 1}, False),
            ({"s_ActiveRewardPool": "7;"}, False),  # coins never count as cash left
        ]
        for prefs, left in cases:
            self.assertEqual(cohort._cash_left(self.TABLE, prefs), left, prefs)



class SessionLogsTest(unittest.TestCase):
    """A launcher that writes what the game writes: each session appends to every log."""

    class Launch:
        def __init__(self, reads_logs):
            self.reads_logs = reads_logs
            self.found = []  # bytes of log found in the directory as each session starts

        def play(self, args, data_dir, index):
            present = [os.path.join(data_dir, n) for n in cohort.SESSION_LOGS]
            self.found.append(sum(os.path.getsize(p) for p in present if os.path.exists(p)))
            for p in present:
                with open(p, "a") as f:
                    f.write("a line\n")
            with open(os.path.join(data_dir, "prefs.db"), "w") as f:
                f.write("the store")
            return {}, []

        def prefs(self, data_dir):
            return {}

    def test_logs_grow_over_a_players_sessions_unless_read_and_go_when_it_is_done(self):
        with tempfile.TemporaryDirectory() as tmp:
            for reads_logs in (False, True):
                launch = self.Launch(reads_logs)
                data = os.path.join(tmp, f"reads-{reads_logs}")
                cohort.run_player(params(players=1, days=5, seed=8), 0, launch, data)
                self.assertGreaterEqual(len(launch.found), 3, "the plan has several sessions")
                per_session = 7 * len(cohort.SESSION_LOGS)
                if reads_logs:  # read from where the session began: emptied after each one
                    self.assertEqual(launch.found, [0] * len(launch.found))
                else:
                    self.assertEqual(launch.found, [per_session * i for i in range(len(launch.found))])
                self.assertEqual(sorted(os.listdir(data)), ["prefs.db"])


if __name__ == "__main__":
    unittest.main()
