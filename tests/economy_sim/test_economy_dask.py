"""A cohort on a real Dask cluster (a scheduler and two workers, separate processes on
127.0.0.1) gives byte for byte the result of the same cohort run locally."""
import os
import socket
import subprocess
import sys
import unittest

import common


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class DaskTest(unittest.TestCase):
    def setUp(self):
        self.s = common.Scratch()
        self.addCleanup(self.s.dir.cleanup)
        self.procs = []
        port = free_port()
        self.address = f"tcp://127.0.0.1:{port}"
        env = dict(os.environ, DASK_DISTRIBUTED__WORKER__DAEMON="False")
        log = open(os.path.join(self.s.path, "cluster.log"), "w")
        self.addCleanup(log.close)
        self.procs.append(subprocess.Popen(
            [common.PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", str(port),
             "--no-dashboard"], stdout=log, stderr=subprocess.STDOUT, env=env))
        for n in range(2):
            self.procs.append(subprocess.Popen(
                [common.PYTHON, "-m", "distributed.cli.dask_worker", self.address, "--nthreads", "1",
                 "--name", f"w{n}", "--no-dashboard", "--local-directory", os.path.join(self.s.path, f"w{n}")],
                stdout=log, stderr=subprocess.STDOUT, env=env))
        self.addCleanup(self.stop)

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
        for p in self.procs:
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def test_a_cohort_on_two_workers_matches_the_local_run(self):
        from distributed import Client
        with Client(self.address, timeout="60s") as c:
            c.wait_for_workers(2, timeout=60)
            self.assertEqual(len(c.scheduler_info()["workers"]), 2)
        local, _ = self.s.cohort("local", players=6, days=2, extra=("--jobs", "2"))
        dask, p = self.s.cohort("dask", players=6, days=2,
                                extra=("--scheduler", self.address, "--shard-size", "2"))
        for name in ("results.jsonl", "cohort.json"):
            self.assertEqual(common.read(os.path.join(dask, name)), common.read(os.path.join(local, name)), name)
        self.assertIn("6/6 players", p.stderr)
        # Both workers ran shards of the cohort (three tasks of two players).
        with Client(self.address, timeout="60s") as c:
            ran = c.run(lambda dask_worker: dask_worker.state.executed_count)
        self.assertEqual(len(ran), 2)
        self.assertTrue(all(n >= 1 for n in ran.values()), ran)

    def test_two_cohorts_at_once_on_one_scheduler_each_get_their_own_results(self):
        # Same seed, players and shards; they differ only in days, or only in session length.
        longer = dict(common.SMALL, session_minutes={"kind": "uniform", "min": 3, "max": 4})
        dist2 = common.write_json(os.path.join(self.s.path, "longer.json"), longer)
        cases = [("days2", 2, self.s.dist), ("days1", 1, self.s.dist), ("longer", 2, dist2)]
        procs = {}
        for name, days, dist in cases:
            cmd = [common.ZINDLE, "economy", "--players", "4", "--days", str(days), "--seed", "11",
                   "--distributions", dist, "--out", os.path.join(self.s.path, "dask-" + name),
                   "--scheduler", self.address, "--shard-size", "2"]
            procs[name] = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for name, p in procs.items():
            err = p.communicate()[1]
            self.assertEqual(p.returncode, 0, err)
        for name, days, dist in cases:
            out = os.path.join(self.s.path, "local-" + name)
            common.economy("--players", "4", "--days", str(days), "--seed", "11", "--distributions", dist,
                           "--out", out, "--jobs", "2")
            self.assertEqual(common.read(os.path.join(self.s.path, "dask-" + name, "results.jsonl")),
                             common.read(os.path.join(out, "results.jsonl")), name)


if __name__ == "__main__":
    sys.exit(unittest.main())
