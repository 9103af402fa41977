#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""The link-line check on planted lines and binaries:

    test_link_lines.py QT_BINARY

QT_BINARY is a program of ours that does load Qt (the real program)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "link_lines.py")
QT_BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else ""
PLAIN_BINARY = shutil.which("true")

CLEAN = "/usr/bin/c++ -O2 -Wl,-z,now CMakeFiles/x.dir/a.cpp.o -o {name} ../draw/libdraw.a ../picture/libpicture.a ../base/libbase.a -lsleef\n"


def check(line, binary):
    with tempfile.TemporaryDirectory() as d:
        link = os.path.join(d, "link.txt")
        if line is not None:
            with open(link, "w", encoding="utf-8") as f:
                f.write(line.format(name=os.path.basename(binary)))
        done = subprocess.run([sys.executable, TOOL, "prog", link, binary], capture_output=True, text=True)
        return done.returncode, done.stdout


class LinkLines(unittest.TestCase):
    def test_clean_line_and_binary_pass(self):
        self.assertEqual(check(CLEAN, PLAIN_BINARY), (0, ""))

    def test_each_planted_fault_is_caught(self):
        cases = [
            ("a Qt library on the line", CLEAN.replace("-lsleef", "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2"),
             "links Qt"),
            ("Qt by -l", CLEAN.replace("-lsleef", "-lQt6Core"), "links Qt"),
            ("no link line", None, "cannot read its link line"),
            ("an empty link line", "", "is not the link line"),
            ("another program's line", CLEAN.replace("{name}", "other"), "is not the link line"),
            ("a line without the tracer", CLEAN.replace("../draw/libdraw.a", ""), "names no libdraw.a"),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                code, out = check(line, PLAIN_BINARY)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    @unittest.skipUnless(QT_BINARY, "needs a program that loads Qt")
    def test_binary_that_loads_qt_is_caught(self):
        code, out = check(CLEAN, QT_BINARY)
        self.assertEqual(code, 1, out)
        self.assertIn("loads Qt: libQt6", out)


if __name__ == "__main__":
    unittest.main()
