// SPDX-License-Identifier: GPL-3.0-or-later

// A curve's strokes in a vector file below the window: the path data as the
// file writes it, and the strokes that small runs of plotted steps become.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SvgPathData.h"
#include "SvgStrokePlan.h"

namespace {

using svg::TCentiPoint;
using svg::TPathWriter;

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// ---- Path data ---------------------------------------------------------------

struct Stroke {
    std::uint32_t Word;
    std::vector<TCentiPoint> Points;  // one point: a dot on that pixel
};

struct PathCase {
    const char* Name;
    std::vector<Stroke> Strokes;
    std::string Expected;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.Name; }

class PathDataTest : public ::testing::TestWithParam<PathCase> {};

// Numbers in hundredths without leading zeros, separated only where the
// next one would run on: by a minus sign of its own, by its point after a
// number with decimals, else by a space.
TEST_P(PathDataTest, WritesTheShortestDataThatReadsBackTheSame)
{
    std::string out;
    {
        TPathWriter writer(out);
        for (const Stroke& s : GetParam().Strokes) {
            if (s.Points.size() == 1)
                writer.Dot(s.Word, s.Points[0].X, s.Points[0].Y);
            else
                writer.Line(s.Word, s.Points.data(), s.Points.size());
        }
    }
    EXPECT_EQ(out, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, PathDataTest,
    ::testing::Values(
        PathCase{"PointsSeparateAfterDecimals",
                 {{kRed, {{123450, 67800}, {123500, 67830}, {123500, 67900}}}},
                 "<path stroke=\"#ff0000\" d=\"M1234.5 678l.5.3 0 .7\"/>\n"},
        PathCase{"MinusSignsSeparate",
                 {{kRed, {{100, 100}, {50, -20}, {-150, -20}}}},
                 "<path stroke=\"#ff0000\" d=\"M1 1l-.5-1.2-2 0\"/>\n"},
        PathCase{"ARunOfOneColourIsOneElement",
                 {{kBlue, {{0, 0}, {100, 0}}}, {kBlue, {{300, 100}, {300, 200}}}},
                 "<path stroke=\"#0000ff\" d=\"M0 0l1 0m2 1l0 1\"/>\n"},
        PathCase{"AnotherColourIsAnotherElement",
                 {{kBlue, {{0, 0}, {100, 0}}}, {kRed, {{100, 0}, {200, 5}}}},
                 "<path stroke=\"#0000ff\" d=\"M0 0l1 0\"/>\n<path stroke=\"#ff0000\" d=\"M1 0l1 .05\"/>\n"},
        // Across the pixel's centre, square ends: the pixel and no other.
        PathCase{"DotsShareAnElementOfTheirOwn",
                 {{kGreen, {{12, 34}}}, {kGreen, {{15, 35}}}, {kGreen, {{0, 0}, {100, 0}}}},
                 "<path stroke=\"#00ff00\" stroke-linecap=\"square\" d=\"M12.49 34.5h.02m2.98 1h.02\"/>\n"
                 "<path stroke=\"#00ff00\" d=\"M0 0l1 0\"/>\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Qt's SVG renderer reads no more than 32,767 commands of one path: a long
// line goes on in a further element, from the point where the one before
// ended.
TEST(PathData, ALongLineGoesOnInAFurtherElementFromWhereItEnded)
{
    std::vector<TCentiPoint> line;
    for (std::int64_t i = 0; i < 15000; ++i)
        line.push_back({i * 100, (i % 2) * 100});
    std::string out;
    {
        TPathWriter writer(out);
        writer.Line(kRed, line.data(), line.size());
    }
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out.substr(0, 200);
    const std::string second = out.substr(out.find('\n') + 1);
    // The first element holds the move and 9,999 segments, up to (9999, 1).
    EXPECT_EQ(second.substr(0, 34), "<path stroke=\"#ff0000\" d=\"M9999 1l");
}

// Whatever bytes a text holds, the file carries it as XML: the characters
// with a meaning as entities, the blanks that an attribute would turn into
// spaces as references, and what XML cannot hold as U+FFFD.
TEST(PathData, TextsAreValidXmlWhateverTheyHold)
{
    const std::string kFffd = "\xEF\xBF\xBD";
    struct Case {
        std::string Text, Expected;
    };
    const Case cases[] = {
        {"3 Hypotrochoide R=100,5", "3 Hypotrochoide R=100,5"},
        {"&<>\"']]>", "&amp;&lt;&gt;&quot;&apos;]]&gt;"},
        {std::string("a\0b", 3), "a" + kFffd + "b"},
        {"\x01\x08\x0B\x0C\x1B\x1F", kFffd + kFffd + kFffd + kFffd + kFffd + kFffd},
        {"\t\n\r", "&#9;&#10;&#13;"},
        {"\x7F", "\x7F"},  // DEL and the C1 controls are XML characters
        {"\xC2\x85 \xC3\xA4 \xE2\x80\xAF \xF0\x9F\x8C\x80", "\xC2\x85 \xC3\xA4 \xE2\x80\xAF \xF0\x9F\x8C\x80"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},   // U+FFFE, U+FFFF
        {"\x80 \xC3 \xC0\xAF \xFF", kFffd + " " + kFffd + " " + kFffd + kFffd + " " + kFffd},  // stray, cut, overlong
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},       // a surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // beyond U+10FFFF
        {"\xE2\x82", kFffd + kFffd},                  // cut at the end
    };
    for (const Case& c : cases) {
        std::string out = "x";
        svg::AppendEscaped(out, c.Text);
        EXPECT_EQ(out, "x" + c.Expected) << "for a text of " << c.Text.size() << " bytes";
    }
}

// ---- Strokes of steps ----------------------------------------------------------

using svg::TFragment;
using svg::TStep;
using svg::TStrokes;

TStep Seen(std::int32_t x, std::int32_t y, double px, double py, std::uint32_t word)
{
    return {x, y, {px, py}, word, true, false};
}
TStep Covered(std::int32_t x, std::int32_t y, double px, double py, std::uint32_t word)
{
    return {x, y, {px, py}, word, false, false};
}
TStep AfterAJump(TStep s)
{
    s.AfterBreak = true;
    return s;
}

std::vector<TCentiPoint> LineOf(const TStrokes& strokes, const TFragment& f)
{
    return {strokes.LineOf(f), strokes.LineOf(f) + f.LineSize};
}

// Every seen step is drawn by exactly one stroke, in step order.
void ExpectEverySeenStepDrawnOnce(const std::vector<TStep>& steps, const TStrokes& strokes)
{
    std::vector<int> drawn(steps.size());
    size_t next = 0;
    for (const TFragment& f : strokes.Fragments) {
        EXPECT_GE(f.First, next) << "strokes in step order";
        if (f.Dot) {
            EXPECT_EQ(f.First, f.Last) << "a dot draws one step";
        }
        next = f.Last + 1;
        for (size_t k = f.First; k <= f.Last; ++k)
            ++drawn[k];
    }
    for (size_t k = 0; k < steps.size(); ++k)
        if (steps[k].Seen) {
            EXPECT_EQ(drawn[k], 1) << "step " << k;
        }
}

// Two runs meet where the chord between their steps' points crosses from
// one pixel into the next: from (10.8, 10.4) to (11.3, 10.6) it crosses
// x = 11 at y = 10.48.
TEST(StrokesOfSteps, ColourRunsMeetWhereTheCurveLeavesThePixel)
{
    const std::vector<TStep> steps{Seen(9, 10, 9.5, 10.45, kRed), Seen(10, 10, 10.8, 10.4, kRed),
                                   Seen(11, 10, 11.3, 10.6, kBlue), Seen(12, 10, 12.5, 10.55, kBlue)};
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    ASSERT_EQ(strokes.Fragments.size(), 2u);
    const auto red = LineOf(strokes, strokes.Fragments[0]), blue = LineOf(strokes, strokes.Fragments[1]);
    ASSERT_FALSE(red.empty() || blue.empty());
    EXPECT_EQ(red.front(), (TCentiPoint{950, 1045}));
    EXPECT_EQ(red.back(), (TCentiPoint{1100, 1048}));
    EXPECT_EQ(blue.front(), (TCentiPoint{1100, 1048}));
    EXPECT_EQ(blue.back(), (TCentiPoint{1250, 1055}));
}

// Across a corner the chord passes through a third pixel: from (10.7, 10.6)
// to (11.3, 11.5) it leaves the first pixel at (10.97, 11) and enters the
// last at (11, 11.05), the chord's middle, where the runs meet.
TEST(StrokesOfSteps, AcrossACornerRunsMeetAtTheEdgeNearerTheMiddle)
{
    const std::vector<TStep> steps{Seen(10, 9, 10.5, 9.6, kRed), Seen(10, 10, 10.7, 10.6, kRed),
                                   Seen(11, 11, 11.3, 11.5, kBlue), Seen(11, 12, 11.4, 12.5, kBlue)};
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    ASSERT_EQ(strokes.Fragments.size(), 2u);
    EXPECT_EQ(LineOf(strokes, strokes.Fragments[0]).back(), (TCentiPoint{1100, 1105}));
    EXPECT_EQ(LineOf(strokes, strokes.Fragments[1]).front(), (TCentiPoint{1100, 1105}));
}

// Covered steps inside a colour run, between a blue step before and one
// after: up to two are crossed by one stroke, from the pixel edge at x = 0
// to the one at x = 4; three or more, or a covered colour change, leave
// the stroke open where the curve goes under, at the covered pixel's edge.
struct GapCase {
    const char* Name;
    std::vector<bool> SeenRed;  // the red steps at x = 0, 1, ...
    std::uint32_t CoveredWord;  // the colour of the covered steps
    std::vector<std::vector<TCentiPoint>> RedLines;
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.Name; }

class CoveredGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(CoveredGapTest, IsBridgedWhereShort)
{
    const GapCase& c = GetParam();
    std::vector<TStep> steps{Seen(-1, 0, -0.5, 0.5, kBlue)};
    const auto n = static_cast<std::int32_t>(c.SeenRed.size());
    for (std::int32_t x = 0; x < n; ++x) {
        const std::uint32_t word = c.SeenRed[static_cast<size_t>(x)] ? kRed : c.CoveredWord;
        steps.push_back(c.SeenRed[static_cast<size_t>(x)] ? Seen(x, 0, x + 0.5, 0.5, word) : Covered(x, 0, x + 0.5, 0.5, word));
    }
    steps.push_back(Seen(n, 0, n + 0.5, 0.5, kBlue));
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    std::vector<std::vector<TCentiPoint>> red;
    for (const TFragment& f : strokes.Fragments)
        if (f.Word == kRed)
            red.push_back(LineOf(strokes, f));
    EXPECT_EQ(red, c.RedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CoveredGapTest,
    ::testing::Values(GapCase{"TwoCovered", {true, false, false, true}, kRed, {{{0, 50}, {400, 50}}}},
                      GapCase{"OneCovered", {true, false, true}, kRed, {{{0, 50}, {300, 50}}}},
                      GapCase{"ThreeCovered", {true, false, false, false, true}, kRed,
                              {{{0, 50}, {100, 50}}, {{400, 50}, {500, 50}}}},
                      GapCase{"ColourChangesUnderTheCover", {true, false, true}, kGreen,
                              {{{0, 50}, {100, 50}}, {{200, 50}, {300, 50}}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A curve along the edge between two rows of pixels, 0.47 from their
// centres, after a jump: the steps at the jump's ends, whose strokes would
// start and end at their own points, are dots; the stroke between them runs
// from the edge it shares with the first (x = 11) to the one it shares with
// the last (x = 13), bent toward each pixel's centre. No step is lost.
TEST(StrokesOfSteps, StepsAfterAJumpAreAllDrawn)
{
    const std::vector<TStep> steps{Seen(0, 0, 0.5, 0.5, kRed), AfterAJump(Seen(10, 0, 10.9, 0.97, kRed)),
                                   Seen(11, 0, 11.5, 0.97, kRed), Seen(12, 0, 12.5, 0.97, kRed),
                                   Seen(13, 0, 13.1, 0.97, kRed)};
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    ASSERT_EQ(strokes.Fragments.size(), 4u);
    EXPECT_TRUE(strokes.Fragments[0].Dot);
    EXPECT_TRUE(strokes.Fragments[1].Dot);
    EXPECT_TRUE(strokes.Fragments[3].Dot);
    const auto line = LineOf(strokes, strokes.Fragments[2]);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line.front(), (TCentiPoint{1100, 97}));
    EXPECT_EQ(line.back(), (TCentiPoint{1300, 97}));
    for (size_t k : {1, 2})
        EXPECT_LE(std::hypot(line[k].X / 100.0 - (10.5 + static_cast<double>(k)), line[k].Y / 100.0 - 0.5), 0.38);
}

// A one-step run whose curve passes 0.45 from its pixel's centre, too far
// for every renderer to light it: its stroke bends toward the centre, near
// enough for its round join to cover it, and no farther than it must.
TEST(StrokesOfSteps, ACurveNearAPixelsEdgeBendsTowardItsCentre)
{
    const std::vector<TStep> steps{Seen(0, 1, 0.5, 1.05, kRed), Seen(1, 1, 1.5, 1.05, kBlue),
                                   Seen(2, 1, 2.5, 1.05, kGreen), Seen(3, 1, 3.5, 1.05, kGreen)};
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    const TFragment* blue = nullptr;
    for (const TFragment& f : strokes.Fragments)
        if (f.Word == kBlue)
            blue = &f;
    ASSERT_TRUE(blue);
    const auto line = LineOf(strokes, *blue);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line.front(), (TCentiPoint{100, 105}));
    EXPECT_EQ(line.back(), (TCentiPoint{200, 105}));
    const double x = line[1].X / 100.0, y = line[1].Y / 100.0;
    EXPECT_LE(std::hypot(x - 1.5, y - 1.5), 0.38);
    EXPECT_LE(std::hypot(x - 1.5, y - 1.05), 0.15) << "a turn of 0.08 is enough";
}

}  // namespace

// Two neighbouring steps whose points lie on the edge between their
// pixels, one point in centi-pixels: their line falls together to nothing,
// which lights no pixel, so each becomes a dot. The planner must not look
// at the points of a line it has dropped (memory past the strokes' end: a
// sanitizer build stops there, and a plain one planned by whatever lay
// there, so that the same picture could give either of two files).
TEST(StrokesOfSteps, StepsWhosePointsFallTogetherBecomeDots)
{
    const std::vector<TStep> steps{AfterAJump(Seen(10, 10, 11.0, 10.5, kRed)), Seen(11, 10, 11.0, 10.5, kRed),
                                   AfterAJump(Seen(20, 10, 20.5, 10.5, kBlue))};
    const TStrokes strokes = svg::StrokesOfSteps(steps);
    ExpectEverySeenStepDrawnOnce(steps, strokes);
    ASSERT_EQ(strokes.Fragments.size(), 3u);
    for (const TFragment& f : strokes.Fragments) {
        EXPECT_TRUE(f.Dot) << "step " << f.First;
        EXPECT_EQ(f.LineSize, 0u);
    }
}
