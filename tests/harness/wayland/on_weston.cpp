// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a command beside a headless Wayland compositor of its own (see
// Compositor.h), with the test seat. The command sees WAYLAND_DISPLAY,
// XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and ROLLBILD_TEST_PLATFORM=
// wayland (the window tests' own switch). Under LeakSanitizer, what Qt's
// Wayland platform keeps until exit is added to the suppressions in use.
//
//   on_weston SEAT_MODULE QT_WAYLAND_PLUGIN COMMAND [ARGUMENT...]
//
// Exits with 77 (skipped), saying why, where something it needs is missing;
// otherwise with the command's status.

#include "Compositor.h"
#include "EmulatedDesktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kSkipped = 77;

// The longest a command may take: far beyond the slowest case under the
// sanitizers, and well below CTest's limit, so that a hang still shows
// where it hangs.
constexpr int kCommandBoundMs = 300000;

// Every thread's stack of a hung process, through gdb where it is there.
void PrintStacks(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable("gdb");
    if (gdb.isEmpty()) {
        std::printf("(no gdb here for its stacks)\n");
        return;
    }
    QProcess trace;
    trace.setProcessChannelMode(QProcess::ForwardedChannels);
    trace.start(gdb, {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt"});
    trace.waitForFinished(60000);
}

int Skip(const std::string& why)
{
    std::printf("skipped: %s\n", why.c_str());
    return kSkipped;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: on_weston SEAT_MODULE QT_WAYLAND_PLUGIN COMMAND...\n");
        return 2;
    }
    const QString seat = args[1], plugin = args[2];
    if (!QFileInfo::exists(plugin))
        return Skip("Qt's Wayland platform is not installed (Debian package qt6-wayland)");
    if (!QFileInfo::exists(seat))
        return Skip("the test seat was not built (Debian package libweston-10-dev)");
    realprogram::Compositor compositor;
    if (auto why = compositor.Start({}, seat))
        return Skip(*why);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    compositor.AddClientEnvironment(env);
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.insert("ROLLBILD_TEST_PLATFORM", "wayland");
    QProcess command;
    command.setProcessEnvironment(env);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    realprogram::EndsWithTheHarness(command);
    command.start(args[3], args.mid(4));
    if (!command.waitForStarted(30000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(args[3]));
        return 1;
    }
    if (!command.waitForFinished(kCommandBoundMs)) {
        std::printf("%s did not end within %d s; its threads:\n", qPrintable(args[3]), kCommandBoundMs / 1000);
        std::fflush(stdout);
        PrintStacks(command.processId());
        command.kill();
        command.waitForFinished(5000);
        return 1;
    }
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
}
