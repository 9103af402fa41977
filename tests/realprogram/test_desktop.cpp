// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on a desktop: how its window is placed and restored with
// and without a window manager, that no argument changes it, and that its
// window class is the one the desktop entry names. Each test starts the real
// executable on its own virtual X display (Xvfb); the window-manager tests
// run openbox on it.

#include <gtest/gtest.h>

#include "CurvePlace.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

#include <iostream>
#include <string>

// Last: it brings Xlib, whose macros break Qt headers included after it.
#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

// A screen, its density and where the restored window must be. The layout's
// client area is 1296 x 644 at 96 dpi; centred means that the window's
// outer top-left corner lies half the leftover width and height in.
struct Placement {
    const char* Name;
    const char* Screen;  // Xvfb's screen
    int Dpi;             // Xft.dpi, the density the desktop announces
    double Scale;        // device pixels per layout pixel
    int ScreenWidth, ScreenHeight;
    int ClientWidth, ClientHeight;
    int FrameLeft, FrameTop;  // outer top-left corner of the restored window
};

const Placement kPlacements[] = {
    // (1600 - 1296) / 2 = 152, (1000 - 644) / 2 = 178
    {"At96Dpi", "1600x1000x24", 96, 1.0, 1600, 1000, 1296, 644, 152, 178},
    // 1296 * 1.5 = 1944, 644 * 1.5 = 966; (3000 - 1944) / 2 = 528, (1500 - 966) / 2 = 267
    {"At144Dpi", "3000x1500x24", 144, 1.5, 3000, 1500, 1944, 966, 528, 267},
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.Name; }

class RestoreTest : public ::testing::TestWithParam<Placement> {};

}  // namespace

// The window starts maximised; restoring it (the title bar's button) gives
// the layout's client area at the desktop's density, centred; neither the
// restore nor maximising again draws: the picture afterwards is the first
// one, pixel for pixel.
TEST_P(RestoreTest, RestoringGivesTheLayoutsClientAreaCentredAndLeavesThePicture)
{
    const Placement& p = GetParam();
    VirtualDisplay display;
    if (auto why = display.Start(p.Screen))
        GTEST_SKIP() << "no virtual display: " << *why;
    Desktop desktop(display.Name());
    ASSERT_TRUE(desktop.Connected());
    desktop.SetResources("Xft.dpi:\t" + std::to_string(p.Dpi) + "\n");
    WindowManager manager;
    if (auto why = manager.Start(display.Name(), desktop))
        GTEST_SKIP() << "no window manager: " << *why;

    Program program(display.Name());
    ASSERT_TRUE(program.Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
    RollbildOnX11 user(display.Name(), program.Process().processId(), p.Scale);
    ASSERT_TRUE(user.SeesTheWindow()) << "the window never showed";
    const Window window = user.MainWindow();
    const std::vector<unsigned long> firstPicture = user.SettledPicture();
    ASSERT_FALSE(firstPicture.empty()) << "the first picture never showed";

    EXPECT_TRUE(desktop.Maximised(window));
    if (p.Scale == 1.0) {
        // The first curve, drawn for the maximised view, where the Wayland
        // test (test_wayland.cpp) finds it too.
        const std::optional<curveplace::Extent> curve = curveplace::CurveAroundTheViewsMiddle(desktop.Shot(window));
        ASSERT_TRUE(curve) << "no curve in the view";
        EXPECT_EQ(*curve, curveplace::kFirstCurveAt96Dpi);
    }
    const Geometry maximised = desktop.ClientGeometry(window);
    const FrameExtents maximisedFrame = desktop.Frame(window);
    EXPECT_EQ(maximised.width + maximisedFrame.left + maximisedFrame.right, p.ScreenWidth);
    EXPECT_EQ(maximised.height + maximisedFrame.top + maximisedFrame.bottom, p.ScreenHeight);

    desktop.SetMaximised(window, false);
    ASSERT_TRUE(desktop.WaitForSize(window, p.ClientWidth, p.ClientHeight))
        << "restored to " << desktop.Attributes(window).width << " x " << desktop.Attributes(window).height;
    EXPECT_FALSE(desktop.Maximised(window));
    const Geometry restored = desktop.ClientGeometry(window);
    const FrameExtents frame = desktop.Frame(window);
    // One pixel either way for the rounding of a scaled position.
    EXPECT_NEAR(restored.x - frame.left, p.FrameLeft, 1);
    EXPECT_NEAR(restored.y - frame.top, p.FrameTop, 1);

    desktop.SetMaximised(window, true);
    ASSERT_TRUE(desktop.WaitForSize(window, maximised.width, maximised.height)) << "not maximised again";
    EXPECT_TRUE(user.SettledPicture() == firstPicture) << "restoring or maximising changed the picture";
}

INSTANTIATE_TEST_SUITE_P(Densities, RestoreTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return info.param.Name; });

