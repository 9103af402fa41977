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

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <set>

namespace {

constexpr unsigned kDefaultSeed = 20240607;
constexpr unsigned long kDefaultRounds = 240;
constexpr unsigned long kDefaultTexts = 300;

// A whole number from the environment, or the fallback when it is not set.
unsigned long FromEnvironment(const char* name, unsigned long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end || errno || text[0] == '-') {
        ADD_FAILURE() << name << "=\"" << text << "\" is not a whole number";
        return fallback;
    }
    return value;
}

unsigned SoakSeed() { return static_cast<unsigned>(FromEnvironment("SOAK_SEED", kDefaultSeed)); }

const std::string kSaveFailed = "Konnte Datei nicht speichern!";
const std::string kCopied = "Die Grafik wurde in die Zwischenablage kopiert!";

// Names the save dialog answers with, and whether the save must succeed.
// ICO cannot hold a picture of this size, PBM stores no colour.
const struct {
    const char* Name;
    bool Saves;
} kSaveNames[] = {
    {"a.png", true},  {"b.BMP", true},  {"c.jpg", true},  {"d.xpm", true},
    {"e.tiff", true}, {"f", true},      {"g.txt", false}, {"no/such/dir/h.png", false},
    {"i.ppm", true},  {"j.ico", false}, {"k.pbm", false},
};

// A short live drawing: r divides R, so the curve closes after one turn of
// the wheel (2 pi in t, about 6300 steps).
const char* const kShortLive[][3] = {{"60", "20", "15"}, {"90", "30", "40"}, {"40", "10", "10"}};

// Texts a user might type into a number field: numbers in every form the
// conversion knows or refuses, extremes, words and plain garbage.
const std::vector<std::string>& OddTexts()
{
    static const std::vector<std::string> texts = {
        "", " ", "0", "-0", "+7", "12", "  300  ", "999", "1000", "-50", "00042",
        "12.5", "12,5", "1.000", "1,000", "1 000", ".5", "5.", ".", "-", "+", "+-3",
        "1e2", "1E-2", "2e", "e5", "1e+3", "-1e1", "3e0",
        "1e308", "-1e308", "1.7976931348623157e308", "1e309", "1e-308", "4.9e-324", "1e-400",
        "9223372036854775807", "9223372036854775808", "2147483648", "-2147483649",
        "Inf", "-inf", "+INF", "NaN", "nan", "-NaN", "Infinity", "in f",
        "abc", "zwölf", "\xE2\x80\xAF" "12", "12\xC2\xA0" "000", "0x10", "1/2", "½", "١٢",
        "%s%n", "'; DROP", "\t5\t",
    };
    return texts;
}

bool Typable(const std::string& text)
{
    return text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Runs an action after the event pump has run a given number of times:
// a posted event that posts itself again each time it is handled, and a
// pump handles only the events posted before it started.
class AfterPumps : public QObject {
public:
    AfterPumps(int pumps, std::function<void()> action) : FLeft(pumps), FAction(std::move(action))
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    ~AfterPumps() override { QCoreApplication::removePostedEvents(this); }
    bool Done() const { return FLeft <= 0; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (--FLeft <= 0)
            FAction();
        else
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

private:
    int FLeft;
    std::function<void()> FAction;
};

// A digest of the picture's pixels: equal seeds must end in equal pictures.
std::uint64_t Digest(TBitmap& bitmap)
{
    std::uint64_t h = 14695981039346656037ull;
    const size_t n = static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height());
    for (size_t i = 0; i < n; ++i)
        h = (h ^ (bitmap.Bits()[i] & 0xFFFFFFu)) * 1099511628211ull;
    return h;
}

}  // namespace

class SoakTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        seam.UseRealClipboard = false;
        Show();
    }

    // The invariants every round must leave behind: flags and buttons
    // agree, the picture is twice the view, and the save folder holds the
    // files saved and nothing else.
    void ExpectConsistent()
    {
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->AutoRun(), !form->Button1->Enabled() && form->Button2->Enabled());
        EXPECT_NE(form->Button1->Enabled(), form->Button2->Enabled());
        EXPECT_TRUE(seam.Errors.empty()) << seam.Errors.front();
        TBitmap& picture = form->imgRollbild->Picture().Bitmap();
        EXPECT_EQ(picture.Width(), 2 * form->sbxRollbild->ClientWidth());
        EXPECT_EQ(picture.Height(), 2 * form->sbxRollbild->ClientHeight());
        std::set<std::string> entries;
        for (const QString& e : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries.insert(e.toStdString());
        EXPECT_EQ(entries, saved) << "the save folder holds exactly the files saved";
    }

    // Right after the generator's drawing the fields hold the values it
    // drew: whole numbers in the generator's ranges, cut back by the drawing
    // unless impossible values are allowed.
    void ExpectGeneratorValues()
    {
        std::int32_t R = 0, r = 0, d = 0;
        ASSERT_TRUE(TryStrToInt(form->lbeRBigCircle->Text(), R)) << form->lbeRBigCircle->Text();
        ASSERT_TRUE(TryStrToInt(form->lbeRSmallCircle->Text(), r)) << form->lbeRSmallCircle->Text();
        ASSERT_TRUE(TryStrToInt(form->lbeDistanzInSmallCircle->Text(), d)) << form->lbeDistanzInSmallCircle->Text();
        const bool hypotrochoid = form->rgrKind->ItemIndex() == 0;
        if (form->cbxImpossible->Checked()) {
            const std::int32_t bound = hypotrochoid ? 400 : 200;
            for (std::int32_t v : {R, r, d}) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, bound);
            }
        } else {
            EXPECT_EQ(R, hypotrochoid ? 400 : 160);
            EXPECT_GE(r, 2);
            EXPECT_LE(r, R);
            EXPECT_GE(d, 2);
            EXPECT_LE(d, r);
        }
    }

    // A drawing with plain values still runs to its end. The parameter
    // fields get their texts back afterwards (they have no change handler);
    // the colour-change count stays at the plain value.
    void ExpectPlainDrawingWorks()
    {
        SCOPED_TRACE("the plain drawing");
        const bool impossible = form->cbxImpossible->Checked();
        if (impossible)
            Click(form->cbxImpossible);
        if (!form->cbxFastDraw->Checked())
            Click(form->cbxFastDraw);
        const std::string R = form->lbeRBigCircle->Text(), r = form->lbeRSmallCircle->Text(),
                          d = form->lbeDistanzInSmallCircle->Text();
        form->lbeRBigCircle->SetText("100");
        form->lbeRSmallCircle->SetText("50");
        form->lbeDistanzInSmallCircle->SetText("20");
        form->lbeCountColorChange->SetText("4");
        const int before = form->DrawingsStarted();
        Click(form->Button3);
        EXPECT_EQ(form->DrawingsStarted(), before + 1);
        EXPECT_TRUE(form->LastTrace().Finished);
        form->lbeRBigCircle->SetText(R);
        form->lbeRSmallCircle->SetText(r);
        form->lbeDistanzInSmallCircle->SetText(d);
        if (impossible)
            Click(form->cbxImpossible);
    }

    // One of the picture commands, picked at random; saving goes into the
    // temporary folder under a random name, some of them refused.
    void PictureCommand(std::mt19937& rng)
    {
        const size_t messages = seam.Messages.size();
        switch (rng() % 5) {
        case 0: Click(form->Button4); break;
        case 1: Click(form->Button5); break;
        case 2:
            Click(form->Button6);
            EXPECT_EQ(seam.Messages.size(), messages + 1);
            EXPECT_EQ(seam.Messages.back(), kCopied);
            break;
        case 3: {
            const auto& name = kSaveNames[rng() % std::size(kSaveNames)];
            seam.SaveFileName = dir.filePath(name.Name).toStdString();
            Click(form->Button7);
            if (name.Saves) {
                EXPECT_EQ(seam.Messages.size(), messages) << name.Name << " was not saved";
                saved.insert(name.Name);
            } else {
                EXPECT_EQ(seam.Messages.size(), messages + 1) << name.Name << " was saved";
                EXPECT_EQ(seam.Messages.back(), kSaveFailed);
            }
            break;
        }
        default:
            seam.SaveFileName.clear();  // cancelled
            Click(form->Button7);
            EXPECT_EQ(seam.Messages.size(), messages);
            break;
        }
    }

    // A text for the colour-change count: an odd one, or a plain count.
    void ColourChangeText(std::mt19937& rng)
    {
        static const char* const plain[] = {"1", "4", "7", "64"};
        const std::vector<std::string>& odd = OddTexts();
        const std::string text = rng() % 3 ? odd[rng() % odd.size()] : plain[rng() % std::size(plain)];
        if (Typable(text) && rng() % 2)
            Type(form->lbeCountColorChange, text);  // a drawing at each change
        else
            form->lbeCountColorChange->SetText(text);
    }

    void PrintRerun(const char* what, unsigned seed, long round)
    {
        if (::testing::Test::HasFailure())
            std::printf("To repeat: SOAK_SEED=%u %s=%ld\n", seed, what, round);
    }

    QTemporaryDir dir;
    std::set<std::string> saved;
};

