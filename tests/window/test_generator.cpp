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
#include "QtBridge.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

// A wait is 50 sleeps; after a curve the next one comes at sleep 50k + 1.
constexpr int kSleepsPerWait = 50;
// Ends a generator that a fault keeps running, so a failing test fails
// instead of hanging.
constexpr int kSafetySleeps = 20000;

struct Triple {
    std::string R, r, d;
    bool operator==(const Triple&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Triple& t)
{
    return os << "(R " << t.R << ", r " << t.r << ", d " << t.d << ")";
}

}  // namespace

class GeneratorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
        SetSleepFunction([this](std::uint32_t ms) { OnSleep(ms); });
        SetTickCountFunction([this] { return tick; });
        // Every text written into a parameter field, in order.
        WatchField(form->lbeRBigCircle, 'R');
        WatchField(form->lbeRSmallCircle, 'r');
        WatchField(form->lbeDistanzInSmallCircle, 'd');
    }

    void TearDown() override
    {
        ExpectButtonsMatchAutoRun("at the end");
        MainWindowTest::TearDown();
    }

    void WatchField(TLabeledEdit* edit, char which)
    {
        auto* line = static_cast<QLineEdit*>(edit->Handle());
        QObject::connect(line, &QLineEdit::textChanged, line,
                         [this, which](const QString& text) {
                             if (watching)
                                 writes.push_back({which, text.toStdString()});
                         });
    }

    void OnSleep(std::uint32_t ms)
    {
        ++sleeps;
        EXPECT_EQ(ms, 100u);
        ExpectButtonsMatchAutoRun("during the wait");
        if (script)
            script(sleeps);
        if (sleeps >= kSafetySleeps && !Application->Terminated()) {
            ADD_FAILURE() << "the generator did not stop";
            Application->Terminate();
        }
    }

    void ExpectButtonsMatchAutoRun(const char* when)
    {
        EXPECT_EQ(form->AutoRun(), !form->Button1->Enabled() && form->Button2->Enabled())
            << when << ": AutoRun " << form->AutoRun() << ", Button1 enabled " << form->Button1->Enabled()
            << ", Button2 enabled " << form->Button2->Enabled();
    }

    Triple Fields() const
    {
        return {form->lbeRBigCircle->Text(), form->lbeRSmallCircle->Text(), form->lbeDistanzInSmallCircle->Text()};
    }

    // The generator's own picks of each iteration: the first three texts
    // written after a drawing (or the start), which must be R, r, d in order.
    std::vector<Triple> GeneratedTriples()
    {
        std::vector<Triple> out;
        for (size_t i = 0; i < writes.size();) {
            if (i + 2 >= writes.size() || writes[i].first != 'R' || writes[i + 1].first != 'r' ||
                writes[i + 2].first != 'd') {
                ADD_FAILURE() << "texts not written in the order R, r, d at write " << i;
                return out;
            }
            out.push_back({writes[i].second, writes[i + 1].second, writes[i + 2].second});
            i += 3;
            // The drawing command's cut-backs of r and d follow.
            while (i < writes.size() && writes[i].first != 'R')
                ++i;
        }
        return out;
    }

    // Makes the curve of the fields a small one (r = R), so live drawings
    // done by the checks themselves stay short.
    void UseShortCurve()
    {
        Type(form->lbeRBigCircle, "100");
        Type(form->lbeRSmallCircle, "100");
        Type(form->lbeDistanzInSmallCircle, "30");
    }

    // Empties the three fields as a user would; these typed texts are not
    // the generator's.
    void EmptyFields()
    {
        watching = false;
        Type(form->lbeRBigCircle, "");
        Type(form->lbeRSmallCircle, "");
        Type(form->lbeDistanzInSmallCircle, "");
        watching = true;
    }

    // Runs `action` once from the message pump of a drawing in progress.
    void DuringDrawing(std::function<void()> action)
    {
        auto* timer = new QTimer(form->Handle());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            if (!form->Busy())
                return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start();
    }

    // Runs `action` from the next round of the message pump, as a user's
    // click made during a sleep is handled.
    void AtNextPump(std::function<void()> action) { QTimer::singleShot(0, form->Handle(), action); }

    void StartGenerator() { Click(form->Button1); }
    void StopGenerator() { Click(form->Button2); }

    int sleeps = 0;
    std::function<void(int)> script;
    std::uint64_t tick = 4711;
    std::vector<std::pair<char, std::string>> writes;
    bool watching = true;
};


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
    if (form->rgrKind->ItemIndex() != c.Kind)
        ClickWidget(form->rgrKind->ItemButton(c.Kind));
    if (form->cbxImpossible->Checked() != c.Impossible)
        Click(form->cbxImpossible);
    ASSERT_EQ(form->rgrKind->ItemIndex(), c.Kind);
    ASSERT_EQ(form->cbxImpossible->Checked(), c.Impossible);
    writes.clear();

    std::vector<Triple> shown;
    int drawingsAtLastWait = form->DrawingsStarted();
    script = [&](int n) {
        if ((n - 1) % kSleepsPerWait != 0) {
            EXPECT_EQ(form->DrawingsStarted(), drawingsAtLastWait) << "a curve within the wait, sleep " << n;
            return;
        }
        // First sleep of a wait: exactly one curve since the last wait.
        EXPECT_EQ(form->DrawingsStarted(), drawingsAtLastWait + 1) << "sleep " << n;
        shown.push_back(Fields());
        if (shown.size() % 3 == 1) {
            TBitmap& bitmap = form->imgRollbild->Picture().Bitmap();
            const auto before = PictureCopy::Of(bitmap);
            const trace::TTraceStats trace = form->LastTrace();
            Click(form->Button3);
            EXPECT_EQ(form->DrawingsStarted(), drawingsAtLastWait + 2) << "Start draws at once in the wait";
            EXPECT_EQ(form->LastTrace().Steps[0], trace.Steps[0]) << shown.back();
            EXPECT_TRUE(PictureCopy::Of(bitmap) == before) << "the fields " << shown.back() << " are not the curve drawn";
        }
        drawingsAtLastWait = form->DrawingsStarted();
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
    if (form->rgrKind->ItemIndex() != c.Kind)
        ClickWidget(form->rgrKind->ItemButton(c.Kind));
    if (form->cbxImpossible->Checked() != c.Impossible)
        Click(form->cbxImpossible);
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
        EXPECT_FALSE(form->AutoRun());
        return first.value_or(Triple{});
    };
    const Triple a = firstValuesOfAStart(1000);
    const Triple b = firstValuesOfAStart(2000);
    const Triple again = firstValuesOfAStart(1000);
    EXPECT_EQ(a, again) << "same tick, same values";
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (Triple{"400", "59", "59"})) << "the first values of tick 1000";
}

