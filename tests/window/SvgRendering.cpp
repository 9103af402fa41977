// SPDX-License-Identifier: GPL-3.0-or-later

// Rendering a saved SVG file with tools that share no code with the program
// or with each other, crisp (without anti-aliasing), and comparing each
// drawing with the picture.

#include "SvgRendering.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// ---- Rendering without anti-aliasing ---------------------------------------

// Qt's SVG renderer turns anti-aliasing on for every drawing, whatever the
// painter it is given says. This paint engine hands every drawing operation,
// with the painter's state as the renderer set it (pen, brush, transform,
// clip, opacity), to a painter on the image, but without anti-aliasing: the
// renderer's geometry and painter's order, rasterised crisply by Qt's own
// raster engine, each shape's pixels those whose centres it covers.
class AliasedEngine final : public QPaintEngine {
public:
    explicit AliasedEngine(QImage& image) : QPaintEngine(QPaintEngine::AllFeatures), FImage(image) {}
    bool begin(QPaintDevice*) override { return FPainter.begin(&FImage); }
    bool end() override { return FPainter.end(); }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        const auto dirty = state.state();
        if (dirty & DirtyPen)
            FPainter.setPen(state.pen());
        if (dirty & DirtyBrush)
            FPainter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            FPainter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyTransform)
            FPainter.setTransform(state.transform());
        if (dirty & DirtyClipPath)
            FPainter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipRegion)
            FPainter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            FPainter.setClipping(state.isClipEnabled());
        if (dirty & DirtyOpacity)
            FPainter.setOpacity(state.opacity());
        if (dirty & DirtyCompositionMode)
            FPainter.setCompositionMode(state.compositionMode());
        FPainter.setRenderHint(QPainter::Antialiasing, false);
    }
    // A stroke is the area that SVG defines for it, Qt's stroker's outline,
    // filled: Qt draws aliased pens one pixel wide with a line algorithm of
    // its own, which lights other pixels than the area covers.
    void drawPath(const QPainterPath& path) override
    {
        const QPen pen = FPainter.pen();
        FPainter.setPen(Qt::NoPen);
        FPainter.drawPath(path);
        if (pen.style() != Qt::NoPen) {
            const QBrush brush = FPainter.brush();
            FPainter.setBrush(pen.brush());
            FPainter.drawPath(QPainterPathStroker(pen).createStroke(path));
            FPainter.setBrush(brush);
        }
        FPainter.setPen(pen);
    }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            FPainter.drawPolyline(points, n);
        else
            FPainter.drawPolygon(points, n, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawRects(const QRectF* rects, int n) override { FPainter.drawRects(rects, n); }
    void drawLines(const QLineF* lines, int n) override { FPainter.drawLines(lines, n); }
    void drawPoints(const QPointF* points, int n) override { FPainter.drawPoints(points, n); }
    void drawEllipse(const QRectF& r) override { FPainter.drawEllipse(r); }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { FPainter.drawPixmap(r, pm, sr); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override
    {
        FPainter.drawImage(r, image, sr, flags);
    }

private:
    QImage& FImage;
    QPainter FPainter;
};

class AliasedDevice final : public QPaintDevice {
public:
    explicit AliasedDevice(QImage& image) : FImage(image), FEngine(image) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return FImage.width();
        case PdmHeight: return FImage.height();
        case PdmWidthMM: return FImage.width() * 254 / 960;
        case PdmHeightMM: return FImage.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage& FImage;
    mutable AliasedEngine FEngine;
};

// Where a renderer left nothing: a colour no picture here holds.
}  // namespace

QImage RenderWithQt(const QString& svgPath, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kUntouched);
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    AliasedDevice device(image);
    QPainter painter(&device);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    return image;
}

// rsvg-convert without anti-aliasing: the same file with crisp edges asked
// for on its root, which librsvg honours.
QImage RenderWithRsvg(const QString& svgPath, QSize size, std::string& error)
{
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if (rsvg.isEmpty()) {
        error = "rsvg-convert is not installed (Debian package librsvg2-bin)";
        return {};
    }
    QByteArray text = ReadAll(svgPath);
    text.replace("<svg ", "<svg shape-rendering=\"crispEdges\" ");
    const QString crisp = svgPath + ".crisp.svg", png = svgPath + ".rsvg.png";
    WriteAll(crisp, text);
    QProcess p;
    p.start(rsvg, {"-w", QString::number(size.width()), "-h", QString::number(size.height()), "-b", "#ff00ff", "-o",
                   png, crisp});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = "rsvg-convert failed: " + p.readAllStandardError().toStdString();
        return {};
    }
    QImage image(png);
    QFile::remove(crisp);
    QFile::remove(png);
    return image;
}


