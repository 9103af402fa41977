// SPDX-License-Identifier: GPL-3.0-or-later

// The tracer on its own: step counts of the counting and the plotting pass,
// the colour-change interval, the automatic colour ramp, faults, the kind
// guard, the picture hidden during fast drawing, and what a live drawing
// picks up while it runs.

#include "TracerFixture.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kStartUpSteps = 43964;

struct Point {
    std::int32_t X, Y;
    bool operator==(const Point& o) const { return X == o.X && Y == o.Y; }
    bool operator<(const Point& o) const { return X != o.X ? X < o.X : Y < o.Y; }
};

// The pixels of one pass, one per step, walked the way the curve is defined
// with the system's sine and cosine: t a running sum of 0.001, each
// coordinate rounded to nearest with ties to even, the pass ending on its
// return to the start pixel once t exceeds 1.
std::vector<Point> WalkCurve(int kind, double R, double r, double d, std::int32_t cx, std::int32_t cy)
{
    std::vector<Point> points;
    const double a = r / R;
    double t = 0.0;
    Point start{-1, -1};
    for (;;) {
        double x, y;
        if (kind == 0) {
            x = (R - r) * std::cos(a * t) + d * std::cos((1.0 - a) * t);
            y = (R - r) * std::sin(a * t) - d * std::sin((1.0 - a) * t);
        } else {
            x = (R + r) * std::cos(a * t) - d * std::cos((a + 1.0) * t);
            y = (R + r) * std::sin(a * t) - d * std::sin((a + 1.0) * t);
        }
        // Rounded as a 64-bit number, of which the low 32 bits count.
        auto coordinate = [](double v, std::int32_t centre) {
            const auto low = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::nearbyint(v)));
            return static_cast<std::int32_t>(low + static_cast<std::uint32_t>(centre));
        };
        const Point p{coordinate(x, cx), coordinate(y, cy)};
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

