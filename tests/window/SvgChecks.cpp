// SPDX-License-Identifier: GPL-3.0-or-later

// A saved SVG file against the picture.

#include "SvgChecks.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

// Whether `image` has `word` within one pixel of (x, y).
static bool HasNear(const PictureCopy& image, int x, int y, std::uint32_t word)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.Width && ny < image.Height && image.At(nx, ny) == word)
                return true;
        }
    return false;
}

Comparison Compare(const PictureCopy& picture, const PictureCopy& rendering, const Background& background)
{
    Comparison c;
    auto note = [&](const char* what, int x, int y) {
        if (!c.FirstProblem.empty())
            return;
        c.FirstProblem = std::string(what) + " at (" + std::to_string(x) + ", " + std::to_string(y) + "): picture " +
                         QString::number(picture.At(x, y), 16).toStdString() + ", rendering " +
                         QString::number(rendering.At(x, y), 16).toStdString() + "\n";
        // The picture's and the rendering's pixels around it.
        auto around = [&](const PictureCopy& image, int dx, int dy) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.Width || ny >= image.Height)
                return std::string(6, '-') + " ";
            return QString::number(image.At(nx, ny) & 0xFFFFFF, 16).rightJustified(6).toStdString() + " ";
        };
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx)
                c.FirstProblem += around(picture, dx, dy);
            c.FirstProblem += "   ";
            for (int dx = -2; dx <= 2; ++dx)
                c.FirstProblem += around(rendering, dx, dy);
            c.FirstProblem += "\n";
        }
    };
    std::vector<char> curve(picture.Words.size());
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            curve[size_t(y) * picture.Width + x] = picture.At(x, y) != background.At(x, y);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t want = picture.At(x, y), got = rendering.At(x, y);
            if (curve[size_t(y) * picture.Width + x]) {
                ++c.CurvePixels;
                if (!HasNear(rendering, x, y, want)) {
                    ++c.PictureUnmatched;
                    note("a curve pixel without its colour nearby in the rendering", x, y);
                }
            }
            if (got != background.At(x, y) && !HasNear(picture, x, y, got)) {
                ++c.RenderingUnmatched;
                c.RenderingUnmatchedAt.push_back(QPoint(x, y));
                note("a rendered pixel without its colour nearby in the picture", x, y);
            }
            bool nearCurve = false;
            for (int dy = -1; dy <= 1 && !nearCurve; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < picture.Width && ny < picture.Height &&
                        curve[size_t(ny) * picture.Width + nx]) {
                        nearCurve = true;
                        break;
                    }
                }
            if (!nearCurve && got != want) {
                ++c.BackgroundWrong;
                note("the background differs", x, y);
            }
        }
    return c;
}

// Distance from p to the square of pixel (x, y).
static double DistanceToPixel(QPointF p, int x, int y)
{
    const double dx = std::max({x - p.x(), 0.0, p.x() - (x + 1)});
    const double dy = std::max({y - p.y(), 0.0, p.y() - (y + 1)});
    return std::hypot(dx, dy);
}

// The distance from p to the nearest pixel of that colour in the picture,
// looked for up to two pixels away (farther counts as 2).
double DistanceToColor(const PictureCopy& picture, QPointF p, std::uint32_t word)
{
    double best = 2.0;
    const int px = static_cast<int>(std::floor(p.x())), py = static_cast<int>(std::floor(p.y()));
    for (int y = py - 2; y <= py + 2; ++y)
        for (int x = px - 2; x <= px + 2; ++x)
            if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height && picture.At(x, y) == word)
                best = std::min(best, DistanceToPixel(p, x, y));
    return best;
}

std::uint32_t WordOfColor(const std::string& color) { return 0xFF000000u | std::stoul(color.substr(1), nullptr, 16); }

Joins JoinsOf(const SvgLayer& layer, size_t i)
{
    const auto& strokes = layer.Strokes;
    const auto meet = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6; };
    return {i > 0 && meet(strokes[i - 1].End(), strokes[i].Start()),
            i + 1 < strokes.size() && meet(strokes[i + 1].Start(), strokes[i].End())};
}

void StrokeCheck::Note(const SvgLayer& layer, const SvgStroke& stroke, QPointF p)
{
    if (FirstBad.empty())
        FirstBad = layer.Label + ", a stroke of " + stroke.Color + " at (" + std::to_string(p.x()) + ", " +
                   std::to_string(p.y()) + ")";
}

namespace {

std::uint64_t KeyOf(std::int64_t x, std::int64_t y) { return (static_cast<std::uint64_t>(y) << 32) | static_cast<std::uint32_t>(x); }

// Calls f(point, vertex) for the vertices of a stroke and for points every
// 0.05 along its segments (vertex: the index of the vertex, or -1; segment:
// the index of the segment's end).
template <class F> void ForPointsOf(const SvgStroke& stroke, F f)
{
    const auto& v = stroke.Vertices;
    for (size_t k = 0; k < v.size(); ++k)
        f(v[k], static_cast<long>(k), k);
    for (size_t k = 1; k < v.size(); ++k) {
        const QPointF a = v[k - 1], b = v[k];
        const int samples = 1 + static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 0.05);
        for (int n = 0; n <= samples; ++n)
            f(a + (b - a) * (double(n) / samples), -1L, k);
    }
}

}  // namespace