// The generator, rounds at a time. Sessions draw either kind, with impossible
// values and automatic colour on or off; in their waits the kind, impossible
// values, automatic colour and the colour-change count change, "Start" draws
// and the picture commands run. A session ends at a random step of a wait:
// by the stop button, by unchecking fast drawing (which draws a short curve
// or the generator's values live, the latter turned fast again from inside),
// or by a stop and a new start, which runs a generator nested in the wait.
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
            EXPECT_TRUE(form->AutoRun());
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
            case 0: lastAction = "kind"; ClickWidget(form->rgrKind->ItemButton(1 - form->rgrKind->ItemIndex())); break;
            case 1: lastAction = "impossible"; Click(form->cbxImpossible); break;
            case 2: lastAction = "automatic colour"; Click(form->cbxVBAutoColor); break;
            case 3: lastAction = "colour changes"; ColourChangeText(rng); break;
            case 4: lastAction = "start"; Click(form->Button3); break;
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
            Click(form->Button2);
            break;
        case 2: {
            // Unchecking fast drawing stops the generator and draws live.
            lastAction = "live";
            const auto& v = kShortLive[rng() % std::size(kShortLive)];
            Type(form->lbeRBigCircle, v[0]);
            Type(form->lbeRSmallCircle, v[1]);
            Type(form->lbeDistanzInSmallCircle, v[2]);
            const int before = form->DrawingsStarted();
            Click(form->cbxFastDraw);
            EXPECT_EQ(form->DrawingsStarted(), before + 1);
            EXPECT_FALSE(form->AutoRun());
            ++liveDrawings;
            break;
        }
        case 3: {
            // Unchecking fast drawing with the generator's own values: the
            // live drawing is turned fast again from inside after a few
            // steps of its event pump.
            lastAction = "live, then fast again";
            AfterPumps refast(5 + static_cast<int>(rng() % 200), [&] { Click(form->cbxFastDraw); });
            Click(form->cbxFastDraw);
            // Values that fail at once (impossible ones such as R = 0) end
            // the drawing before that; the box then stays unchecked.
            EXPECT_EQ(form->cbxFastDraw->Checked(), refast.Done());
            if (!refast.Done()) {
                EXPECT_FALSE(form->LastTrace().Finished) << "a whole live drawing in a few pumps";
            }
            ++liveDrawings;
            break;
        }
        default:
            // A stop and a new start before the old loop runs again: the new
            // generator runs inside this wait, and the old loop ends when it
            // returns. At most two deep.
            Click(form->Button2);
            if (depth >= 2 || rounds >= target) {
                lastAction = "stop";
                break;
            }
            lastAction = "stop and a nested start";
            ++nestedStarts;
            ++depth;
            tick = rng();
            roundsLeftInSession = 1 + static_cast<int>(rng() % 6);
            Click(form->Button1);  // runs until a later round stops it
            --depth;
            sleepInWait = 0;
            EXPECT_FALSE(form->AutoRun());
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
        if (form->rgrKind->ItemIndex() != kind)
            ClickWidget(form->rgrKind->ItemButton(kind));
        if (rng() % 2)
            Click(form->cbxImpossible);
        if (rng() % 4 == 0)
            Click(form->cbxVBAutoColor);
        if (rng() % 4 == 0)
            PictureCommand(rng);
        tick = rng();
        if (!form->cbxFastDraw->Checked())
            Click(form->Button1);  // only checks the box
        roundsLeftInSession = 1 + static_cast<int>(rng() % 6);
        sleepInWait = 0;
        Click(form->Button1);  // runs until the sleeper stops it
        ExpectConsistent();
        EXPECT_FALSE(form->AutoRun());
        ExpectPlainDrawingWorks();
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%ld rounds in %d sessions, %d nested starts, %d live drawings, %zu file names saved, "
                "picture %016llx, %lld ms\n",
                rounds, sessions, nestedStarts, liveDrawings, saved.size(),
                static_cast<unsigned long long>(Digest(form->imgRollbild->Picture().Bitmap())),
                static_cast<long long>(timer.elapsed()));
    PrintRerun("SOAK_ROUNDS", seed, rounds);
}

