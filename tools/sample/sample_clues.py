#!/usr/bin/env python3
"""Draws a fixed random sample of clue lines from the question sets.

Reviewers judge the same sample before and after a content pass, so the
sample must not depend on what the pass changes: it is drawn by position
(file and line number of every clue line as the sets stood when it was
drawn) with a fixed seed, and written down once.

    tools/sample/sample_clues.py [--seed N] [--count N] content/set*.txt
"""
import argparse
import random
import re
import sys

CLUE_LINE = re.compile(r"^(\d+|clue):")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20261217)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    clues = []
    for name in sorted(args.files):
        with open(name, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if CLUE_LINE.match(line):
                    clues.append((name, number, line.rstrip("\n")))
    picked = random.Random(args.seed).sample(range(len(clues)), args.count)
    print(f"# {args.count} of {len(clues)} clue lines, seed {args.seed}, "
          f"Python random.Random(seed).sample over the lines in file order")
    for i in sorted(picked):
        name, number, line = clues[i]
        print(f"{name}:{number}: {line}")


if __name__ == "__main__":
    sys.exit(main())
