// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a command as if it were typed into a terminal of an emulated desktop
// (a row of the harness's table, EmulatedDesktop.h): the developer's own
// desktop, with its display, compositor, bus, variables and home, stood in
// for. Afterwards it checks that nothing the command ran used that desktop:
// no client connected to its display or its bus, its home and runtime
// folder are as they were, and no process the command started still runs
// in it.
//
//   in_desktop --list              the rows' names
//   in_desktop ROW COMMAND [ARG...]
//
// Exits with the command's status, or 1 where the desktop was used.

#include "EmulatedDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

using namespace realprogram;

// The lines of a text file from a byte offset on.
QList<QByteArray> LinesFrom(const QString& path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll().split('\n');
}

qint64 SizeOf(const QString& path) { return QFile(path).size(); }

// The number the bus gives its next connection: each one gets the unique
// name ":1.N", N counting up from the bus's start. -1 without a bus.
long ConnectionNumber(const QString& address)
{
    if (address.isEmpty())
        return -1;
    const QString name = QStringLiteral("in_desktop");
    long number = -1;
    {
        const QDBusConnection probe = QDBusConnection::connectToBus(address, name);
        const QString unique = probe.baseService();  // ":1.N"
        if (unique.startsWith(":1."))
            number = unique.mid(3).toLong();
    }
    QDBusConnection::disconnectFromBus(name);
    return number;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == "--list") {
        for (const DesktopKind& kind : EmulatedDesktops())
            std::printf("%s\n", kind.Name);
        return 0;
    }
    const DesktopKind* kind = args.size() >= 3 ? EmulatedDesktopNamed(args[1].toStdString()) : nullptr;
    if (!kind) {
        std::fprintf(stderr, "usage: in_desktop --list | in_desktop ROW COMMAND [ARGUMENT...]\n");
        return 2;
    }
    DesktopSession session(*kind);
    if (auto why = session.Start()) {
        std::fprintf(stderr, "in_desktop: %s\n", why->c_str());
        return 1;
    }
    if (auto why = session.CommandProblem()) {
        std::fprintf(stderr, "in_desktop: %s\n", why->c_str());
        return 1;
    }
    const QString runtime = !session.RuntimeDir().isEmpty() ? session.RuntimeDir() : session.LoginFolder();
    const std::set<std::string> home = EverythingBelow(session.Home());
    const std::set<std::string> runtimeFiles = EverythingBelow(runtime);
    const std::set<long> processes = session.Processes();
    const qint64 displayLogStart = SizeOf(session.DisplayAuditLog());
    const long busBefore = ConnectionNumber(session.BusAddress());
    int status = 1;
    {
        std::printf("in_desktop: %s, display %s\n", kind->Name, session.DisplayName().c_str());
        std::fflush(stdout);
        QProcess command;
        command.setProcessEnvironment(session.Environment());
        command.setProcessChannelMode(QProcess::ForwardedChannels);
        EndsWithTheHarness(command);
        const QStringList line = session.Command(args[2], args.mid(3));
        command.start(line.front(), line.mid(1));
        if (!command.waitForStarted(30000)) {
            std::fprintf(stderr, "in_desktop: cannot start %s\n", qPrintable(args[2]));
            return 1;
        }
        command.waitForFinished(-1);
        status = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
    }

    bool used = false;
    auto report = [&](const std::string& what) {
        std::fprintf(stderr, "in_desktop: the command used the desktop: %s\n", what.c_str());
        used = true;
    };
    int displayClients = 0;
    for (const QByteArray& line : LinesFrom(session.DisplayAuditLog(), displayLogStart))
        displayClients += line.contains(" connected from ");
    if (displayClients > 0)
        report(std::to_string(displayClients) + " clients connected to its display");
    // Beside the two probes of the harness's own.
    if (const long busClients = ConnectionNumber(session.BusAddress()) - busBefore - 1; busBefore >= 0 && busClients > 0)
        report(std::to_string(busClients) + " clients connected to its bus");
    if (EverythingBelow(session.Home()) != home)
        report("its home changed");
    if (EverythingBelow(runtime) != runtimeFiles)
        report("its runtime folder changed");
    std::set<long> left = session.Processes();
    for (long pid : processes)
        left.erase(pid);
    if (!left.empty())
        report(std::to_string(left.size()) + " processes still run in it");
    return used ? 1 : status;
}
