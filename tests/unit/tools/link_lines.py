#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Proves that programs link no Qt library: the tracer's tests and the icon
tool stand on draw/, picture/ and base/ alone.

    link_lines.py NAME LINK_TXT BINARY [NAME LINK_TXT BINARY ...]

For each program it reads the link line that CMake wrote (LINK_TXT), which
must name the program's own output and our draw library, and the shared
libraries the built BINARY loads (ldd). A Qt library in either fails it, and
so does a link line that cannot be read or is not the program's.
"""
import os
import re
import subprocess
import sys

QT_LIBRARY = re.compile(r"(libQt\d|Qt\d::|/qt\d/|-lQt\d)", re.I)


def problems_of(name, link_txt, binary):
    problems = []
    try:
        with open(link_txt, encoding="utf-8") as f:
            line = f.read()
    except OSError as e:
        return [f"{name}: cannot read its link line {link_txt}: {e.strerror}"]
    if not re.search(r"-o\s+\S*\b" + re.escape(os.path.basename(binary)) + r"\b", line):
        problems.append(f"{name}: {link_txt} is not the link line of {os.path.basename(binary)}")
    if "libdraw.a" not in line:
        problems.append(f"{name}: its link line names no libdraw.a")
    for hit in sorted(set(QT_LIBRARY.findall(line))):
        problems.append(f"{name}: its link line links Qt ({hit})")
    done = subprocess.run(["ldd", binary], capture_output=True, text=True)
    if done.returncode != 0 or "libc.so" not in done.stdout:
        problems.append(f"{name}: ldd cannot list what {binary} loads")
    for lib in done.stdout.splitlines():
        if QT_LIBRARY.search(lib):
            problems.append(f"{name}: {binary} loads Qt: {lib.strip()}")
    return problems


def main(argv):
    if not argv or len(argv) % 3:
        print(__doc__)
        return 2
    problems = []
    for i in range(0, len(argv), 3):
        problems += problems_of(*argv[i:i + 3])
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
