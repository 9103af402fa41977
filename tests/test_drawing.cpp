// The drawing command and the tracer, driven through the real window: the
// fields a user types into, the buttons a user clicks, and the picture that
// comes out.

#include "Fixture.h"
#include "QtBridge.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t kStartUpSteps = 43964;

struct PictureCopy {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x] & 0xFFFFFF; }
};

PictureCopy CopyOf(TBitmap& bitmap)
{
    PictureCopy c;
    c.Width = bitmap.Width();
    c.Height = bitmap.Height();
    c.Pixels.assign(bitmap.Bits(), bitmap.Bits() + static_cast<size_t>(c.Width) * c.Height);
    return c;
}

struct Point {
    std::int32_t X, Y;
    bool operator==(const Point& o) const { return X == o.X && Y == o.Y; }
    bool operator<(const Point& o) const { return X != o.X ? X < o.X : Y < o.Y; }
};

// The pixels of one pass of a hypotrochoid, one per step, walked the way the
// curve is defined: t a running sum of 0.001, each coordinate rounded to
// nearest with ties to even, the pass ending on its return to the start pixel.
std::vector<Point> WalkHypotrochoid(double R, double r, double d, std::int32_t cx, std::int32_t cy)
{
    std::vector<Point> points;
    const double a = r / R;
    double t = 0.0;
    Point start{-1, -1};
    for (;;) {
        const double x = (R - r) * std::cos(a * t) + d * std::cos((1.0 - a) * t);
        const double y = (R - r) * std::sin(a * t) - d * std::sin((1.0 - a) * t);
        const Point p{static_cast<std::int32_t>(std::nearbyint(x)) + cx,
                      static_cast<std::int32_t>(std::nearbyint(y)) + cy};
        if (t == 0.0)
            start = p;
        points.push_back(p);
        t += 0.001;
        if (t > 31415.926535897932 || (p == start && t > 1.0))
            break;
    }
    return points;
}

}  // namespace

class DrawingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
    }

    TBitmap& Picture() { return form->imgRollbild->Picture().Bitmap(); }

    void SetFields(const std::string& R, const std::string& r, const std::string& d)
    {
        form->lbeRBigCircle->SetText(R);
        form->lbeRSmallCircle->SetText(r);
        form->lbeDistanzInSmallCircle->SetText(d);
    }

    void ResizeWindow(int width, int height)
    {
        form->Handle()->resize(width, height);
        Pump();
    }

    void ScrollToOrigin()
    {
        form->sbxRollbild->HorzScrollBar().SetPosition(0);
        form->sbxRollbild->VertScrollBar().SetPosition(0);
    }

    int HorzPosition() { return form->sbxRollbild->HorzScrollBar().Position(); }
    int VertPosition() { return form->sbxRollbild->VertScrollBar().Position(); }

    // The picture is twice the view and the view is scrolled to its middle.
    void ExpectSizedAndScrolled()
    {
        EXPECT_EQ(Picture().Width(), 2 * form->sbxRollbild->ClientWidth());
        EXPECT_EQ(Picture().Height(), 2 * form->sbxRollbild->ClientHeight());
        EXPECT_EQ(HorzPosition(), Picture().Width() / 4);
        EXPECT_EQ(VertPosition(), Picture().Height() / 4);
    }

    void Start() { Click(form->Button3); }
};

TEST_F(DrawingTest, StartUpCurveClosesAfter43964StepsInEachPass)
{
    const TTraceStats& trace = form->LastTrace();
    EXPECT_EQ(trace.Steps[0], kStartUpSteps);
    EXPECT_EQ(trace.Steps[1], kStartUpSteps);
    EXPECT_TRUE(trace.Finished);
    EXPECT_EQ(trace.Interval, kStartUpSteps / 1520.0 / 4);
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->imgRollbild->Visible());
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
        form->cbxImpossible->SetChecked(c.Impossible);
        SetFields(c.R, c.r, c.d);
        ScrollToOrigin();
        const long litBefore = CountLitPixels(Picture());
        const int drawings = form->DrawingsStarted();
        Start();
        EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        EXPECT_EQ(form->lbeRBigCircle->Text(), c.R);
        EXPECT_EQ(form->lbeRSmallCircle->Text(), c.rAfter);
        EXPECT_EQ(form->lbeDistanzInSmallCircle->Text(), c.dAfter);
        ExpectSizedAndScrolled();
        if (c.WheelEqualsCircle) {
            EXPECT_EQ(form->LastTrace().Steps[0], 1000);
            EXPECT_EQ(form->LastTrace().Steps[1], 1000);
            EXPECT_EQ(CountLitPixels(Picture()), litBefore);
        } else {
            EXPECT_GT(form->LastTrace().Steps[0], 1000);
            EXPECT_TRUE(form->LastTrace().Finished);
        }
    }
}

