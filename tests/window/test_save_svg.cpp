// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik speichern" with a name ending in .svg, through the real window:
// the file holds the picture as vectors made for printing and plotting, a
// locked background layer "%Hintergrund" with every fill, and above it one
// Inkscape layer per curve in drawing order, numbered and named after the
// curve, holding whole strokes: one per colour run, each run starting where
// the one before it ended.
//
// Two renderers that share no code with the program or with each other,
// librsvg's rsvg-convert and Qt's own SVG renderer, draw the file crisp at
// the picture's size, and each drawing is compared with the picture saved as
// PNG (see SvgRendering.h). The strokes are checked against the picture
// too: each point lies in a pixel of its colour, no stroke strays from those
// pixels, and every curve pixel is reached by a stroke of its colour.

#include "SvgFiles.h"
#include "SvgRendering.h"
#include "SvgChecks.h"
#include "CurveSteps.h"

#include <QDir>
#include <QRadioButton>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

class PictureSaveSvgTest;

namespace {

// What a case leaves: the background's fills, and the labels its curve
// layers must have, bottom to top.
struct Expected {
    std::vector<Fill> Fills;
    std::vector<std::string> Labels;
};

struct SvgCase {
    const char* Name;
    const char* FileName;
    // What the user does before saving.
    std::function<Expected(PictureSaveSvgTest&)> Draw;
    long MinCurvePixels;  // the picture shows at least this many
    bool SavesItself = false;  // Draw saves both files, in the middle of a drawing
    bool OpenInInkscape = false;  // slow to start: a few cases only
    double MaxSizeOverPng = 0;  // the file at most this many times the PNG's size
};

void PrintTo(const SvgCase& c, std::ostream* out) { *out << c.Name; }

// Where the picture's curves are, and a pixel around.
QRect CurveArea(const PictureCopy& picture, const Background& background)
{
    QRect area;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (picture.At(x, y) != background.At(x, y))
                area |= QRect(x - 1, y - 1, 3, 3);
    return area.intersected(QRect(0, 0, picture.Width, picture.Height));
}

// Inkscape's export, sampled at the pixels' centres, against the picture:
// as for a crisp renderer, but for samples where a stroke's edge passes
// through the subpixel, which blend the colours on either side: they lie
// within half a subpixel's diagonal (1/18 * sqrt 2) of an edge, or a bit
// more where Inkscape draws a round join as a polygon.
void ExpectInkscapeDrawsThePicture(const SvgFile& svg, const QString& svgPath, const PictureCopy& picture,
                                   const Background& background)
{
    const QRect area = CurveArea(picture, background);
    std::string error;
    const QImage samples = RenderWithInkscape(svgPath, area, QFileInfo(svgPath).path(), error);
    ASSERT_FALSE(samples.isNull()) << error;
    PictureCopy rendering = picture;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            rendering.Words[static_cast<size_t>(y + area.top()) * rendering.Width + x + area.left()] =
                samples.pixel(x, y) | 0xFF000000u;
    const Comparison cmp = Compare(picture, rendering, background);
    EXPECT_GE(cmp.CurvePixels, 1000);
    // Measured: 1 of 4,105 (the start-up curve), 2 of 5,088.
    EXPECT_LE(cmp.PictureUnmatched, cmp.CurvePixels / 1000) << cmp.FirstProblem;
    EXPECT_EQ(cmp.BackgroundWrong, 0) << cmp.FirstProblem;
    long farFromEdges = 0;
    for (const QPoint& p : cmp.RenderingUnmatchedAt)
        farFromEdges += DistanceToStrokeEdge(svg, QPointF(p.x() + 0.5, p.y() + 0.5)) > 0.09;
    EXPECT_EQ(farFromEdges, 0) << cmp.RenderingUnmatched << " samples of no colour near them in the picture";
    std::printf("Inkscape: %ld curve pixels, %ld without their colour nearby, %ld blends at a stroke's edge\n",
                cmp.CurvePixels, cmp.PictureUnmatched, cmp.RenderingUnmatched);
}

}  // namespace

class PictureSaveSvgTest : public PictureCommandsTest, public ::testing::WithParamInterface<SvgCase> {
public:
    // For the cases' own steps.
    using PictureCommandsTest::actionRan;
    using PictureCommandsTest::InTheMiddleOfThePlottingPass;
    using PictureCommandsTest::UseLiveDrawing;
    using MainWindowTest::Click;
    using MainWindowTest::KindButton;
    using MainWindowTest::KindIndex;
    using MainWindowTest::Type;
    using PictureCommandsTest::SelectRow;
    using PictureCommandsTest::SaveAs;
    using PictureCommandsTest::dir;
    using MainWindowTest::form;

