#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Prints the include graph of Rollbild's sources and checks the layering.

    tools/include_graph.py [ROOT]           the graph of the units per folder
    tools/include_graph.py --check [ROOT]   exits non-zero on a broken rule

A unit is a header and its source (PictureView.h + PictureView.cpp). Rules:
  - the folders include downward only:
        app -> ui -> draw -> picture -> base
               ui -> toolkit -> imagefiles -> picture;
  - only ui/, toolkit/ and imagefiles/ include a Qt header;
  - a folder's internal/ headers are included from that folder only;
  - no two units include each other, directly or through others.
"""
import os
import re
import sys

LAYERS = ["app", "ui", "draw", "toolkit", "imagefiles", "picture", "base"]
# The folders each folder may include from (every floor below it).
MAY_INCLUDE = {
    "app": {"ui", "draw", "toolkit", "imagefiles", "picture", "base"},
    "ui": {"draw", "toolkit", "imagefiles", "picture", "base"},
    "draw": {"picture", "base"},
    "toolkit": {"imagefiles", "picture", "base"},
    "imagefiles": {"picture", "base"},
    "picture": {"base"},
    "base": set(),
}
SEES_QT = {"ui", "toolkit", "imagefiles"}
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)
# <QImage>, <QtCore/QObject>, and Qt's lower-case headers (<qglobal.h>).
QT_HEADER = re.compile(r"^(Q|qt|q(?!uadmath)[a-z]+\.h$)")


def units_of(root, folder):
    """unit name -> its includes, for the .h/.cpp/.c files of a folder and its subfolders."""
    units = {}
    top = os.path.join(root, folder)
    if not os.path.isdir(top):
        return units
    for where, dirs, names in os.walk(top):
        dirs.sort()
        internal = os.path.relpath(where, top).split(os.sep)[0] == "internal"
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp", ".c"):
                continue
            with open(os.path.join(where, name), encoding="utf-8") as f:
                text = f.read()
            deps = units.setdefault(stem, {"quoted": set(), "qt": set(), "internal": False})
            deps["internal"] = deps["internal"] or (internal and ext == ".h")
            for kind, target in INCLUDE.findall(text):
                if kind == '"':
                    deps["quoted"].add(os.path.splitext(os.path.basename(target))[0])
                elif QT_HEADER.match(target):
                    deps["qt"].add(target)
    return units


def find_cycle(graph):
    """A list of units forming a circle, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def problems_of(layers):
    """The broken rules, as texts."""
    layer_of = {}
    for layer in LAYERS:
        for unit in layers[layer]:
            layer_of[unit] = layer
    problems = []
    for layer in LAYERS:
        for unit, deps in layers[layer].items():
            if layer not in SEES_QT and deps["qt"]:
                problems.append(f"{layer}/{unit} includes Qt: {', '.join(sorted(deps['qt']))}")
            for target in sorted(deps["quoted"] - {unit}):
                target_layer = layer_of.get(target)
                if not target_layer or target_layer == layer:
                    continue
                if target_layer not in MAY_INCLUDE[layer]:
                    problems.append(f"{layer}/{unit} includes {target_layer}/{target}, "
                                    f"which is no floor below {layer}/")
                elif layers[target_layer][target]["internal"]:
                    problems.append(f"{layer}/{unit} includes {target_layer}/internal/{target}, "
                                    f"which is internal to {target_layer}/")
    graph = {unit: deps["quoted"] & set(layer_of) - {unit}
             for layer in LAYERS for unit, deps in layers[layer].items()}
    cycle = find_cycle(graph)
    if cycle:
        problems.append("units include each other: " + " -> ".join(cycle))
    return problems, graph, cycle


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    layers = {layer: units_of(root, layer) for layer in LAYERS}
    problems, graph, cycle = problems_of(layers)
    if not check:
        for layer in LAYERS:
            print(f"{layer}/ units and the units they include:")
            for unit in sorted(layers[layer]):
                print(f"  {unit:20} -> {', '.join(sorted(graph[unit])) or '-'}")
        print("circle:", " -> ".join(cycle) if cycle else "none")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