TEST_F(DrawingTest, ImpossibleValuesAreDrawnAsEntered)
{
    // The same texts give another curve once the cut-back is switched off.
    SetFields("100", "150", "120");
    Start();
    const std::int32_t clamped = form->LastTrace().Steps[0];
    EXPECT_EQ(clamped, 1000);
    SetFields("100", "150", "120");
    Click(form->cbxImpossible);
    ASSERT_TRUE(form->cbxImpossible->Checked());
    const long litBefore = CountLitPixels(Picture());
    Start();
    EXPECT_EQ(form->lbeRSmallCircle->Text(), "150");
    EXPECT_EQ(form->lbeDistanzInSmallCircle->Text(), "120");
    EXPECT_NE(form->LastTrace().Steps[0], clamped);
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
        form->sbxRollbild->HorzScrollBar().SetPosition(17);
        form->sbxRollbild->VertScrollBar().SetPosition(9);
        const PictureCopy before = CopyOf(Picture());
        const int drawings = form->DrawingsStarted();
        Start();
        EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->lbeRBigCircle->Text(), c.R);
        EXPECT_EQ(form->lbeRSmallCircle->Text(), c.r);
        EXPECT_EQ(form->lbeDistanzInSmallCircle->Text(), c.d);
        const PictureCopy after = CopyOf(Picture());
        EXPECT_EQ(after.Width, before.Width);
        EXPECT_EQ(after.Height, before.Height);
        EXPECT_TRUE(after.Pixels == before.Pixels);
        EXPECT_EQ(HorzPosition(), 17);
        EXPECT_EQ(VertPosition(), 9);
        EXPECT_TRUE(form->imgRollbild->Visible());
    }
    // The next call draws normally.
    SetFields("280", "120", "75");
    Start();
    EXPECT_EQ(form->LastTrace().Steps[0], kStartUpSteps);
    ExpectSizedAndScrolled();
}

TEST_F(DrawingTest, ZeroFixedRadiusSizesThePictureAndPlotsNothing)
{
    ResizeWindow(1500, 800);
    ScrollToOrigin();
    const PictureCopy before = CopyOf(Picture());
    SetFields("0", "120", "75");
    Start();
    EXPECT_EQ(form->lbeRSmallCircle->Text(), "0");
    EXPECT_EQ(form->lbeDistanzInSmallCircle->Text(), "0");
    TBitmap& bitmap = Picture();
    EXPECT_EQ(bitmap.Width(), 2 * form->sbxRollbild->ClientWidth());
    EXPECT_EQ(bitmap.Height(), 2 * form->sbxRollbild->ClientHeight());
    ASSERT_GT(bitmap.Width(), before.Width);
    ASSERT_GT(bitmap.Height(), before.Height);
    long litOld = 0;
    for (int y = 0; y < before.Height; ++y)
        for (int x = 0; x < before.Width; ++x) {
            ASSERT_EQ(bitmap.Bits()[static_cast<size_t>(y) * bitmap.Width() + x] & 0xFFFFFF, before.At(x, y))
                << x << "," << y;
            litOld += before.At(x, y) != 0;
        }
    EXPECT_EQ(CountLitPixels(bitmap), litOld) << "nothing plotted, the added area black";
    EXPECT_EQ(form->LastTrace().Steps[0], 1) << "the error comes at the first step";
    EXPECT_EQ(form->LastTrace().Steps[1], 0);
    EXPECT_EQ(HorzPosition(), 0);
    EXPECT_EQ(VertPosition(), 0);
    EXPECT_TRUE(form->imgRollbild->Visible());
    EXPECT_FALSE(form->Busy());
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
        form->cbxImpossible->SetChecked(c.Impossible);
        SetFields("120", "120", "75");
        Start();  // a drawing with a known trace: 1000 steps
        ASSERT_EQ(form->LastTrace().Steps[0], 1000);
        ResizeWindow(width += 20, 650);  // a sizing of the picture would show
        ScrollToOrigin();
        const int oldWidth = Picture().Width();
        SetFields(c.R, c.r, c.d);
        Start();
        EXPECT_FALSE(form->Busy());
        EXPECT_TRUE(form->imgRollbild->Visible());
        EXPECT_EQ(form->lbeRSmallCircle->Text(), c.rAfter);
        if (c.Sized) {
            EXPECT_EQ(Picture().Width(), 2 * form->sbxRollbild->ClientWidth());
        }
        else
            EXPECT_EQ(Picture().Width(), oldWidth);
        if (c.Steps0 < 0) {
            EXPECT_EQ(form->LastTrace().Steps[0], 1000) << "the tracer did not run";
        } else {
            EXPECT_EQ(form->LastTrace().Steps[0], c.Steps0);
        }
        if (c.Steps0 >= 0) {
            EXPECT_EQ(form->LastTrace().Finished, c.Scrolled);
        }
        EXPECT_EQ(HorzPosition() != 0, c.Scrolled);
    }
}

