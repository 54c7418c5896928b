#!/usr/bin/python3
"""Throughput of the economy simulator: player-days per wall minute locally (--jobs) and on
a local Dask cluster of 1, 2, 4... single-threaded workers. Not a test: figures for notes.

    bench.py ZINDLE [--players N] [--days D] [--jobs J] [--workers 1,2,4] [--distributions FILE]

Pin it to cores for comparable figures: taskset -c 0,1 bench.py ... --jobs 2
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PY = "/usr/bin/python3"


def run(cmd):
    t = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t


def main():
    p = argparse.ArgumentParser()
    p.add_argument("zindle")
    p.add_argument("--players", type=int, default=12)
    p.add_argument("--days", type=int, default=3)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--workers", default="1,2,4")
    p.add_argument("--distributions", default=os.path.join(HERE, "presets", "daily30.json"))
    a = p.parse_args()
    pd = a.players * a.days
    base = [a.zindle, "economy", "--players", str(a.players), "--days", str(a.days), "--distributions", a.distributions]
    with tempfile.TemporaryDirectory() as tmp:
        t = run(base + ["--jobs", str(a.jobs), "--out", os.path.join(tmp, "local")])
        print(f"local --jobs {a.jobs}: {pd} player-days in {t:.1f} s = {pd / t * 60:.0f} player-days/min", flush=True)
        t = run(base + ["--jobs", str(a.jobs), "--launch-per-session", "--out", os.path.join(tmp, "per-session")])
        same = open(os.path.join(tmp, "per-session", "results.jsonl"), "rb").read() == \
            open(os.path.join(tmp, "local", "results.jsonl"), "rb").read()
        print(f"local --jobs {a.jobs} --launch-per-session: {pd} player-days in {t:.1f} s = "
              f"{pd / t * 60:.0f} player-days/min (same bytes: {same})", flush=True)
        for n in [int(x) for x in a.workers.split(",")]:
            with socket.socket() as s:
                s.bind(("127.0.0.1", 0))
                port = s.getsockname()[1]
            addr = f"tcp://127.0.0.1:{port}"
            procs = [subprocess.Popen([PY, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
                                       str(port), "--no-dashboard"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
            procs += [subprocess.Popen([PY, "-m", "distributed.cli.dask_worker", addr, "--nthreads", "1",
                                        "--no-dashboard", "--local-directory", os.path.join(tmp, f"w{n}-{i}")],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(n)]
            try:
                sys.path.insert(0, HERE)
                from distributed import Client
                with Client(addr, timeout="60s") as c:
                    c.wait_for_workers(n, timeout=60)
                out = os.path.join(tmp, f"dask{n}")
                t = run(base + ["--scheduler", addr, "--shard-size", "1", "--out", out])
                same = open(os.path.join(out, "results.jsonl"), "rb").read() == \
                    open(os.path.join(tmp, "local", "results.jsonl"), "rb").read()
                print(f"dask {n} worker(s): {pd} player-days in {t:.1f} s = {pd / t * 60:.0f} player-days/min"
                      f" (same bytes as local: {same})", flush=True)
            finally:
                for pr in procs[::-1]:
                    pr.terminate()
                for pr in procs:
                    pr.wait()


if __name__ == "__main__":
    main()
