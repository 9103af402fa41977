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

#include <cstdio>

namespace {

constexpr int kSkipped = 77;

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
    env.insert("XDG_RUNTIME_DIR", compositor.RuntimeDir());
    env.insert("WAYLAND_DISPLAY", compositor.SocketName());
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.insert("ROLLBILD_TEST_PLATFORM", "wayland");
    compositor.AddClientLeakSuppressions(env);
    QProcess command;
    command.setProcessEnvironment(env);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    realprogram::EndsWithTheHarness(command);
    command.start(args[3], args.mid(4));
    if (!command.waitForStarted(30000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(args[3]));
        return 1;
    }
    command.waitForFinished(-1);
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
}
