#!/usr/bin/env python3
"""Directory graph of src/ from its #include lines, checked against the layer table.

Prints one line per directory with the directories it includes. With --check, exits 1
when an include breaks the layer table of docs/ARCHITECTURE.md (naming file:line and the
rule), or when the graph has a cycle other than a row's own folders, naming for each
offending edge the files that make it. A directory is the folder that holds a file, so
platform/java and platform/java/standins are two nodes.

The table is the one under "## The layers": the first column names a row's folders
(`src/gameplay/` + `src/screens/` is one row whose folders may include each other), the
"may include" column names in backticks the folders the row may include, and by name the
libraries (SDL2, GL, SQLite, ...); "everything" allows all. What a folder may include, it
may reach through those too, so the allowed set is the closure down the table.

    tools/include_graph.py [--src DIR] [--layers FILE] [--check] [--allow A:B ...] [--dot]
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# The third-party libraries the table names, and how their headers are spelt. Anything
# else in angle brackets is the standard library or the system's own headers.
LIBRARIES = {
    "GLM": re.compile(r"glm/"),
    "fmt": re.compile(r"fmt/"),
    "SQLite": re.compile(r"sqlite3\.h$"),
    "nlohmann/json": re.compile(r"nlohmann/"),
    "zlib": re.compile(r"zlib\.h$"),
    "SDL2_mixer": re.compile(r"(SDL2/)?SDL_mixer\.h$"),
    "SDL2_ttf": re.compile(r"(SDL2/)?SDL_ttf\.h$"),
    "SDL2": re.compile(r"(SDL2/)?SDL(_[a-z0-9_]+)?\.h$"),
    "GL": re.compile(r"(GL|GLES[0-9]*)/"),
    "stb": re.compile(r"stb_[a-z_]+\.h$"),
    "JNI": re.compile(r"jni(_md)?\.h$"),
    "CLI11": re.compile(r"CLI/"),
    "musl_math": re.compile(r"zindle_musl_math\.h$"),
}


class TableError(Exception):
    pass


def library_of(header):
    for name, pattern in LIBRARIES.items():  # SDL2_mixer and SDL2_ttf before SDL2
        if pattern.match(header):
            return name
    return None


def read_layers(path):
    """rows: [(folders, allowed folders, allowed libraries, everything, line)] from the table."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"{path}: cannot read the layer table ({e.strerror})")
    start = next((i for i, l in enumerate(lines) if l.strip() == "## The layers"), None)
    if start is None:
        raise TableError(f'{path}: no "## The layers" section')
    rows, header = [], None
    for n in range(start + 1, len(lines)):
        line = lines[n].strip()
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if header is None:
            header = [c.lower() for c in cells]
            if "folder" not in header or "may include" not in header:
                raise TableError(f'{path}:{n + 1}: the table has no "folder" and "may include" columns')
            continue
        if set(line) <= set("|-: "):
            continue
        if len(cells) != len(header):
            raise TableError(f"{path}:{n + 1}: {len(cells)} cells, the header has {len(header)}")
        where = cells[header.index("folder")]
        allowed = cells[header.index("may include")]
        folders = []
        for token in re.findall(r"`([^`]+)`", where):
            if token == "src/main.cpp":
                folders.append(".")
            elif token.startswith("src/"):
                folders.append(token[len("src/") :].strip("/"))
        if not folders:
            raise TableError(f"{path}:{n + 1}: the folder cell names no `src/...` folder")
        deps = [t.strip("/") for t in re.findall(r"`([^`]+)`", allowed)]
        words = set(re.findall(r"[A-Za-z0-9_/]+", re.sub(r"`[^`]*`", " ", allowed)))
        libs = {w for w in words if w in LIBRARIES}
        rows.append((folders, deps, libs, "everything" in words, n + 1))
    if not rows:
        raise TableError(f"{path}: the layer table has no rows")
    return rows


