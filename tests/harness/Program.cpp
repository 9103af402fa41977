// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"
#include "Bounds.h"
#include "Compositor.h"
#include "EmulatedDesktop.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace realprogram {

QProcessEnvironment Program::DisplayEnvironment(const std::string& display, const QString& home,
                                               const QString& runtimeFolder)
{
    QProcessEnvironment env = CleanEnvironment();
    // Sets FHome as a side effect, which the caller then uses as the working directory. Empty
    // arguments select folders under the program's own folder.
    FHome = home.isEmpty() ? FOwnFolder.filePath("home") : home;
    const QString runtime = runtimeFolder.isEmpty() ? FOwnFolder.filePath("runtime") : runtimeFolder;
    QDir().mkpath(FHome);
    QDir().mkpath(runtime);
    // Gives the runtime folder owner-only access, the 0700 that XDG runtime directories require;
    // it is created first because permissions need an existing path.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", FHome);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DISPLAY", QString::fromStdString(display));
    return env;
}

Program::Program(const std::string& display, const QStringList& arguments, const QString& home)
{
    Start(DisplayEnvironment(display, home), QStringList{ROLLBILD_EXE} + arguments);
}

Program::Program(const std::string& display, const QString& home, const ProgramUser& user)
{
    const QProcessEnvironment env = DisplayEnvironment(display, home, user.RuntimeFolder);
    // Without any groups, the process runs with group 0.
    const gid_t primary = user.Groups.empty() ? 0 : user.Groups.front();
    // A failed chown is reported but does not stop the start.
    if (::chown(QFile::encodeName(env.value("XDG_RUNTIME_DIR")).constData(), user.Uid, primary) != 0)
        std::fprintf(stderr, "cannot hand the runtime folder to user %u: %s\n", user.Uid, std::strerror(errno));
    QStringList groups;
    for (const gid_t group : user.Groups)
        groups << QString::number(group);
    // setpriv sets the parent-death signal again after the change of user,
    // which clears it; the umask comes from the harness's side of the start.
    const QStringList command{"setpriv", "--reuid=" + QString::number(user.Uid), "--regid=" + QString::number(primary),
                              "--groups=" + groups.join(','), "--pdeathsig=TERM", "--", ROLLBILD_EXE};
    FProcess.setProcessEnvironment(env);
    FProcess.setWorkingDirectory(FHome);
    FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    const mode_t mask = user.Umask;
    // Runs in the child before the program is executed: it asks for SIGTERM when the harness dies
    // and applies the user's umask, which setpriv then inherits.
    FProcess.setChildProcessModifier([mask] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::umask(mask);
    });
    FProcess.start(command.front(), command.mid(1));
}

Program::Program(const std::string& display, const QStringList& launcher, long owner)
{
    QProcessEnvironment env = CleanEnvironment();
    FHome = FOwnFolder.filePath("home");
    const QString runtime = FOwnFolder.filePath("runtime");
    QDir().mkpath(FHome);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A negative owner leaves the folders alone. Otherwise all three folders go to that number as
    // both user and group, and each failure is printed without stopping.
    if (owner >= 0)
        for (const QString& folder : {FOwnFolder.path(), FHome, runtime})
            if (::chown(QFile::encodeName(folder).constData(), static_cast<uid_t>(owner), static_cast<gid_t>(owner)) != 0)
                std::perror("chown");
    env.insert("HOME", FHome);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("DISPLAY", QString::fromStdString(display));
    // The launcher's words come first, so the program is started by the launcher as its argument.
    Start(env, launcher + QStringList{ROLLBILD_EXE});
}

Program::Program(const DesktopSession& session, const QStringList& arguments) : FHome(session.Home())
{
    Start(session.Environment(), session.Command(ROLLBILD_EXE, arguments));
}

Program::Program(const Compositor& compositor, const QProcessEnvironment& variables)
    : FHome(FOwnFolder.filePath("home"))
{
    QProcessEnvironment env = CleanEnvironment();
    QDir().mkpath(FHome);
    env.insert("HOME", FHome);
    compositor.AddClientEnvironment(env);
    // Inserted last, so these variables override both the clean environment and the compositor's.
    env.insert(variables);
    // Only standard output is forwarded; standard error stays with the QProcess.
    Start(env, {ROLLBILD_EXE}, QProcess::ForwardedOutputChannel);
}

void Program::Start(const QProcessEnvironment& env, const QStringList& command,
                    QProcess::ProcessChannelMode channels)
{
    FProcess.setProcessEnvironment(env);
    FProcess.setWorkingDirectory(FHome);
    FProcess.setProcessChannelMode(channels);
    EndsWithTheHarness(FProcess);
    // The first word is the program and the rest are its arguments, so the command must not be
    // empty.
    FProcess.start(command.front(), command.mid(1));
}

Program::~Program()
{
    if (FProcess.state() != QProcess::NotRunning) {
        // Kills without asking first, then waits at most five seconds so the destructor cannot
        // hang.
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

long CpuTicks(long pid)
{
    // Returns -1 for a process whose stat entry cannot be read, for instance one that has ended.
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return -1;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // After the command's name in parentheses: state is field 3, utime and
    // stime are fields 14 and 15.
    const char* p = std::strrchr(text, ')');
    if (n == 0 || !p)
        return -1;
    long utime = 0, stime = 0;
    // The scan skips state, five signed fields and five unsigned ones, then reads user and system
    // time in clock ticks.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

// Polls every 5 ms and succeeds once the CPU time has stayed unchanged for quiet. It fails when
// the process can no longer be read or when kStartBound passes after the first reading.
bool WaitUntilIdle(long pid, std::chrono::milliseconds quiet)
{
    long last = CpuTicks(pid);
    auto lastGrowth = Clock::now();
    const auto deadline = lastGrowth + kStartBound;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        const long ticks = CpuTicks(pid);
        if (ticks < 0)
            return false;
        if (ticks != last) {
            last = ticks;
            lastGrowth = Clock::now();
        } else if (Clock::now() - lastGrowth >= quiet) {
            return true;
        }
    }
    return false;
}

}  // namespace realprogram
