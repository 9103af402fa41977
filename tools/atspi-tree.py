#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Prints a running application's accessible tree as a screen reader reads it.

Reads the desktop's assistive-technology bus (AT-SPI over D-Bus) through
pyatspi: one line per object, indented by depth, with its role and name (and
its description and focusable state where it has them), then the counts.
Needs python3-pyatspi and at-spi2-core (Debian), a session bus (dbus-launch,
from dbus-x11) and a display.

    xvfb-run -a dbus-launch --exit-with-session \
        /usr/bin/python3 tools/atspi-tree.py --run build/release/rollbild Rollbild

--run starts the program with Qt's accessibility switched on, reads its tree
once it shows its window and stops the program again. Qt joins the bus when
the session says assistive technology is on (org.a11y.Status.IsEnabled, which
a running screen reader sets) or when QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set;
with no screen reader running, --run sets the latter. Without --run the
script reads an application that is already running.
"""

import argparse
import collections
import os
import subprocess
import sys
import time

import pyatspi


def find_application(name, seconds):
    """The application on the desktop called `name`, once it shows a window."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.25)
    return None


def dump(node, depth, counts, out):
    role = node.getRoleName()
    states = node.getState()
    marks = []
    if states.contains(pyatspi.STATE_FOCUSABLE):
        marks.append("focusable")
    description = node.description
    line = "%s%s \"%s\"" % ("  " * depth, role, node.name)
    if description:
        line += " - \"%s\"" % description
    if marks:
        line += " [%s]" % ", ".join(marks)
    out.append(line)
    counts[role] += 1
    for child in node:
        if child is not None:
            dump(child, depth + 1, counts, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("name", help="the application's name on the bus, e.g. Rollbild")
    parser.add_argument("--run", metavar="PROGRAM", help="start PROGRAM first and stop it afterwards")
    parser.add_argument("--wait", type=float, default=30, help="seconds to wait for the application")
    args = parser.parse_args()

    program = None
    if args.run:
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([args.run], env=env)
    try:
        app = find_application(args.name, args.wait)
        if app is None:
            sys.exit("no application called %s on the accessibility bus" % args.name)
        time.sleep(1)  # let the first drawing finish, so the tree is complete
        counts = collections.Counter()
        lines = []
        dump(app, 0, counts, lines)
        print("\n".join(lines))
        print()
        print("%d accessible objects" % sum(counts.values()))
        for role, n in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
            print("  %4d %s" % (n, role))
    finally:
        if program is not None:
            program.terminate()
            program.wait(timeout=10)


if __name__ == "__main__":
    main()
