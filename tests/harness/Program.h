// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program under test as a process of its own, started as a desktop
// starts it, and what the harness reads of a running process.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include <sys/types.h>

namespace realprogram {

class Compositor;
class DesktopSession;

// A user the program runs as, where it is not the harness's own: its id,
// its groups (the first its primary one), the umask it starts with and its
// runtime folder (XDG_RUNTIME_DIR), which the harness makes and hands to
// it; the user must reach it.
struct ProgramUser {
    uid_t Uid = 0;
    std::vector<gid_t> Groups;
    mode_t Umask = 022;
    QString RuntimeFolder;
};

class Program {
public:
    // On the given display, with a home of its own (the given folder, or a
    // fresh one), which is also the folder it runs in, a runtime folder of
    // its own and no session bus: a login without a desktop session.
    explicit Program(const std::string& display, const QStringList& arguments = {}, const QString& home = {});
    // On the given display as that user (the harness is root and changes
    // to it through setpriv, as a login does), with the given folder, which
    // the user may write, as its home and the folder it runs in.
    Program(const std::string& display, const QString& home, const ProgramUser& user);
    // The same started through `launcher` (a command that ends in exec of
    // the program, so that the process is the program's: setpriv, prlimit,
    // taskset), its home and runtime folder owned by `owner` (a user id;
    // -1: the harness's own).
    Program(const std::string& display, const QStringList& launcher, long owner);
    // In an emulated desktop session, in the session's home.
    explicit Program(const DesktopSession& session, const QStringList& arguments = {});
    // A client of the compositor, with a home of its own and the variables
    // given added to its environment. What it writes to its standard error
    // is kept, for the test to read once it has ended (Process()): the
    // protocol log that WAYLAND_DEBUG asks for, say.
    Program(const Compositor& compositor, const QProcessEnvironment& variables);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    QProcess& Process() { return FProcess; }
    QString Home() const { return FHome; }

private:
    void Start(const QProcessEnvironment& env, const QStringList& command,
               QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    QProcessEnvironment DisplayEnvironment(const std::string& display, const QString& home,
                                           const QString& runtime = {});

    QTemporaryDir FOwnFolder;
    QString FHome;
    QProcess FProcess;
};

// The CPU time a process has used so far, in clock ticks; -1 once it has
// gone.
long CpuTicks(long pid);

// Waits until the process has used no CPU time for `quiet`: it has done
// what it was asked and waits for the user. False when it has gone or
// never settles.
bool WaitUntilIdle(long pid, std::chrono::milliseconds quiet = std::chrono::milliseconds(500));

}  // namespace realprogram