// Odd texts in the four edit fields, each followed by "Start"; typed one
// character at a time when short, pasted in one go when long. Flags,
// buttons, picture size and save folder are checked after every set.
TEST_F(SoakTest, OddTextsInTheFieldsThenStart)
{
    const unsigned seed = SoakSeed() + 1;
    const long target = static_cast<long>(FromEnvironment("SOAK_TEXTS", kDefaultTexts));
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::printf("seed %u, %ld typed parameter sets (SOAK_SEED + 1, SOAK_TEXTS)\n", seed, target);
    std::mt19937 rng(seed);
    TLabeledEdit* const fields[] = {form->lbeRBigCircle, form->lbeRSmallCircle, form->lbeDistanzInSmallCircle,
                                    form->lbeCountColorChange};
    const std::vector<std::string>& odd = OddTexts();
    QElapsedTimer timer;
    timer.start();
    long round = 0;
    while (round < target) {
        ++round;
        // Every round starts from the layout's values and changes one field.
        form->lbeRBigCircle->SetText("280");
        form->lbeRSmallCircle->SetText("120");
        form->lbeDistanzInSmallCircle->SetText("75");
        form->lbeCountColorChange->SetText("4");
        const int which = static_cast<int>(rng() % 4);
        TLabeledEdit* field = fields[which];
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
        if (form->cbxImpossible->Checked() != impossible)
            Click(form->cbxImpossible);
        if (Typable(text))
            Type(field, text);
        else
            field->SetText(text);  // a paste
        if (rng() % 10 == 0)
            PictureCommand(rng);
        Click(form->Button3);
        ExpectConsistent();
        // A plain drawing costs about as much as the round itself; every
        // tenth set keeps the default run short.
        if (round % 10 == 0)
            ExpectPlainDrawingWorks();
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%ld typed sets, %zu file names saved, picture %016llx, %lld ms\n", round, saved.size(),
                static_cast<unsigned long long>(Digest(form->imgRollbild->Picture().Bitmap())),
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
            entriesAfterFirst = form->imgRollbild->Picture().Bitmap().Entries().size();
        }
        if (rounds >= target)
            Click(form->Button2);
    });
    Click(form->Button1);
    const long afterLastKb = ResidentKbWithoutFreeHeap();
    const size_t entries = form->imgRollbild->Picture().Bitmap().Entries().size();
    std::printf("%ld rounds: %ld kB after the first, %ld kB after the last; the picture keeps %zu entries (%zu after "
                "the first)\n",
                rounds, afterFirstKb, afterLastKb, entries, entriesAfterFirst);
    EXPECT_EQ(rounds, target);
    EXPECT_EQ(entries, entriesAfterFirst + static_cast<size_t>(rounds - 1)) << "one entry a curve";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(afterLastKb - afterFirstKb, 10 * 1024);
#endif
}
