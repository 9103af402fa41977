// SPDX-License-Identifier: GPL-3.0-or-later

// The drawing command, driven through the real window: the fields a user
// types into, the buttons a user clicks, and the picture that comes out.

#include "DrawingTest.h"
#include "Fixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

TEST_F(DrawingTest, StartUpCurveClosesAfter43964StepsInEachPass)
{
    const trace::TTraceStats& trace = form->lastTrace();
    EXPECT_EQ(trace.Steps[0], kStartUpSteps);
    EXPECT_EQ(trace.Steps[1], kStartUpSteps);
    EXPECT_TRUE(trace.Finished);
    EXPECT_EQ(trace.Interval, 7.230921052631579);  // 43964 / 1520 / 4
    EXPECT_FALSE(form->isDrawing());
    EXPECT_TRUE(form->pictureView->isPictureVisible());
    ExpectSizedAndScrolled();
    // The curve lies around the picture's centre, within R - r + d of it.
    TBitmap& bitmap = Picture();
    const int cx = bitmap.Width() / 2, cy = bitmap.Height() / 2;
    long inside = 0, outside = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Canvas().Pixel(x, y) != clBlack)
                (std::hypot(x - cx, y - cy) <= 236.0 ? inside : outside) += 1;
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(DrawingTest, RadiiAreCutBackUnlessImpossibleValuesAreAllowed)
{
    struct Case {
        const char* R;
        const char* r;
        const char* d;
        bool Impossible;
        const char* rAfter;
        const char* dAfter;
        bool WheelEqualsCircle;  // r = R exactly: 1000 steps a pass, nothing plotted
    };
    const Case cases[] = {
        {"100", "150", "120", false, "100", "100", true},
        {"100.5", "200", "50", false, "100", "50", true},   // written rounded, r unrounded
        {"101.5", "200", "50", false, "102", "50", true},
        {"100", "100.0", "100.0", false, "100.0", "100.0", true},  // equal values stay
        {"100.5", "200", "300", false, "100", "100", true},  // d cut back to the unrounded r
        {"100", "-50", "120", false, "-50", "-50", false},
        {"100", "-50", "-60", false, "-50", "-60", false},
        {"100", "150", "120", true, "150", "120", false},
        {"100", "50", "300", true, "50", "300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.R) + "/" + c.r + "/" + c.d + (c.Impossible ? " impossible" : ""));
        form->impossibleValuesBox->setChecked(c.Impossible);
        SetFields(c.R, c.r, c.d);
        ScrollTo(0, 0);
        const long litBefore = CountLitPixels(Picture());
        const int drawings = form->drawingsStarted();
        Start();
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_EQ(Text(form->bigRadiusEdit), c.R);
        EXPECT_EQ(Text(form->smallRadiusEdit), c.rAfter);
        EXPECT_EQ(Text(form->penDistanceEdit), c.dAfter);
        ExpectSizedAndScrolled();
        if (c.WheelEqualsCircle) {
            EXPECT_EQ(form->lastTrace().Steps[0], 1000);
            EXPECT_EQ(form->lastTrace().Steps[1], 1000);
            EXPECT_EQ(CountLitPixels(Picture()), litBefore);
        } else {
            EXPECT_GT(form->lastTrace().Steps[0], 1000);
            EXPECT_TRUE(form->lastTrace().Finished);
        }
    }
}

TEST_F(DrawingTest, ImpossibleValuesAreDrawnAsEntered)
{
    // The same texts give another curve once the cut-back is switched off.
    SetFields("100", "150", "120");
    Start();
    const std::int32_t clamped = form->lastTrace().Steps[0];
    EXPECT_EQ(clamped, 1000);
    SetFields("100", "150", "120");
    Click(form->impossibleValuesBox);
    ASSERT_TRUE(form->impossibleValuesBox->isChecked());
    const long litBefore = CountLitPixels(Picture());
    Start();
    EXPECT_EQ(Text(form->smallRadiusEdit), "150");
    EXPECT_EQ(Text(form->penDistanceEdit), "120");
    EXPECT_NE(form->lastTrace().Steps[0], clamped);
    EXPECT_GT(CountLitPixels(Picture()), litBefore);
}

TEST_F(DrawingTest, ATextThatIsNoNumberChangesNothing)
{
    struct Case {
        const char* R;
        const char* r;
        const char* d;
    };
    const Case cases[] = {
        {"abc", "5000", "6000"},
        {"", "5000", "6000"},
        {"100", "x", "500"},      // R is read, r is not a number: d is not cut back
        {"100", "150", ""},       // r > R, but d fails before anything is written
        {"1,000", "5000", "6000"},  // the thousands separator
        {"12 3", "1", "1"},
    };
    // A larger view, so that a sizing of the picture would show.
    ResizeWindow(1400, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.R + "\"/\"" + c.r + "\"/\"" + c.d + "\"");
        SetFields(c.R, c.r, c.d);
        ScrollTo(17, 9);
        const PictureCopy before = CopyOfPicture();
        const int drawings = form->drawingsStarted();
        Start();
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_FALSE(form->isDrawing());
        EXPECT_EQ(Text(form->bigRadiusEdit), c.R);
        EXPECT_EQ(Text(form->smallRadiusEdit), c.r);
        EXPECT_EQ(Text(form->penDistanceEdit), c.d);
        const PictureCopy after = CopyOfPicture();
        EXPECT_EQ(after.Width, before.Width);
        EXPECT_EQ(after.Height, before.Height);
        EXPECT_TRUE(after == before);
        EXPECT_EQ(HorzPosition(), 17);
        EXPECT_EQ(VertPosition(), 9);
        EXPECT_TRUE(form->pictureView->isPictureVisible());
    }
    // The next call draws normally.
    SetFields("280", "120", "75");
    Start();
    EXPECT_EQ(form->lastTrace().Steps[0], kStartUpSteps);
    ExpectSizedAndScrolled();
}

