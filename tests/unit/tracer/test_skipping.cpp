// SPDX-License-Identifier: GPL-3.0-or-later

// Fast drawing leaves out the steps that can neither plot a pixel nor end
// the pass. Whatever it leaves out, the picture, both step counts, the
// colour changes and every error are those of drawing step by step.

#include "TracerFixture.h"

#include "SkipAhead.h"
#include "UsableCores.h"
#include "SvgWriter.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct SkipCase {
    const char* Name;
    CurveText Text;
    int Kind;
    const char* CountText;
    std::int64_t StepLimit;  // -1: to the end of t
    bool Plots;              // the picture shows some of it
    std::int32_t Dx = 0, Dy = 0;  // the curve's origin from the picture's centre
};

constexpr double kWrap = 4294967296.0;

// The picture is 2580 x 796 with the curve's origin at its centre.
const SkipCase kCases[] = {
    // Every point millions of pixels off the picture, to the end of t.
    {"the worst case", {10000000, 3, 3}, 0, "4", -1, false},
    // A circle of radius 1000 about the centre, beyond the top and bottom
    // for most of each turn and back on the picture in between.
    {"leaves the picture and comes back", {1000, 2.2, 2.2}, 0, "4", 4000000, true},
    {"leaves and comes back, epitrochoid", {1100, -2, 3}, 1, "4", 4000000, true},
    // Starts 7800 pixels right of the centre, swings through the picture
    // and closes on its start pixel after 31,416 steps.
    {"returns to its start pixel after a long excursion", {5000, 1000, 3800}, 0, "4", -1, true},
    // x wraps by 2^32: the circle lies on the picture as if R were 0.
    {"the 32-bit wrap-around", {kWrap, 0, 50}, 0, "4", -1, true},
    {"a wrapped copy grazed from outside", {kWrap + 1290 + 60, 0, 62}, 0, "4", -1, true},
    {"a wrapped copy just missed", {kWrap + 1290 + 60, 0, 58}, 0, "4", -1, false},
    {"a wrapped copy reached by a slow wheel", {1000 * kWrap, 1e3, 400}, 0, "400", 2000000, true},
    // Far off the picture, where a stretch could be left out, until x
    // leaves the 64-bit range after about 2100 steps.
    {"a fault in a stretch that could be left out", {6e18, 0, -6e18}, 0, "4", -1, false},
    {"a fault at the first step", {0, 20, 10}, 0, "4", -1, false},
    // A colour change at every step, or at steps a fraction apart.
    {"a colour change at every step", {10000000, 3, 3}, 0, "-3", 300000, false},
    {"colour changes a fraction apart", {10000000, 3, 3}, 0, "0.5", 300000, false},
    // The interval 100 exactly: a change at step 101, not at step 100.
    {"colour changes on whole steps", {10000000, 3, 3}, 0, "4", 608000, false},
    // Starts at the centre (x wraps by 2^32) and drifts up 0.05 pixels a
    // step: thousands of steps on the picture, then ever farther off.
    {"on the picture for a stretch, then off for long", {4294967336.0, 50, 10}, 0, "4", 3000000, true},
    {"many colour changes, fixed colour", {1000, 2.2, 2.2}, 0, "5000", 3000000, true},
    // Where the bound is tight: at t = pi (step 3142) both terms' velocities
    // point the same way, so the point runs at the bound's speed, 100 pixels
    // a step; it comes straight down at the picture's top edge (or 20 pixels
    // a step at the second), the step before it 40 (13) rows above the edge.
    // Leaving out the step after a stretch's end loses its pixel; a bound
    // that halves either term leaves out the whole crossing.
    {"runs at the bound's speed straight at the edge", {5e7, 5e4, 5e4}, 0, "4", 23142, true, -49899754, -157144},
    {"runs at the bound's speed straight at the edge, more slowly", {2e7, 2e4, 2e4}, 0, "4", 23142, true, -19959902,
     -63093},
    {"runs at the bound's speed straight at the edge, a larger wheel term", {5e7, 3e4, 6e4}, 0, "4", 23142, true,
     -49909911, -94484},
    // The same 2^32 pixels to the right: only the wrapped copy is reached.
    {"runs at the bound's speed straight at a wrapped copy", {kWrap + 1e5, 5e4, 5e4}, 0, "4", 23142, true, 3, -157455},
    // A circle (d = 0) so large that it runs at exactly the bound's speed,
    // 99.9 pixels a step, straight down at the top edge; the last point of
    // the first piece of steps, step 512, lies 6600 rows above it: the
    // stretch left out from there ends at step 578, 7 rows above, and step
    // 579 is the first on the picture.
    {"runs at the bound's speed at the edge after the first piece", {1e8, 1e5, 0}, 0, "4", 2000, true, -99900000,
     -58047},
    // An ellipse whose start point moves at the bound's speed (d < 0 makes
    // both terms point the same way at t = 0), 20,000 pixels left of the
    // picture: its first step back on the start pixel (169,647) ends the
    // pass, and leaving it out runs the pass on to the next return.
    {"comes back to its start pixel at the bound's speed", {6e4, 3e4, -3e4}, 0, "4", 2000000, false, -20000, 0},
};

}  // namespace