StrokeCheck CheckStrokes(const SvgFile& svg, const PictureCopy& picture, const Background& background)
{
    StrokeCheck check;
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < picture.Width && y < picture.Height;
    };
    // For each pixel, the last stroke in file order of the colour the
    // picture shows there that reaches it, within 0.1 pixel.
    std::unordered_map<std::uint64_t, long> lastReach;
    long number = 0;
    for (const SvgLayer& layer : svg.Layers)
        for (const SvgStroke& stroke : layer.Strokes) {
            ++number;
            if (stroke.Color.size() != 7)
                continue;
            const std::uint32_t word = WordOfColor(stroke.Color);
            ForPointsOf(stroke, [&](QPointF p, long, size_t) {
                for (double dy : {-0.1, 0.0, 0.1})
                    for (double dx : {-0.1, 0.0, 0.1}) {
                        const auto x = static_cast<std::int64_t>(std::floor(p.x() + dx)),
                                   y = static_cast<std::int64_t>(std::floor(p.y() + dy));
                        if (inside(x, y) && picture.At(x, y) == word)
                            lastReach[KeyOf(x, y)] = number;
                    }
            });
        }
    // A point of a stroke that goes on under a later curve: a pixel within
    // 0.1 of it shows another colour, which a later stroke draws over it,
    // and lies beside a pixel of the stroke's own colour.
    const auto covered = [&](QPointF p, std::uint32_t word, long strokeNumber) {
        for (double dy : {-0.1, 0.0, 0.1})
            for (double dx : {-0.1, 0.0, 0.1}) {
                const auto x = static_cast<std::int64_t>(std::floor(p.x() + dx)),
                           y = static_cast<std::int64_t>(std::floor(p.y() + dy));
                if (!inside(x, y) || picture.At(x, y) == word || !HasNear(picture, x, y, word))
                    continue;
                const auto it = lastReach.find(KeyOf(x, y));
                if (it != lastReach.end() && it->second > strokeNumber)
                    return true;
            }
        return false;
    };
    number = 0;
    for (const SvgLayer& layer : svg.Layers) {
        for (size_t i = 0; i < layer.Strokes.size(); ++i) {
            const SvgStroke& stroke = layer.Strokes[i];
            ++number;
            if (stroke.Color.size() != 7) {
                ADD_FAILURE() << layer.Label << ": a stroke without a colour";
                continue;
            }
            const std::uint32_t word = WordOfColor(stroke.Color);
            const Joins joins = JoinsOf(layer, i);
            const size_t vertices = stroke.Vertices.size();
            // A joined end lies between the last point of one run and the
            // first of the next: near the pixels of both colours.
            auto other = [&](bool atStart) { return WordOfColor(layer.Strokes[atStart ? i - 1 : i + 1].Color); };
            ForPointsOf(stroke, [&](QPointF p, long vertex, size_t segment) {
                const bool fromBefore = segment == 1 && joins.Before, toAfter = segment + 1 == vertices && joins.After;
                double d = DistanceToColor(picture, p, word);
                bool bad;
                if (vertex >= 0) {
                    const bool joinedEnd = (vertex == 0 && joins.Before) || (vertex + 1 == static_cast<long>(vertices) && joins.After);
                    bad = joinedEnd ? d > 0.71 || DistanceToColor(picture, p, other(vertex == 0)) > 0.71 : d > 0.01;
                } else {
                    if (fromBefore)
                        d = std::min(d, DistanceToColor(picture, p, other(true)));
                    if (toAfter)
                        d = std::min(d, DistanceToColor(picture, p, other(false)));
                    bad = d > 0.61;
                }
                if (bad && covered(p, word, number)) {
                    ++check.CoveredPoints;
                    return;
                }
                if (vertex >= 0) {
                    check.BadVertices += bad;
                } else {
                    check.Farthest = std::max(check.Farthest, d);
                    check.StraySamples += bad;
                }
                if (bad)
                    check.Note(layer, stroke, p);
            });
        }
    }
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (picture.At(x, y) != background.At(x, y))
                check.Unreached += !lastReach.count(KeyOf(x, y));
    return check;
}

