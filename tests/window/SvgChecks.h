// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A saved SVG file against the picture: a renderer's drawing of it, pixel
// by pixel (every pixel a curve lit has a pixel of its colour in the
// drawing at most one pixel away, and the other way round, and away from
// the curves the background is the picture's), and the file's strokes
// point by point.

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

#include "PictureCommandsFixture.h"
#include "SvgFiles.h"
// The background as the picture should have it: fills over black, in order.
struct Fill {
    QRect Area;
    std::uint32_t Word;
};

struct Background {
    int Width, Height;
    std::vector<std::uint32_t> Words;
    Background(int w, int h, const std::vector<Fill>& fills) : Width(w), Height(h), Words(size_t(w) * h, kBlackWord)
    {
        for (const Fill& f : fills)
            for (int y = std::max(0, f.Area.top()); y <= std::min(h - 1, f.Area.bottom()); ++y)
                for (int x = std::max(0, f.Area.left()); x <= std::min(w - 1, f.Area.right()); ++x)
                    Words[size_t(y) * w + x] = f.Word;
    }
    std::uint32_t At(int x, int y) const { return Words[size_t(y) * Width + x]; }
};

struct Comparison {
    long CurvePixels = 0;
    long PictureUnmatched = 0;    // lit in the picture, not near in the rendering
    long RenderingUnmatched = 0;  // lit in the rendering, not near in the picture
    long BackgroundWrong = 0;     // away from the curves, not the picture's colour
    std::vector<QPoint> RenderingUnmatchedAt;
    std::string FirstProblem;
};

Comparison Compare(const PictureCopy& picture, const PictureCopy& rendering, const Background& background);

// The distance from p to the nearest pixel of that colour in the picture,
// looked for up to two pixels away (farther counts as 2).
double DistanceToColor(const PictureCopy& picture, QPointF p, std::uint32_t word);

std::uint32_t WordOfColor(const std::string& color);

// Where a stroke meets the one before it and the one after it in its layer.
struct Joins {
    bool Before = false, After = false;
};
Joins JoinsOf(const SvgLayer& layer, size_t i);

// The strokes against the picture: points of strokes off the pixels of
// their colour (a joined end, between two runs, may lie up to 0.71 from
// either's), samples along them farther than 0.61 from those pixels, and
// curve pixels that no stroke of their colour reaches within 0.1. Points
// where a stroke goes on under a later curve (a pixel of another colour
// that a later stroke draws, beside a pixel of the stroke's own) are
// counted apart.
struct StrokeCheck {
    long BadVertices = 0, StraySamples = 0, Unreached = 0, CoveredPoints = 0;
    double Farthest = 0;
    std::string FirstBad;
    void Note(const SvgLayer& layer, const SvgStroke& stroke, QPointF p);
};
StrokeCheck CheckStrokes(const SvgFile& svg, const PictureCopy& picture, const Background& background);

// The layers: the locked background with every fill and nothing else, then
// one layer per curve with these labels, holding strokes only (lines with
// flat ends, dots with square ends), one per colour run; a curve of one
// colour is one path element (one per 10,000 commands, the most Qt reads).
void ExpectLayers(const SvgFile& svg, const std::vector<std::string>& labels);

// Within each curve's layer, in file order, the pen travels up no farther
// than the curve's covered parts and jumps (`allowances`, one per curve
// layer), but for what a dot at its pixel's centre moves an end.
void ExpectPenUpWithin(const SvgFile& svg, const std::vector<double>& allowances);

// The distance from p to the nearest edge of a stroke of the file: a side
// or a flat end of a line's segment, the rim of a round join, the square
// of a dot.
double DistanceToStrokeEdge(const SvgFile& svg, QPointF p);