class SkippingTest : public TracerTest {
protected:
    struct Result {
        PictureCopy Picture;
        std::int32_t Steps[2] = {0, 0};
        std::string Error;
        int ColorChanges = 0;
        double Interval = 0.0;
        bool Finished = false;
        // The picture as a vector file: it replays the curve's record, so it
        // shows the colour changes the record noted, step by step.
        std::string Svg;
    };
    Result DrawCase(const SkipCase& c, bool batched)
    {
        ClearPicture();
        host.KindIndex = c.Kind;
        host.CountText = c.CountText;
        Result res;
        res.Error = Draw(c.Text, batched, c.StepLimit, c.Dx, c.Dy);
        res.Picture = PictureCopy::Of(picture);
        res.Steps[0] = stats.Steps[0];
        res.Steps[1] = stats.Steps[1];
        res.ColorChanges = stats.ColorChanges;
        res.Interval = stats.Interval;
        res.Finished = stats.Finished;
        res.Svg = SvgOfPicture(picture.Width(), picture.Height(), picture.Bits(), picture.Entries());
        return res;
    }
};

TEST_F(SkippingTest, GivesThePictureStepsColoursAndErrorsOfStepByStepDrawing)
{
    for (const SkipCase& c : kCases) {
        for (bool autoColor : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (autoColor ? ", automatic colours" : ", fixed colour"));
            host.Auto = autoColor;
            const Result stepwise = DrawCase(c, false);
            EXPECT_EQ(stepwise.Picture.Lit() > 0, c.Plots) << "the case shows what it is meant to";
            // One thread follows every chain of stretches left out alone;
            // on every core, chunks claimed ahead meet the chains; with more
            // threads than cores, in an order that changes from run to run.
            for (const unsigned threads : {1u, 0u, 2 * rt::UsableCores() + 1}) {
                const ThreadCount count(threads);
                SCOPED_TRACE("on " + std::to_string(trace::PointStream::Threads()) + " threads");
                const Result fast = DrawCase(c, true);
                EXPECT_EQ(fast.Steps[0], stepwise.Steps[0]);
                EXPECT_EQ(fast.Steps[1], stepwise.Steps[1]);
                EXPECT_EQ(fast.Error, stepwise.Error);
                EXPECT_EQ(fast.ColorChanges, stepwise.ColorChanges);
                EXPECT_EQ(fast.Interval, stepwise.Interval);
                EXPECT_EQ(fast.Finished, stepwise.Finished);
                EXPECT_TRUE(fast.Picture == stepwise.Picture) << "the pictures differ";
                EXPECT_TRUE(fast.Svg == stepwise.Svg) << "the curves' records differ";
            }
        }
    }
}

// What may be left out, seen from single points.
TEST(SkipAheadTest, LeavesOutOnlyWhatCanReachNeitherThePictureNorTheStart)
{
    // A slow wheel: each step moves the point by about 0.006 pixels.
    const trace::TSkipAhead slow({10000000, 3, 3, 50, 50}, trace::TCurveKind::Hypotrochoid, 100, 100);
    ASSERT_TRUE(slow.Usable());
    struct Point {
        const char* Name;
        std::int32_t X, Y, StartX, StartY;
        std::int64_t AtLeast, AtMost;
    };
    const Point points[] = {
        {"on the picture", 50, 50, 5000, 5000, 0, 0},
        {"at its last column", 99, 50, 5000, 5000, 0, 0},
        {"four pixels right of it, within the rounding margin", 103, 50, 5000, 5000, 0, 0},
        {"a thousand pixels right", 1099, 50, 100000, 5000, 100000, 200000},
        {"a thousand pixels left", -1000, 50, 100000, 5000, 100000, 200000},
        {"a thousand below, x on the picture", 50, 1099, 100000, 100000, 100000, 200000},
        {"far off, beside the start pixel", 100000, 50, 100001, 50, 0, 0},
        {"one left of the picture, wrapped", -1, 50, 100000, 5000, 0, 0},
        {"beside the start pixel across the wrap", INT32_MAX, 50, INT32_MIN, 50, 0, 0},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.Name);
        const std::int64_t n = slow.Steps(p.X, p.Y, p.StartX, p.StartY);
        EXPECT_GE(n, p.AtLeast);
        EXPECT_LE(n, p.AtMost);
    }
    // Halfway round the wrap: about 2^31 pixels from either copy.
    const std::int64_t half = slow.Steps(INT32_MIN + 50, 50, 50, 50);
    EXPECT_GT(half, 300000000000LL);
    EXPECT_LT(half, 400000000000LL);
    // A pass that plots nothing leaves out the picture too: only the start
    // pixel counts.
    const Point counting[] = {
        {"on the picture, a thousand pixels from the start", 50, 50, 1050, 50, 100000, 200000},
        {"on the picture, beside the start", 50, 50, 51, 54, 0, 0},
        {"beside the start across the wrap", INT32_MAX, 50, INT32_MIN, 50, 0, 0},
    };
    for (const Point& p : counting) {
        SCOPED_TRACE(std::string("counting: ") + p.Name);
        const std::int64_t n = slow.StepsFromStart(p.X, p.Y, p.StartX, p.StartY);
        EXPECT_GE(n, p.AtLeast);
        EXPECT_LE(n, p.AtMost);
    }
}

