// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic generation's start, stop and the "Schnelles Zeichnen"
// switch, driven from inside the generator's loop (GeneratorTest.h).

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

// ---- Start, stop, the fast-draw switch ----------------------------------------

// With fast drawing off the click only checks the box; the next click starts.
TEST_F(GeneratorTest, StartWithFastDrawingOffOnlyChecksTheBox)
{
    UseShortCurve();
    Click(form->fastDrawingBox);
    ASSERT_FALSE(form->fastDrawingBox->isChecked());
    ASSERT_FALSE(form->isFastDrawing());
    const int drawings = form->drawingsStarted();
    const Triple fields = Fields();
    const auto pixels = CopyOfPicture();
    writes.clear();

    StartGenerator();
    EXPECT_TRUE(form->fastDrawingBox->isChecked());
    EXPECT_TRUE(form->isFastDrawing());
    EXPECT_FALSE(form->isDrawing());
    EXPECT_FALSE(form->isGeneratorRunning());
    EXPECT_TRUE(form->startGeneratorButton->isEnabled());
    EXPECT_FALSE(form->stopGeneratorButton->isEnabled());
    EXPECT_EQ(form->drawingsStarted(), drawings) << "nothing drawn";
    EXPECT_EQ(Fields(), fields);
    EXPECT_TRUE(writes.empty()) << "no values written";
    EXPECT_TRUE(CopyOfPicture() == pixels);
    EXPECT_EQ(sleeps, 0);

    bool ranAtFirstSleep = false;
    script = [&](int n) {
        if (n == 1) {
            ranAtFirstSleep = form->isGeneratorRunning();
            StopGenerator();
        }
    };
    StartGenerator();
    EXPECT_TRUE(ranAtFirstSleep);
    EXPECT_EQ(form->drawingsStarted(), drawings + 1);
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
    const int drawings = form->drawingsStarted();
    int handledAt = -1;
    script = [&](int n) {
        if (n == 2) {
            StartGenerator();  // Button1 is disabled: nothing happens
            EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        }
        if (n == c.ClickAtSleep)
            AtNextPump([&] {
                StopGenerator();
                handledAt = sleeps;
                EXPECT_FALSE(form->isGeneratorRunning());
                EXPECT_TRUE(form->startGeneratorButton->isEnabled());
                EXPECT_FALSE(form->stopGeneratorButton->isEnabled());
            });
    };
    StartGenerator();
    ASSERT_GE(handledAt, 0) << "the stop click was never handled";
    EXPECT_EQ(sleeps, handledAt + 1) << "one more sleep after the stop";
    EXPECT_EQ(sleeps, c.LastSleep);
    EXPECT_EQ(form->drawingsStarted(), drawings + c.Curves);
    EXPECT_FALSE(form->isGeneratorRunning());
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
    const int drawings = form->drawingsStarted();
    bool sawLiveDrawing = false;
    bool stoppedBeforeLiveDrawing = false;
    script = [&](int n) {
        if (n != 2)
            return;
        Type(form->bigRadiusEdit, "100");
        Type(form->smallRadiusEdit, "50");
        Type(form->penDistanceEdit, "30");
        DuringDrawing([&] {
            sawLiveDrawing = !form->isFastDrawing();
            stoppedBeforeLiveDrawing = !form->isGeneratorRunning() && form->startGeneratorButton->isEnabled();
        });
        Click(form->fastDrawingBox);
        EXPECT_FALSE(form->isGeneratorRunning());
        EXPECT_EQ(form->drawingsStarted(), drawings + 2);
        EXPECT_TRUE(form->lastTrace().Finished);
    };
    StartGenerator();
    EXPECT_TRUE(sawLiveDrawing) << "the drawing handled no events";
    EXPECT_TRUE(stoppedBeforeLiveDrawing);
    EXPECT_EQ(sleeps, 2);
    EXPECT_FALSE(form->fastDrawingBox->isChecked());
    EXPECT_FALSE(form->isFastDrawing());
    EXPECT_EQ(form->drawingsStarted(), drawings + 2);
    EXPECT_EQ(Fields(), (Triple{"100", "50", "30"}));
}

// A drawing started in the wait runs at once; the wait goes on with its
// count; a changed kind governs the next iteration's values, and typed
// values are replaced by them.
TEST_F(GeneratorTest, KindChangedInTheWaitDrawsAtOnceAndGovernsTheNextCurve)
{
    const int drawings = form->drawingsStarted();
    writes.clear();
    script = [&](int n) {
        if (n == 10) {
            Click(KindButton(1));
            EXPECT_EQ(KindIndex(), 1);
            EXPECT_EQ(form->drawingsStarted(), drawings + 2) << "the kind's drawing runs in the wait";
            EmptyFields();
            watching = false;
            Type(form->bigRadiusEdit, "999");
            watching = true;
        }
        if (n == kSleepsPerWait) {
            EXPECT_EQ(form->drawingsStarted(), drawings + 2);
        }
        if (n == kSleepsPerWait + 1) {
            EXPECT_EQ(form->drawingsStarted(), drawings + 3) << "next curve after the full wait";
            StopGenerator();
        }
    };
    StartGenerator();
    const auto picked = GeneratedTriples();
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].R, "400");
    EXPECT_EQ(picked[1].R, "160");
    EXPECT_EQ(Text(form->bigRadiusEdit), "160");
}