TEST_F(DrawingTest, TwoDrawingsPileUp)
{
    // A fixed white pen, so that both curves show in full.
    form->clbVGColor->SetItemIndex(15);
    ASSERT_EQ(form->clbVGColor->Selected(), clWhite);
    Click(form->cbxVBAutoColor);  // draws the start-up curve in white
    ASSERT_FALSE(form->cbxVBAutoColor->Checked());
    const PictureCopy first = CopyOf(Picture());
    SetFields("200", "70", "150");
    form->rgrKind->SetItemIndex(1);  // another kind draws once more
    const PictureCopy both = CopyOf(Picture());
    ASSERT_EQ(both.Width, first.Width);
    long firstLit = 0, added = 0;
    for (size_t i = 0; i < first.Pixels.size(); ++i) {
        const bool wasLit = (first.Pixels[i] & 0xFFFFFF) != 0;
        const bool isLit = (both.Pixels[i] & 0xFFFFFF) != 0;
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
    const PictureCopy old = CopyOf(Picture());
    ResizeWindow(1296 + 600, 644 + 600);
    Start();
    const PictureCopy now = CopyOf(Picture());
    ASSERT_EQ(now.Width, 2 * form->sbxRollbild->ClientWidth());
    ASSERT_EQ(now.Height, 2 * form->sbxRollbild->ClientHeight());
    const int dx = now.Width / 2 - old.Width / 2;
    const int dy = now.Height / 2 - old.Height / 2;
    // Far enough apart that the two copies of the curve do not touch.
    ASSERT_GE(dx, 500);
    ASSERT_GE(dy, 500);
    EXPECT_EQ(form->LastTrace().Steps[0], kStartUpSteps);
    for (int y = 0; y < now.Height; ++y)
        for (int x = 0; x < now.Width; ++x) {
            std::uint32_t expected = 0;  // new area is black
            if (x < old.Width && y < old.Height && old.At(x, y) != 0)
                expected = old.At(x, y);  // the old curve where it was
            else if (x - dx >= 0 && x - dx < old.Width && y - dy >= 0 && y - dy < old.Height)
                expected = old.At(x - dx, y - dy);  // the same curve around the new centre
            ASSERT_EQ(now.At(x, y), expected) << x << "," << y;
        }
    ExpectSizedAndScrolled();
}

TEST_F(DrawingTest, WheelAsLargeAsTheCirclePlotsNothing)
{
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        // kind 0: the pen stands still; kind 1 is a real curve for contrast.
        SetFields("120", "120", "75");
        const long litBefore = CountLitPixels(Picture());
        if (form->rgrKind->ItemIndex() != kind)
            form->rgrKind->SetItemIndex(kind);
        else
            Start();
        if (kind == 0) {
            EXPECT_EQ(form->LastTrace().Steps[0], 1000);
            EXPECT_EQ(form->LastTrace().Steps[1], 1000);
            EXPECT_EQ(CountLitPixels(Picture()), litBefore);
        } else {
            EXPECT_GT(form->LastTrace().Steps[0], 1000);
            EXPECT_GT(CountLitPixels(Picture()), litBefore);
        }
    }
}