// ---- Start, stop, the fast-draw switch ----------------------------------------

// With fast drawing off the click only checks the box; the next click starts.
TEST_F(GeneratorTest, StartWithFastDrawingOffOnlyChecksTheBox)
{
    UseShortCurve();
    Click(form->cbxFastDraw);
    ASSERT_FALSE(form->cbxFastDraw->Checked());
    ASSERT_FALSE(form->FastDraw());
    const int drawings = form->DrawingsStarted();
    const Triple fields = Fields();
    const auto pixels = CopyOfPicture();
    writes.clear();

    StartGenerator();
    EXPECT_TRUE(form->cbxFastDraw->Checked());
    EXPECT_TRUE(form->FastDraw());
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(form->AutoRun());
    EXPECT_TRUE(form->Button1->Enabled());
    EXPECT_FALSE(form->Button2->Enabled());
    EXPECT_EQ(form->DrawingsStarted(), drawings) << "nothing drawn";
    EXPECT_EQ(Fields(), fields);
    EXPECT_TRUE(writes.empty()) << "no values written";
    EXPECT_TRUE(CopyOfPicture() == pixels);
    EXPECT_EQ(sleeps, 0);

    bool ranAtFirstSleep = false;
    script = [&](int n) {
        if (n == 1) {
            ranAtFirstSleep = form->AutoRun();
            StopGenerator();
        }
    };
    StartGenerator();
    EXPECT_TRUE(ranAtFirstSleep);
    EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
    EXPECT_EQ(GeneratedTriples().size(), 1u);
}

// A stop click is handled in the pump of a round; the buttons swap at once,
// that round's sleep is the last one and no further curve comes. A click
// made while a curve is drawn (after the wait's last sleep) takes effect in
// the following wait. A click on the disabled start button does nothing.
struct StopCase {
    const char* Name;
    int ClickAtSleep;  // the click is made during this sleep
    int Curves;
    int LastSleep;
};

class GeneratorStopTest : public GeneratorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GeneratorStopTest, StopEndsTheLoopAfterAtMostOneMoreSleep)
{
    const StopCase& c = GetParam();
    const int drawings = form->DrawingsStarted();
    int handledAt = -1;
    script = [&](int n) {
        if (n == 2) {
            StartGenerator();  // Button1 is disabled: nothing happens
            EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        }
        if (n == c.ClickAtSleep)
            AtNextPump([&] {
                StopGenerator();
                handledAt = sleeps;
                EXPECT_FALSE(form->AutoRun());
                EXPECT_TRUE(form->Button1->Enabled());
                EXPECT_FALSE(form->Button2->Enabled());
            });
    };
    StartGenerator();
    ASSERT_GE(handledAt, 0) << "the stop click was never handled";
    EXPECT_EQ(sleeps, handledAt + 1) << "one more sleep after the stop";
    EXPECT_EQ(sleeps, c.LastSleep);
    EXPECT_EQ(form->DrawingsStarted(), drawings + c.Curves);
    EXPECT_FALSE(form->AutoRun());
}

