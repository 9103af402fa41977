// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on a Wayland desktop: a headless weston of the test's
// own. What the program says to the compositor is read from its own
// protocol log (WAYLAND_DEBUG=client); what the user sees, from the
// compositor's screenshots.

#include <gtest/gtest.h>

#include "Bounds.h"
#include "Compositor.h"
#include "CurvePlace.h"
#include "Program.h"
#include "RollbildUser.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>
#include <ostream>

using namespace realprogram;

// Task bars match the window to its desktop entry by the app id; the window
// asks to be maximised before it is first shown and is given the whole
// output; the first curve is drawn for that view, in its middle.
TEST(WaylandTest, AppIdMaximisedStartAndTheFirstCurveInTheMiddleOfTheView)
{
    if (!QFileInfo::exists(ROLLBILD_WAYLAND_PLUGIN))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (Debian package qt6-wayland)";
    if (QStandardPaths::findExecutable("weston-screenshooter").isEmpty())
        GTEST_SKIP() << "weston-screenshooter is not installed (Debian package weston)";
    Compositor compositor;
    if (auto why = compositor.Start({}, QFileInfo::exists(ROLLBILD_TEST_SEAT) ? ROLLBILD_TEST_SEAT : ""))
        GTEST_SKIP() << "no compositor: " << *why;

    QProcessEnvironment protocolLog;
    protocolLog.insert("WAYLAND_DEBUG", "client");
    Program program(compositor, protocolLog);
    ASSERT_TRUE(program.Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;

    RollbildOnWayland user(compositor, program.Process().processId());
    const QImage shot = user.SettledShot();
    ASSERT_FALSE(shot.isNull()) << "the first picture never settled";
    const std::optional<curveplace::Extent> curve = curveplace::CurveAroundTheViewsMiddle(shot);
    ASSERT_TRUE(curve);

    program.Process().terminate();
    program.Process().waitForFinished(kExitBoundMs);
    const QString log = QString::fromLocal8Bit(program.Process().readAllStandardError());

    EXPECT_TRUE(log.contains(R"(xdg_toplevel@)") && log.contains(R"(.set_app_id("io.github.rollbild.Rollbild"))"))
        << "app id: " << log.section("set_app_id", 1, 1).section('\n', 0, 0).toStdString();
    // Maximised is asked for before the first buffer is committed, and the
    // first configure the program acknowledges gives it the whole output.
    const qsizetype maximise = log.indexOf("set_maximized()");
    const qsizetype firstBuffer = log.indexOf(QRegularExpression(R"(wl_surface@\d+\.attach\(wl_buffer@)"));
    EXPECT_NE(maximise, -1) << "never asked to be maximised";
    EXPECT_LT(maximise, firstBuffer) << "shown before it asked to be maximised";
    const QRegularExpressionMatch configure =
        QRegularExpression(R"(xdg_toplevel@\d+\.configure\((\d+), (\d+),)").match(log);
    ASSERT_TRUE(configure.hasMatch()) << "no configure from the compositor";
    EXPECT_EQ(configure.captured(1).toInt(), shot.width());
    EXPECT_EQ(configure.captured(2).toInt(), shot.height());

    // The first curve where it is on X11 (test_desktop.cpp): the picture,
    // twice the scroll box's client area and scrolled by a quarter of its
    // size, has its centre half that client area in, scroll bars included.
    EXPECT_EQ(*curve, curveplace::kFirstCurveAt96Dpi);
    EXPECT_GT(curveplace::View(shot)->width(), shot.width() * 9 / 10) << "the view spans the maximised window";
}
