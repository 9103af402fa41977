#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""The layering check on small trees: a clean one passes, and each planted
break of a rule is reported with the file and the floor it breaks."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "include_graph.py")

# A tree shaped like the program's: one unit per floor, each including the
# floors below it as the program does.
CLEAN = {
    "base/Runtime.h": "#include <string>\n",
    "base/Runtime.cpp": '#include "Runtime.h"\n',
    "base/simd/Kernels.h": "#include <cstdint>\n",
    "picture/Graphics.h": '#include "Runtime.h"\n',
    "picture/Graphics.cpp": '#include "Graphics.h"\n',
    "imagefiles/PictureFile.cpp": '#include "Graphics.h"\n#include "Encoders.h"\n#include <QImage>\n',
    "imagefiles/internal/Encoders.h": "#include <QIODevice>\n",
    "toolkit/PictureView.h": '#include "Graphics.h"\n#include <QScrollArea>\n',
    "toolkit/PictureView.cpp": '#include "PictureView.h"\n#include "QtBridge.h"\n#include "PictureFile.h"\n',
    "toolkit/internal/QtBridge.h": "#include <QObject>\n",
    "draw/Tracer.h": '#include "Graphics.h"\n#include "Runtime.h"\n',
    "draw/Tracer.cpp": '#include "Tracer.h"\n',
    "ui/MainWindow.h": "#include <QWidget>\n",
    "ui/MainWindow.cpp": '#include "MainWindow.h"\n#include "PictureView.h"\n#include "Tracer.h"\n',
    "app/main.cpp": '#include "MainWindow.h"\n',
}

# One planted break per case: the files changed or added, and a text the
# report must hold.
BROKEN = [
    ("draw includes the toolkit", {"draw/Tracer.cpp": '#include "Tracer.h"\n#include "PictureView.h"\n'},
     "draw/Tracer includes toolkit/PictureView"),
    ("draw includes the image files", {"draw/Tracer.cpp": '#include "PictureFile.h"\n'},
     "draw/Tracer includes imagefiles/PictureFile"),
    ("draw includes Qt", {"draw/Tracer.cpp": '#include "Tracer.h"\n#include <QImage>\n'},
     "draw/Tracer includes Qt: QImage"),
    ("Qt's lower-case header in draw", {"draw/Tracer.cpp": "#include <qglobal.h>\n"},
     "draw/Tracer includes Qt"),
    ("picture includes Qt", {"picture/Graphics.cpp": "#include <QColor>\n"},
     "picture/Graphics includes Qt"),
    ("base includes Qt in a kernel", {"base/simd/Kernels.h": "#include <QtGlobal>\n"},
     "base/Kernels includes Qt"),
    ("app includes Qt", {"app/main.cpp": '#include "MainWindow.h"\n#include <QApplication>\n'},
     "app/main includes Qt: QApplication"),
    ("picture includes the image files", {"picture/Graphics.cpp": '#include "PictureFile.h"\n'},
     "picture/Graphics includes imagefiles/PictureFile"),
    ("base includes the picture", {"base/Runtime.cpp": '#include "Graphics.h"\n'},
     "base/Runtime includes picture/Graphics"),
    ("the image files include the toolkit", {"imagefiles/PictureFile.cpp": '#include "PictureView.h"\n'},
     "imagefiles/PictureFile includes toolkit/PictureView"),
    ("the toolkit includes ui", {"toolkit/PictureView.cpp": '#include "MainWindow.h"\n'},
     "toolkit/PictureView includes ui/MainWindow"),
    ("draw includes ui", {"draw/Tracer.cpp": '#include "MainWindow.h"\n'}, "draw/Tracer includes ui/MainWindow"),
    ("ui includes the toolkit's internal header", {"ui/MainWindow.cpp": '#include "QtBridge.h"\n'},
     "ui/MainWindow includes toolkit/internal/QtBridge"),
    ("the toolkit includes the encoders' internal header", {"toolkit/PictureView.cpp": '#include "Encoders.h"\n'},
     "toolkit/PictureView includes imagefiles/internal/Encoders"),
    ("two units include each other",
     {"picture/Graphics.cpp": '#include "Graphics.h"\n#include "Pixels.h"\n', "picture/Pixels.h": '#include "Graphics.h"\n'},
     "units include each other"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, TOOL, "--check", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeGraph(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run(CLEAN)
        self.assertEqual((code, out), (0, ""))

    def test_each_broken_rule_is_reported(self):
        for name, change, expected in BROKEN:
            with self.subTest(name):
                code, out = run({**CLEAN, **change})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_the_program_passes(self):
        root = os.path.join(os.path.dirname(TOOL), "..")
        done = subprocess.run([sys.executable, TOOL, "--check", root], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