class Layers:
    """What each folder of the table may include: its row, what the row names, and what those reach."""

    def __init__(self, path):
        self.path = path
        rows = read_layers(path)
        self.row_of = {}
        self.rule = {}
        self.line = {}
        for i, (folders, deps, libs, everything, line) in enumerate(rows):
            for f in folders:
                if f in self.row_of:
                    raise TableError(f"{path}:{line}: `{f}` has a row already (line {self.line[f]})")
                self.row_of[f] = i
                self.line[f] = line
        for folders, deps, libs, everything, line in rows:
            for d in deps:
                if d not in self.row_of:
                    raise TableError(f"{path}:{line}: `{d}` is not a folder of the table")
        self.rows = rows
        self.groups = [set(r[0]) for r in rows if len(r[0]) > 1]
        self.reach, self.libs = {}, {}
        for i in range(len(rows)):
            self._close(i, [])
        for folders, deps, libs, everything, line in rows:
            rule = ", ".join(f"`{d}`" for d in deps) or "no other folder"
            named = sorted(libs)
            if everything:
                rule = "everything"
            elif named:
                rule += "; " + ", ".join(named)
            for f in folders:
                self.rule[f] = rule

    def _close(self, i, path):
        """Row i's reach: folders and libraries, through every row it names."""
        if i in self.reach:
            return
        if i in path:
            names = [self.rows[j][0][0] for j in path[path.index(i) :]] + [self.rows[i][0][0]]
            raise TableError(f"{self.path}: the table has a cycle: {' -> '.join(names)}")
        folders, deps, libs, everything, _ = self.rows[i]
        if everything:
            self.reach[i] = set(self.row_of)
            self.libs[i] = set(LIBRARIES)
            return
        reach, lib = set(folders), set(libs)
        for d in deps:
            j = self.row_of[d]
            self._close(j, path + [i])
            reach |= self.reach[j]
            lib |= self.libs[j]
        self.reach[i], self.libs[i] = reach, lib

    def may_include(self, here, there):
        return there in self.reach[self.row_of[here]]

    def may_use(self, here, library):
        return library in self.libs[self.row_of[here]]


def scan(src):
    """nodes; edges[(a, b)] = [(file, included, line)] for every include from dir a to dir b != a;
    libs = [(file, line, dir, header, library)] for every third-party include."""
    edges = defaultdict(list)
    libs = []
    nodes = set()
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            here = os.path.dirname(rel) or "."
            nodes.add(here)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read().splitlines()
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, inc = m.groups()
                if quote == "<":
                    library = library_of(inc)
                    if library:
                        libs.append((rel, number, here, inc, library))
                    continue
                target = inc if os.path.exists(os.path.join(src, inc)) else os.path.normpath(os.path.join(here, inc))
                if not os.path.exists(os.path.join(src, target)):
                    library = library_of(inc)
                    if library:
                        libs.append((rel, number, here, inc, library))
                    continue  # a system or generated header
                there = os.path.dirname(target) or "."
                if there != here:
                    edges[(here, there)].append((rel, target, number))
    return nodes, edges, libs


def table_violations(src, nodes, edges, libs, layers):
    """Lines 'file:line: ...' for every include the table does not allow."""
    shown = os.path.relpath(src) if not os.path.relpath(src).startswith("..") else src
    out = []
    for v in sorted(nodes):
        if v not in layers.row_of:
            out.append(f"{os.path.join(shown, v)}/: the folder `{v}` has no row in the layer table of {layers.path}")
    for (x, y), uses in sorted(edges.items()):
        if x not in layers.row_of or y not in layers.row_of or layers.may_include(x, y):
            continue
        for f, inc, number in uses:
            out.append(
                f'{os.path.join(shown, f)}:{number}: #include "{inc}": `{x}` may not include `{y}` '
                f"(`{x}` may include {layers.rule[x]}, and what they reach)"
            )
    for f, number, here, inc, library in libs:
        if here in layers.row_of and not layers.may_use(here, library):
            out.append(
                f"{os.path.join(shown, f)}:{number}: #include <{inc}>: `{here}` may not use {library} "
                f"(`{here}` may include {layers.rule[here]}, and what they reach)"
            )
    return out