// Whether `image` has `word` within one pixel of (x, y).
QStringList InkscapeLayers(const QString& svgPath, const QString& scratch, std::string& error)
{
    const QString inkscape = QStandardPaths::findExecutable("inkscape");
    if (inkscape.isEmpty()) {
        error = "inkscape is not installed (Debian package inkscape)";
        return {};
    }
    // A home and XDG folders of its own, and no display: headless.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        env.remove(name);
    const QString home = scratch + "/inkscape-home";
    QDir().mkpath(home);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_DATA_HOME", home + "/data");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(inkscape, {"--actions=select-all:layers;select-list", svgPath});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = "inkscape failed: " + p.readAllStandardError().toStdString();
        return {};
    }
    // One line per object selected: its id, then what it is.
    QStringList ids;
    static const QRegularExpression line(R"(^(\S+) cloned:)", QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}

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

StrokeCheck CheckStrokes(const SvgFile& svg, const PictureCopy& picture, const Background& background)
{
    StrokeCheck check;
    // Pixels of each colour that the strokes reach, within 0.1 pixel.
    std::set<std::uint64_t> reached;
    auto reach = [&](QPointF p, std::uint32_t word) {
        for (double dy : {-0.1, 0.0, 0.1})
            for (double dx : {-0.1, 0.0, 0.1}) {
                const auto x = static_cast<std::int64_t>(std::floor(p.x() + dx)),
                           y = static_cast<std::int64_t>(std::floor(p.y() + dy));
                if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height)
                    reached.insert((static_cast<std::uint64_t>(y * picture.Width + x) << 32) | word);
            }
    };
    for (const SvgLayer& layer : svg.Layers) {
        for (size_t i = 0; i < layer.Strokes.size(); ++i) {
            const SvgStroke& stroke = layer.Strokes[i];
            if (stroke.Color.size() != 7) {
                ADD_FAILURE() << layer.Label << ": a stroke without a colour";
                continue;
            }
            const std::uint32_t word = WordOfColor(stroke.Color);
            const Joins joins = JoinsOf(layer, i);
            const auto& v = stroke.Vertices;
            // A joined end lies between the last point of one run and the
            // first of the next: near the pixels of both colours.
            auto other = [&](bool atStart) {
                return WordOfColor(layer.Strokes[atStart ? i - 1 : i + 1].Color);
            };
            for (size_t k = 0; k < v.size(); ++k) {
                const bool joinedEnd = (k == 0 && joins.Before) || (k + 1 == v.size() && joins.After);
                const bool bad = joinedEnd ? DistanceToColor(picture, v[k], word) > 0.71 ||
                                                 DistanceToColor(picture, v[k], other(k == 0)) > 0.71
                                           : DistanceToColor(picture, v[k], word) > 0.01;
                check.BadVertices += bad;
                if (bad)
                    check.Note(layer, stroke, v[k]);
                reach(v[k], word);
            }
            for (size_t k = 1; k < v.size(); ++k) {
                const QPointF a = v[k - 1], b = v[k];
                const bool fromBefore = k == 1 && joins.Before, toAfter = k + 1 == v.size() && joins.After;
                const int samples = 1 + static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 0.05);
                for (int n = 0; n <= samples; ++n) {
                    const QPointF p = a + (b - a) * (double(n) / samples);
                    reach(p, word);
                    double d = DistanceToColor(picture, p, word);
                    if (fromBefore)
                        d = std::min(d, DistanceToColor(picture, p, other(true)));
                    if (toAfter)
                        d = std::min(d, DistanceToColor(picture, p, other(false)));
                    check.Farthest = std::max(check.Farthest, d);
                    check.StraySamples += d > 0.61;
                }
            }
        }
    }
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (picture.At(x, y) != background.At(x, y))
                check.Unreached +=
                    !reached.count((static_cast<std::uint64_t>(y * picture.Width + x) << 32) | picture.At(x, y));
    return check;
}

