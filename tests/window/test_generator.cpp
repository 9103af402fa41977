// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic generation: "Start der automatische Erzeugung", "Stop der
// automatische Erzeugung", "Start" and the "Schnelles Zeichnen" switch.
//
// The generator's loop runs inside the click on Button1, so a test drives it
// from the inside: the generator's 100 ms sleep is replaced by a scripted
// sleeper that returns at once and, at the sleeps the test chooses, clicks,
// types or checks what a user would see. The tick count that seeds the random
// generator is a fixed number the test sets.

#include "Fixture.h"
#include "GeneratorTest.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// ---- Random values ------------------------------------------------------

struct RangeCase {
    const char* Name;
    int Kind;
    bool Impossible;
};

class GeneratorRangeTest : public GeneratorTest, public ::testing::WithParamInterface<RangeCase> {};

// A run of iterations of one kind: each writes R, r and d in this order,
// each in the range of its kind, replacing what the user typed in the wait;
// the fields then hold the curve drawn (a "Start" click with them, nested in
// the wait, paints exactly the same pixels again); every curve follows a
// full wait of 50 sleeps, the nested drawing notwithstanding.
TEST_P(GeneratorRangeTest, ValuesStayInTheirRangesAndTheFieldsShowTheCurveDrawn)
{
    constexpr int kIterations = 12;
    const RangeCase& c = GetParam();
    if (KindIndex() != c.Kind)
        Click(KindButton(c.Kind));
    if (form->impossibleValuesBox->isChecked() != c.Impossible)
        Click(form->impossibleValuesBox);
    ASSERT_EQ(KindIndex(), c.Kind);
    ASSERT_EQ(form->impossibleValuesBox->isChecked(), c.Impossible);
    writes.clear();

    std::vector<Triple> shown;
    int drawingsAtLastWait = form->drawingsStarted();
    script = [&](int n) {
        if ((n - 1) % kSleepsPerWait != 0) {
            EXPECT_EQ(form->drawingsStarted(), drawingsAtLastWait) << "a curve within the wait, sleep " << n;
            return;
        }
        // First sleep of a wait: exactly one curve since the last wait.
        EXPECT_EQ(form->drawingsStarted(), drawingsAtLastWait + 1) << "sleep " << n;
        shown.push_back(Fields());
        if (shown.size() % 3 == 1) {
            TBitmap& bitmap = form->pictureView->bitmap();
            const auto before = PictureCopy::Of(bitmap);
            const trace::TTraceStats trace = form->lastTrace();
            Click(form->drawButton);
            EXPECT_EQ(form->drawingsStarted(), drawingsAtLastWait + 2) << "Start draws at once in the wait";
            EXPECT_EQ(form->lastTrace().Steps[0], trace.Steps[0]) << shown.back();
            EXPECT_TRUE(PictureCopy::Of(bitmap) == before) << "the fields " << shown.back() << " are not the curve drawn";
        }
        drawingsAtLastWait = form->drawingsStarted();
        if (static_cast<int>(shown.size()) == kIterations)
            StopGenerator();
        else
            EmptyFields();
    };
    StartGenerator();

    ASSERT_EQ(static_cast<int>(shown.size()), kIterations);
    EXPECT_EQ(sleeps, (kIterations - 1) * kSleepsPerWait + 1);
    const std::vector<Triple> picked = GeneratedTriples();
    ASSERT_EQ(picked.size(), shown.size());

    const int limit = c.Impossible ? (c.Kind == 0 ? 400 : 200) : (c.Kind == 0 ? 400 : 160);
    std::map<char, int> lowest, highest;
    for (size_t i = 0; i < picked.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "iteration " << i + 1 << " picked " << picked[i]);
        const int R = std::stoi(picked[i].R), r = std::stoi(picked[i].r), d = std::stoi(picked[i].d);
        for (auto [k, v] : {std::pair{'R', R}, {'r', r}, {'d', d}}) {
            lowest[k] = i == 0 ? v : std::min(lowest[k], v);
            highest[k] = i == 0 ? v : std::max(highest[k], v);
        }
        if (c.Impossible) {
            for (int v : {R, r, d}) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, limit);
            }
            EXPECT_EQ(shown[i], picked[i]) << "impossible values are drawn as picked";
        } else {
            EXPECT_EQ(R, limit);
            EXPECT_GE(r, 2);
            EXPECT_LE(r, R + 1);
            EXPECT_GE(d, 2);
            EXPECT_LE(d, r + 1);
            // The drawing command cuts r back to R and d back to r; the fields
            // show the values drawn.
            const int shownR = std::stoi(shown[i].r);
            EXPECT_EQ(shown[i].R, picked[i].R);
            EXPECT_EQ(shownR, r > R ? R : r);
            EXPECT_EQ(std::stoi(shown[i].d), d > shownR ? shownR : d);
        }
    }
    // The values spread over their ranges, not just over one corner of them.
    for (char k : c.Impossible ? std::string("Rrd") : std::string("r")) {
        EXPECT_LT(lowest[k], limit / 2) << k;
        EXPECT_GT(highest[k], limit / 2) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GeneratorRangeTest,
                         ::testing::Values(RangeCase{"Hypotrochoid", 0, false}, RangeCase{"Epitrochoid", 1, false},
                                           RangeCase{"HypotrochoidImpossible", 0, true},
                                           RangeCase{"EpitrochoidImpossible", 1, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The ends of the ranges, each reached with a tick count whose first pick
// hits it (found once by trying tick counts): with impossible values each
// of R, r and d can be 0; without, r can be one more than R and d one more
// than r, and the fields then show the values cut back, which is what is
// drawn.
struct EdgePickCase {
    const char* Name;
    int Kind;
    bool Impossible;
    std::uint64_t Tick;
    Triple Picked;
    Triple Shown;
};

class GeneratorEdgePickTest : public GeneratorTest, public ::testing::WithParamInterface<EdgePickCase> {};

TEST_P(GeneratorEdgePickTest, FirstCurveOfAStartWithThisTick)
{
    const EdgePickCase& c = GetParam();
    if (KindIndex() != c.Kind)
        Click(KindButton(c.Kind));
    if (form->impossibleValuesBox->isChecked() != c.Impossible)
        Click(form->impossibleValuesBox);
    writes.clear();
    tick = c.Tick;
    std::optional<Triple> shown;
    script = [&](int) {
        shown = Fields();
        StopGenerator();
    };
    StartGenerator();

    ASSERT_TRUE(shown.has_value());
    const std::vector<Triple> picked = GeneratedTriples();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], c.Picked) << "tick " << c.Tick;
    EXPECT_EQ(*shown, c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GeneratorEdgePickTest,
    ::testing::Values(
        EdgePickCase{"HypotrochoidRZero", 0, true, 2144, {"0", "212", "92"}, {"0", "212", "92"}},
        EdgePickCase{"HypotrochoidSmallRZero", 0, true, 191, {"257", "0", "110"}, {"257", "0", "110"}},
        EdgePickCase{"HypotrochoidDZero", 0, true, 711, {"392", "253", "0"}, {"392", "253", "0"}},
        EdgePickCase{"EpitrochoidRZero", 1, true, 253, {"0", "144", "109"}, {"0", "144", "109"}},
        EdgePickCase{"EpitrochoidSmallRZero", 1, true, 191, {"128", "0", "55"}, {"128", "0", "55"}},
        EdgePickCase{"EpitrochoidDZero", 1, true, 86, {"182", "56", "0"}, {"182", "56", "0"}},
        EdgePickCase{"HypotrochoidLargestCutBack", 0, false, 137581, {"400", "401", "401"}, {"400", "400", "400"}},
        EdgePickCase{"EpitrochoidLargestCutBack", 1, false, 32391, {"160", "161", "161"}, {"160", "160", "160"}},
        EdgePickCase{"EpitrochoidSmallest", 1, false, 311, {"160", "2", "2"}, {"160", "2", "2"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every start seeds the random generator anew from the tick count: the same
// tick gives the same values, another tick others.
TEST_F(GeneratorTest, EachStartReseedsFromTheTickCount)
{
    auto firstValuesOfAStart = [&](std::uint64_t t) {
        tick = t;
        std::optional<Triple> first;
        script = [&](int) {
            if (!first) {
                first = Fields();
                StopGenerator();
            }
        };
        StartGenerator();
        EXPECT_FALSE(form->isGeneratorRunning());
        return first.value_or(Triple{});
    };
    const Triple a = firstValuesOfAStart(1000);
    const Triple b = firstValuesOfAStart(2000);
    const Triple again = firstValuesOfAStart(1000);
    EXPECT_EQ(a, again) << "same tick, same values";
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (Triple{"400", "59", "59"})) << "the first values of tick 1000";
}