// Step counts of both passes against the walk of the same curve, and what
// the counts mean: the start-up curve closes after 43964 steps; r = R with
// the wheel inside stands still, so each pass ends after 1000 steps and
// nothing is plotted; r = 0 and d = 0 give circles.
TEST_F(TracerTest, BothPassesTakeTheStepsOfTheCurve)
{
    struct Case {
        const char* Name;
        int Kind;
        CurveText Curve;
        std::int32_t Steps;  // -1: as the walk says
        bool PlotsNothing;
    };
    const Case cases[] = {
        {"start-up curve", 0, {280, 120, 75}, kStartUpSteps, false},
        {"wheel as large as the circle", 0, {120, 120, 75}, 1000, true},
        {"the same wheel outside", 1, {120, 120, 75}, -1, false},
        {"epitrochoid", 1, {160, 50, 40}, -1, false},
        {"circle around (cx + R, cy)", 0, {200, 0, 50}, -1, false},
        {"circle of radius R - r", 0, {200, 80, 0}, -1, false},
        {"circle of radius R + r", 1, {200, 80, 0}, -1, false},
        // x = 2^32 + 300 cos t: the coordinate's low word wraps it back
        // around the picture's centre.
        {"circle beyond 2^32", 0, {4294967296.0, 0, 300}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearPicture();
        host.KindIndex = c.Kind;
        ASSERT_STREQ(Draw(c.Curve), "");
        const std::vector<Point> walk = WalkCurve(c.Kind, c.Curve.R, c.Curve.r, c.Curve.d, CentreX(), CentreY());
        const auto steps = c.Steps >= 0 ? c.Steps : static_cast<std::int32_t>(walk.size());
        EXPECT_EQ(static_cast<std::int32_t>(walk.size()), steps) << "the walk itself";
        EXPECT_EQ(stats.Steps[0], steps);
        EXPECT_EQ(stats.Steps[1], steps);
        EXPECT_TRUE(stats.Finished);
        const PictureCopy drawn = PictureCopy::Of(picture);
        if (c.PlotsNothing) {
            EXPECT_EQ(drawn.Lit(), 0);
            continue;
        }
        // Every step's pixel is lit, and nothing else.
        std::map<Point, bool> onCurve;
        for (const Point& p : walk)
            onCurve[p] = true;
        long litOff = 0;
        for (int y = 0; y < drawn.Height; ++y)
            for (int x = 0; x < drawn.Width; ++x)
                if (drawn.Rgb(x, y) != 0 && !onCurve.count({x, y}))
                    ++litOff;
        EXPECT_EQ(litOff, 0);
        long unlit = 0;
        for (const auto& [p, _] : onCurve)
            unlit += drawn.Rgb(p.X, p.Y) == 0;
        // The ramp's first colour is black and lasts about two intervals:
        // only those first steps may stay black.
        EXPECT_LE(unlit, 2 * stats.Interval + 1);
    }
}

// The circles lie where their radius says.
TEST_F(TracerTest, CirclesLieAtTheirRadius)
{
    struct Case {
        const char* Name;
        int Kind;
        CurveText Curve;
        double MiddleX, Radius;  // middle relative to the picture's centre
    };
    const Case cases[] = {
        {"r = 0: radius d around (cx + R, cy)", 0, {200, 0, 50}, 200, 50},
        {"d = 0 inside: radius R - r", 0, {200, 80, 0}, 0, 120},
        {"d = 0 outside: radius R + r", 1, {200, 80, 0}, 0, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearPicture();
        host.KindIndex = c.Kind;
        ASSERT_STREQ(Draw(c.Curve), "");
        const PictureCopy drawn = PictureCopy::Of(picture);
        long lit = 0, off = 0;
        for (int y = 0; y < drawn.Height; ++y)
            for (int x = 0; x < drawn.Width; ++x)
                if (drawn.Rgb(x, y) != 0) {
                    ++lit;
                    const double distance = std::hypot(x - (CentreX() + c.MiddleX), y - CentreY());
                    off += std::abs(distance - c.Radius) > 0.75;
                }
        EXPECT_GT(lit, 4 * c.Radius);
        EXPECT_EQ(off, 0);
    }
}

// The interval between colour changes comes from the counting pass's steps
// and the colour-change count: S / 1520 / n, at least 1; a count of 0 gives
// 1; a text that is no whole number gives S / 1520 without the minimum. An
// interval of 1 changes the colour at step 1 and at every step from 3 on;
// one below 1 at every step.
TEST_F(TracerTest, ColourChangeCountSetsTheInterval)
{
    struct Case {
        const char* Count;
        CurveText Curve;
        std::int32_t Steps;
        double Interval;
        int ColorChanges;  // -1: not checked
    };
    const CurveText startUp{280, 120, 75}, standing{280, 280, 75};
    const Case cases[] = {
        {"4", startUp, kStartUpSteps, 7.230921052631579, -1},
        {"0", startUp, kStartUpSteps, 1.0, kStartUpSteps - 1},
        {"", startUp, kStartUpSteps, 28.923684210526314, -1},
        {"x", startUp, kStartUpSteps, 28.923684210526314, -1},
        {"8", startUp, kStartUpSteps, 3.6154605263157893, -1},
        {" 3 ", startUp, kStartUpSteps, 9.641228070175439, -1},
        {"100000", startUp, kStartUpSteps, 1.0, kStartUpSteps - 1},
        {"-4", startUp, kStartUpSteps, 1.0, kStartUpSteps - 1},
        {"1,5", startUp, kStartUpSteps, 28.923684210526314, -1},
        {"", standing, 1000, 0.6578947368421053, 1000},  // below 1: no minimum
        {"0", standing, 1000, 1.0, 999},
        {"1", standing, 1000, 1.0, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Count + "\", r = " + std::to_string(c.Curve.r));
        host.CountText = c.Count;
        ASSERT_STREQ(Draw(c.Curve), "");
        ASSERT_EQ(stats.Steps[0], c.Steps);
        EXPECT_EQ(stats.Interval, c.Interval);
        if (c.ColorChanges >= 0) {
            EXPECT_EQ(stats.ColorChanges, c.ColorChanges);
        }
    }
}

// The automatic colours at the changes the ramp is known by, read from the
// pixels of a large circle (r = 0), each step of which lands on its own
// pixel; with 2 colour changes the pass runs through about 3040 of them.
TEST_F(TracerTest, AutomaticColoursFollowTheRamp)
{
    picture.SetSize(2200, 2200);
    host.CountText = "2";
    ASSERT_STREQ(Draw({1, 0, 1000}), "");
    const std::vector<Point> pass = WalkCurve(0, 1, 0, 1000, CentreX(), CentreY());
    constexpr std::int32_t kCircleSteps = 6284;
    ASSERT_EQ(static_cast<std::int32_t>(pass.size()), kCircleSteps);
    ASSERT_EQ(stats.Steps[0], kCircleSteps);
    ASSERT_EQ(stats.Steps[1], kCircleSteps);
    constexpr double kInterval = 2.067105263157895;  // 6284 / 1520 / 2
    ASSERT_EQ(stats.Interval, kInterval);

    // Which step wrote each pixel last, and at which colour change each
    // step is: the threshold starts at I and grows by I at each change; a
    // step changes the colour when its number is above the threshold, and
    // step 1 always does.
    std::map<Point, size_t> writer;
    std::vector<int> change(pass.size());
    Point previous = pass.back();  // carried over from the counting pass
    double threshold = kInterval;
    int changes = 0;
    for (size_t k = 0; k < pass.size(); ++k) {
        const size_t step = k + 1;
        if (static_cast<double>(step) > threshold || step == 1) {
            threshold += kInterval;
            ++changes;
        }
        change[k] = changes;
        if (!(pass[k] == previous)) {
            writer[pass[k]] = k;
            previous = pass[k];
        }
    }
    ASSERT_EQ(stats.ColorChanges, changes);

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
            EXPECT_EQ(picture.Canvas().Pixel(pass[k].X, pass[k].Y), RGBToColor(row.Red, row.Green, row.Blue))
                << "step " << k + 1;
        }
        if (row.Change <= changes) {
            EXPECT_GT(seen, 0) << "no pixel shows this colour change";
        }
    }
}

