// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A saved SVG file read as a printer's or a plotter's software reads it:
// its layers, each layer's rectangles and strokes in file order, and what a
// pen plotter would do with them.

#include <QPointF>
#include <QString>

#include <string>
#include <vector>

// One subpath: a stroke the pen draws without lifting.
struct SvgStroke {
    std::string Color;      // the stroke colour, #rrggbb, or "" when none
    std::string Cap;        // the line cap in force: butt, square or round
    std::string Fill;       // the fill in force ("none" for a stroke only)
    std::vector<QPointF> Vertices;
    int Element = 0;        // the path element it is in, counted in its layer
    bool Dot() const;       // square ends and next to no length, 0.02 at most
    double Length() const;  // what the pen draws
    // Where the pen comes down and where it lifts: for a dot, its middle.
    QPointF Start() const;
    QPointF End() const;
};

struct SvgLayer {
    std::string Id, GroupMode, Label, Insensitive;
    int Rects = 0;
    int Paths = 0;  // path elements
    std::vector<std::string> OtherShapes;  // elements that are neither rectangles nor paths
    std::vector<SvgStroke> Strokes;
};

struct SvgFile {
    bool Parsed = false;
    std::string Error;
    std::string Width, Height, ViewBox, Version;
    std::vector<std::string> Namespaces;  // the prefixes the root declares
    std::vector<SvgLayer> Layers;
    int ElementsOutsideLayers = 0;  // shapes not inside a layer
    int MaxDecimals = 0;            // of any number in the path data
};

SvgFile ReadSvg(const QString& path);

// What a pen plotter does with a layer, strokes in file order.
struct PenFigures {
    long Strokes = 0;
    double PenDown = 0;  // the strokes' length
    double PenUp = 0;    // from each stroke's end to the next one's start
    long Joined = 0;     // strokes that start exactly where the one before ended
};
PenFigures PenFiguresOf(const SvgLayer& layer);
