// SPDX-License-Identifier: GPL-3.0-or-later

// Closing the window while the program is busy: the real executable runs on
// a virtual X display (Xvfb), is clicked through the XTest extension and is
// closed the way a window manager closes a window, with a WM_DELETE_WINDOW
// message. It must end on its own with status 0.

#include <gtest/gtest.h>

#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "Desktop.h"

namespace {

using namespace realprogram;

// Where the controls sit in the window, at 96 dpi (the layout's positions).
struct Spot {
    int x, y;
};
constexpr Spot kFastDrawBox{1104 + 8, 52 + 9};     // "Schnelles Zeichnen", its box
constexpr Spot kUpDown2Up{328 + 8, 56 + 5};        // up arrow of the wheel's radius
// "Start der automatische Erzeugung" keeps its distance to the right edge.
Spot AutoStartButton(int windowWidth) { return {windowWidth - 478, 159 + 8 + 12}; }

class CloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = display.Start())
            GTEST_SKIP() << "no virtual display: " << *why;
    }

    // Starts the program and waits for its first picture.
    void StartProgram()
    {
        program.emplace(display.Name());
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        desktop.emplace(display.Name());
        ASSERT_TRUE(desktop->Connected());
        window = desktop->WaitForWindow();
        ASSERT_NE(window, 0u) << "the window never showed";
        firstPicture = desktop->SettledPicture(window);
        ASSERT_FALSE(firstPicture.empty()) << "the first picture never showed";
    }

    void ExpectEndsWithStatusZero()
    {
        QProcess& p = program->Process();
        ASSERT_TRUE(p.waitForFinished(kExitBoundMs)) << "the program did not end after the window was closed";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }

    VirtualDisplay display;
    std::optional<Program> program;
    std::optional<Desktop> desktop;
    Window window = 0;
    std::vector<unsigned long> firstPicture;
};

}  // namespace

// r one up from the layout's 120 gives a curve of about 1.8 million steps:
// drawn live, with the event pump at every step, it runs for minutes, so the
// close arrives in the middle of it and must end the drawing.
TEST_F(CloseTest, ClosingDuringALiveDrawingEndsTheProgramWithStatusZero)
{
    StartProgram();
    desktop->Click(window, kUpDown2Up.x, kUpDown2Up.y);
    desktop->Click(window, kFastDrawBox.x, kFastDrawBox.y);  // unchecked: draws live
    ASSERT_TRUE(desktop->WaitForChange(window, firstPicture)) << "no live drawing began";
    desktop->RequestClose(window);
    ExpectEndsWithStatusZero();
}

// The generator draws its first curve at once (fast, no events handled) and
// then waits about five seconds, handling events; the close is handled in
// that wait and must end the generator and the program.
TEST_F(CloseTest, ClosingDuringTheGeneratorsWaitEndsTheProgramWithStatusZero)
{
    StartProgram();
    const Spot start = AutoStartButton(desktop->Attributes(window).width);
    desktop->Click(window, start.x, start.y);
    ASSERT_TRUE(desktop->WaitForChange(window, firstPicture)) << "the generator drew nothing";
    desktop->RequestClose(window);
    ExpectEndsWithStatusZero();
}
