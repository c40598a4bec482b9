#!/usr/bin/env python3
"""Fails when the game's folders include each other in a circle.

Each folder of the game (control/, players/, screens/, ...) may include the
ones below it, never one that includes it back, however long the way round.
Prints the folder graph with --show. The test builds (a folder named testing/)
drive the game from outside and are left out, as tests/ and tools/ are.
"""
import os
import re
import sys

FOLDERS = ["control", "players", "screens", "sound", "net", "rules", "graphics", "platform"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def graph(root):
    edges = {f: {} for f in FOLDERS}
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d != "testing")
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target != folder and target in edges:
                        edges[folder].setdefault(target, os.path.relpath(path, root))
    return edges


def cycle(edges):
    """One circle as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges[node]):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in FOLDERS:
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    args = sys.argv[1:]
    if args and args[0] != "--show":
        root = args.pop(0)
    edges = graph(root)
    if "--show" in args:
        for folder in FOLDERS:
            print(f"{folder} -> {' '.join(sorted(edges[folder])) or '(nothing)'}")
    found = cycle(edges)
    if found:
        steps = [f"{a} -> {b} ({edges[a][b]})" for a, b in zip(found, found[1:])]
        print("folders include each other in a circle:\n  " + "\n  ".join(steps), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
