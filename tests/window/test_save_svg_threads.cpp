// SPDX-License-Identifier: GPL-3.0-or-later

// The SVG file's layers are built side by side on several threads and
// written in drawing order: through the real window, each picture below
// saves to the same bytes on one thread, on three and on every core, and a
// failed save on several threads keeps the old file.

#include "FailedSaveFixture.h"
#include "SvgThreads.h"
#include "UsableCores.h"

#include <functional>

namespace {

class SvgThreadsTest : public PictureCommandsTest {
public:
    // For the cases' own steps.
    using PictureCommandsTest::SelectRow;
    using MainWindowTest::Click;
    using MainWindowTest::form;

    void TearDown() override
    {
        svg::SetLayerThreads(0);
        PictureCommandsTest::TearDown();
    }

    void Draw(const std::string& R, const std::string& r, const std::string& d)
    {
        Type(form->bigRadiusEdit, R);
        Type(form->smallRadiusEdit, r);
        Type(form->penDistanceEdit, d);
        Click(form->drawButton);
    }
    // The generator for this many curves, its random numbers seeded from
    // the tick count given.
    void Generate(int curves, std::uint64_t ticks)
    {
        int sleeps = 0;
        SetTickCountFunction([ticks] { return ticks; });
        SetSleepFunction([&, curves](std::uint32_t) {
            if (++sleeps == (curves - 1) * 50 + 1)  // the wait after the last curve
                Click(form->stopGeneratorButton);
        });
        Click(form->startGeneratorButton);
        EXPECT_EQ(sleeps, (curves - 1) * 50 + 1);
        SetSleepFunction([](std::uint32_t) {});
    }
    void ClearTo(int row)
    {
        SelectRow(form->backgroundColorList, row);
        Click(form->clearButton);
    }
    void GrowWindow(int dw, int dh)
    {
        QWidget* window = form;
        ResizeWindow(window->width() + dw, window->height() + dh);
    }
    // The picture saved with this many threads building its layers.
    QByteArray SavedOn(unsigned threads, const char* name)
    {
        svg::SetLayerThreads(threads);
        const QString path = dir.filePath(name);
        SaveAs(path);
        EXPECT_TRUE(seam.Messages.empty()) << seam.Messages.front();
        return ReadAll(path);
    }
};

struct ThreadsCase {
    const char* Name;
    std::function<void(SvgThreadsTest&)> Draw;
    int Layers;  // curve layers in the file, the background besides
};

void PrintTo(const ThreadsCase& c, std::ostream* out) { *out << c.Name; }

class SvgThreadsCaseTest : public SvgThreadsTest, public ::testing::WithParamInterface<ThreadsCase> {};

TEST_P(SvgThreadsCaseTest, SameBytesOnEveryThreadCount)
{
    GetParam().Draw(*this);
    ASSERT_FALSE(form->isDrawing());
    const QByteArray one = SavedOn(1, "eins.svg");
    EXPECT_EQ(one.count("inkscape:groupmode=\"layer\""), GetParam().Layers + 1);
    EXPECT_EQ(one.count("</g>"), GetParam().Layers + 1);
    for (const unsigned threads : {3u, 0u}) {
        const QByteArray many = SavedOn(threads, "viele.svg");
        // QByteArray's printer would write megabytes: the first difference.
        qsizetype at = 0;
        while (at < one.size() && at < many.size() && one[at] == many[at])
            ++at;
        EXPECT_TRUE(one == many) << "on " << (threads != 0 ? threads : rt::UsableCores()) << " threads, "
                                 << one.size() << " bytes against " << many.size() << ", from byte " << at << ": "
                                 << many.mid(std::max<qsizetype>(0, at - 80), 160).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SvgThreadsCaseTest,
    ::testing::Values(
        ThreadsCase{"StartUp", [](SvgThreadsTest&) {}, 1},
        ThreadsCase{"FixedColourCurve",
                    [](SvgThreadsTest& t) {
                        t.SelectRow(t.form->penColorList, kRowRed);
                        t.Click(t.form->autoPenColorBox);
                        t.Draw("333", "71", "90");
                    },
                    4},  // the colour and the box each draw the start-up curve again
        // Curves of very different lengths, so that the threads finish
        // them out of order; the clear and both changes of size cut the
        // curves drawn before them.
        ThreadsCase{"GeneratorWithClearsAndSizeChanges",
                    [](SvgThreadsTest& t) {
                        t.Generate(5, 4711);
                        t.ClearTo(kRowTeal);
                        t.Generate(4, 815);
                        t.GrowWindow(-700, -150);
                        t.Generate(3, 42);
                        t.GrowWindow(700, 150);
                        t.Generate(4, 1234567);
                    },
                    11}),  // the four curves before the clear are gone
    [](const auto& info) { return std::string(info.param.Name); });

// The file would be written by every thread count alike, but no room is
// left for it: the old file keeps every byte, and nothing lies beside it.
TEST_F(SvgThreadsTest, FailedSaveOnSeveralThreadsKeepsTheOldFile)
{
    Generate(3, 4711);
    const QByteArray old("an older file, to keep byte for byte\n");
    const QString target = dir.filePath("bild.svg");
    WriteAll(target, old);
    svg::SetLayerThreads(3);
    ASSERT_TRUE(SaveAsWithRoomFor(target, 4096));  // the picture's file is far larger
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(dir.path()), QStringList{"bild.svg"});
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kSaveFailed});
    // The next save, with room, writes the file the threads build.
    seam.Messages.clear();
    EXPECT_EQ(SavedOn(3, "bild.svg"), SavedOn(1, "eins.svg"));
}

}  // namespace
