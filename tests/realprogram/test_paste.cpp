// SPDX-License-Identifier: GPL-3.0-or-later
// A copy pasted by another program on the desktop: the real executable on a
// virtual X display (Xvfb) with openbox, its buttons clicked and its dialog typed into
// through XTest, and the clipboard read as another X client reads it.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

class PasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = display.Start())
            GTEST_SKIP() << "no virtual display: " << *why;
        ASSERT_TRUE(dir.isValid());
        Desktop desktop(display.Name());
        ASSERT_TRUE(desktop.Connected());
        // A window manager gives the dialog the keyboard when it opens, as
        // on a user's desktop; without one the keys typed may still go to
        // the main window.
        if (auto why = manager.Start(display.Name(), desktop))
            GTEST_SKIP() << "no window manager: " << *why;
        // The program runs in the test's folder, where its dialog opens, so
        // that a bare file name is typed: a path would open the name field's
        // completion, which may take the Return.
        program.emplace(display.Name(), QStringList{}, dir.path());
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        user.emplace(display.Name(), program->Process().processId());
        ASSERT_TRUE(user->Connected());
        ASSERT_TRUE(user->SeesTheFirstPicture()) << "the window or its first picture never showed";
    }

    // The copy, and its message closed with Return.
    void Copy()
    {
        user->Click(&MainWindow::copyButton);
        const std::optional<std::string> why = user->AnswerMessageBox();
        ASSERT_FALSE(why) << "the copy's message: " << *why;
    }

    // The save through the file dialog, the name typed; returns the file's bytes.
    QByteArray SaveAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        if (const std::optional<std::string> why = user->SaveAs(name.toStdString())) {
            ADD_FAILURE() << *why;
            return {};
        }
        const auto deadline = Clock::now() + kStartBound;
        while (!QFileInfo::exists(path) && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    VirtualDisplay display;
    QTemporaryDir dir;
    WindowManager manager;
    std::optional<Program> program;
    std::optional<RollbildOnX11> user;
};

}  // namespace

// Pasted as "image/bmp", the copy is byte for byte the picture saved as a
// BMP file, and stays so when the picture changes after the copy; the
// clipboard offers the standard image types beside it.
TEST_F(PasteTest, PastedBmpIsTheSavedFileAndOutlastsAChangeOfThePicture)
{
    Copy();
    Desktop& desktop = user->X();
    const std::vector<std::string> targets = desktop.ClipboardTargets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "image/bmp"), 1);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "image/png"), 1) << "no standard image type";

    const std::optional<std::string> pasted = desktop.PasteFromClipboard("image/bmp");
    ASSERT_TRUE(pasted.has_value()) << "the paste got no answer";
    const QByteArray saved = SaveAs("bild.bmp");
    ASSERT_TRUE(saved.startsWith("BM")) << "no BMP file saved";
    EXPECT_EQ(pasted->size(), static_cast<size_t>(saved.size()));
    EXPECT_TRUE(QByteArray::fromStdString(*pasted) == saved) << "the pasted bytes differ from the saved file";

    const std::vector<unsigned long> before = user->Picture();
    user->Click(&MainWindow::clearButton);  // "Grafik löschen"
    ASSERT_TRUE(user->WaitForChange(before)) << "the clear changed nothing";
    const std::optional<std::string> again = desktop.PasteFromClipboard("image/bmp");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(QByteArray::fromStdString(*again) == saved) << "the clear changed what was copied";
}