    std::uint32_t RowWord(int row) { return PixelWordOf(ColorToRGB(form->backgroundColorList->colorAt(row))); }
    QRect Whole() { return QRect(0, 0, Picture().Width(), Picture().Height()); }

    // Clears the picture to teal, so that black shows where a change of
    // size adds area.
    std::vector<Fill> ClearToTeal()
    {
        SelectRow(form->backgroundColorList, kRowTeal);
        Click(form->clearButton);
        return {{Whole(), RowWord(kRowTeal)}};
    }
    void FixedRed()
    {
        SelectRow(form->penColorList, kRowRed);
        Click(form->autoPenColorBox);
        EXPECT_FALSE(form->autoPenColorBox->isChecked());
    }
    void Draw(const std::string& R, const std::string& r, const std::string& d)
    {
        Type(form->bigRadiusEdit, R);
        Type(form->smallRadiusEdit, r);
        Type(form->penDistanceEdit, d);
        Click(form->drawButton);
    }
    // The scroll box's client area made this much larger.
    void GrowWindow(int dw, int dh)
    {
        QWidget* window = form;
        ResizeWindow(window->width() + dw, window->height() + dh);
    }
};

// The file is SVG 1.1 on a canvas of the picture's size; its layers are the
// background, locked, with every fill and nothing else, then one layer per
// curve with the expected label, holding strokes only; the strokes lie on
// the pixels of their colours; the two renderers each draw the picture.
TEST_P(PictureSaveSvgTest, RenderersDrawThePictureFromTheFile)
{
    const SvgCase& c = GetParam();
    const Expected expected = c.Draw(*this);
    ASSERT_FALSE(form->isDrawing());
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
    const Background background(picture.Width, picture.Height, expected.Fills);

    // The file's structure.
    const SvgFile svg = ReadSvg(svgPath);
    ASSERT_TRUE(svg.Parsed) << svg.Error;
    EXPECT_TRUE(ReadAll(svgPath).startsWith("<?xml"));
    EXPECT_EQ(svg.Version, "1.1");
    EXPECT_EQ(svg.Width, std::to_string(picture.Width));
    EXPECT_EQ(svg.Height, std::to_string(picture.Height));
    EXPECT_EQ(svg.ViewBox, "0 0 " + std::to_string(picture.Width) + " " + std::to_string(picture.Height));
    for (const char* ns : {"inkscape=http://www.inkscape.org/namespaces/inkscape",
                           "sodipodi=http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"})
        EXPECT_EQ(std::count(svg.Namespaces.begin(), svg.Namespaces.end(), ns), 1) << ns;
    EXPECT_EQ(svg.ElementsOutsideLayers, 0);
    EXPECT_LE(svg.MaxDecimals, 2);
    ExpectLayers(svg, expected.Labels);
    // The start-up curve, alone: each colour run joined to the next, so the
    // pen lifts only where the curve crosses itself and the later colour
    // hides the earlier (measured: 34 pixels of travel for 4,573 drawn).
    if (std::string(c.Name) == "StartUp") {
        const PenFigures pen = PenFiguresOf(svg.Layers.back());
        EXPECT_GT(pen.Joined, pen.Strokes * 9 / 10);
        EXPECT_LT(pen.PenUp, pen.PenDown / 50) << pen.PenDown;
    }
    // No travel from scattered strokes: in each layer the pen crosses only
    // what the file leaves out, as the curve's own steps tell.
    if (!c.SavesItself)
        ExpectPenUpWithin(svg, curvesteps::PenUpAllowances(Picture()));
    if (c.MaxSizeOverPng > 0) {
        EXPECT_LE(static_cast<double>(QFileInfo(svgPath).size()), c.MaxSizeOverPng * QFileInfo(pngPath).size());
    }
    // Inkscape finds the same layers, and no other.
    if (c.OpenInInkscape) {
        std::string error;
        const QStringList found = InkscapeLayers(svgPath, dir.path(), error);
        EXPECT_TRUE(error.empty()) << error;
        QStringList ids;
        for (const SvgLayer& layer : svg.Layers)
            ids << QString::fromStdString(layer.Id);
        EXPECT_EQ(found, ids);
        EXPECT_EQ(ids.size(), static_cast<qsizetype>(expected.Labels.size() + 1));
        ExpectInkscapeDrawsThePicture(svg, svgPath, picture, background);
    }
    const StrokeCheck strokes = CheckStrokes(svg, picture, background);
    EXPECT_EQ(strokes.BadVertices, 0) << "points of strokes outside the pixels of their colour; " << strokes.FirstBad;
    EXPECT_EQ(strokes.StraySamples, 0) << "stroke samples farther than 0.61 from their colour's pixels; farthest "
                                       << strokes.Farthest;
    EXPECT_EQ(strokes.Unreached, 0) << "curve pixels that no stroke of their colour reaches";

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
        // A stroke drawn later may cover a lone pixel of another colour
        // beside it where it crosses close by: one in 5000 at most.
        // Measured: none of 4,105 (the start-up curve), 2 (rsvg-convert) and
        // 1 (Qt) of 130,811, 18 and 16 of 337,212 (ten generator rounds).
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
        SvgCase{"StartUp", "bild.svg", [](PictureSaveSvgTest&) { return Expected{{}, {"1 Hypotrochoide R=280 r=120 d=75"}}; }, 4000, false, true},
        SvgCase{"SecondCurveInFixedRed", "Bild.SVG",
                [](PictureSaveSvgTest& t) {
                    t.FixedRed();
                    t.Draw("333", "71", "90");  // d is cut back to r
                    return Expected{{}, {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=280 r=120 d=75", "3 Hypotrochoide R=280 r=120 d=75", "4 Hypotrochoide R=333 r=71 d=71"}};
                },
                5000},
        SvgCase{"ClearDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    auto fills = t.ClearToTeal();
                    t.UseLiveDrawing();
                    t.InTheMiddleOfThePlottingPass([&t] { t.Click(t.form->clearButton); });
                    t.Click(t.form->drawButton);
                    EXPECT_TRUE(t.actionRan);
                    return Expected{fills, {"1 Hypotrochoide R=280 r=120 d=75"}};  // what remains of the live drawing
                },
                1000, false, true},
        SvgCase{"KindChangedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    // With d = r both kinds start at the same pixel, so the
                    // epitrochoid closes there too and the pass ends.
                    t.UseLiveDrawing();
                    t.Type(t.form->penDistanceEdit, "120");
                    t.InTheMiddleOfThePlottingPass([&t] { t.Click(t.KindButton(1)); });
                    t.Click(t.form->drawButton);
                    EXPECT_TRUE(t.actionRan);
                    EXPECT_EQ(t.KindIndex(), 1);
                    return Expected{{}, {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=280 r=280 d=75",
                                         "3 Hypotrochoide/Epitrochoide R=280 r=120 d=120"}};
                },
                5000},
        SvgCase{"ColourChangedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.SelectRow(t.form->penColorList, kRowRed);
                    t.UseLiveDrawing();
                    t.InTheMiddleOfThePlottingPass([&t] { t.Click(t.form->autoPenColorBox); });
                    t.Click(t.form->drawButton);
                    EXPECT_TRUE(t.actionRan);
                    EXPECT_FALSE(t.form->autoPenColorBox->isChecked());
                    return Expected{{}, {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=280 r=120 d=75", "3 Hypotrochoide R=280 r=280 d=75",
                                         "4 Hypotrochoide R=280 r=120 d=75"}};
                },
                4000},
        // Both files saved in the middle of a live drawing: the part drawn so far.
        SvgCase{"SavedDuringALiveDrawing", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->clearButton);
                    t.UseLiveDrawing();
                    t.Click(t.form->clearButton);
                    const QString svg = t.dir.filePath("bild.svg"), png = t.dir.filePath("bild.png");
                    t.InTheMiddleOfThePlottingPass([&] {
                        t.SaveAs(svg);
                        t.SaveAs(png);
                    });
                    t.Click(t.form->drawButton);
                    EXPECT_TRUE(t.actionRan);
                    return Expected{{{t.Whole(), t.RowWord(0)}}, {"1 Hypotrochoide R=280 r=120 d=75"}};
                },
                1000, true},
        SvgCase{"WindowEnlargedBetweenTwoDrawings", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    auto fills = t.ClearToTeal();
                    t.Click(t.form->drawButton);
                    t.GrowWindow(300, 200);
                    t.Draw("150", "50", "120");
                    // The new area stays black.
                    return Expected{fills, {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=150 r=50 d=50"}};
                },
                5000, false, true},
        SvgCase{"WindowMadeSmallerAndLargerAgain", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.ClearToTeal();
                    t.Click(t.form->drawButton);
                    t.GrowWindow(-700, -150);
                    t.Draw("100", "30", "25");
                    const QRect small = t.Whole();
                    t.GrowWindow(700, 150);
                    t.Draw("333", "71", "90");
                    return Expected{{{small, t.RowWord(kRowTeal)}},
                                    {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=100 r=30 d=25", "3 Hypotrochoide R=333 r=71 d=71"}};
                },
                5000},
        // x starts at 2^32 - 3 + 3 and stays near it: its low 32 bits put
        // the curve, a cycloid, beside the centre.
        SvgCase{"ThroughThe32BitWrapAround", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->clearButton);
                    t.Draw("4294967296", "3", "3");
                    return Expected{{{t.Whole(), t.RowWord(0)}}, {"1 Hypotrochoide R=4294967296 r=3 d=3"}};
                },
                400},
        SvgCase{"WorstCase", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->clearButton);
                    t.Draw("10000000", "3", "3");
                    return Expected{{{t.Whole(), t.RowWord(0)}}, {"1 Hypotrochoide R=10000000 r=3 d=3"}};
                },
                0},
        // A wheel far larger than the fixed circle: the pen moves about
        // five pixels a step, so no two plotted steps are neighbours.
        SvgCase{"JumpsBetweenSteps", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    t.Click(t.form->clearButton);
                    t.Click(t.form->impossibleValuesBox);
                    t.FixedRed();
                    t.Draw("30", "390", "10");
                    return Expected{{{t.Whole(), t.RowWord(0)}}, {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=280 r=120 d=75", "3 Hypotrochoide R=30 r=390 d=10"}};
                },
                1000},
        SvgCase{"GeneratorForTenRounds", "bild.svg",
                [](PictureSaveSvgTest& t) {
                    int sleeps = 0;
                    SetTickCountFunction([] { return std::uint64_t{4711}; });
                    SetSleepFunction([&](std::uint32_t) {
                        if (++sleeps == 9 * 50 + 1)  // the wait after the tenth curve
                            t.Click(t.form->stopGeneratorButton);
                    });
                    t.Click(t.form->startGeneratorButton);
                    EXPECT_EQ(sleeps, 9 * 50 + 1);
                    return Expected{{},
                                    {"1 Hypotrochoide R=280 r=120 d=75", "2 Hypotrochoide R=400 r=324 d=29", "3 Hypotrochoide R=400 r=257 d=204",
                                     "4 Hypotrochoide R=400 r=377 d=285", "5 Hypotrochoide R=400 r=313 d=14",
                                     "6 Hypotrochoide R=400 r=336 d=52", "7 Hypotrochoide R=400 r=5 d=5",
                                     "8 Hypotrochoide R=400 r=114 d=91", "9 Hypotrochoide R=400 r=104 d=21",
                                     "10 Hypotrochoide R=400 r=332 d=28", "11 Hypotrochoide R=400 r=55 d=20"}};
                },
                // An element per colour run that shows: measured 4.47 times.
                5000, false, false, 4.6}),
    [](const auto& info) { return std::string(info.param.Name); });

// The worst case, a curve that never comes near the picture, costs nothing
// in the file but its empty layer; the start-up picture's file stays small.
TEST_F(PictureCommandsTest, SvgFileSizes)
{
    const QString startUp = dir.filePath("start.svg"), far = dir.filePath("far.svg");
    SaveAs(startUp);
    Click(form->clearButton);
    Type(form->bigRadiusEdit, "10000000");
    Type(form->smallRadiusEdit, "3");
    Type(form->penDistanceEdit, "3");
    Click(form->drawButton);
    ASSERT_TRUE(form->lastTrace().Finished);
    SaveAs(far);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    // An element per colour run, 3,509 runs: measured 178,407 bytes.
    EXPECT_LE(ReadAll(startUp).size(), 185000);
    EXPECT_GT(ReadAll(startUp).size(), 10000);
    const QByteArray farText = ReadAll(far);
    EXPECT_LT(farText.size(), 1000) << farText.toStdString();
    EXPECT_EQ(farText.count("<g "), 2) << "the background and the curve's layer";
    EXPECT_FALSE(farText.contains("<path")) << "no stroke";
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
        ASSERT_TRUE(SaveAsWithRoomFor(target, 4096));  // the start-up picture's file is larger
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
