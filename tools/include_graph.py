#!/usr/bin/env python3
"""Directory graph of src/ from its #include lines, and a check that arrows point down.

Prints one line per directory with the directories it includes. With --check, exits 1
when the graph has a cycle other than the allowed pairs, naming for each offending
edge the files that make it. A directory is the folder that holds a file, so
platform/java and platform/java/standins are two nodes.

    tools/include_graph.py [--src DIR] [--check] [--allow A:B ...] [--dot]
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# The mediator pair: the game flow opens the HUD and end screens, which call back into it.
DEFAULT_ALLOWED = ["gameplay:screens"]


def scan(src):
    """edges[(a, b)] = [(file, included)] for every include from dir a to dir b != a."""
    edges = defaultdict(list)
    nodes = set()
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            here = os.path.dirname(rel) or "."
            nodes.add(here)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                target = inc if os.path.exists(os.path.join(src, inc)) else os.path.normpath(os.path.join(here, inc))
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a system or generated header
                there = os.path.dirname(target) or "."
                if there != here:
                    edges[(here, there)].append((rel, target))
    return nodes, edges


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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--src", default=os.path.join(here, "..", "src"))
    p.add_argument("--check", action="store_true", help="fail on a cycle other than the allowed pairs")
    p.add_argument("--allow", action="append", default=None, help="an allowed pair A:B (default gameplay:screens)")
    p.add_argument("--dot", action="store_true", help="print the graph in Graphviz form")
    a = p.parse_args()
    src = os.path.normpath(a.src)
    nodes, edges = scan(src)
    allowed = {frozenset(pair.split(":")) for pair in (a.allow or DEFAULT_ALLOWED)}

    adj = defaultdict(set)
    for (x, y) in edges:
        adj[x].add(y)
    if a.dot:
        print("digraph src {")
        for (x, y) in sorted(edges):
            print(f'  "{x}" -> "{y}";')
        print("}")
    else:
        for v in sorted(nodes):
            print(f"{v} -> {', '.join(sorted(adj[v])) or '(nothing)'}")
    if not a.check:
        return 0

    # An allowed pair counts as one node: its two arrows are fine, but a cycle through it
    # and a third directory is not.
    rep = {v: v for v in nodes}
    for pair in allowed:
        merged = "+".join(sorted(pair))
        for v in pair:
            rep[v] = merged
    groups = set(rep.values())
    checked = defaultdict(set)
    group_edges = defaultdict(list)
    for (x, y), uses in edges.items():
        if rep.get(x, x) != rep.get(y, y):
            checked[rep.get(x, x)].add(rep.get(y, y))
            group_edges[(rep.get(x, x), rep.get(y, y))].extend(uses)
    nodes, edges = groups, group_edges
    bad = strongly_connected(nodes, checked)
    if not bad:
        print("include graph: no cycle besides " + ", ".join("<->".join(sorted(s)) for s in allowed))
        return 0
    for comp in bad:
        members = set(comp)
        print(f"\ninclude cycle among: {', '.join(comp)}", file=sys.stderr)
        # The shortest cycles through the component, with the includes that make each arrow:
        # usually one of them is the new include that points up.
        for cycle in shortest_cycles(members, checked):
            print("  " + " -> ".join(cycle + [cycle[0]]), file=sys.stderr)
            for x, y in zip(cycle, cycle[1:] + [cycle[0]]):
                uses = edges[(x, y)]
                for f, inc in uses[:3]:
                    print(f"    {f} includes {inc}", file=sys.stderr)
                if len(uses) > 3:
                    print(f"    ... and {len(uses) - 3} more from {x} to {y}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
