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
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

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
        user.emplace(display.Name(), program->Process().processId());
        ASSERT_TRUE(user->Connected());
        ASSERT_TRUE(user->SeesTheWindow()) << "the window never showed";
        firstPicture = user->SettledPicture();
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
    std::optional<RollbildOnX11> user;
    std::vector<unsigned long> firstPicture;
};

}  // namespace

// r one up from the layout's 120 gives a curve of about 1.8 million steps:
// drawn live, with the event pump at every step, it runs for minutes, so the
// close arrives in the middle of it and must end the drawing.
TEST_F(CloseTest, ClosingDuringALiveDrawingEndsTheProgramWithStatusZero)
{
    StartProgram();
    user->Click(user->UpArrowOf(&MainWindow::smallRadiusArrows));      // the wheel's radius
    user->Click(user->CheckBox(&MainWindow::fastDrawingBox));  // unchecked: draws live
    ASSERT_TRUE(user->WaitForChange(firstPicture)) << "no live drawing began";
    user->CloseWindow();
    ExpectEndsWithStatusZero();
}

// The generator draws its first curve at once (fast, no events handled) and
// then waits about five seconds, handling events; the close is handled in
// that wait and must end the generator and the program.
TEST_F(CloseTest, ClosingDuringTheGeneratorsWaitEndsTheProgramWithStatusZero)
{
    StartProgram();
    user->Click(&MainWindow::startGeneratorButton);  // "Start der automatische Erzeugung"
    ASSERT_TRUE(user->WaitForChange(firstPicture)) << "the generator drew nothing";
    user->CloseWindow();
    ExpectEndsWithStatusZero();
}
