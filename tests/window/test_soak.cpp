// Soak through the real window: hundreds of generator rounds with the wait
// driven fast, hundreds of odd texts typed into the parameter fields, and the
// picture commands mixed in. After every round the flags and buttons must be
// consistent and a plain drawing must still work. A fixed seed keeps every
// run the same; the seed is printed with any failure.

#include "Fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace {

constexpr unsigned kSeed = 20240607;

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

    // The invariants every round must leave behind.
    void ExpectConsistent(const std::string& where)
    {
        SCOPED_TRACE(where + " (seed " + std::to_string(kSeed) + ")");
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->AutoRun(), !form->Button1->Enabled() && form->Button2->Enabled());
        EXPECT_NE(form->Button1->Enabled(), form->Button2->Enabled());
        EXPECT_TRUE(seam.Errors.empty()) << seam.Errors.front();
    }

    // Right after the generator's drawing the fields hold the values it
    // drew: whole numbers in the generator's ranges, cut back by the drawing
    // unless impossible values are allowed.
    void ExpectGeneratorValues(const std::string& where)
    {
        SCOPED_TRACE(where);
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

    // A drawing with plain values still runs to its end.
    void ExpectPlainDrawingWorks(const std::string& where)
    {
        SCOPED_TRACE(where);
        const bool impossible = form->cbxImpossible->Checked();
        if (impossible)
            Click(form->cbxImpossible);
        if (!form->cbxFastDraw->Checked())
            Click(form->cbxFastDraw);
        form->lbeRBigCircle->SetText("100");
        form->lbeRSmallCircle->SetText("50");
        form->lbeDistanzInSmallCircle->SetText("20");
        form->lbeCountColorChange->SetText("4");
        const int before = form->DrawingsStarted();
        Click(form->Button3);
        EXPECT_EQ(form->DrawingsStarted(), before + 1);
        EXPECT_TRUE(form->LastTrace().Finished);
        if (impossible)
            Click(form->cbxImpossible);
    }

    // One of the picture commands, picked at random; saving goes into the
    // temporary directory under a random extension, some of them unwritable.
    void PictureCommand(std::mt19937& rng)
    {
        static const char* const names[] = {"a.png", "b.BMP", "c.jpg", "d.xpm", "e.tiff", "f", "g.txt",
                                            "no/such/dir/h.png"};
        switch (rng() % 5) {
        case 0: Click(form->Button4); break;
        case 1: Click(form->Button5); break;
        case 2: Click(form->Button6); break;
        case 3:
            seam.SaveFileName = dir.filePath(names[rng() % std::size(names)]).toStdString();
            Click(form->Button7);
            break;
        default:
            seam.SaveFileName.clear();  // cancelled
            Click(form->Button7);
            break;
        }
    }

    QTemporaryDir dir;
};

// The generator, rounds at a time: kind and impossible values switched
// between and during sessions, stopped by the stop button, by unchecking
// fast drawing (which draws the current values live) or from a nested start.
TEST_F(SoakTest, GeneratorRoundsKeepFlagsAndButtonsConsistent)
{
    std::mt19937 rng(kSeed);
    int rounds = 0, sleeps = 0, liveDrawings = 0, sessions = 0;
    int roundsLeftInSession = 0;
    std::string lastAction;
    std::uint64_t tick = 0;
    SetTickCountFunction([&] { return tick; });  // the generator's seed, from our own generator

    SetSleepFunction([&](std::uint32_t) {
        ++sleeps;
        if (sleeps % 50 != 1)
            return;  // one decision per wait, at its first sleep
        ++rounds;
        ExpectConsistent("in the wait of round " + std::to_string(rounds) + " after " + lastAction);
        EXPECT_TRUE(form->AutoRun());
        ExpectGeneratorValues("round " + std::to_string(rounds));
        if (--roundsLeftInSession > 0) {
            switch (rng() % 12) {
            case 0: lastAction = "kind"; ClickWidget(form->rgrKind->ItemButton(1 - form->rgrKind->ItemIndex())); break;
            case 1: lastAction = "impossible"; Click(form->cbxImpossible); break;
            case 2: lastAction = "start"; Click(form->Button3); break;
            case 3: lastAction = "picture"; PictureCommand(rng); break;
            default: lastAction = "wait"; break;
            }
            return;
        }
        switch (rng() % 4) {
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
        default: {
            // Unchecking fast drawing with the generator's own values: the
            // live drawing is turned fast again from inside after a few
            // steps of its event pump.
            lastAction = "live, then fast again";
            AfterPumps refast(5 + static_cast<int>(rng() % 200), [&] { Click(form->cbxFastDraw); });
            Click(form->cbxFastDraw);
            EXPECT_TRUE(refast.Done());
            EXPECT_TRUE(form->cbxFastDraw->Checked());
            ++liveDrawings;
            break;
        }
        }
    });

    QElapsedTimer timer;
    timer.start();
    while (rounds < 240) {
        ++sessions;
        // Epitrochoids (R = 160) take fewer steps than hypotrochoids
        // (R = 400); two sessions in three draw them, to keep the soak short.
        const int kind = rng() % 3 == 0 ? 0 : 1;
        if (form->rgrKind->ItemIndex() != kind)
            ClickWidget(form->rgrKind->ItemButton(kind));
        if (rng() % 2)
            Click(form->cbxImpossible);
        tick = rng();
        if (!form->cbxFastDraw->Checked())
            Click(form->Button1);  // only checks the box
        roundsLeftInSession = 1 + static_cast<int>(rng() % 6);
        Click(form->Button1);  // runs until the sleeper stops it
        ExpectConsistent("after session " + std::to_string(sessions) + " ending with " + lastAction);
        EXPECT_FALSE(form->AutoRun());
        if (sessions % 10 == 0)
            ExpectPlainDrawingWorks("after session " + std::to_string(sessions));
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%d rounds in %d sessions, %d live drawings, %lld ms\n", rounds, sessions, liveDrawings,
                static_cast<long long>(timer.elapsed()));
}

// Odd texts in the four edit fields, each followed by "Start"; typed one
// character at a time when short, pasted in one go when long.
TEST_F(SoakTest, OddTextsInTheFieldsThenStart)
{
    std::mt19937 rng(kSeed + 1);
    TLabeledEdit* const fields[] = {form->lbeRBigCircle, form->lbeRSmallCircle, form->lbeDistanzInSmallCircle,
                                    form->lbeCountColorChange};
    const std::vector<std::string>& odd = OddTexts();
    QElapsedTimer timer;
    timer.start();
    for (int round = 1; round <= 300; ++round) {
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
        // Impossible values only with R and r as in the layout: a tiny fixed
        // circle or a huge wheel moves the pen more than a pixel per step,
        // and such a curve can miss its start pixel and run all its 31
        // million steps, which is not what this soak is after.
        const bool impossible = which >= 2 && rng() % 2;
        if (form->cbxImpossible->Checked() != impossible)
            Click(form->cbxImpossible);
        const bool typable = text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
                                 return c >= 0x20 && c < 0x7F;
                             });
        if (typable)
            Type(field, text);
        else
            field->SetText(text);  // a paste
        if (rng() % 10 == 0)
            PictureCommand(rng);
        Click(form->Button3);
        ExpectConsistent("round " + std::to_string(round) + ": \"" + text.substr(0, 40) + "\"");
        if (round % 25 == 0)
            ExpectPlainDrawingWorks("after round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%lld ms\n", static_cast<long long>(timer.elapsed()));
}
