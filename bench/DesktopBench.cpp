// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of the desktop benchmark share (see DesktopBench.h).

// Qt before Xlib (RollbildOnX11.h), whose macros break Qt headers.
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "DesktopBench.h"
#include "EmulatedDesktop.h"
#include "Program.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace desktopbench {

using namespace realprogram;

double RssMiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double SecondsToLastTick(pid_t pid, Clock::time_point from, double* cpuSeconds)
{
    const long first = CpuTicks(pid);
    long last = first;
    Clock::time_point lastGrowth = from;
    for (;;) {
        std::this_thread::sleep_for(2ms);
        const Clock::time_point now = Clock::now();
        const long ticks = CpuTicks(pid);
        if (ticks < 0)
            return -1;
        if (ticks != last) {
            last = ticks;
            lastGrowth = now;
        }
        if (now - lastGrowth >= kQuiet) {
            if (cpuSeconds)
                *cpuSeconds = static_cast<double>(last - first) / static_cast<double>(sysconf(_SC_CLK_TCK));
            return std::chrono::duration<double>(lastGrowth - from).count();
        }
    }
}

// A program started on the display, ended when the object goes.
namespace {

// A process's CPU time in seconds, to the nanosecond; negative once it has gone.
double CpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec now{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return -1;
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

double SecondsToLastWork(pid_t pid, pid_t server, Clock::time_point from, double* cpuSeconds)
{
    // A millisecond's poll in which either used more than this has worked;
    // less is a timer's wake-up.
    constexpr double kWork = 20e-6;
    const double firstOwn = CpuSeconds(pid);
    double lastOwn = firstOwn, lastServer = CpuSeconds(server);
    Clock::time_point lastWork = from;
    for (;;) {
        std::this_thread::sleep_for(1ms);
        const Clock::time_point now = Clock::now();
        const double own = CpuSeconds(pid), display = CpuSeconds(server);
        if (own < 0)
            return -1;
        if (own - lastOwn > kWork || display - lastServer > kWork)
            lastWork = now;
        lastOwn = own;
        lastServer = display;
        if (now - lastWork >= kQuiet) {
            if (cpuSeconds)
                *cpuSeconds = own - firstOwn;
            return std::chrono::duration<double>(lastWork - from).count();
        }
    }
}

Started::Started(const std::string& display, const std::vector<std::string>& command)
{
    // Nothing of the desktop the benchmark runs from: a home of its own.
    static QTemporaryDir home;
    QProcessEnvironment environment = CleanEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("HOME", home.path());
    std::vector<std::string> env;
    for (const QString& entry : environment.toStringList())
        env.push_back(entry.toStdString());
    std::vector<std::string> args = command;
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    At = Clock::now();
    if (posix_spawn(&Pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        Pid = -1;
}

Started::~Started()
{
    if (Pid > 0) {
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
    }
}

bool WaitForWindows(Desktop& desktop, pid_t pid, int count)
{
    const auto deadline = Clock::now() + kStartBound;
    while (desktop.ShownTopLevelWindows() != count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return SecondsToLastTick(pid, Clock::now()) >= 0;
}

double SaveThroughTheDialog(RollbildOnX11& user, pid_t pid, const std::string& path)
{
    Desktop& desktop = user.X();
    user.Click(&MainWindow::saveButton);  // "Grafik speichern"
    if (!WaitForWindows(desktop, pid, 2))
        return -1;
    // A bare name: the dialog opens in the folder the program runs in (the
    // benchmark's own, see main), and a path would open the name field's
    // completion, which may take the Return.
    desktop.Type(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    WaitUntilIdle(pid);
    const Clock::time_point from = Clock::now();
    desktop.PressKey(XK_Return);
    const double seconds = SecondsToLastTick(pid, from);
    if (desktop.ShownTopLevelWindows() != 1 || !QFileInfo::exists(QString::fromStdString(path)))
        return -1;
    return seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string Seconds(const std::vector<double>& v)
{
    if (v.empty() || *std::min_element(v.begin(), v.end()) < 0)
        return "failed";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f s (%.2f-%.2f)", Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

std::string Milliseconds(const std::vector<double>& seconds)
{
    if (seconds.empty() || *std::min_element(seconds.begin(), seconds.end()) < 0)
        return "failed";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", 1e3 * Median(seconds),
                  1e3 * *std::min_element(seconds.begin(), seconds.end()),
                  1e3 * *std::max_element(seconds.begin(), seconds.end()));
    return text;
}

std::string MiB(const std::vector<double>& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f MiB (%.0f-%.0f)", Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace desktopbench