INSTANTIATE_TEST_SUITE_P(Moments, GeneratorStopTest,
                         ::testing::Values(StopCase{"EarlyInTheWait", 5, 1, 6},
                                           StopCase{"InTheLastRound", 49, 1, 50},
                                           StopCase{"WhileTheNextCurveIsDrawn", 50, 2, 51}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Unchecking "Schnelles Zeichnen" in the wait stops the generator and draws
// the fields once live, nested in the wait; the loop then ends.
TEST_F(GeneratorTest, UncheckingFastDrawingStopsAndDrawsOnceLive)
{
    const int drawings = form->DrawingsStarted();
    bool sawLiveDrawing = false;
    bool stoppedBeforeLiveDrawing = false;
    script = [&](int n) {
        if (n != 2)
            return;
        Type(form->lbeRBigCircle, "100");
        Type(form->lbeRSmallCircle, "50");
        Type(form->lbeDistanzInSmallCircle, "30");
        DuringDrawing([&] {
            sawLiveDrawing = !form->FastDraw();
            stoppedBeforeLiveDrawing = !form->AutoRun() && form->Button1->Enabled();
        });
        Click(form->cbxFastDraw);
        EXPECT_FALSE(form->AutoRun());
        EXPECT_EQ(form->DrawingsStarted(), drawings + 2);
        EXPECT_TRUE(form->LastTrace().Finished);
    };
    StartGenerator();
    EXPECT_TRUE(sawLiveDrawing) << "the drawing handled no events";
    EXPECT_TRUE(stoppedBeforeLiveDrawing);
    EXPECT_EQ(sleeps, 2);
    EXPECT_FALSE(form->cbxFastDraw->Checked());
    EXPECT_FALSE(form->FastDraw());
    EXPECT_EQ(form->DrawingsStarted(), drawings + 2);
    EXPECT_EQ(Fields(), (Triple{"100", "50", "30"}));
}

// A drawing started in the wait runs at once; the wait goes on with its
// count; a changed kind governs the next iteration's values, and typed
// values are replaced by them.
TEST_F(GeneratorTest, KindChangedInTheWaitDrawsAtOnceAndGovernsTheNextCurve)
{
    const int drawings = form->DrawingsStarted();
    writes.clear();
    script = [&](int n) {
        if (n == 10) {
            ClickWidget(form->rgrKind->ItemButton(1));
            EXPECT_EQ(form->rgrKind->ItemIndex(), 1);
            EXPECT_EQ(form->DrawingsStarted(), drawings + 2) << "the kind's drawing runs in the wait";
            EmptyFields();
            watching = false;
            Type(form->lbeRBigCircle, "999");
            watching = true;
        }
        if (n == kSleepsPerWait) {
            EXPECT_EQ(form->DrawingsStarted(), drawings + 2);
        }
        if (n == kSleepsPerWait + 1) {
            EXPECT_EQ(form->DrawingsStarted(), drawings + 3) << "next curve after the full wait";
            StopGenerator();
        }
    };
    StartGenerator();
    const auto picked = GeneratedTriples();
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].R, "400");
    EXPECT_EQ(picked[1].R, "160");
    EXPECT_EQ(form->lbeRBigCircle->Text(), "160");
}

// A message box or the save dialog opened in the wait holds the generator:
// no sleep and no curve while it is open, however many events are handled;
// afterwards the wait goes on where it was.
TEST_F(GeneratorTest, DialogOpenedInTheWaitHoldsTheGenerator)
{
    seam.UseRealClipboard = false;
    const int drawings = form->DrawingsStarted();
    int opened = 0;
    auto whileOpen = [&] {
        ++opened;
        const int sleepsAtOpen = sleeps;
        for (int i = 0; i < 200; ++i)
            Pump();
        EXPECT_EQ(sleeps, sleepsAtOpen);
        EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        EXPECT_TRUE(form->AutoRun());
    };
    seam.WhileMessageOpen = [&](const std::string&) { whileOpen(); };
    seam.WhileDialogOpen = whileOpen;
    script = [&](int n) {
        if (n == 2)
            Click(form->Button6);  // copy: its confirmation
        if (n == 3)
            Click(form->Button7);  // save: the dialog, cancelled
        if (n == kSleepsPerWait) {
            EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
        }
        if (n == kSleepsPerWait + 1) {
            EXPECT_EQ(form->DrawingsStarted(), drawings + 2);
            StopGenerator();
        }
    };
    StartGenerator();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(seam.Messages, std::vector<std::string>{"Die Grafik wurde in die Zwischenablage kopiert!"});
}

