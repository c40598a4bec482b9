#!/usr/bin/env python3
"""Fails when the computer players' planner repeats two or more lines in a row
of the rules: a rule fixed in rules/ would leave the planner playing the old
one. The planner runs the rules' own functions (rules/landing.h) instead."""
import glob
import os
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def lines(path):
    with open(path, encoding="utf-8") as f:
        return [l.strip() for l in f]


def meaningful(line):
    return len(line) > 12 and not line.startswith(("#include", "//", "}"))


pairs = {}
for path in sorted(glob.glob(os.path.join(root, "rules", "**", "*.cpp"), recursive=True)):
    text = lines(path)
    for a, b in zip(text, text[1:]):
        if meaningful(a) and meaningful(b):
            pairs.setdefault((a, b), os.path.relpath(path, root))

found = False
for path in sorted(glob.glob(os.path.join(root, "players", "*.cpp"))):
    text = lines(path)
    for n, (a, b) in enumerate(zip(text, text[1:]), start=1):
        if (a, b) in pairs:
            print(f"{os.path.relpath(path, root)}:{n}: repeats {pairs[(a, b)]}: {a} / {b}", file=sys.stderr)
            found = True
sys.exit(1 if found else 0)