void ExpectLayers(const SvgFile& svg, const std::vector<std::string>& labels)
{
    ASSERT_FALSE(svg.Layers.empty());
    const SvgLayer& bottom = svg.Layers.front();
    EXPECT_EQ(bottom.Label, "%Hintergrund");
    EXPECT_EQ(bottom.Insensitive, "true") << "the background is locked";
    EXPECT_GE(bottom.Rects, 1);
    EXPECT_TRUE(bottom.Strokes.empty() && bottom.OtherShapes.empty());
    std::vector<std::string> found;
    for (size_t i = 1; i < svg.Layers.size(); ++i) {
        const SvgLayer& layer = svg.Layers[i];
        found.push_back(layer.Label);
        EXPECT_EQ(layer.GroupMode, "layer");
        EXPECT_EQ(layer.Rects, 0) << layer.Label << ": fills belong to the background";
        EXPECT_TRUE(layer.OtherShapes.empty()) << layer.Label << ": " << layer.OtherShapes.front();
        std::vector<long> elementVertices(static_cast<size_t>(layer.Paths));
        std::set<std::string> colorsAndCaps;
        for (const SvgStroke& s : layer.Strokes) {
            ASSERT_TRUE(QRegularExpression("^#[0-9a-f]{6}$").match(QString::fromStdString(s.Color)).hasMatch())
                << layer.Label << ": " << s.Color;
            EXPECT_EQ(s.Fill, "none") << layer.Label << ": strokes only";
            // A lone point: a stroke of next to no length with square ends,
            // which renderers draw as its pixel and plotters as a dot.
            if (s.Cap == "square") {
                EXPECT_TRUE(s.Dot()) << layer.Label << ": a stroke with square ends is a dot";
                EXPECT_EQ(s.Vertices.size(), 2u) << layer.Label;
            } else {
                EXPECT_EQ(s.Cap, "butt") << layer.Label;
            }
            elementVertices[static_cast<size_t>(s.Element)] += static_cast<long>(s.Vertices.size());
            colorsAndCaps.insert(s.Color + s.Cap);
        }
        // One stroke per colour run: a stroke that goes on where the one
        // before it ended has another colour, unless the one before ends a
        // path element that has reached the most commands Qt reads.
        for (size_t k = 1; k < layer.Strokes.size(); ++k) {
            const SvgStroke &before = layer.Strokes[k - 1], &s = layer.Strokes[k];
            if (JoinsOf(layer, k).Before && s.Color == before.Color) {
                EXPECT_NE(s.Element, before.Element) << layer.Label << ", stroke " << k;
                EXPECT_GE(elementVertices[static_cast<size_t>(before.Element)], 10000) << layer.Label << ", stroke " << k;
            }
        }
        if (colorsAndCaps.size() == 1) {
            long vertices = 0;
            for (long v : elementVertices)
                vertices += v;
            EXPECT_LE(layer.Paths, 1 + vertices / 10000) << layer.Label << ": one colour, one path";
        }
    }
    EXPECT_EQ(found, labels);
}

void ExpectPenUpWithin(const SvgFile& svg, const std::vector<double>& allowances)
{
    ASSERT_EQ(allowances.size() + 1, svg.Layers.size());
    for (size_t i = 0; i < allowances.size(); ++i) {
        const SvgLayer& layer = svg.Layers[i + 1];
        long dots = 0;
        for (const SvgStroke& s : layer.Strokes)
            dots += s.Dot();
        // A dot lies at most 0.71 from its step's point, at both of its ends;
        // the file's relative coordinates add up to a rounding error.
        const PenFigures pen = PenFiguresOf(layer);
        EXPECT_LE(pen.PenUp, allowances[i] + 2 * 0.71 * static_cast<double>(dots) + 1e-6 * static_cast<double>(pen.Strokes))
            << layer.Label;
    }
}

namespace {

// The distance from p to the edge of the stroke of a segment a-b one
// pixel wide with flat ends, and to the rim of a round join at a.
double DistanceToSegmentEdge(QPointF p, QPointF a, QPointF b, bool joinAtA)
{
    double best = joinAtA ? std::abs(std::hypot(p.x() - a.x(), p.y() - a.y()) - 0.5) : 2.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), length = std::hypot(dx, dy);
    if (length == 0)
        return best;
    const double along = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length;
    const double across = std::abs((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / length;
    // The sides, where they run, and the ends, across the stroke's width.
    if (along >= 0 && along <= length)
        best = std::min(best, std::abs(across - 0.5));
    for (double end : {0.0, length})
        best = std::min(best, std::hypot(along - end, std::max(0.0, across - 0.5)));
    return best;
}

}  // namespace

double DistanceToStrokeEdge(const SvgFile& svg, QPointF p)
{
    double best = 2.0;
    for (const SvgLayer& layer : svg.Layers)
        for (const SvgStroke& s : layer.Strokes) {
            const auto& v = s.Vertices;
            if (s.Dot()) {
                // The square of a dot reaches half a pixel around it.
                const QPointF c = s.Start();
                const double ex = std::abs(p.x() - c.x()) - 0.5, ey = std::abs(p.y() - c.y()) - 0.5;
                best = std::min(best, ex <= 0 && ey <= 0 ? std::min(-ex, -ey) : std::hypot(std::max(ex, 0.0), std::max(ey, 0.0)));
                continue;
            }
            for (size_t k = 1; k < v.size(); ++k) {
                const QPointF a = v[k - 1], b = v[k];
                const bool near = p.x() >= std::min(a.x(), b.x()) - 1 && p.x() <= std::max(a.x(), b.x()) + 1 &&
                                  p.y() >= std::min(a.y(), b.y()) - 1 && p.y() <= std::max(a.y(), b.y()) + 1;
                if (near)
                    best = std::min(best, DistanceToSegmentEdge(p, a, b, k > 1));
            }
        }
    return best;
}