// A stop and a new start handled in the same pump: the new generator runs
// nested in the old one's wait, seeded anew; once it is stopped, the old
// loop sleeps once more and ends without drawing.
TEST_F(GeneratorTest, StopAndStartBeforeTheOldLoopRegainsControl)
{
    const int drawings = form->DrawingsStarted();
    tick = 100;
    int innerStart = -1, innerEnd = -1;
    std::optional<Triple> innerFirst;
    script = [&](int n) {
        if (n == 3)
            AtNextPump([&] {
                tick = 200;
                StopGenerator();
                innerStart = sleeps;
                StartGenerator();
                innerEnd = sleeps;
            });
        if (innerStart >= 0 && n == innerStart + 1)
            innerFirst = Fields();
        if (innerStart >= 0 && n == innerStart + kSleepsPerWait + 1) {
            EXPECT_EQ(form->DrawingsStarted(), drawings + 3);
            EXPECT_TRUE(form->AutoRun());
            StopGenerator();
        }
    };
    StartGenerator();
    ASSERT_GE(innerStart, 0);
    EXPECT_EQ(innerEnd, innerStart + kSleepsPerWait + 1);
    EXPECT_EQ(sleeps, innerEnd + 1) << "the old loop ends after its sleep";
    EXPECT_EQ(form->DrawingsStarted(), drawings + 3);
    ASSERT_TRUE(innerFirst.has_value());
    EXPECT_EQ(*innerFirst, (Triple{"400", "153", "64"})) << "the new start is seeded from the tick then";
    EXPECT_FALSE(form->AutoRun());
}

// A start click during a live drawing checks "Schnelles Zeichnen": the
// drawing goes on as a fast one, no other drawing starts, nor the generator.
TEST_F(GeneratorTest, StartClickDuringALiveDrawingMakesItFast)
{
    const auto startUpPicture = CopyOfPicture();
    UseShortCurve();
    Click(form->cbxFastDraw);
    ASSERT_FALSE(form->FastDraw());
    Click(form->Button4);
    Type(form->lbeRBigCircle, "280");
    Type(form->lbeRSmallCircle, "120");
    Type(form->lbeDistanzInSmallCircle, "75");
    const int drawings = form->DrawingsStarted();

    bool clicked = false;
    std::optional<bool> drawingDoneAtNextEvent;
    DuringDrawing([&] {
        EXPECT_FALSE(form->FastDraw());
        StartGenerator();
        clicked = true;
        EXPECT_TRUE(form->cbxFastDraw->Checked());
        EXPECT_TRUE(form->FastDraw());
        EXPECT_FALSE(form->AutoRun());
        EXPECT_TRUE(form->Button1->Enabled());
        EXPECT_FALSE(form->Button2->Enabled());
        AtNextPump([&] { drawingDoneAtNextEvent = form->LastTrace().Finished && !form->Busy(); });
    });
    Click(form->Button3);
    Pump();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(form->LastTrace().Finished);
    EXPECT_EQ(form->LastTrace().Steps[1], 43964);
    ASSERT_TRUE(drawingDoneAtNextEvent.has_value());
    EXPECT_TRUE(*drawingDoneAtNextEvent) << "the drawing handled events after the click";
    EXPECT_TRUE(CopyOfPicture() == startUpPicture)
        << "the drawing, turned fast, is the whole curve";
}

// Closing the window in the wait ends the generator after that round's
// sleep; fields and buttons stay as they were.
TEST_F(GeneratorTest, ClosingTheWindowInTheWaitEndsTheGenerator)
{
    const int drawings = form->DrawingsStarted();
    int closedAt = -1;
    Triple fields;
    script = [&](int n) {
        if (n == 4)
            AtNextPump([&] {
                fields = Fields();
                form->Close();
                closedAt = sleeps;
            });
    };
    StartGenerator();
    ASSERT_GE(closedAt, 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(sleeps, closedAt + 1);
    EXPECT_EQ(form->DrawingsStarted(), drawings + 1);
    EXPECT_TRUE(form->AutoRun()) << "termination leaves the state as it is";
    EXPECT_FALSE(form->Button1->Enabled());
    EXPECT_TRUE(form->Button2->Enabled());
    EXPECT_EQ(Fields(), fields);
}