// A message box or the save dialog opened in the wait holds the generator:
// no sleep and no curve while it is open, however many events are handled;
// afterwards the wait goes on where it was.
TEST_F(GeneratorTest, DialogOpenedInTheWaitHoldsTheGenerator)
{
    seam.UseRealClipboard = false;
    const int drawings = form->drawingsStarted();
    int opened = 0;
    auto whileOpen = [&] {
        ++opened;
        const int sleepsAtOpen = sleeps;
        for (int i = 0; i < 200; ++i)
            Pump();
        EXPECT_EQ(sleeps, sleepsAtOpen);
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_TRUE(form->isGeneratorRunning());
    };
    seam.WhileMessageOpen = [&](const std::string&) { whileOpen(); };
    seam.WhileDialogOpen = whileOpen;
    script = [&](int n) {
        if (n == 2)
            Click(form->copyButton);  // copy: its confirmation
        if (n == 3)
            Click(form->saveButton);  // save: the dialog, cancelled
        if (n == kSleepsPerWait) {
            EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        }
        if (n == kSleepsPerWait + 1) {
            EXPECT_EQ(form->drawingsStarted(), drawings + 2);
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
    const int drawings = form->drawingsStarted();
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
            EXPECT_EQ(form->drawingsStarted(), drawings + 3);
            EXPECT_TRUE(form->isGeneratorRunning());
            StopGenerator();
        }
    };
    StartGenerator();
    ASSERT_GE(innerStart, 0);
    EXPECT_EQ(innerEnd, innerStart + kSleepsPerWait + 1);
    EXPECT_EQ(sleeps, innerEnd + 1) << "the old loop ends after its sleep";
    EXPECT_EQ(form->drawingsStarted(), drawings + 3);
    ASSERT_TRUE(innerFirst.has_value());
    EXPECT_EQ(*innerFirst, (Triple{"400", "153", "64"})) << "the new start is seeded from the tick then";
    EXPECT_FALSE(form->isGeneratorRunning());
}

// A start click during a live drawing checks "Schnelles Zeichnen": the
// drawing goes on as a fast one, no other drawing starts, nor the generator.
TEST_F(GeneratorTest, StartClickDuringALiveDrawingMakesItFast)
{
    const auto startUpPicture = CopyOfPicture();
    UseShortCurve();
    Click(form->fastDrawingBox);
    ASSERT_FALSE(form->isFastDrawing());
    Click(form->clearButton);
    Type(form->bigRadiusEdit, "280");
    Type(form->smallRadiusEdit, "120");
    Type(form->penDistanceEdit, "75");
    const int drawings = form->drawingsStarted();

    bool clicked = false;
    std::optional<bool> drawingDoneAtNextEvent;
    DuringDrawing([&] {
        EXPECT_FALSE(form->isFastDrawing());
        StartGenerator();
        clicked = true;
        EXPECT_TRUE(form->fastDrawingBox->isChecked());
        EXPECT_TRUE(form->isFastDrawing());
        EXPECT_FALSE(form->isGeneratorRunning());
        EXPECT_TRUE(form->startGeneratorButton->isEnabled());
        EXPECT_FALSE(form->stopGeneratorButton->isEnabled());
        AtNextPump([&] { drawingDoneAtNextEvent = form->lastTrace().Finished && !form->isDrawing(); });
    });
    Click(form->drawButton);
    Pump();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(form->drawingsStarted(), drawings + 1);
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(form->lastTrace().Finished);
    EXPECT_EQ(form->lastTrace().Steps[1], 43964);
    ASSERT_TRUE(drawingDoneAtNextEvent.has_value());
    EXPECT_TRUE(*drawingDoneAtNextEvent) << "the drawing handled events after the click";
    EXPECT_TRUE(CopyOfPicture() == startUpPicture)
        << "the drawing, turned fast, is the whole curve";
}

// Closing the window in the wait ends the generator after that round's
// sleep; fields and buttons stay as they were.
TEST_F(GeneratorTest, ClosingTheWindowInTheWaitEndsTheGenerator)
{
    const int drawings = form->drawingsStarted();
    int closedAt = -1;
    Triple fields;
    script = [&](int n) {
        if (n == 4)
            AtNextPump([&] {
                fields = Fields();
                form->close();
                closedAt = sleeps;
            });
    };
    StartGenerator();
    ASSERT_GE(closedAt, 0);
    EXPECT_TRUE(form->isClosing());
    EXPECT_EQ(sleeps, closedAt + 1);
    EXPECT_EQ(form->drawingsStarted(), drawings + 1);
    EXPECT_TRUE(form->isGeneratorRunning()) << "termination leaves the state as it is";
    EXPECT_FALSE(form->startGeneratorButton->isEnabled());
    EXPECT_TRUE(form->stopGeneratorButton->isEnabled());
    EXPECT_EQ(Fields(), fields);
}
