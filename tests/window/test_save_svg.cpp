// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik speichern" with a name ending in .svg, through the real window:
// the file holds the picture as vectors, one Inkscape layer per colour.
//
// Two renderers that share no code with the program or with each other,
// librsvg's rsvg-convert and Qt's own SVG renderer, draw the file at the
// picture's size without anti-aliasing; each drawing is compared with the
// picture saved as PNG: every pixel a curve lit has a pixel of its colour in
// the drawing at most one pixel away, and the other way round, and away from
// the curves the background is the picture's, pixel for pixel. The file's
// own lines are checked against the picture too: each point lies in a pixel
// of its colour, and no line strays from those pixels.

#include "PictureCommandsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <set>
#include <sys/resource.h>

class PictureSaveSvgTest;

namespace {

// ---- Reading the file -------------------------------------------------------

struct SvgLayer {
    std::string GroupMode, Label, Stroke;
    std::vector<std::vector<QPointF>> Lines;  // the vertices of each line
    std::vector<QPointF> Squares;             // the top-left corners of one-pixel squares
    std::string SquareFill;
};

struct SvgFile {
    bool Parsed = false;
    std::string Error;
    std::string Width, Height, ViewBox;
    int Rects = 0;
    std::vector<SvgLayer> Layers;
    int MaxDecimals = 0;  // of any number in the path data
};

// The subpaths of path data made of M, L, H, V and Z commands, absolute or
// relative, each as its list of vertices.
std::vector<std::vector<QPointF>> Subpaths(const QString& d, int& maxDecimals)
{
    static const QRegularExpression token(R"([MmLlHhVvZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    std::vector<std::vector<QPointF>> paths;
    QChar command;
    QPointF at, start;
    std::vector<double> numbers;
    auto flush = [&] {
        const bool relative = command.isLower();
        const QChar c = command.toUpper();
        size_t i = 0;
        while (i < numbers.size()) {
            if (c == 'M' || c == 'L') {
                if (i + 1 >= numbers.size())
                    break;
                const QPointF p(numbers[i], numbers[i + 1]);
                at = relative ? at + p : p;
                i += 2;
                if (c == 'M' && i == 2) {
                    paths.push_back({at});
                    start = at;
                } else {
                    paths.back().push_back(at);
                }
            } else if (c == 'H') {
                at.setX(relative ? at.x() + numbers[i] : numbers[i]);
                paths.back().push_back(at);
                ++i;
            } else if (c == 'V') {
                at.setY(relative ? at.y() + numbers[i] : numbers[i]);
                paths.back().push_back(at);
                ++i;
            } else {
                break;
            }
        }
        if (c == 'Z') {
            paths.back().push_back(start);
            at = start;
        }
        numbers.clear();
    };
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const QString t = it.next().captured();
        if (t[0].isLetter()) {
            if (!command.isNull())
                flush();
            command = t[0];
        } else {
            numbers.push_back(t.toDouble());
            const qsizetype dot = t.indexOf('.');
            if (dot >= 0)
                maxDecimals = std::max(maxDecimals, static_cast<int>(t.size() - dot - 1));
        }
    }
    if (!command.isNull())
        flush();
    return paths;
}

SvgFile ReadSvg(const QString& path)
{
    SvgFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.Error = "cannot open the file";
        return file;
    }
    const QString inkscape = "http://www.inkscape.org/namespaces/inkscape";
    QXmlStreamReader xml(&f);
    SvgLayer* layer = nullptr;
    while (!xml.atEnd()) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g")) {
            layer = nullptr;
            continue;
        }
        if (type != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const auto name = xml.name();
        if (name == QLatin1String("svg")) {
            file.Width = a.value("width").toString().toStdString();
            file.Height = a.value("height").toString().toStdString();
            file.ViewBox = a.value("viewBox").toString().toStdString();
        } else if (name == QLatin1String("rect")) {
            ++file.Rects;
        } else if (name == QLatin1String("g")) {
            file.Layers.push_back({a.value(inkscape, "groupmode").toString().toStdString(),
                                   a.value(inkscape, "label").toString().toStdString(),
                                   a.value("stroke").toString().toStdString(), {}, {}, {}});
            layer = &file.Layers.back();
        } else if (name == QLatin1String("path") && layer) {
            auto paths = Subpaths(a.value("d").toString(), file.MaxDecimals);
            if (a.value("stroke") == QLatin1String("none")) {
                layer->SquareFill = a.value("fill").toString().toStdString();
                for (const auto& p : paths)
                    layer->Squares.push_back(p.front());
            } else {
                for (auto& p : paths)
                    layer->Lines.push_back(std::move(p));
            }
        }
    }
    file.Parsed = !xml.hasError();
    if (xml.hasError())
        file.Error = xml.errorString().toStdString();
    return file;
}

