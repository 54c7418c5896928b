#!/usr/bin/env python3
"""The include-graph check: passes on the allowed pair, fails on any other cycle and names
the include that closes it, counting a cycle that runs through the allowed pair."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "include_graph.py")


def tree(files):
    root = tempfile.mkdtemp(prefix="zindle-graph-")
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes) + "#include <vector>\n")
    return root


def check(root):
    r = subprocess.run([sys.executable, TOOL, "--src", root, "--check"], capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    failures = []
    base = {
        "platform/core/Engine.h": [],
        "gameplay/GameController.cpp": ["screens/Hud.h", "platform/core/Engine.h"],
        "screens/Hud.h": [],
        "screens/Hud.cpp": ["gameplay/GameController.h", "economy/Rules.h"],
        "gameplay/GameController.h": [],
        "economy/Rules.h": ["platform/core/Engine.h"],
    }
    cases = [
        ("the mediator pair alone", {}, 0, None),
        ("a low folder including a high one", {"platform/core/Engine.cpp": ["economy/Rules.h"]}, 1,
         "platform/core/Engine.cpp includes economy/Rules.h"),
        ("a cycle through the allowed pair and a third folder", {"economy/Rules.cpp": ["gameplay/GameController.h"]}, 1,
         "economy/Rules.cpp includes gameplay/GameController.h"),
    ]
    for name, extra, want, names in cases:
        files = dict(base)
        files.update(extra)
        code, err = check(tree(files))
        if code != want:
            failures.append(f"{name}: exit {code}, expected {want}\n{err}")
        elif names and names not in err:
            failures.append(f"{name}: the report does not name '{names}':\n{err}")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