TEST(SkipAheadTest, CurvesWhoseStepsCouldFaultAreNeverLeftOut)
{
    const struct {
        const char* Name;
        trace::TCurve Curve;
        bool Usable;
    } curves[] = {
        {"an ordinary curve", {280, 120, 75, 0, 0}, true},
        {"R = 0: the wheel ratio is infinite", {0, 20, 10, 0, 0}, false},
        {"coordinates that leave the 64-bit range", {6e18, 0, -6e18, 0, 0}, false},
        {"d not a number", {280, 120, NAN, 0, 0}, false},
        {"angles beyond the sine's error bound", {1e-6, 1e3, 10, 0, 0}, false},
        {"far but safe", {1e15, 1, 1, 0, 0}, true},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(trace::TSkipAhead(c.Curve, trace::TCurveKind::Hypotrochoid, 100, 100).Usable(), c.Usable);
    }
}

namespace {

// The steps a replay hands over, as a layer sees them in its region: a
// step outside it as a break, breaks after breaks as one.
class RegionSteps : public TPlottedStepSink {
public:
    RegionSteps(const TRect& region, bool tellRegion) : FRegion(region), FTell(tellRegion) {}
    void Step(const TPlottedStep& s) override
    {
        const bool outside = s.X < FRegion.Left || s.X >= FRegion.Right || s.Y < FRegion.Top || s.Y >= FRegion.Bottom;
        if (outside) {
            if (Seen.empty() || Seen.back() != "break")
                Seen.push_back("break");
            return;
        }
        char text[96];
        std::snprintf(text, sizeof text, "%d %d %.17g %.17g %08X", s.X, s.Y, s.OffsetX, s.OffsetY, s.Word);
        Seen.push_back(text);
    }
    bool Region(TRect& region) const override
    {
        region = FRegion;
        return FTell;
    }
    std::vector<std::string> Seen;

private:
    TRect FRegion;
    bool FTell;
};

}  // namespace

// A vector file's layer replays its curve's record, leaving out what cannot
// reach the layer's region: what it is handed, up to repeated breaks, is
// what a replay of every step hands over; so for a drawing cut into parts
// by a change of the picture's size in the middle.
TEST_F(SkippingTest, AReplayLeavingOutStretchesHandsOverWhatEveryStepWould)
{
    host.Fast = false;  // live, so that the picture can change in the middle
    for (const SkipCase& c : kCases) {
        if (c.StepLimit < 0 || c.StepLimit > 4000000 || !c.Plots)
            continue;  // long curves drawn live take too long; nothing to compare where nothing shows
        SCOPED_TRACE(c.Name);
        ClearPicture();
        host.KindIndex = c.Kind;
        host.CountText = c.CountText;
        // At the step a third of the way through the plotting pass, counted
        // by the steps themselves: the same step in every build.
        int pumps = 0;
        bool resized = false;
        host.OnPump = [&] {
            if (stats.Steps[0] > 0 && ++pumps == static_cast<int>(stats.Steps[0] / 3)) {
                picture.SetSize(2000, 900);
                resized = true;
            }
        };
        EXPECT_STREQ(Draw(c.Text, false, c.StepLimit, c.Dx, c.Dy), "");
        host.OnPump = nullptr;
        EXPECT_TRUE(resized && stats.Finished) << "the size changed in the middle of a drawing that ran to its end";
        int parts = 0, showing = 0;
        for (const TVectorEntry& e : picture.Entries()) {
            if (!e.Item)
                continue;
            ++parts;
            const TRect region{std::max(e.Clip.Left, 0), std::max(e.Clip.Top, 0),
                               std::min(e.Clip.Right, picture.Width()), std::min(e.Clip.Bottom, picture.Height())};
            RegionSteps leaving(region, true), every(region, false);
            e.Item->Replay(leaving);
            e.Item->Replay(every);
            showing += every.Seen.size() > 1;
            EXPECT_TRUE(leaving.Seen == every.Seen) << "part " << parts << ": " << leaving.Seen.size() << " against "
                                                    << every.Seen.size() << " steps and breaks";
        }
        EXPECT_EQ(parts, 2) << "the change of size cut the drawing in two";
        EXPECT_GE(showing, 1) << "the drawing shows something";
    }
    host.Fast = true;
}
