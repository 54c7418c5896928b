"""Shared helpers of the economy simulator tests: the game under test, small cohorts."""
import json
import os
import subprocess
import sys
import tempfile

ZINDLE = os.environ.get("ZINDLE_BIN", "")
SOURCE = os.environ.get("ZINDLE_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
TOOL = os.path.join(SOURCE, "tools", "economy")
PYTHON = "/usr/bin/python3"
sys.path.insert(0, TOOL)

# Two short sessions a day at fixed hours: a cohort of a few players runs in seconds.
SMALL = {
    "skill": {"kind": "uniform", "min": 0.7, "max": 0.95},
    "revive_rate": {"kind": "uniform", "min": 0.2, "max": 0.8},
    "sessions_per_day": {"kind": "choice", "values": [1, 2], "weights": [1, 1]},
    "session_minutes": {"kind": "uniform", "min": 1.5, "max": 3},
    "launch_hour": {"kind": "histogram", "bins": [[9, 10, 1], [19, 21, 2]]},
    "retention": {"points": [[1, 1.0], [2, 0.8], [3, 0.7]]},
}


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f)
    return path


def economy(*args, check=True, **kw):
    """`zindle economy ARGS` as a user runs it; returns the completed process."""
    p = subprocess.run([ZINDLE, "economy", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if check and p.returncode != 0:
        raise AssertionError(f"zindle economy {' '.join(args)} failed ({p.returncode}):\n{p.stderr}")
    return p


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Scratch:
    def __init__(self):
        self.dir = tempfile.TemporaryDirectory(prefix="zindle-economy-test-")
        self.path = self.dir.name
        self.dist = write_json(os.path.join(self.path, "small.json"), SMALL)

    def cohort(self, name, players=3, days=2, extra=(), check=True):
        out = os.path.join(self.path, name)
        p = economy("--players", str(players), "--days", str(days), "--seed", "11", "--distributions", self.dist,
                    "--out", out, *extra, check=check)
        return out, p


def load_json(path):
    with open(path) as f:
        return json.load(f)