std::uint32_t WordOfLabel(const std::string& label) { return 0xFF000000u | std::stoul(label.substr(1), nullptr, 16); }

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
constexpr std::uint32_t kUntouched = 0xFFFF00FF;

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

// ---- Comparing ----------------------------------------------------------------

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

// Whether `image` has `word` within one pixel of (x, y).
bool HasNear(const PictureCopy& image, int x, int y, std::uint32_t word)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.Width && ny < image.Height && image.At(nx, ny) == word)
                return true;
        }
    return false;
}

struct Comparison {
    long CurvePixels = 0;
    long PictureUnmatched = 0;    // lit in the picture, not near in the rendering
    long RenderingUnmatched = 0;  // lit in the rendering, not near in the picture
    long BackgroundWrong = 0;     // away from the curves, not the picture's colour
    std::string FirstProblem;
};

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
double DistanceToPixel(QPointF p, int x, int y)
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

// ---- The cases ----------------------------------------------------------------

struct SvgCase {
    const char* Name;
    const char* FileName;
    // What the user does before saving; returns the background's fills.
    std::function<std::vector<Fill>(PictureSaveSvgTest&)> Draw;
    long MinCurvePixels;  // the picture shows at least this many
    bool SavesItself = false;  // Draw saves both files, in the middle of a drawing
};

void PrintTo(const SvgCase& c, std::ostream* out) { *out << c.Name; }

}  // namespace

class PictureSaveSvgTest : public PictureCommandsTest, public ::testing::WithParamInterface<SvgCase> {
public:
    // For the cases' own steps.
    using PictureCommandsTest::actionRan;
    using PictureCommandsTest::InTheMiddleOfThePlottingPass;
    using PictureCommandsTest::UseLiveDrawing;
    using MainWindowTest::Click;
    using MainWindowTest::ClickWidget;
    using MainWindowTest::Type;
    using PictureCommandsTest::SelectRow;
    using PictureCommandsTest::SaveAs;
    using PictureCommandsTest::dir;
    using MainWindowTest::form;

    std::uint32_t RowWord(int row) { return PixelWordOf(ColorToRGB(form->clbColor->Colors(row))); }
    QRect Whole() { return QRect(0, 0, Picture().Width(), Picture().Height()); }

    // Clears the picture to teal, so that black shows where a change of
    // size adds area.
    std::vector<Fill> ClearToTeal()
    {
        SelectRow(form->clbColor, kRowTeal);
        Click(form->Button4);
        return {{Whole(), RowWord(kRowTeal)}};
    }
    void FixedRed()
    {
        SelectRow(form->clbVGColor, kRowRed);
        Click(form->cbxVBAutoColor);
        EXPECT_FALSE(form->cbxVBAutoColor->Checked());
    }
    void Draw(const std::string& R, const std::string& r, const std::string& d)
    {
        Type(form->lbeRBigCircle, R);
        Type(form->lbeRSmallCircle, r);
        Type(form->lbeDistanzInSmallCircle, d);
        Click(form->Button3);
    }
    // The scroll box's client area made this much larger.
    void GrowWindow(int dw, int dh)
    {
        QWidget* window = form->Handle();
        ResizeWindow(window->width() + dw, window->height() + dh);
    }
};

