#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Fails on a tracked source file (.cpp, .h, .c) of more than 450 lines: a
file that long holds more than one topic and is split by topic.

    line_limit.py SOURCE_DIR"""
import subprocess
import sys

LIMIT = 450


def main(argv):
    root = argv[0] if argv else "."
    done = subprocess.run(["git", "-C", root, "ls-files", "-z", "*.cpp", "*.h", "*.c"], capture_output=True)
    if done.returncode != 0:
        print("not a git checkout")
        return 77
    names = [n for n in done.stdout.decode().split("\0") if n]
    long_files = []
    for name in names:
        with open(f"{root}/{name}", "rb") as f:
            lines = f.read().count(b"\n")
        if lines > LIMIT:
            long_files.append((lines, name))
    for lines, name in sorted(long_files, reverse=True):
        print(f"PROBLEM: {name} has {lines} lines, more than {LIMIT}")
    if not names:
        print("PROBLEM: no source files found")
        return 1
    return 1 if long_files else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