// Faults of the arithmetic end the pass at the step where they happen: the
// pass's EndPass has run (the picture shows again), the plotting pass does
// not run, and the error leaves the tracer.
TEST_F(TracerTest, FaultsEndThePassAtTheirStep)
{
    constexpr double kInf = INFINITY, kNaN = NAN;
    struct Case {
        const char* Name;
        CurveText Curve;
        const char* Error;
        std::int32_t Steps0;
    };
    const Case cases[] = {
        {"R = 0", {0, 120, 75}, "EZeroDivide", 1},
        {"R = r = 0", {0, 0, 75}, "EInvalidOp", 1},
        {"infinite R", {kInf, 120, 75}, "EInvalidOp", 1},
        {"infinite d", {280, 120, -kInf}, "EInvalidOp", 1},
        {"not-a-number R", {kNaN, 120, 75}, "EInvalidOp", 1},
        {"R - r overflows", {1e308, -1e308, -1e308}, "EOverflow", 1},
        {"beyond the 64-bit range", {1e300, 0, 0}, "EInvalidOp", 1},
        // x = 6e18 (1 - cos t) leaves the 64-bit range once cos t falls
        // below 1 - 2^63 / 6e18, at t = 2.1378...: step 2139.
        {"overflow in the middle", {6e18, 0, -6e18}, "EInvalidOp", 2139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool batched : {true, false}) {
            SCOPED_TRACE(batched ? "batched" : "step by step");
            host.VisibilityLog.clear();
            EXPECT_STREQ(Draw(c.Curve, batched), c.Error);
            EXPECT_EQ(stats.Steps[0], c.Steps0);
            EXPECT_EQ(stats.Steps[1], 0);
            EXPECT_FALSE(stats.Finished);
            ASSERT_FALSE(host.VisibilityLog.empty());
            EXPECT_TRUE(host.VisibilityLog.back().Visible);
        }
    }
    EXPECT_EQ(PictureCopy::Of(picture).Lit(), 0) << "no fault plots a pixel";
}

// Fast drawing hides the picture once, before the counting pass, and shows
// it again at the end of that pass, also when the pass ends with a fault;
// live drawing never hides it.
TEST_F(TracerTest, FastDrawingHidesThePictureDuringTheCountingPassOnly)
{
    struct Case {
        CurveText Curve;
        bool Fast;
        std::int32_t StepsWhenShown;  // -1: never hidden
    };
    const Case cases[] = {
        {{280, 120, 75}, true, kStartUpSteps},
        {{0, 120, 75}, true, 1},
        {{INFINITY, 120, 75}, true, 1},
        {{120, 120, 75}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Curve.R) + (c.Fast ? " fast" : " live"));
        host.Fast = c.Fast;
        host.VisibilityLog.clear();
        Draw(c.Curve);
        if (c.StepsWhenShown < 0) {
            EXPECT_TRUE(host.VisibilityLog.empty());
            continue;
        }
        ASSERT_GE(host.VisibilityLog.size(), 2u);
        EXPECT_FALSE(host.VisibilityLog[0].Visible) << "hidden first";
        EXPECT_TRUE(host.VisibilityLog[1].Visible);
        EXPECT_EQ(host.VisibilityLog[1].Steps0, c.StepsWhenShown) << "shown at the end of the counting pass";
        EXPECT_EQ(host.VisibilityLog[1].Steps1, 0);
        // The plotting pass's EndPass shows it once more; it is never hidden again.
        for (size_t i = 1; i < host.VisibilityLog.size(); ++i)
            EXPECT_TRUE(host.VisibilityLog[i].Visible);
    }
}

