#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Prints the include graph of Rollbild's sources and checks the layering.

    tools/include_graph.py [ROOT]           the graph of toolkit/'s units
    tools/include_graph.py --check [ROOT]   exits non-zero on a broken rule

A unit is a header and its source (Forms.h + Forms.cpp). Rules:
  - the layers include downward only: app -> ui -> draw -> toolkit -> Qt;
  - nothing above toolkit/ includes a Qt header;
  - draw/ uses only the toolkit's runtime (and its core count), floating-point rules, sine and
    cosine and graphics, never a control, a form or the application;
  - no two units include each other, directly or through others.
"""
import os
import re
import sys

LAYERS = ["app", "ui", "draw", "toolkit"]
DRAW_MAY_USE = {"Runtime", "FloatRules", "SinCos", "Graphics", "Geometry", "VectorItems", "UsableCores"}
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)


def units_of(root, folder):
    """unit name -> set of quoted includes, for the .h/.cpp files of a folder."""
    units = {}
    path = os.path.join(root, folder)
    for name in sorted(os.listdir(path)):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp"):
            continue
        with open(os.path.join(path, name), encoding="utf-8") as f:
            text = f.read()
        deps = units.setdefault(stem, {"quoted": set(), "qt": set()})
        for kind, target in INCLUDE.findall(text):
            if kind == '"':
                deps["quoted"].add(os.path.splitext(os.path.basename(target))[0])
            elif target.startswith("Q"):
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


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    layers = {layer: units_of(root, layer) for layer in LAYERS}
    layer_of = {}
    for layer in LAYERS:
        for unit in layers[layer]:
            layer_of[unit] = layer
    problems = []

    for layer in LAYERS:
        for unit, deps in layers[layer].items():
            if layer != "toolkit" and deps["qt"]:
                problems.append(f"{layer}/{unit} includes Qt: {', '.join(sorted(deps['qt']))}")
            for target in deps["quoted"] - {unit}:
                target_layer = layer_of.get(target)
                if target_layer and LAYERS.index(target_layer) < LAYERS.index(layer):
                    problems.append(f"{layer}/{unit} includes {target_layer}/{target}, a layer above it")
                if layer == "draw" and target_layer == "toolkit" and target not in DRAW_MAY_USE:
                    problems.append(f"draw/{unit} includes toolkit/{target}, which is no runtime or graphics")

    toolkit = {unit: deps["quoted"] & set(layers["toolkit"]) - {unit} for unit, deps in layers["toolkit"].items()}
    cycle = find_cycle(toolkit)
    if cycle:
        problems.append("toolkit units include each other: " + " -> ".join(cycle))

    if not check:
        print("toolkit/ units and the units they include:")
        for unit in sorted(toolkit):
            print(f"  {unit:18} -> {', '.join(sorted(toolkit[unit])) or '-'}")
        print("circle:", " -> ".join(cycle) if cycle else "none")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