// The automatic colours at the changes the ramp is known by, read from the
// pixels of a large circle (r = 0), each step of which lands on its own pixel.
TEST_F(DrawingTest, AutomaticColoursFollowTheRamp)
{
    ResizeWindow(1296, 1400);
    form->cbxImpossible->SetChecked(true);
    SetFields("1", "0", "1000");
    form->lbeCountColorChange->SetText("2");  // draws: about 3040 colour changes
    const TTraceStats trace = form->LastTrace();
    TBitmap& bitmap = Picture();
    const int cx = bitmap.Width() / 2, cy = bitmap.Height() / 2;
    ASSERT_GT(cy, 1001) << "the circle must fit the picture";

    const std::vector<Point> pass = WalkHypotrochoid(1, 0, 1000, cx, cy);
    ASSERT_EQ(trace.Steps[0], static_cast<std::int32_t>(pass.size()));
    ASSERT_EQ(trace.Steps[1], static_cast<std::int32_t>(pass.size()));
    ASSERT_EQ(trace.Interval, pass.size() / 1520.0 / 2);

    // Which step wrote each pixel last, and at which colour change each step is.
    std::map<Point, size_t> writer;
    std::vector<int> change(pass.size());
    Point previous = pass.back();  // carried over from the counting pass
    double threshold = trace.Interval;
    int changes = 0;
    for (size_t k = 0; k < pass.size(); ++k) {
        const size_t step = k + 1;
        if (static_cast<double>(step) > threshold || step == 1) {
            threshold += trace.Interval;
            ++changes;
        }
        change[k] = changes;
        if (!(pass[k] == previous)) {
            writer[pass[k]] = k;
            previous = pass[k];
        }
    }
    ASSERT_EQ(trace.ColorChanges, changes);

    struct Row {
        int Change;
        int Red, Green, Blue;
    };
    const Row ramp[] = {
        {1, 0, 0, 0},        {2, 1, 0, 0},           {255, 254, 0, 0},      {256, 254, 1, 0},
        {509, 254, 254, 0},  {763, 254, 254, 254},   {764, 254, 254, 254},  {765, 253, 254, 254},
        {1017, 1, 254, 254}, {1270, 1, 1, 254},      {1523, 1, 1, 1},       {1524, 1, 1, 1},
        {1525, 2, 1, 1},     {1777, 254, 1, 1},      {2283, 254, 254, 254}, {3043, 1, 1, 1},
    };
    for (const Row& row : ramp) {
        SCOPED_TRACE(row.Change);
        int seen = 0;
        for (size_t k = 0; k < pass.size(); ++k) {
            if (change[k] != row.Change || writer.at(pass[k]) != k)
                continue;
            ++seen;
            const TColor painted = bitmap.Canvas().Pixel(pass[k].X, pass[k].Y);
            EXPECT_EQ(painted, RGBToColor(row.Red, row.Green, row.Blue)) << "step " << k + 1;
        }
        if (row.Change <= changes) {
            EXPECT_GT(seen, 0) << "no pixel shows this colour change";
        }
    }
}

TEST_F(DrawingTest, ColourChangeCountSetsTheInterval)
{
    struct Case {
        const char* Count;
        bool WheelEqualsCircle;  // 1000 steps: fewer than 1520
        bool Whole;              // a whole number n
        int n;
    };
    const Case cases[] = {
        {"0", false, true, 0},      {"", false, false, 0},      {"x", false, false, 0},
        {"8", false, true, 8},      {" 3 ", false, true, 3},    {"100000", false, true, 100000},
        {"-4", false, true, -4},    {"1,5", false, false, 0},   {"", true, false, 0},
        {"0", true, true, 0},       {"1", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Count + "\"" + (c.WheelEqualsCircle ? " r = R" : ""));
        form->lbeCountColorChange->SetText("4");
        SetFields("280", c.WheelEqualsCircle ? "280" : "120", "75");
        const int drawings = form->DrawingsStarted();
        form->lbeCountColorChange->SetText(c.Count);  // each change draws
        EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        const TTraceStats& trace = form->LastTrace();
        const double S = trace.Steps[0];
        ASSERT_EQ(S, c.WheelEqualsCircle ? 1000 : kStartUpSteps);
        double expected = S / 1520.0;
        if (c.Whole) {
            expected = c.n != 0 ? expected / c.n : 1.0;
            if (expected < 1.0)
                expected = 1.0;
        }
        EXPECT_EQ(trace.Interval, expected);
        if (c.WheelEqualsCircle && !c.Whole) {
            EXPECT_LT(trace.Interval, 1.0) << "no minimum when the count is not a number";
        }
        // An interval of 1 changes the colour at step 1 and at every step from 3.
        if (expected == 1.0) {
            EXPECT_EQ(trace.ColorChanges, trace.Steps[1] - 1);
        }
        if (expected < 1.0) {
            EXPECT_EQ(trace.ColorChanges, trace.Steps[1]);
        }
    }
}

