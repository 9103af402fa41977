// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A saved SVG file drawn by renderers that share no code with the program
// or with each other, without anti-aliasing, and each drawing compared with
// the picture: every pixel a curve lit has a pixel of its colour in the
// drawing at most one pixel away, and the other way round, and away from
// the curves the background is the picture's, pixel for pixel.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "PictureCommandsFixture.h"
#include "SvgFiles.h"

// Where a renderer left nothing: a colour no picture here holds.
constexpr std::uint32_t kUntouched = 0xFFFF00FF;

// Qt's SVG renderer, crisp: its geometry and painter's order rasterised by
// Qt's raster engine without anti-aliasing. Null when Qt cannot read the file.
QImage RenderWithQt(const QString& svgPath, QSize size);
// rsvg-convert with crisp edges asked for on the file's root.
QImage RenderWithRsvg(const QString& svgPath, QSize size, std::string& error);
// The ids of the layers Inkscape finds in the file, in its order, run
// headless with a home of its own under `scratch`.
QStringList InkscapeLayers(const QString& svgPath, const QString& scratch, std::string& error);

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
// curve pixels that no stroke of their colour reaches within 0.1.
struct StrokeCheck {
    long BadVertices = 0, StraySamples = 0, Unreached = 0;
    double Farthest = 0;
    std::string FirstBad;
    void Note(const SvgLayer& layer, const SvgStroke& stroke, QPointF p);
};
StrokeCheck CheckStrokes(const SvgFile& svg, const PictureCopy& picture, const Background& background);
