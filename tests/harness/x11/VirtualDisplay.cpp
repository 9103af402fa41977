// SPDX-License-Identifier: GPL-3.0-or-later

#include "VirtualDisplay.h"
#include "Bounds.h"
#include "EmulatedDesktop.h"

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros break Qt headers.
#include "Desktop.h"

namespace realprogram {

// FPid is -1 when Start never forked; SIGTERM, then a wait that reaps the server so no zombie is
// left.
VirtualDisplay::~VirtualDisplay()
{
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
}

std::optional<std::string> VirtualDisplay::Start(const std::string& screen, const std::string& auditLog)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        return "Xvfb is not installed (Debian package xvfb)";
    int fds[2];
    // Both ends close on exec; the child's copy of the write end survives only because it is made
    // fd 3 without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const std::string path = xvfb.toStdString();
    // -noreset: an X server resets when its last client leaves and refuses
    // connections meanwhile; between two programs of one test there may be
    // no client for a moment.
    std::vector<std::string> args = {path, "-displayfd", "3", "-screen", "0", screen,
                                     "-dpi", "96", "-nolisten", "tcp", "-noreset"};
    if (!auditLog.empty())
        args.insert(args.end(), {"-audit", "2"});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // Built before fork, so the child only opens, duplicates, sets the signal and calls execve.
    const std::vector<char*> envp = EnvironmentBlock(CleanEnvironment(), envStrings);
    FPid = fork();
    if (FPid == 0) {
        // Only what is safe between fork and exec: the pipe's write end as
        // fd 3, the audit log as standard error, the death signal.
        if (!auditLog.empty()) {
            const int log = open(auditLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0)
                dup2(log, 2);
        }
        // dup2 onto the same descriptor changes nothing and would leave close-on-exec set, so the
        // flag is cleared by hand.
        if (fds[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(fds[1], 3);
        // Xvfb gets SIGTERM when its parent ends, so a crashed harness leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails.
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once Xvfb exits without writing, ending
    // the wait early.
    close(fds[1]);
    if (FPid < 0) {
        close(fds[0]);
        return std::string("cannot start Xvfb: ") + std::strerror(errno);
    }
    // Xvfb writes the display number, then a newline, once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + kStartBound;
    // Reads in 200 ms steps until a newline arrives or kStartBound passes.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return "Xvfb did not report a display";
    // The text before the newline is the number: "99\n" gives ":99".
    FName.assign(1, ':').append(number, 0, number.find('\n'));
    return std::nullopt;
}

WindowManager::~WindowManager()
{
    // A polite stop first, then a kill when it has not ended within 5 s.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
}

std::optional<std::string> WindowManager::Start(const std::string& display, Desktop& desktop)
{
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (openbox.isEmpty())
        return "openbox is not installed (Debian package openbox)";
    if (!FHome.isValid())
        return "no home for openbox";
    QProcessEnvironment env = CleanEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    // Its own temporary home, so nothing openbox reads or writes touches the user's home.
    env.insert("HOME", FHome.path());
    FProcess.setProcessEnvironment(env);
    FProcess.setWorkingDirectory(FHome.path());
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.setStandardErrorFile(QProcess::nullDevice());
    EndsWithTheHarness(FProcess);
    // --sm-disable keeps openbox from reaching for a session manager.
    FProcess.start(openbox, {"--sm-disable"});
    if (!FProcess.waitForStarted(30000))
        return "cannot start openbox";
    // A started process is not yet a manager: only the check window seen through the desktop shows
    // it has taken the display, and an early exit ends the wait at once.
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (desktop.WindowManagerRunning())
            return std::nullopt;
        if (FProcess.state() == QProcess::NotRunning)
            return "openbox ended at once";
        std::this_thread::sleep_for(50ms);
    }
    return "openbox never took the display";
}

}  // namespace realprogram
