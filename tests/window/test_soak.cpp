// SPDX-License-Identifier: GPL-3.0-or-later

// Soak through the real window: generator rounds with the wait driven fast,
// odd texts typed into the parameter fields, and the picture commands mixed
// in. After every round the flags and buttons must be consistent, a plain
// drawing must still work (after every tenth typed set), the picture must be
// twice the view and the save folder must hold only the files saved.
//
// Lengths and seed come from the environment; unset, they are what CI runs:
//   SOAK_ROUNDS  generator rounds (240)
//   SOAK_TEXTS   typed parameter sets (300)
//   SOAK_SEED    seed of the generator rounds; the texts use seed + 1
// A fixed seed repeats a run exactly; a failure names the seed and the round.

#include "Fixture.h"
#include "SoakTest.h"

TEST_F(SoakTest, GeneratorRoundsKeepFlagsAndButtonsConsistent)
{
    const unsigned seed = SoakSeed();
    const long target = static_cast<long>(FromEnvironment("SOAK_ROUNDS", kDefaultRounds));
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::printf("seed %u, %ld generator rounds (SOAK_SEED, SOAK_ROUNDS)\n", seed, target);
    std::mt19937 rng(seed);
    long rounds = 0;
    int sessions = 0, liveDrawings = 0, nestedStarts = 0, depth = 0;
    int roundsLeftInSession = 0;
    int sleepInWait = 0, actAt = 0;  // the wait's sleeps so far; the one that acts
    std::string lastAction = "none";
    std::uint64_t tick = 0;
    SetTickCountFunction([&] { return tick; });  // the generator's seed, from our own generator

    std::function<void(std::uint32_t)> sleeper = [&](std::uint32_t) {
        ++sleepInWait;
        if (sleepInWait == 1) {
            // A round: the generator has drawn and begins its wait.
            ++rounds;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(rounds) + " after " +
                         lastAction);
            ExpectConsistent();
            EXPECT_TRUE(form->isGeneratorRunning());
            ExpectGeneratorValues();
            ExpectPlainDrawingWorks();
            actAt = 1 + static_cast<int>(rng() % 50);
            if (rounds >= target)
                roundsLeftInSession = 0;
        }
        const int step = sleepInWait;
        if (step == 50)
            sleepInWait = 0;  // the wait is over; the next sleep is the next round's
        if (step != actAt)
            return;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(rounds) + ", step " +
                     std::to_string(actAt) + " of its wait");
        if (--roundsLeftInSession > 0) {
            switch (rng() % 14) {
            case 0: lastAction = "kind"; Click(KindButton(1 - KindIndex())); break;
            case 1: lastAction = "impossible"; Click(form->impossibleValuesBox); break;
            case 2: lastAction = "automatic colour"; Click(form->autoPenColorBox); break;
            case 3: lastAction = "colour changes"; ColourChangeText(rng); break;
            case 4: lastAction = "start"; Click(form->drawButton); break;
            case 5:
            case 6: lastAction = "picture"; PictureCommand(rng); break;
            default: lastAction = "wait"; break;
            }
            return;
        }
        // The session ends here, in the middle of the wait or at its end.
        sleepInWait = 0;
        switch (rng() % 5) {
        case 0:
        case 1:
            lastAction = "stop";
            Click(form->stopGeneratorButton);
            break;
        case 2: {
            // Unchecking fast drawing stops the generator and draws live.
            lastAction = "live";
            const auto& v = kShortLive[rng() % std::size(kShortLive)];
            Type(form->bigRadiusEdit, v[0]);
            Type(form->smallRadiusEdit, v[1]);
            Type(form->penDistanceEdit, v[2]);
            const int before = form->drawingsStarted();
            Click(form->fastDrawingBox);
            EXPECT_EQ(form->drawingsStarted(), before + 1);
            EXPECT_FALSE(form->isGeneratorRunning());
            ++liveDrawings;
            break;
        }
        case 3: {
            // Unchecking fast drawing with the generator's own values: the
            // live drawing is turned fast again from inside after a few
            // steps of its event pump.
            lastAction = "live, then fast again";
            AfterPumps refast(5 + static_cast<int>(rng() % 200), [&] { Click(form->fastDrawingBox); });
            Click(form->fastDrawingBox);
            // Values that fail at once (impossible ones such as R = 0) end
            // the drawing before that; the box then stays unchecked.
            EXPECT_EQ(form->fastDrawingBox->isChecked(), refast.Done());
            if (!refast.Done()) {
                EXPECT_FALSE(form->lastTrace().Finished) << "a whole live drawing in a few pumps";
            }
            ++liveDrawings;
            break;
        }
        default:
            // A stop and a new start before the old loop runs again: the new
            // generator runs inside this wait, and the old loop ends when it
            // returns. At most two deep.
            Click(form->stopGeneratorButton);
            if (depth >= 2 || rounds >= target) {
                lastAction = "stop";
                break;
            }
            lastAction = "stop and a nested start";
            ++nestedStarts;
            ++depth;
            tick = rng();
            roundsLeftInSession = 1 + static_cast<int>(rng() % 6);
            Click(form->startGeneratorButton);  // runs until a later round stops it
            --depth;
            sleepInWait = 0;
            EXPECT_FALSE(form->isGeneratorRunning());
            break;
        }
    };
    SetSleepFunction([&](std::uint32_t ms) { sleeper(ms); });

    QElapsedTimer timer;
    timer.start();
    while (rounds < target) {
        ++sessions;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", session " + std::to_string(sessions) + " after round " +
                     std::to_string(rounds) + " ending with " + lastAction);
        // Epitrochoids (R = 160) take fewer steps than hypotrochoids
        // (R = 400); two sessions in three draw them, to keep the soak short.
        const int kind = rng() % 3 == 0 ? 0 : 1;
        if (KindIndex() != kind)
            Click(KindButton(kind));
        if (rng() % 2)
            Click(form->impossibleValuesBox);
        if (rng() % 4 == 0)
            Click(form->autoPenColorBox);
        if (rng() % 4 == 0)
            PictureCommand(rng);
        tick = rng();
        if (!form->fastDrawingBox->isChecked())
            Click(form->startGeneratorButton);  // only checks the box
        roundsLeftInSession = 1 + static_cast<int>(rng() % 6);
        sleepInWait = 0;
        Click(form->startGeneratorButton);  // runs until the sleeper stops it
        ExpectConsistent();
        EXPECT_FALSE(form->isGeneratorRunning());
        ExpectPlainDrawingWorks();
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%ld rounds in %d sessions, %d nested starts, %d live drawings, %zu file names saved, "
                "picture %016llx, %lld ms\n",
                rounds, sessions, nestedStarts, liveDrawings, saved.size(),
                static_cast<unsigned long long>(Digest(form->pictureView->bitmap())),
                static_cast<long long>(timer.elapsed()));
    PrintRerun("SOAK_ROUNDS", seed, rounds);
}

// Odd texts in the four edit fields, each followed by "Start"; typed one
// character at a time when short, pasted in one go when long. Flags,
// buttons, picture size and save folder are checked after every set.