TEST_F(DrawingTest, ZeroFixedRadiusSizesThePictureAndPlotsNothing)
{
    ResizeWindow(1500, 800);
    ScrollTo(0, 0);
    const PictureCopy before = CopyOfPicture();
    SetFields("0", "120", "75");
    Start();
    EXPECT_EQ(Text(form->smallRadiusEdit), "0");
    EXPECT_EQ(Text(form->penDistanceEdit), "0");
    TBitmap& bitmap = Picture();
    EXPECT_EQ(bitmap.Width(), 2 * form->pictureView->clientWidth());
    EXPECT_EQ(bitmap.Height(), 2 * form->pictureView->clientHeight());
    ASSERT_GT(bitmap.Width(), before.Width);
    ASSERT_GT(bitmap.Height(), before.Height);
    long litOld = 0;
    for (int y = 0; y < before.Height; ++y)
        for (int x = 0; x < before.Width; ++x) {
            ASSERT_EQ(bitmap.Bits()[static_cast<size_t>(y) * bitmap.Width() + x] & 0xFFFFFF, before.Rgb(x, y))
                << x << "," << y;
            litOld += before.Rgb(x, y) != 0;
        }
    EXPECT_EQ(CountLitPixels(bitmap), litOld) << "nothing plotted, the added area black";
    EXPECT_EQ(form->lastTrace().Steps[0], 1) << "the error comes at the first step";
    EXPECT_EQ(form->lastTrace().Steps[1], 0);
    EXPECT_EQ(HorzPosition(), 0);
    EXPECT_EQ(VertPosition(), 0);
    EXPECT_TRUE(form->pictureView->isPictureVisible());
    EXPECT_FALSE(form->isDrawing());
}

TEST_F(DrawingTest, InfinityAndNotANumberEndTheDrawing)
{
    struct Case {
        const char* R;
        const char* r;
        const char* d;
        bool Impossible;
        bool Sized;            // the command got to sizing the picture
        std::int32_t Steps0;   // steps of the counting pass; -1: the tracer never ran
        const char* rAfter;
        bool Scrolled;         // the drawing ended normally
    };
    const Case cases[] = {
        {"inf", "120", "75", false, true, 1, "120", false},      // infinite coordinate
        {"-NaN", "120", "75", false, false, -1, "120", false},   // r > NaN is an invalid comparison
        {"280", "NaN", "75", false, false, -1, "NaN", false},
        {"280", "120", "nan", false, false, -1, "120", false},
        {"280", "INF", "75", false, true, 1000, "280", true},    // cut back to R before it does harm
        {"280", "120", "-Inf", false, true, 1, "120", false},
        {"-NaN", "120", "75", true, true, 1, "120", false},      // NaN reaches the tracer
        {"1e308", "-1e308", "-1e308", false, true, 1, "-1e308", false},  // R - r overflows
        {"1e300", "2e300", "0", false, false, -1, "2e300", false},  // R has no 64-bit whole number
    };
    int width = 1300;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.R) + "/" + c.r + "/" + c.d + (c.Impossible ? " impossible" : ""));
        form->impossibleValuesBox->setChecked(c.Impossible);
        SetFields("120", "120", "75");
        Start();  // a drawing with a known trace: 1000 steps
        ASSERT_EQ(form->lastTrace().Steps[0], 1000);
        ResizeWindow(width += 20, 650);  // a sizing of the picture would show
        ScrollTo(0, 0);
        const int oldWidth = Picture().Width();
        SetFields(c.R, c.r, c.d);
        Start();
        EXPECT_FALSE(form->isDrawing());
        EXPECT_TRUE(form->pictureView->isPictureVisible());
        EXPECT_EQ(Text(form->smallRadiusEdit), c.rAfter);
        if (c.Sized) {
            EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth());
        }
        else
            EXPECT_EQ(Picture().Width(), oldWidth);
        if (c.Steps0 < 0) {
            EXPECT_EQ(form->lastTrace().Steps[0], 1000) << "the tracer did not run";
        } else {
            EXPECT_EQ(form->lastTrace().Steps[0], c.Steps0);
        }
        if (c.Steps0 >= 0) {
            EXPECT_EQ(form->lastTrace().Finished, c.Scrolled);
        }
        EXPECT_EQ(HorzPosition() != 0, c.Scrolled);
    }
}