// Without a window manager nothing maximises the window: it is given the
// whole desktop itself.
TEST(NoWindowManagerTest, TheWindowCoversTheDesktop)
{
    VirtualDisplay display;
    if (auto why = display.Start("1600x1000x24"))
        GTEST_SKIP() << "no virtual display: " << *why;
    Desktop desktop(display.Name());
    ASSERT_TRUE(desktop.Connected());
    ASSERT_FALSE(desktop.WindowManagerRunning());
    Program program(display.Name());
    ASSERT_TRUE(program.Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
    RollbildOnX11 user(display.Name(), program.Process().processId());
    ASSERT_TRUE(user.SeesTheWindow()) << "the window never showed";
    const Window window = user.MainWindow();
    ASSERT_FALSE(user.SettledPicture().empty()) << "the first picture never showed";
    const Geometry g = desktop.ClientGeometry(window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1600);
    EXPECT_EQ(g.height, 1000);
}

namespace {

// Starts the program with the arguments, waits for its first picture and
// returns what its window shows below the top band; empty when no window
// titled "Rollbild" showed on the display.
std::vector<unsigned long> ShownWith(const std::string& displayName, const QStringList& arguments)
{
    Program program(displayName, arguments);
    // Says why nothing was shown, with how the program stands.
    auto nothing = [&](const char* why) {
        QProcess& p = program.Process();
        std::cerr << arguments.join(' ').toStdString() << ": " << why << " (program "
                  << (p.state() == QProcess::NotRunning ? "ended, exit code " + std::to_string(p.exitCode())
                                                        : std::string("running"))
                  << ")\n";
        return std::vector<unsigned long>{};
    };
    if (!program.Process().waitForStarted(30000))
        return nothing("not started");
    RollbildOnX11 user(displayName, program.Process().processId());
    if (!user.Connected())
        return nothing("the display refused the test's connection");
    if (!user.SeesTheWindow())
        return nothing("no window");
    if (user.SettledPicture().empty())
        return nothing("no settled picture");
    std::vector<unsigned long> shown = user.BelowTheTopBand();
    user.CloseWindow();
    program.Process().waitForFinished(kExitBoundMs);
    return shown;
}

}  // namespace

// The program takes no command line: none of the widget toolkit's own
// options, which would mirror the layout, change the style, load a style
// sheet, move the window off the display or resize it, has any effect.
TEST(CommandLineTest, NoArgumentChangesTheWindow)
{
    VirtualDisplay display;
    if (auto why = display.Start("1600x1000x24"))
        GTEST_SKIP() << "no virtual display: " << *why;
    QTemporaryFile styleSheet;
    ASSERT_TRUE(styleSheet.open());
    styleSheet.write("QPushButton { background: red; } QScrollBar { background: green; }\n");
    styleSheet.flush();

    const std::vector<unsigned long> plain = ShownWith(display.Name(), {});
    ASSERT_FALSE(plain.empty()) << "the program without arguments showed no window";

    const struct {
        const char* Name;
        QStringList Arguments;
    } cases[] = {
        {"mirrored layout", {"-reverse"}},
        {"another widget style", {"-style", "windows"}},
        {"a style sheet", {"-stylesheet", styleSheet.fileName()}},
        {"another platform", {"-platform", "offscreen"}},
        {"a window geometry", {"-geometry", "640x480+0+0"}},
        {"another window title", {"-qwindowtitle", "Anders"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<unsigned long> shown = ShownWith(display.Name(), c.Arguments);
        if (shown.empty())
            ADD_FAILURE() << c.Arguments.join(' ').toStdString() << ": no window titled Rollbild showed";
        else
            EXPECT_TRUE(shown == plain) << c.Arguments.join(' ').toStdString() << " changed the window";
    }
}

namespace {

// The value of a key in the desktop entry's main group.
std::string DesktopEntryValue(const char* key)
{
    QFile file(ROLLBILD_DESKTOP_ENTRY);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch m = line.match(in.readLine());
        if (m.hasMatch())
            return m.captured(1).toStdString();
    }
    return {};
}

}  // namespace

// Task bars find the icon of a window through the desktop entry whose
// StartupWMClass is the window's class.
TEST(WindowClassTest, IsTheDesktopEntrysStartupWMClass)
{
    const std::string startupClass = DesktopEntryValue("StartupWMClass");
    ASSERT_FALSE(startupClass.empty()) << "no StartupWMClass in " << ROLLBILD_DESKTOP_ENTRY;
    VirtualDisplay display;
    if (auto why = display.Start())
        GTEST_SKIP() << "no virtual display: " << *why;
    Desktop desktop(display.Name());
    ASSERT_TRUE(desktop.Connected());
    Program program(display.Name());
    ASSERT_TRUE(program.Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
    const Window window = desktop.WaitForWindow("Rollbild");
    ASSERT_NE(window, 0u) << "the window never showed";
    EXPECT_EQ(desktop.WindowClass(window).second, startupClass);
}
