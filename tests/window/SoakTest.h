// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The soak's window, its lengths and seed from the environment, the odd
// texts it types and the names it saves under.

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
inline unsigned long FromEnvironment(const char* name, unsigned long fallback)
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
inline const std::vector<std::string>& OddTexts()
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

inline bool Typable(const std::string& text)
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
inline std::uint64_t Digest(TBitmap& bitmap)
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
        EXPECT_FALSE(form->isDrawing());
        EXPECT_EQ(form->isGeneratorRunning(), !form->startGeneratorButton->isEnabled() && form->stopGeneratorButton->isEnabled());
        EXPECT_NE(form->startGeneratorButton->isEnabled(), form->stopGeneratorButton->isEnabled());
        EXPECT_TRUE(seam.Errors.empty()) << seam.Errors.front();
        TBitmap& picture = form->pictureView->bitmap();
        EXPECT_EQ(picture.Width(), 2 * form->pictureView->clientWidth());
        EXPECT_EQ(picture.Height(), 2 * form->pictureView->clientHeight());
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
        ASSERT_TRUE(TryStrToInt(Text(form->bigRadiusEdit), R)) << Text(form->bigRadiusEdit);
        ASSERT_TRUE(TryStrToInt(Text(form->smallRadiusEdit), r)) << Text(form->smallRadiusEdit);
        ASSERT_TRUE(TryStrToInt(Text(form->penDistanceEdit), d)) << Text(form->penDistanceEdit);
        const bool hypotrochoid = KindIndex() == 0;
        if (form->impossibleValuesBox->isChecked()) {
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
        const bool impossible = form->impossibleValuesBox->isChecked();
        if (impossible)
            Click(form->impossibleValuesBox);
        if (!form->fastDrawingBox->isChecked())
            Click(form->fastDrawingBox);
        const std::string R = Text(form->bigRadiusEdit), r = Text(form->smallRadiusEdit),
                          d = Text(form->penDistanceEdit);
        SetText(form->bigRadiusEdit, "100");
        SetText(form->smallRadiusEdit, "50");
        SetText(form->penDistanceEdit, "20");
        SetText(form->colorChangesEdit, "4");
        const int before = form->drawingsStarted();
        Click(form->drawButton);
        EXPECT_EQ(form->drawingsStarted(), before + 1);
        EXPECT_TRUE(form->lastTrace().Finished);
        SetText(form->bigRadiusEdit, R);
        SetText(form->smallRadiusEdit, r);
        SetText(form->penDistanceEdit, d);
        if (impossible)
            Click(form->impossibleValuesBox);
    }

    // One of the picture commands, picked at random; saving goes into the
    // temporary folder under a random name, some of them refused.
    void PictureCommand(std::mt19937& rng)
    {
        const size_t messages = seam.Messages.size();
        switch (rng() % 5) {
        case 0: Click(form->clearButton); break;
        case 1: Click(form->fitButton); break;
        case 2:
            Click(form->copyButton);
            EXPECT_EQ(seam.Messages.size(), messages + 1);
            EXPECT_EQ(seam.Messages.back(), kCopied);
            break;
        case 3: {
            const auto& name = kSaveNames[rng() % std::size(kSaveNames)];
            seam.SaveFileName = dir.filePath(name.Name).toStdString();
            Click(form->saveButton);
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
            Click(form->saveButton);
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
            Type(form->colorChangesEdit, text);  // a drawing at each change
        else
            SetText(form->colorChangesEdit, text);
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