// A kind index outside 0 and 1 is set back to 0 at the step that reads it,
// and the tracer leaves: before the first step, or in the middle of a live
// counting pass.
TEST_F(TracerTest, KindOutsideTheTwoIsResetAndTheTracerLeaves)
{
    for (int bad : {-1, 2, 7}) {
        SCOPED_TRACE(bad);
        host.KindIndex = bad;
        host.KindResets = 0;
        EXPECT_STREQ(Draw({280, 120, 75}), "");
        EXPECT_EQ(host.KindResets, 1);
        EXPECT_EQ(host.KindIndex, 0);
        EXPECT_EQ(stats.Steps[0], 1);
        EXPECT_EQ(stats.Steps[1], 0) << "the plotting pass does not run";
        EXPECT_FALSE(stats.Finished);
        EXPECT_TRUE(host.VisibilityLog.back().Visible);
    }
    EXPECT_EQ(PictureCopy::Of(picture).Lit(), 0);

    // Live: the kind changes to an invalid index after step 500's events.
    host.Fast = false;
    host.KindResets = 0;
    host.OnPump = [&] {
        if (host.Pumps == 500)
            host.KindIndex = 3;
    };
    EXPECT_STREQ(Draw({280, 120, 75}), "");
    EXPECT_EQ(host.KindResets, 1);
    EXPECT_EQ(stats.Steps[0], 501);
    EXPECT_EQ(stats.Steps[1], 0);
}

// A live drawing reads the window anew while it runs: the kind at every
// step, the pen colour at every colour change, the count at every EndPass;
// and it stops when the application terminates, the plotting pass then
// taking one step.
TEST_F(TracerTest, LiveDrawingPicksUpChangesWhileItRuns)
{
    host.Fast = false;
    host.Auto = false;
    host.Pen = 0x0000FF;  // red
    host.CountText = "4";
    const std::int32_t half = kStartUpSteps / 2;
    host.OnPump = [&] {
        if (host.Pumps == kStartUpSteps + half) {
            host.Pen = 0x00FF00;  // green, from the next colour change on
            host.CountText = "1";  // too late: only the counting pass's count counts
        }
    };
    ASSERT_STREQ(Draw({280, 120, 75}), "");
    EXPECT_EQ(stats.Steps[1], kStartUpSteps);
    EXPECT_EQ(stats.Interval, 7.230921052631579);
    const PictureCopy drawn = PictureCopy::Of(picture);
    long red = 0, green = 0, other = 0;
    for (std::uint32_t w : drawn.Words) {
        const std::uint32_t rgb = w & 0xFFFFFF;
        red += rgb == 0xFF0000;
        green += rgb == 0x00FF00;
        other += rgb != 0 && rgb != 0xFF0000 && rgb != 0x00FF00;
    }
    EXPECT_GT(red, 1000);
    EXPECT_GT(green, 1000);
    EXPECT_EQ(other, 0);

    // The kind switched after the counting pass's first step: the rest of
    // the pass walks the epitrochoid, which never comes back to the
    // hypotrochoid's start pixel, so the pass runs to its bound.
    ClearPicture();
    host.Pumps = 0;
    host.KindIndex = 0;
    host.OnPump = [&] {
        if (host.Pumps == 1)
            host.KindIndex = 1;
    };
    ASSERT_STREQ(Draw({280, 120, 75}, true, 100000), "");
    EXPECT_EQ(stats.Steps[0], 100000);

    // Termination during the counting pass.
    host.KindIndex = 0;
    host.Pumps = 0;
    host.OnPump = [&] {
        if (host.Pumps == 300)
            host.IsTerminated = true;
    };
    ASSERT_STREQ(Draw({280, 120, 75}), "");
    EXPECT_EQ(stats.Steps[0], 300);
    EXPECT_EQ(stats.Steps[1], 1) << "the plotting pass stops after its first step";
    EXPECT_TRUE(stats.Finished);
}