// The file is SVG 1.1 on a canvas of the picture's size; each layer is an
// Inkscape layer labelled with its colour, which its lines are stroked
// with; the two renderers each draw the picture; every line's points lie
// in pixels of its layer's colour and the lines stay near them; squares
// stand on pixels of their colour.
TEST_P(PictureSaveSvgTest, RenderersDrawThePictureFromTheFile)
{
    const SvgCase& c = GetParam();
    const std::vector<Fill> fills = c.Draw(*this);
    ASSERT_FALSE(form->Busy());
    const QString svgPath = dir.filePath(c.FileName), pngPath = dir.filePath("bild.png");
    if (!c.SavesItself) {
        SaveAs(svgPath);
        SaveAs(pngPath);
    }
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    QStringList names{"bild.png", c.FileName};
    names.sort();
    EXPECT_EQ(Entries(dir.path()), names);
    const QImage png(pngPath);
    ASSERT_FALSE(png.isNull());
    const PictureCopy picture = CopyOfImage(png);
    if (!c.SavesItself) {
        ASSERT_TRUE(picture.Words == CopyOfPicture().Words);
    }
    const Background background(picture.Width, picture.Height, fills);

    // The file's structure.
    const SvgFile svg = ReadSvg(svgPath);
    ASSERT_TRUE(svg.Parsed) << svg.Error;
    EXPECT_TRUE(ReadAll(svgPath).startsWith("<?xml"));
    EXPECT_EQ(svg.Width, std::to_string(picture.Width));
    EXPECT_EQ(svg.Height, std::to_string(picture.Height));
    EXPECT_EQ(svg.ViewBox, "0 0 " + std::to_string(picture.Width) + " " + std::to_string(picture.Height));
    EXPECT_GE(svg.Rects, 1) << "the background";
    EXPECT_LE(svg.MaxDecimals, 2);
    std::set<std::uint32_t> curveColors, layerColors;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (picture.At(x, y) != background.At(x, y))
                curveColors.insert(picture.At(x, y));
    long badVertices = 0, strayLines = 0, badSquares = 0;
    double farthest = 0;
    // Pixels of each colour that the file's lines and squares reach, within
    // 0.1 pixel: every curve pixel of the picture must be among them.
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
        EXPECT_EQ(layer.GroupMode, "layer");
        ASSERT_TRUE(QRegularExpression("^#[0-9a-f]{6}$").match(QString::fromStdString(layer.Label)).hasMatch())
            << layer.Label;
        EXPECT_EQ(layer.Stroke, layer.Label);
        if (!layer.Squares.empty()) {
            EXPECT_EQ(layer.SquareFill, layer.Label);
        }
        const std::uint32_t word = WordOfLabel(layer.Label);
        EXPECT_TRUE(layerColors.insert(word).second) << "one layer per colour: " << layer.Label;
        EXPECT_FALSE(layer.Lines.empty() && layer.Squares.empty()) << "an empty layer " << layer.Label;
        for (const auto& line : layer.Lines) {
            for (const QPointF& p : line)
                badVertices += DistanceToColor(picture, p, word) > 0.01;
            for (size_t i = 1; i < line.size(); ++i) {
                const QPointF a = line[i - 1], b = line[i];
                const int samples = 1 + static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 0.05);
                for (int k = 0; k <= samples; ++k) {
                    reach(a + (b - a) * (double(k) / samples), word);
                    const double d = DistanceToColor(picture, a + (b - a) * (double(k) / samples), word);
                    farthest = std::max(farthest, d);
                    strayLines += d > 0.61;
                }
            }
        }
        for (const QPointF& p : layer.Squares) {
            const int x = static_cast<int>(p.x()), y = static_cast<int>(p.y());
            badSquares += p != QPointF(x, y) || x < 0 || y < 0 || x >= picture.Width || y >= picture.Height ||
                          picture.At(x, y) != word;
            reach(p + QPointF(0.5, 0.5), word);
        }
    }
    EXPECT_EQ(badVertices, 0) << "points of lines outside the pixels of their colour";
    EXPECT_EQ(strayLines, 0) << "line samples farther than 0.61 from their colour's pixels; farthest " << farthest;
    EXPECT_EQ(badSquares, 0) << "squares not on a pixel of their colour";
    long unreached = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (picture.At(x, y) != background.At(x, y))
                unreached += !reached.count((static_cast<std::uint64_t>(y * picture.Width + x) << 32) | picture.At(x, y));
    EXPECT_EQ(unreached, 0) << "curve pixels that no line or square of their colour reaches";
    // Every colour a curve shows has its layer; a layer of another colour
    // draws a curve in a background colour.
    for (std::uint32_t word : curveColors)
        EXPECT_TRUE(layerColors.count(word)) << "no layer for " << std::hex << word;
    for (std::uint32_t word : layerColors)
        EXPECT_TRUE(curveColors.count(word) || std::count(background.Words.begin(), background.Words.end(), word))
            << "a layer of a colour the picture does not show: " << std::hex << word;

    // The renderers' drawings.
    const QSize size(picture.Width, picture.Height);
    std::string rsvgError;
    const QImage byRsvg = RenderWithRsvg(svgPath, size, rsvgError);
    const QImage byQt = RenderWithQt(svgPath, size);
    ASSERT_FALSE(byQt.isNull()) << "Qt cannot read the file";
    for (const auto& [name, image] : {std::pair{"rsvg-convert", byRsvg}, std::pair{"Qt", byQt}}) {
        SCOPED_TRACE(name);
        if (image.isNull()) {
            ADD_FAILURE() << rsvgError;
            continue;
        }
        ASSERT_EQ(image.size(), size);
        const Comparison cmp = Compare(picture, CopyOfImage(image), background);
        EXPECT_GE(cmp.CurvePixels, c.MinCurvePixels);
        // Where curves of two colours touch, a line of the layer drawn later
        // may cover a lone pixel of the other colour: a stroke one pixel
        // wide through a point near its pixel's edge reaches the centre of
        // the pixel beside it. A few such pixels among many curves: at most
        // one in 5000, measured 31 of 337,212 (ten generator rounds) and 8
        // of 130,811; none where fewer curves meet.
        EXPECT_LE(cmp.PictureUnmatched, cmp.CurvePixels / 5000) << cmp.CurvePixels << " curve pixels; " << cmp.FirstProblem;
        std::printf("%s: %ld curve pixels, %ld without their colour nearby\n", name, cmp.CurvePixels,
                    cmp.PictureUnmatched);
        EXPECT_EQ(cmp.RenderingUnmatched, 0) << cmp.FirstProblem;
        EXPECT_EQ(cmp.BackgroundWrong, 0) << cmp.FirstProblem;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureSaveSvgTest,
    ::testing::Values(
        SvgCase{"StartUp", "bild.svg", [](PictureSaveSvgTest&) { return std::vector<Fill>{}; }, 4000},
        SvgCase{"SecondCurveInFixedRed", "Bild.SVG",
                [](PictureSaveSvgTest& t) {
                    t.FixedRed();
                    t.Draw("333", "71", "90");
                    return std::vector<Fill>{};
                },
                5000},
        SvgCase{"ClearDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    auto fills = t.ClearToTeal();
                    t.UseLiveDrawing();
                    t.InTheMiddleOfThePlottingPass([&t] { t.Click(t.form->Button4); });
                    t.Click(t.form->Button3);
                    EXPECT_TRUE(t.actionRan);
                    return fills;
                },
                1000},
        SvgCase{"KindChangedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    // With d = r both kinds start at the same pixel, so the
                    // epitrochoid closes there too and the pass ends.
                    t.UseLiveDrawing();
                    t.Type(t.form->lbeDistanzInSmallCircle, "120");
                    t.InTheMiddleOfThePlottingPass([&t] { t.ClickWidget(t.form->rgrKind->ItemButton(1)); });
                    t.Click(t.form->Button3);
                    EXPECT_TRUE(t.actionRan);
                    EXPECT_EQ(t.form->rgrKind->ItemIndex(), 1);
                    return std::vector<Fill>{};
                },
                5000},
        SvgCase{"ColourChangedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.SelectRow(t.form->clbVGColor, kRowRed);
                    t.UseLiveDrawing();
                    t.InTheMiddleOfThePlottingPass([&t] { t.Click(t.form->cbxVBAutoColor); });
                    t.Click(t.form->Button3);
                    EXPECT_TRUE(t.actionRan);
                    EXPECT_FALSE(t.form->cbxVBAutoColor->Checked());
                    return std::vector<Fill>{};
                },
                4000},
        // Both files saved in the middle of a live drawing: the part drawn so far.
        SvgCase{"SavedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->Button4);
                    t.UseLiveDrawing();
                    t.Click(t.form->Button4);
                    const QString svg = t.dir.filePath("bild.svg"), png = t.dir.filePath("bild.png");
                    t.InTheMiddleOfThePlottingPass([&] {
                        t.SaveAs(svg);
                        t.SaveAs(png);
                    });
                    t.Click(t.form->Button3);
                    EXPECT_TRUE(t.actionRan);
                    return std::vector<Fill>{{t.Whole(), t.RowWord(0)}};
                },
                1000, true},
        SvgCase{"WindowEnlargedBetweenTwoDrawings", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    auto fills = t.ClearToTeal();
                    t.Click(t.form->Button3);
                    t.GrowWindow(300, 200);
                    t.Draw("150", "50", "120");
                    return fills;  // the new area stays black
                },
                5000},
        SvgCase{"WindowMadeSmallerAndLargerAgain", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.ClearToTeal();
                    t.Click(t.form->Button3);
                    t.GrowWindow(-700, -150);
                    t.Draw("100", "30", "25");
                    const QRect small = t.Whole();
                    t.GrowWindow(700, 150);
                    t.Draw("333", "71", "90");
                    return std::vector<Fill>{{small, t.RowWord(kRowTeal)}};
                },
                5000},
        // x starts at 2^32 - 3 + 3 and stays near it: its low 32 bits put
        // the curve, a cycloid, beside the centre.
        SvgCase{"ThroughThe32BitWrapAround", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->Button4);
                    t.Draw("4294967296", "3", "3");
                    return std::vector<Fill>{{t.Whole(), t.RowWord(0)}};
                },
                400},
        SvgCase{"WorstCase", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->Button4);
                    t.Draw("10000000", "3", "3");
                    return std::vector<Fill>{{t.Whole(), t.RowWord(0)}};
                },
                0},
        // A wheel far larger than the fixed circle: the pen moves about
        // five pixels a step, so no two plotted steps are neighbours.
        SvgCase{"JumpsBetweenSteps", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->Button4);
                    t.Click(t.form->cbxImpossible);
                    t.FixedRed();
                    t.Draw("30", "390", "10");
                    return std::vector<Fill>{{t.Whole(), t.RowWord(0)}};
                },
                1000},
        SvgCase{"GeneratorForTenRounds", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    int sleeps = 0;
                    SetTickCountFunction([] { return std::uint64_t{4711}; });
                    SetSleepFunction([&](std::uint32_t) {
                        if (++sleeps == 9 * 50 + 1)  // the wait after the tenth curve
                            t.Click(t.form->Button2);
                    });
                    t.Click(t.form->Button1);
                    EXPECT_EQ(sleeps, 9 * 50 + 1);
                    return std::vector<Fill>{};
                },
                5000}),
    [](const auto& info) { return std::string(info.param.Name); });