def strongly_connected(nodes, adj):
    """Tarjan's algorithm; returns the components with more than one node."""
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(adj[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def shortest_cycles(members, adj, limit=3):
    """Up to `limit` distinct shortest cycles inside one strongly connected component."""
    found = []
    seen = set()
    for start in sorted(members):
        # Breadth-first search back to start, inside the component.
        prev = {start: None}
        queue = [start]
        done = False
        while queue and not done:
            nxt = []
            for v in queue:
                for w in sorted(adj[v]):
                    if w not in members:
                        continue
                    if w == start:
                        path = [v]
                        while prev[path[-1]] is not None:
                            path.append(prev[path[-1]])
                        cycle = list(reversed(path))
                        key = frozenset(zip(cycle, cycle[1:] + [cycle[0]]))
                        if key not in seen:
                            seen.add(key)
                            found.append(cycle)
                        done = True
                        break
                    if w not in prev:
                        prev[w] = v
                        nxt.append(w)
                if done:
                    break
            queue = nxt
    found.sort(key=len)
    return found[:limit]


def cycles(nodes, edges, allowed):
    """Report lines for every cycle but those inside an allowed group; empty if none."""
    # An allowed group counts as one node: its arrows are fine, but a cycle through it
    # and a third directory is not.
    rep = {v: v for v in nodes}
    for group in allowed:
        merged = "+".join(sorted(group))
        for v in group:
            rep[v] = merged
    groups = set(rep.values())
    checked = defaultdict(set)
    group_edges = defaultdict(list)
    for (x, y), uses in edges.items():
        if rep.get(x, x) != rep.get(y, y):
            checked[rep.get(x, x)].add(rep.get(y, y))
            group_edges[(rep.get(x, x), rep.get(y, y))].extend(uses)
    out = []
    for comp in strongly_connected(groups, checked):
        members = set(comp)
        out.append(f"include cycle among: {', '.join(comp)}")
        # The shortest cycles through the component, with the includes that make each arrow:
        # usually one of them is the new include that points up.
        for cycle in shortest_cycles(members, checked):
            out.append("  " + " -> ".join(cycle + [cycle[0]]))
            for x, y in zip(cycle, cycle[1:] + [cycle[0]]):
                uses = group_edges[(x, y)]
                for f, inc, number in uses[:3]:
                    out.append(f"    {f} includes {inc} (line {number})")
                if len(uses) > 3:
                    out.append(f"    ... and {len(uses) - 3} more from {x} to {y}")
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--src", default=os.path.join(here, "..", "src"))
    p.add_argument("--layers", default=None, help="the document holding the layer table (default docs/ARCHITECTURE.md)")
    p.add_argument("--check", action="store_true", help="fail on an include the table does not allow, or a cycle")
    p.add_argument("--allow", action="append", default=[], help="one more allowed pair A:B besides the table's")
    p.add_argument("--dot", action="store_true", help="print the graph in Graphviz form")
    a = p.parse_args()
    src = os.path.normpath(a.src)
    nodes, edges, libs = scan(src)

    adj = defaultdict(set)
    for x, y in edges:
        adj[x].add(y)
    if a.dot:
        print("digraph src {")
        for x, y in sorted(edges):
            print(f'  "{x}" -> "{y}";')
        print("}")
    else:
        for v in sorted(nodes):
            print(f"{v} -> {', '.join(sorted(adj[v])) or '(nothing)'}")
    if not a.check:
        return 0

    doc = a.layers or os.path.join(os.path.dirname(src), "docs", "ARCHITECTURE.md")
    try:
        layers = Layers(doc)
    except TableError as e:
        print(f"include check: {e}", file=sys.stderr)
        return 1
    allowed = [set(g) for g in layers.groups] + [set(pair.split(":")) for pair in a.allow]
    broken = table_violations(src, nodes, edges, libs, layers)
    loops = cycles(nodes, edges, allowed)
    for line in broken:
        print(line, file=sys.stderr)
    if loops:
        print("\n".join([""] + loops), file=sys.stderr)
    if broken or loops:
        print(f"include check: {len(broken)} includes outside the layer table, {sum(l.startswith('include cycle') for l in loops)} cycles", file=sys.stderr)
        return 1
    print(f"include graph: every include as the layer table of {os.path.relpath(doc)} allows; no cycle besides "
          + ", ".join("<->".join(sorted(g)) for g in allowed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
