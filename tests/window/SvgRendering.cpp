// SPDX-License-Identifier: GPL-3.0-or-later

// Rendering a saved SVG file with tools that share no code with the program
// or with each other, crisp (without anti-aliasing).

#include "SvgRendering.h"
#include "PictureCommandsFixture.h"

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

namespace {

// Inkscape, run headless with a home and XDG folders of its own under
// `scratch`; its standard output, or "" with `error` set.
QByteArray RunInkscape(const QStringList& arguments, const QString& scratch, std::string& error)
{
    const QString inkscape = QStandardPaths::findExecutable("inkscape");
    if (inkscape.isEmpty()) {
        error = "inkscape is not installed (Debian package inkscape)";
        return {};
    }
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
    p.start(inkscape, arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = "inkscape failed: " + p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

}  // namespace

QStringList InkscapeLayers(const QString& svgPath, const QString& scratch, std::string& error)
{
    const QByteArray out = RunInkscape({"--actions=select-all:layers;select-list", svgPath}, scratch, error);
    // One line per object selected: its id, then what it is.
    QStringList ids;
    static const QRegularExpression line(R"(^(\S+) cloned:)", QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}

QImage RenderWithInkscape(const QString& svgPath, const QRect& area, const QString& scratch, std::string& error)
{
    const QString png = scratch + "/inkscape-export.png";
    const QString box = QString("%1:%2:%3:%4").arg(area.left()).arg(area.top()).arg(area.right() + 1).arg(area.bottom() + 1);
    RunInkscape({"--export-type=png", "--export-filename=" + png, "--export-area=" + box,
                 "--export-dpi=" + QString::number(96 * kInkscapeScale), "--export-background=#ff00ff",
                 "--export-background-opacity=1", svgPath},
                scratch, error);
    if (!error.empty())
        return {};
    const QImage fine(png);
    QFile::remove(png);
    if (fine.size() != area.size() * kInkscapeScale) {
        error = "inkscape exported " + std::to_string(fine.width()) + " x " + std::to_string(fine.height());
        return {};
    }
    // The middle one of each pixel's subpixels, whose centre is the pixel's.
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            image.setPixel(x, y, fine.pixel(x * kInkscapeScale + kInkscapeScale / 2, y * kInkscapeScale + kInkscapeScale / 2));
    return image;
}