TEST_F(DrawingTest, TwoDrawingsPileUp)
{
    // A fixed white pen, so that both curves show in full.
    form->penColorList->setCurrentRow(15);
    ASSERT_EQ(form->penColorList->color(), clWhite);
    Click(form->autoPenColorBox);  // draws the start-up curve in white
    ASSERT_FALSE(form->autoPenColorBox->isChecked());
    const PictureCopy first = CopyOfPicture();
    SetFields("200", "70", "150");
    SetKind(1);  // another kind draws once more
    const PictureCopy both = CopyOfPicture();
    ASSERT_EQ(both.Width, first.Width);
    long firstLit = 0, added = 0;
    for (size_t i = 0; i < first.Words.size(); ++i) {
        const bool wasLit = (first.Words[i] & 0xFFFFFF) != 0;
        const bool isLit = (both.Words[i] & 0xFFFFFF) != 0;
        firstLit += wasLit;
        if (wasLit) {
            ASSERT_TRUE(isLit) << "the first curve stays";
        }
        added += isLit && !wasLit;
    }
    EXPECT_GT(firstLit, 1000);
    EXPECT_GT(added, 1000);
}

TEST_F(DrawingTest, AnEnlargedWindowKeepsTheOldCurveTopLeft)
{
    const PictureCopy old = CopyOfPicture();
    ResizeWindow(1296 + 600, 644 + 600);
    Start();
    const PictureCopy now = CopyOfPicture();
    ASSERT_EQ(now.Width, 2 * form->pictureView->clientWidth());
    ASSERT_EQ(now.Height, 2 * form->pictureView->clientHeight());
    const int dx = now.Width / 2 - old.Width / 2;
    const int dy = now.Height / 2 - old.Height / 2;
    // Far enough apart that the two copies of the curve do not touch.
    ASSERT_GE(dx, 500);
    ASSERT_GE(dy, 500);
    EXPECT_EQ(form->lastTrace().Steps[0], kStartUpSteps);
    for (int y = 0; y < now.Height; ++y)
        for (int x = 0; x < now.Width; ++x) {
            std::uint32_t expected = 0;  // new area is black
            if (x < old.Width && y < old.Height && old.Rgb(x, y) != 0)
                expected = old.Rgb(x, y);  // the old curve where it was
            else if (x - dx >= 0 && x - dx < old.Width && y - dy >= 0 && y - dy < old.Height)
                expected = old.Rgb(x - dx, y - dy);  // the same curve around the new centre
            ASSERT_EQ(now.Rgb(x, y), expected) << x << "," << y;
        }
    ExpectSizedAndScrolled();
}

// Every change of the colour-change count draws once, with the interval
// that count gives (the tracer's own tests cover the rule in full).
TEST_F(DrawingTest, EachChangeOfTheCountDrawsWithItsInterval)
{
    struct Case {
        const char* Count;
        double Interval;
    };
    const Case cases[] = {
        {"0", 1.0}, {"", 28.923684210526314}, {"x", 28.923684210526314}, {"8", 3.6154605263157893},
        {" 3 ", 9.641228070175439}, {"-4", 1.0}, {"1,5", 28.923684210526314},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Count + "\"");
        SetText(form->colorChangesEdit, "4");
        const int drawings = form->drawingsStarted();
        SetText(form->colorChangesEdit, c.Count);
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_EQ(form->lastTrace().Steps[0], kStartUpSteps);
        EXPECT_EQ(form->lastTrace().Interval, c.Interval);
    }
}

// Only the program can leave the kind choice with no kind checked; a
// drawing then checks the first kind (whose change asks for a drawing,
// dropped as one is running) and draws nothing.
TEST_F(DrawingTest, NoKindIsResetAndTheViewStillScrolls)
{
    for (int kindBefore : {0, 1}) {
        SCOPED_TRACE(kindBefore);
        SetKind(kindBefore);
        ScrollTo(0, 0);
        const long litBefore = CountLitPixels(Picture());
        ClearKind();
        ASSERT_EQ(KindIndex(), -1);
        const int drawings = form->drawingsStarted();
        Click(form->drawButton);
        EXPECT_EQ(form->drawingsStarted(), drawings + 1) << "the reset's own change is dropped";
        EXPECT_EQ(KindIndex(), 0);
        EXPECT_EQ(form->lastTrace().Steps[0], 1);
        EXPECT_EQ(form->lastTrace().Steps[1], 0) << "the plotting pass does not run";
        EXPECT_EQ(CountLitPixels(Picture()), litBefore);
        EXPECT_TRUE(form->pictureView->isPictureVisible());
        EXPECT_FALSE(form->isDrawing());
        ExpectSizedAndScrolled();
    }
}
