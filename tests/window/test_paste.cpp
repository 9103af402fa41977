// SPDX-License-Identifier: GPL-3.0-or-later
// A copy pasted by another program on the desktop: the real executable on a
// virtual X display (Xvfb) with openbox, its buttons clicked and its dialog typed into
// through XTest, and the clipboard read as another X client reads it.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Last: it brings Xlib, whose macros break Qt headers included after it.
#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "Desktop.h"

namespace {

using namespace realprogram;

// Where the buttons sit, at 96 dpi: "Grafik löschen" in the top band,
// "Grafik kopieren" and "Grafik speichern" in the bottom band.
struct Spot {
    int x, y;
};
constexpr Spot kClearButton{1 + 320 + 150, 159 + 8 + 12};
Spot CopyButton(int windowHeight) { return {320 + 150, windowHeight - 40 + 8 + 12}; }
Spot SaveButton(int windowHeight) { return {632 + 150, windowHeight - 40 + 8 + 12}; }

class PasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = display.Start())
            GTEST_SKIP() << "no virtual display: " << *why;
        ASSERT_TRUE(dir.isValid());
        desktop.emplace(display.Name());
        ASSERT_TRUE(desktop->Connected());
        // A window manager gives the dialog the keyboard when it opens, as
        // on a user's desktop; without one the keys typed may still go to
        // the main window.
        if (auto why = manager.Start(display.Name(), *desktop))
            GTEST_SKIP() << "no window manager: " << *why;
        // The program runs in the test's folder, where its dialog opens, so
        // that a bare file name is typed: a path would open the name field's
        // completion, which may take the Return.
        program.emplace(display.Name(), QStringList{}, dir.path());
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        window = desktop->WaitForWindow();
        ASSERT_NE(window, 0u) << "the window never showed";
        ASSERT_FALSE(desktop->SettledPicture(window).empty()) << "the first picture never showed";
        height = desktop->Attributes(window).height;
    }

    // Waits until this many windows show (the main window, and one more
    // while a message box or dialog is open) and the program waits for the
    // user, so that keys typed now reach the window that has the focus.
    bool WaitForWindows(int count)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (desktop->ShownTopLevelWindows() != count) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return WaitUntilIdle(program->Process().processId());
    }

    void Click(Spot s) { desktop->Click(window, s.x, s.y); }

    // The copy, and its message closed with Return.
    void Copy()
    {
        Click(CopyButton(height));
        ASSERT_TRUE(WaitForWindows(2)) << "no message after the copy";
        desktop->PressKey(XK_Return);
        ASSERT_TRUE(WaitForWindows(1)) << "the message did not close";
    }

    // The save through the file dialog, the name typed; returns the file's bytes.
    QByteArray SaveAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        Click(SaveButton(height));
        if (!WaitForWindows(2))
            return {};
        desktop->Type(name.toStdString());
        WaitUntilIdle(program->Process().processId());  // the dialog's completion of the name settles
        desktop->PressKey(XK_Return);
        if (!WaitForWindows(1))
            return {};
        const auto deadline = Clock::now() + kStartBound;
        while (!QFileInfo::exists(path) && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    VirtualDisplay display;
    QTemporaryDir dir;
    std::optional<Desktop> desktop;
    WindowManager manager;
    std::optional<Program> program;
    Window window = 0;
    int height = 0;
};

}  // namespace

// Pasted as "image/bmp", the copy is byte for byte the picture saved as a
// BMP file, and stays so when the picture changes after the copy; the
// clipboard offers the standard image types beside it.
TEST_F(PasteTest, PastedBmpIsTheSavedFileAndOutlastsAChangeOfThePicture)
{
    Copy();
    const std::vector<std::string> targets = desktop->ClipboardTargets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "image/bmp"), 1);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "image/png"), 1) << "no standard image type";

    const std::optional<std::string> pasted = desktop->PasteFromClipboard("image/bmp");
    ASSERT_TRUE(pasted.has_value()) << "the paste got no answer";
    const QByteArray saved = SaveAs("bild.bmp");
    ASSERT_TRUE(saved.startsWith("BM")) << "no BMP file saved";
    EXPECT_EQ(pasted->size(), static_cast<size_t>(saved.size()));
    EXPECT_TRUE(QByteArray::fromStdString(*pasted) == saved) << "the pasted bytes differ from the saved file";

    const std::vector<unsigned long> before = desktop->Picture(window);
    Click(kClearButton);
    ASSERT_TRUE(desktop->WaitForChange(window, before)) << "the clear changed nothing";
    const std::optional<std::string> again = desktop->PasteFromClipboard("image/bmp");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(QByteArray::fromStdString(*again) == saved) << "the clear changed what was copied";
}