// The worst case, a curve that never comes near the picture, costs nothing
// in the file; the start-up picture's file stays small.
TEST_F(PictureCommandsTest, SvgFileSizes)
{
    const QString startUp = dir.filePath("start.svg"), far = dir.filePath("far.svg");
    SaveAs(startUp);
    Click(form->Button4);
    Type(form->lbeRBigCircle, "10000000");
    Type(form->lbeRSmallCircle, "3");
    Type(form->lbeDistanzInSmallCircle, "3");
    Click(form->Button3);
    ASSERT_TRUE(form->LastTrace().Finished);
    SaveAs(far);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    EXPECT_LT(ReadAll(startUp).size(), 1024 * 1024);
    EXPECT_GT(ReadAll(startUp).size(), 10000);
    const QByteArray farText = ReadAll(far);
    EXPECT_LT(farText.size(), 1000) << farText.toStdString();
    EXPECT_FALSE(farText.contains("<g ")) << "no layer";
}

// A failed svg save says so, and an existing file keeps every byte.
struct SvgFailCase {
    const char* Name;
    bool NoRoom;  // else: the target is a folder
};

class PictureSaveSvgFailureTest : public PictureCommandsTest, public ::testing::WithParamInterface<SvgFailCase> {};

TEST_P(PictureSaveSvgFailureTest, SaysItCouldNotSaveAndLosesNothing)
{
    const QByteArray old("an older file, to keep byte for byte\n");
    QString target = dir.filePath("bild.svg");
    if (GetParam().NoRoom) {
        WriteAll(target, old);
        struct rlimit limit{}, before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        limit = before;
        limit.rlim_cur = 4096;  // the start-up picture's file is larger
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        SaveAs(target);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_EQ(Entries(dir.path()), QStringList{"bild.svg"});
    } else {
        target = dir.filePath("ordner.svg");
        ASSERT_TRUE(QDir().mkpath(target));
        SaveAs(target);
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(Entries(dir.path()), QStringList{"ordner.svg"});
    }
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kSaveFailed});
    EXPECT_TRUE(seam.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, PictureSaveSvgFailureTest,
                         ::testing::Values(SvgFailCase{"NoRoomForTheWholeFile", true},
                                           SvgFailCase{"TargetIsAFolder", false}),
                         [](const auto& info) { return std::string(info.param.Name); });
