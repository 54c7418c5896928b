#!/usr/bin/env python3
"""The include check: passes on the tree and on the allowed pair; fails, naming file:line and
the rule, on an include the layer table does not allow (planted in a copy of the tree), on
a table that is itself broken, and on any cycle but the allowed pair, counting one that runs
through the allowed pair."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "include_graph.py")
DOC = os.path.join(ROOT, "docs", "ARCHITECTURE.md")
# Every planted tree and table goes below one directory, removed at the end.
SCRATCH = tempfile.mkdtemp(prefix="zindle-graph-")


def tree(files):
    root = tempfile.mkdtemp(dir=SCRATCH)
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes) + "#include <vector>\n")
    return root


def copy_of_src():
    root = tempfile.mkdtemp(dir=SCRATCH)
    shutil.copytree(os.path.join(ROOT, "src"), os.path.join(root, "src"))
    return os.path.join(root, "src")


def plant(src, rel, line):
    """Appends `line` to src/rel; returns the line number it got."""
    path = os.path.join(src, rel)
    with open(path) as f:
        n = len(f.read().splitlines())
    with open(path, "a") as f:
        f.write(line + "\n")
    return n + 1


def check(src, doc=DOC):
    r = subprocess.run([sys.executable, TOOL, "--src", src, "--layers", doc, "--check"], capture_output=True, text=True)
    return r.returncode, r.stderr


def doc_with(rows):
    path = os.path.join(tempfile.mkdtemp(dir=SCRATCH), "ARCHITECTURE.md")
    with open(path, "w") as f:
        f.write("# layers\n\n## The layers\n\n| folder | what | may include |\n|---|---|---|\n")
        f.write("".join(f"| {a} | x | {b} |\n" for a, b in rows))
        f.write("\n## Next\n")
    return path


def main():
    failures = []

    def expect(name, got, want, names=()):
        code, err = got
        if code != want:
            failures.append(f"{name}: exit {code}, expected {want}\n{err}")
            return
        for n in names:
            if n not in err:
                failures.append(f"{name}: the report does not name '{n}':\n{err}")

    # The tree as it is, and includes planted in a copy of it.
    expect("the tree", check(os.path.join(ROOT, "src")), 0)
    planted = [
        ("the renderer including the game flow", "platform/render/GlRenderer.cpp", '#include "gameplay/GameController.h"',
         "`platform/render` may not include `gameplay`"),
        ("the game flow including a stand-in", "gameplay/GameController.cpp",
         '#include "platform/java/standins/JavaSide.h"', "`gameplay` may not include `platform/java/standins`"),
        ("the game flow including the simulated ad network", "gameplay/GameController.cpp",
         '#include "platform/ads/simulated/SimulatedAdNetwork.h"', "`gameplay` may not include `platform/ads/simulated`"),
        ("the JNI backend including a stand-in", "platform/java/jni/JniJavaBackend.cpp",
         '#include "platform/java/standins/JavaSide.h"', "`platform/java/jni` may not include `platform/java/standins`"),
        ("a widget including a screen", "widgets/MessageBox.cpp", '#include "screens/MainMenu.h"',
         "`widgets` may not include `screens`"),
        ("the cash SDK client including the UI", "cashsdk/KestroSDK.cpp", '#include "platform/ui/UiButton.h"',
         "`cashsdk` may not include `platform/ui`"),
        ("statistics using SDL", "services/Log.cpp", "#include <SDL.h>", "`services` may not use SDL2"),
        ("the engine core using GL", "platform/core/Engine.cpp", "#include <GL/glcorearb.h>",
         "`platform/core` may not use GL"),
    ]
    for name, rel, line, rule in planted:
        src = copy_of_src()
        if not os.path.exists(os.path.join(src, rel)):
            failures.append(f"{name}: {rel} is gone from the tree; plant the include elsewhere")
            continue
        n = plant(src, rel, line)
        expect(name, check(src), 1, [f"{rel}:{n}: {line}", rule])
        shutil.rmtree(os.path.dirname(src))
    src = copy_of_src()
    os.makedirs(os.path.join(src, "newthing"))
    with open(os.path.join(src, "newthing", "Thing.cpp"), "w") as f:
        f.write('#include "platform/core/Engine.h"\n')
    expect("a folder without a row", check(src), 1, ["the folder `newthing` has no row in the layer table"])
    shutil.rmtree(os.path.dirname(src))

    # Cycles, on a small tree with the real table.
    base = {
        "platform/core/Engine.h": [],
        "gameplay/GameController.cpp": ["screens/Hud.h", "platform/core/Engine.h"],
        "screens/Hud.h": [],
        "screens/Hud.cpp": ["gameplay/GameController.h", "economy/Rules.h"],
        "gameplay/GameController.h": [],
        "economy/Rules.h": ["platform/core/Engine.h"],
    }
    cases = [
        ("the mediator pair alone", {}, 0, []),
        ("a low folder including a high one", {"platform/core/Engine.cpp": ["economy/Rules.h"]}, 1,
         ["platform/core/Engine.cpp includes economy/Rules.h", "platform/core/Engine.cpp:1:"]),
        ("a cycle through the allowed pair and a third folder", {"economy/Rules.cpp": ["gameplay/GameController.h"]}, 1,
         ["economy/Rules.cpp includes gameplay/GameController.h", "include cycle among"]),
    ]
    for name, extra, want, names in cases:
        files = dict(base)
        files.update(extra)
        expect(name, check(tree(files)), want, names)
    # A table that allows everything everywhere: the cycle check alone still fails.
    anything = doc_with([(f"`src/{d}/`", "everything") for d in ("platform/core", "economy", "gameplay", "screens")])
    files = dict(base)
    files["platform/core/Engine.cpp"] = ["economy/Rules.h"]
    expect("a cycle the table allows", check(tree(files), anything), 1,
           ["include cycle among: economy, platform/core", "platform/core/Engine.cpp includes economy/Rules.h"])

    # A broken table is an error, not a pass.
    broken = [
        ("a row names a folder the table lacks", [("`src/economy/`", "`platform/nowhere`")], "`platform/nowhere` is not a folder"),
        ("the table has a cycle", [("`src/economy/`", "`gameplay`"), ("`src/gameplay/`", "`economy`")], "the table has a cycle"),
        ("a folder in two rows", [("`src/economy/`", ""), ("`src/economy/`", "")], "has a row already"),
    ]
    for name, rows, message in broken:
        expect(name, check(tree(base), doc_with(rows)), 1, [message])
    expect("no table at all", check(tree(base), os.path.join(SCRATCH, "missing.md")), 1,
           ["cannot read the layer table"])

    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
