// SPDX-License-Identifier: GPL-3.0-or-later

// Soak through the real window, continued (SoakTest.h): odd texts typed
// into the parameter fields, then a start; generator rounds without a clear
// keep their memory.

#include "Fixture.h"
#include "SoakTest.h"

TEST_F(SoakTest, OddTextsInTheFieldsThenStart)
{
    const unsigned seed = SoakSeed() + 1;
    const long target = static_cast<long>(FromEnvironment("SOAK_TEXTS", kDefaultTexts));
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::printf("seed %u, %ld typed parameter sets (SOAK_SEED + 1, SOAK_TEXTS)\n", seed, target);
    std::mt19937 rng(seed);
    QLineEdit* const fields[] = {form->bigRadiusEdit, form->smallRadiusEdit, form->penDistanceEdit,
                                    form->colorChangesEdit};
    const std::vector<std::string>& odd = OddTexts();
    QElapsedTimer timer;
    timer.start();
    long round = 0;
    while (round < target) {
        ++round;
        // Every round starts from the layout's values and changes one field.
        SetText(form->bigRadiusEdit, "280");
        SetText(form->smallRadiusEdit, "120");
        SetText(form->penDistanceEdit, "75");
        SetText(form->colorChangesEdit, "4");
        const int which = static_cast<int>(rng() % 4);
        QLineEdit* field = fields[which];
        std::string text;
        switch (rng() % 6) {
        case 0: text = std::string(309 + rng() % 3000, '9'); break;  // beyond the double range
        case 1: text = "0." + std::string(rng() % 2000, '0') + "1"; break;
        case 2:
            for (int i = 0, n = 1 + static_cast<int>(rng() % 40); i < n; ++i)
                text += static_cast<char>(0x20 + rng() % 0x5F);
            break;
        default: text = odd[rng() % odd.size()]; break;
        }
        SCOPED_TRACE("seed " + std::to_string(seed - 1) + ", typed set " + std::to_string(round) + ": \"" +
                     text.substr(0, 40) + "\"");
        // Impossible values only with R and r as in the layout: a tiny fixed
        // circle or a huge wheel moves the pen more than a pixel per step,
        // and such a curve can miss its start pixel and run all its 31
        // million steps, which is not what this soak is after.
        const bool impossible = which >= 2 && rng() % 2;
        if (form->impossibleValuesBox->isChecked() != impossible)
            Click(form->impossibleValuesBox);
        if (Typable(text))
            Type(field, text);
        else
            SetText(field, text);  // a paste
        if (rng() % 10 == 0)
            PictureCommand(rng);
        Click(form->drawButton);
        ExpectConsistent();
        // A plain drawing costs about as much as the round itself; every
        // tenth set keeps the default run short.
        if (round % 10 == 0)
            ExpectPlainDrawingWorks();
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%ld typed sets, %zu file names saved, picture %016llx, %lld ms\n", round, saved.size(),
                static_cast<unsigned long long>(Digest(form->pictureView->bitmap())),
                static_cast<long long>(timer.elapsed()));
    PrintRerun("SOAK_TEXTS", seed - 1, round);
}

// Generator rounds without a clear: every curve stays in the picture, and
// what the picture keeps of each (for saving it as vectors) is its
// parameters and the changes made while it ran, not its points. The
// process's memory after the last round stays within 10 MB of that after
// the first. (Not asserted under AddressSanitizer, which keeps freed memory
// in quarantine: the figures are printed.)
long ResidentKbWithoutFreeHeap();  // PictureCommandsFixture.cpp

TEST_F(SoakTest, GeneratorRoundsWithoutAClearKeepTheirMemory)
{
    const long target = static_cast<long>(FromEnvironment("SOAK_ROUNDS", kDefaultRounds));
    long rounds = 0, afterFirstKb = 0;
    size_t entriesAfterFirst = 0;
    SetTickCountFunction([] { return std::uint64_t{20240607}; });
    int sleeps = 0;
    SetSleepFunction([&](std::uint32_t) {
        if (sleeps++ % 50 != 0)
            return;  // the first sleep of a wait follows a curve
        if (++rounds == 1) {
            afterFirstKb = ResidentKbWithoutFreeHeap();
            entriesAfterFirst = form->pictureView->bitmap().Entries().size();
        }
        if (rounds >= target)
            Click(form->stopGeneratorButton);
    });
    Click(form->startGeneratorButton);
    const long afterLastKb = ResidentKbWithoutFreeHeap();
    const size_t entries = form->pictureView->bitmap().Entries().size();
    std::printf("%ld rounds: %ld kB after the first, %ld kB after the last; the picture keeps %zu entries (%zu after "
                "the first)\n",
                rounds, afterFirstKb, afterLastKb, entries, entriesAfterFirst);
    EXPECT_EQ(rounds, target);
    EXPECT_EQ(entries, entriesAfterFirst + static_cast<size_t>(rounds - 1)) << "one entry a curve";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(afterLastKb - afterFirstKb, 10 * 1024);
#endif
}