TEST_F(DrawingTest, KindOutsideTheTwoIsResetAndTheViewStillScrolls)
{
    for (int bad : {-1, 2, 7}) {
        SCOPED_TRACE(bad);
        ScrollToOrigin();
        const long litBefore = CountLitPixels(Picture());
        const int drawings = form->DrawingsStarted();
        form->rgrKind->SetItemIndex(bad);  // its click event draws
        EXPECT_EQ(form->DrawingsStarted(), drawings + 1) << "the reset's own click is dropped";
        EXPECT_EQ(form->rgrKind->ItemIndex(), 0);
        EXPECT_EQ(form->LastTrace().Steps[0], 1);
        EXPECT_EQ(form->LastTrace().Steps[1], 0) << "the plotting pass does not run";
        EXPECT_EQ(CountLitPixels(Picture()), litBefore);
        EXPECT_TRUE(form->imgRollbild->Visible());
        EXPECT_FALSE(form->Busy());
        ExpectSizedAndScrolled();
    }
}

// An event handler that runs while a drawing may be in progress, and what it saw.
struct Interruption {
    bool Ran = false;
    bool SawBusy = false;
    bool SawFinished = false;
    int DrawingsInside = 0;
};

TEST_F(DrawingTest, LiveDrawingHandlesEventsAndDropsNestedDrawings)
{
    struct Case {
        bool Live;
        bool ChangeKind;  // the handler also selects an index that is no kind
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Live ? "live" : "fast") + (c.ChangeKind ? ", bad kind" : ""));
        form->cbxFastDraw->SetChecked(!c.Live);  // this draws once, in its own mode
        ASSERT_EQ(form->FastDraw(), !c.Live);
        ScrollToOrigin();
        Interruption seen;
        QTimer::singleShot(0, form->Handle(), [&] {
            seen.Ran = true;
            seen.SawBusy = form->Busy();
            seen.SawFinished = form->LastTrace().Finished;
            const int before = form->DrawingsStarted();
            Click(form->Button3);               // a nested drawing
            form->lbeCountColorChange->SetText("9");  // another one
            if (c.ChangeKind)
                form->rgrKind->SetItemIndex(5);
            seen.DrawingsInside = form->DrawingsStarted() - before;
        });
        const int drawings = form->DrawingsStarted();
        Start();
        Pump();
        ASSERT_TRUE(seen.Ran);
        if (c.Live) {
            EXPECT_TRUE(seen.SawBusy) << "handled during the drawing";
            EXPECT_FALSE(seen.SawFinished);
            EXPECT_EQ(seen.DrawingsInside, 0) << "nested drawings are dropped";
        } else {
            EXPECT_FALSE(seen.SawBusy) << "fast drawing handles no events";
            EXPECT_TRUE(seen.SawFinished);
        }
        if (c.ChangeKind) {
            EXPECT_EQ(form->rgrKind->ItemIndex(), 0);
            EXPECT_LT(form->LastTrace().Steps[0], kStartUpSteps);
            EXPECT_EQ(form->LastTrace().Steps[1], 0);
        } else if (c.Live) {
            EXPECT_EQ(form->LastTrace().Steps[0], kStartUpSteps);
            EXPECT_EQ(form->LastTrace().Steps[1], kStartUpSteps);
        }
        EXPECT_GE(form->DrawingsStarted(), drawings + 1);
        EXPECT_FALSE(form->Busy());
        ExpectSizedAndScrolled();
        form->lbeCountColorChange->SetText("4");
    }
}

TEST_F(DrawingTest, FastDrawingHidesThePictureDuringTheCountingPassOnly)
{
    struct Case {
        const char* R;
        bool Fails;
    };
    const Case cases[] = {{"280", false}, {"0", true}, {"inf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.R);
        // Every hide and show of the image, with the passes done at that moment.
        std::vector<std::pair<QEvent::Type, std::pair<int, int>>> log;
        qtbridge::EventHook hook(form->imgRollbild->Handle(), [&](QObject*, QEvent* e) {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Show)
                log.push_back({e->type(), {form->LastTrace().Steps[0], form->LastTrace().Steps[1]}});
            return false;
        });
        SetFields(c.R, "120", "75");
        Start();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].first, QEvent::Hide);
        EXPECT_EQ(log[1].first, QEvent::Show);
        EXPECT_NE(log[1].second.first, 0) << "shown at the end of the counting pass";
        EXPECT_EQ(log[1].second.second, 0);
        if (!c.Fails) {
            EXPECT_EQ(log[1].second.first, kStartUpSteps);
        }
        EXPECT_TRUE(form->imgRollbild->Visible());
    }
    // Live drawing leaves the picture visible throughout.
    form->cbxFastDraw->SetChecked(false);
    SetFields("120", "120", "75");
    int hides = 0;
    qtbridge::EventHook hook(form->imgRollbild->Handle(), [&](QObject*, QEvent* e) {
        hides += e->type() == QEvent::Hide;
        return false;
    });
    Start();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(form->imgRollbild->Visible());
}
