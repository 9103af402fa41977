// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a command beside a headless Wayland compositor of its own (see
// Compositor.h), with the test seat. The command sees WAYLAND_DISPLAY,
// XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and ROLLBILD_TEST_PLATFORM=
// wayland (the window tests' own switch). Under LeakSanitizer, what Qt's
// Wayland platform keeps until exit is added to the suppressions in use.
//
//   on_weston SEAT_MODULE QT_WAYLAND_PLUGIN WAYLAND_SUPPRESSIONS COMMAND [ARGUMENT...]
//
// Exits with 77 (skipped), saying why, where something it needs is missing;
// otherwise with the command's status.

#include "Compositor.h"
#include "EmulatedDesktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSkipped = 77;

int Skip(const std::string& why)
{
    std::printf("skipped: %s\n", why.c_str());
    return kSkipped;
}

// LSAN_OPTIONS with the Wayland suppressions added to the ones it names.
QString WithWaylandSuppressions(const QString& options, const QString& wayland, const QTemporaryDir& folder)
{
    const QRegularExpressionMatch named = QRegularExpression("suppressions=([^:]*)").match(options);
    if (!named.hasMatch())
        return options;
    QFile first(named.captured(1)), second(wayland);
    const QString merged = folder.filePath("lsan.supp");
    QFile out(merged);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return options;
    out.write(first.readAll() + "\n" + second.readAll());
    return QString(options).replace(named.captured(0), "suppressions=" + merged);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: on_weston SEAT_MODULE QT_WAYLAND_PLUGIN WAYLAND_SUPPRESSIONS COMMAND...\n");
        return 2;
    }
    const QString seat = args[1], plugin = args[2], suppressions = args[3];
    if (!QFileInfo::exists(plugin))
        return Skip("Qt's Wayland platform is not installed (Debian package qt6-wayland)");
    if (!QFileInfo::exists(seat))
        return Skip("the test seat was not built (Debian package libweston-10-dev)");
    realprogram::Compositor compositor;
    if (auto why = compositor.Start({}, seat))
        return Skip(*why);

    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", compositor.RuntimeDir());
    env.insert("WAYLAND_DISPLAY", compositor.SocketName());
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.insert("ROLLBILD_TEST_PLATFORM", "wayland");
    if (env.contains("LSAN_OPTIONS"))
        env.insert("LSAN_OPTIONS", WithWaylandSuppressions(env.value("LSAN_OPTIONS"), suppressions, folder));
    QProcess command;
    command.setProcessEnvironment(env);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    realprogram::EndsWithTheHarness(command);
    command.start(args[4], args.mid(5));
    if (!command.waitForStarted(30000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(args[4]));
        return 1;
    }
    command.waitForFinished(-1);
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
}
