#!/usr/bin/env python3
"""Tries typings against the responses of the question sets.

Each line of the typings file is SET:LINE TYPED, for instance
`13:15 OTTOWA`; a typing that must be judged wrong starts with "!"
(`13:42 !GLUTEUS MEDIUS`). The response is read from that line of
content/setSET.txt and judged with `trivoram-tool judge --batch`; every
verdict that differs from the expected one is printed, and the exit status
is 1 when there is one.

    tools/sample/try_typings.py [--content DIR] [--tool PATH] TYPINGS
"""
import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", default="content")
    parser.add_argument("--tool", default="build/trivoram-tool")
    parser.add_argument("typings")
    args = parser.parse_args()
    items = []
    with open(args.typings, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            where, typed = line.split(" ", 1)
            right = not typed.startswith("!")
            typed = typed.lstrip("!")
            number, row = where.split(":")
            with open(f"{args.content}/set{number}.txt", encoding="utf-8") as s:
                clue = s.read().split("\n")[int(row) - 1]
            items.append((where, clue.rsplit("|", 1)[1].strip(), typed, right))
    batch = "".join(f"{response}\t{typed}\n" for _, response, typed, _ in items)
    verdicts = subprocess.run([args.tool, "judge", "--batch"], input=batch,
                              capture_output=True, text=True, check=True).stdout.split()
    wrong = 0
    for (where, response, typed, right), verdict in zip(items, verdicts):
        if (verdict == "right") != right:
            wrong += 1
            print(f"{where}: {typed!r} is judged {verdict}, should be "
                  f"{'right' if right else 'wrong'} [{response}]")
    print(f"{len(items)} typings, {wrong} judged otherwise than expected")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
