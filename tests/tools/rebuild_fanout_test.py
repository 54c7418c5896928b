#!/usr/bin/env python3
"""The rebuild fan-out count: units reached through other headers, headers found beside the
including file or from src/, grouped by folder; and the tree's facility headers stay within
the budget that keeps a change to one of them from recompiling half the program."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "rebuild_fanout.py")
# Each is named by a handful of files; the engine's header only declares them.
FACILITIES = [
    "platform/store/GameSettingsStore.h",
    "platform/store/KeyValueStore.h",
    "platform/audio/AudioController.h",
    "platform/core/TweenManager.h",
]
BUDGET = 20


def tree(files):
    root = tempfile.mkdtemp(prefix="zindle-fanout-")
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes) + "#include <vector>\n")
    return root


def run(*args):
    r = subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


def main():
    failures = []
    root = tree({
        "src/core/Store.h": [],
        "src/core/Engine.h": ["core/Store.h"],
        "src/core/Engine.cpp": ["Engine.h"],  # found beside the file
        "src/game/Menu.cpp": ["core/Engine.h"],  # through Engine.h
        "src/game/Board.cpp": ["game/Missing.h"],  # a header not in the tree is skipped
        "tests/Fixture.h": ["core/Engine.h"],
        "tests/MenuTest.cpp": ["Fixture.h"],
        "bench/store.cpp": ["core/Store.h"],
    })
    cases = [
        # (arguments, exit code, lines the output must hold)
        (["core/Store.h"], 0, ["src/core/Store.h: program 2, tests 1, other 1"]),
        (["src/core/Engine.h"], 0, ["src/core/Engine.h: program 2, tests 1, other 0"]),
        (["--max", "1", "core/Store.h"], 1, ["src/core/Store.h: 2 program units include it, more than 1"]),
        (["--max", "2", "core/Store.h"], 0, ["src/core/Store.h: program 2"]),
        (["--list", "core/Store.h"], 0, ["    src/game/Menu.cpp", "    tests/MenuTest.cpp"]),
        (["core/Nothing.h"], 1, ["core/Nothing.h: no such header"]),
        (["--top", "1"], 0, ["units: program 3, tests 1, other 1", "src/core/Engine.h: program 2"]),
    ]
    for args, want, lines in cases:
        code, out, err = run("--root", root, *args)
        if code != want:
            failures.append(f"{args}: exit {code}, expected {want}\n{out}{err}")
        for line in lines:
            if line not in out + err:
                failures.append(f"{args}: no line '{line}' in:\n{out}{err}")
    code, out, err = run("--root", ROOT, "--max", str(BUDGET), *FACILITIES)
    if code != 0:
        failures.append(f"facility headers over {BUDGET} program units:\n{out}{err}")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
