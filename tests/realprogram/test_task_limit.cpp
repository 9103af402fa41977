// SPDX-License-Identifier: GPL-3.0-or-later
// No drawing fails for want of a thread: the real program, run as a user of
// its own (so that the task limit counts its threads alone) under a task
// limit (RLIMIT_NPROC) at the threads the toolkit starts for itself, and one
// more, draws the dense curve fast as it draws it without the limit: where
// its pool cannot start a thread, the threads there are do the work.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

// A user id of the test's own, which no other process has: the limit counts
// the tasks of the program's user.
long OwnUser() { return 40000 + static_cast<long>(::getpid() % 20000); }

// The threads of a process whose names are none of `names`.
long ThreadsBut(long pid, std::initializer_list<const char*> names)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    long n = 0;
    for (const QString& task : QDir(QString::fromStdString(tasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream comm(tasks + task.toStdString() + "/comm");
        std::string name;
        std::getline(comm, name);
        n += std::none_of(names.begin(), names.end(), [&](const char* other) { return name == other; });
    }
    return n;
}

long Threads(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stol(line.substr(8));
    return -1;
}

struct DenseRun {
    QImage Shot;  // the view once the dense curve has settled
    long ThreadsAtStart = -1, ThreadsAfter = -1;
    // At the start: the threads the toolkit starts for itself (all but the
    // program's pool, "rollbild-pool"), and those of them not in the
    // toolkit's own pool ("Thread (pooled)").
    long ToolkitThreads = -1, ToolkitThreadsOutsideItsPool = -1;
    bool EndedWithStatusZero = false;  // once its window was closed
};

class TaskLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "runs the program as a user of its own, which takes root (as in CI)";
        if (auto why = display.Start("3840x2160x24"))
            GTEST_SKIP() << "no virtual display: " << *why;
        Desktop desktop(display.Name());
        ASSERT_TRUE(desktop.Connected());
        if (auto why = manager.Start(display.Name(), desktop))
            GTEST_SKIP() << "no window manager: " << *why;
    }

    // The program started through `first` (taskset, prlimit or nothing),
    // then as the test's own user: the first picture, then the dense curve
    // (R 1000, r 2.2, d 2.2) typed into the fields and drawn fast.
    DenseRun Draw(const QStringList& first)
    {
        const QString user = QString::number(OwnUser());
        const QStringList launcher =
            first + QStringList{"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--"};
        Program program(display.Name(), launcher, OwnUser());
        DenseRun run;
        if (!program.Process().waitForStarted(30000)) {
            ADD_FAILURE() << "cannot start " << launcher.join(' ').toStdString() << " " << ROLLBILD_EXE;
            return run;
        }
        const long pid = program.Process().processId();
        RollbildOnX11 rollbild(display.Name(), pid);
        if (!rollbild.Connected() || !rollbild.SeesTheFirstPicture()) {
            ADD_FAILURE() << "no first picture";
            return run;
        }
        run.ThreadsAtStart = Threads(pid);
        run.ToolkitThreads = ThreadsBut(pid, {"rollbild-pool"});
        run.ToolkitThreadsOutsideItsPool = ThreadsBut(pid, {"rollbild-pool", "Thread (pooled)"});
        for (const auto& [field, text] : {std::pair{&MainWindow::bigRadiusEdit, "1000"},
                                          std::pair{&MainWindow::smallRadiusEdit, "2.2"},
                                          std::pair{&MainWindow::penDistanceEdit, "2.2"}}) {
            rollbild.Click(rollbild.Middle(field));
            rollbild.WaitsForTheUser();  // the field has the keyboard
            rollbild.Press(Key::SelectAll);
            rollbild.Type(text);
            rollbild.WaitsForTheUser();
        }
        if (!rollbild.WaitsForTheUser() || !rollbild.ClickAndSeeAChange(rollbild.Middle(&MainWindow::drawButton))) {  // "Start"
            ADD_FAILURE() << "the dense curve did not show";
            return run;
        }
        run.Shot = rollbild.SettledShot();
        run.ThreadsAfter = Threads(pid);
        rollbild.CloseWindow();
        QProcess& process = program.Process();
        run.EndedWithStatusZero = process.waitForFinished(kExitBoundMs) &&
                                  process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return run;
    }

    VirtualDisplay display;
    WindowManager manager;
};

}  // namespace

// The window waits for parts of Qt's image work on threads of Qt's own
// pool, which Qt 6.4 never runs where it cannot start them; so the limits:
// the toolkit's threads and one more, where the program's pool has one
// thread; the toolkit's threads, where it has none; and the toolkit's
// threads outside its pool and one more, where that pool has a single
// thread and one that it could not start. Each time the window closes and
// the program ends as it does without a limit.
TEST_F(TaskLimitTest, TheDenseCurveIsDrawnAsWithoutTheLimit)
{
    const DenseRun oneCore = Draw({"taskset", "-c", "0"});
    ASSERT_FALSE(oneCore.Shot.isNull()) << "the program did not draw on one core";
    const DenseRun unlimited = Draw({});
    ASSERT_FALSE(unlimited.Shot.isNull()) << "the program did not draw without a limit";
    EXPECT_TRUE(unlimited.Shot == oneCore.Shot) << "one core and all give different pictures";
    EXPECT_TRUE(unlimited.EndedWithStatusZero);
    // What the toolkit starts for itself at the start, on every core.
    const long own = unlimited.ToolkitThreads;
    for (const long limit : {own + 1, own, unlimited.ToolkitThreadsOutsideItsPool + 1}) {
        SCOPED_TRACE("task limit " + std::to_string(limit) + ", the toolkit's own threads " + std::to_string(own));
        const QString nproc = "--nproc=" + QString::number(limit) + ":" + QString::number(limit);
        const DenseRun limited = Draw({"prlimit", nproc});
        ASSERT_FALSE(limited.Shot.isNull()) << "the program did not start or did not draw under the limit";
        EXPECT_LE(limited.ThreadsAfter, limit);
        EXPECT_TRUE(limited.Shot == unlimited.Shot) << "the picture differs from the one drawn without the limit";
        EXPECT_TRUE(limited.EndedWithStatusZero) << "the program did not end with status 0 once its window was closed";
        std::printf("task limit %ld: %ld threads at the start, %ld after the dense curve (without the limit: %ld)\n",
                    limit, limited.ThreadsAtStart, limited.ThreadsAfter, unlimited.ThreadsAfter);
    }
}
