#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks that every tracked file names its licence once, as the package's
copyright file says.

    tests/packaging/licence_lines.py SOURCE_DIR

Every file git tracks carries exactly one SPDX licence line, whose licence is
the one packaging/copyright (Debian's machine-readable format, read with
python3-debian) gives that file. Exempt are binary files and the text
formats that hold no comment, listed below. Exits 77 (skipped) outside a git
checkout or without python3-debian.
"""

import re
import subprocess
import sys

try:
    from debian.copyright import Copyright
except ImportError:
    print("python3-debian is not installed (Debian package python3-debian)")
    sys.exit(77)

# Text files whose format has no comment to hold the line.
NO_COMMENT = {
    "LICENSE": "the licence's own text",
    "packaging/copyright": "names every file's licence in its License fields",
    "packaging/changelog.Debian": "Debian's changelog format has no comments",
    "CMakePresets.json": "JSON has no comments",
}
NO_COMMENT_FOLDERS = {
    "fuzz/seeds/": "raw fuzzer inputs, byte for byte",
}

# The copyright file's short names and the SPDX identifiers they stand for.
SPDX_OF_DEBIAN = {"GPL-3+": "GPL-3.0-or-later", "CC0-1.0": "CC0-1.0"}

# Split, so that this file's own line is the only one it holds.
TAG = "SPDX-License-" + "Identifier:"
LINE = re.compile(re.escape(TAG) + r"\s*(\S+)")


def exempt(path):
    if path in NO_COMMENT:
        return True
    return any(path.startswith(folder) for folder in NO_COMMENT_FOLDERS)


def main(root):
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True)
    if listing.returncode != 0:
        print("not a git checkout: " + listing.stderr.decode(errors="replace").strip())
        return 77
    with open(f"{root}/packaging/copyright", encoding="utf-8") as f:
        copyright = Copyright(f, strict=True)

    faults = []
    for path in sorted(listing.stdout.decode().split("\0")):
        if not path or exempt(path):
            continue
        try:
            with open(f"{root}/{path}", "rb") as f:
                data = f.read()
        except FileNotFoundError:
            continue  # deleted, not yet committed
        if b"\0" in data:
            continue  # binary: no comment to hold a line
        paragraph = copyright.find_files_paragraph(path)
        if paragraph is None:
            faults.append(f"{path}: no Files paragraph of packaging/copyright covers it")
            continue
        expected = SPDX_OF_DEBIAN.get(paragraph.license.synopsis)
        if expected is None:
            faults.append(f"{path}: licence {paragraph.license.synopsis} has no SPDX identifier here")
            continue
        found = LINE.findall(data.decode("utf-8", errors="replace"))
        if len(found) != 1:
            faults.append(f"{path}: {len(found)} lines '{TAG}', not one")
        elif found[0] != expected:
            faults.append(f"{path}: '{TAG} {found[0]}', packaging/copyright says {expected}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} files without one right licence line; "
              f"each needs one '{TAG} ...' comment")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
