// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop benchmark's peak memory of one command, each in a program of
// its own run under /usr/bin/time -v: its "Maximum resident set size" less
// the resident set just before the command.

// Qt before Xlib (RollbildOnX11.h), whose macros break Qt headers.
#include <QFile>
#include <QTemporaryDir>

#include "DesktopBench.h"
#include "Program.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

#include <csignal>
#include <fstream>
#include <thread>

#include <sys/wait.h>

namespace desktopbench {

using namespace realprogram;

namespace {

// The first child of a process (the program that /usr/bin/time runs); -1
// while it has none.
pid_t FirstChild(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    long child = -1;
    return in >> child ? static_cast<pid_t>(child) : -1;
}

// "Maximum resident set size (kbytes)" of /usr/bin/time -v's report, in MiB.
double MaxRssMiB(const std::string& report)
{
    std::ifstream in(report);
    const std::string key = "Maximum resident set size (kbytes):";
    std::string line;
    while (std::getline(in, line))
        if (const size_t at = line.find(key); at != std::string::npos)
            return std::stod(line.substr(at + key.size())) / 1024.0;
    return -1;
}

}  // namespace

const std::vector<PeakStep> kPeakSteps = {
    {"drawing (Start)", nullptr, false},      {"generator, after a new height", nullptr, true},
    {"save PNG", "spitze.png", false},        {"save JPEG", "spitze.jpg", false},
    {"save TIFF", "spitze.tif", false},       {"save BMP", "spitze.bmp", false},
    {"save SVG", "spitze.svg", false},        {"save XPM (its text)", "spitze.xpm", false},
};

std::optional<double> PeakOverSteady(const std::string& display, Desktop& desktop, const QTemporaryDir& dir, const PeakStep& step)
{
    const std::string report = dir.filePath("time.txt").toStdString();
    double steady = 0;
    QFile::remove(QString::fromStdString(report));  // no figure of the last run's
    if (!desktop.WaitForNoWindow("Rollbild"))      // the last program's window has gone
        return std::nullopt;
    {
        Started timed(display, {"/usr/bin/time", "-v", "-o", report, ROLLBILD_EXE});
        pid_t pid = -1;
        for (int i = 0; i < 1000 && (pid = FirstChild(timed.Pid)) < 0; ++i)
            std::this_thread::sleep_for(5ms);
        if (pid < 0)
            return std::nullopt;
        RollbildOnX11 user(display, pid);
        if (!user.SeesTheWindow() || SecondsToLastTick(pid, Clock::now()) < 0)
            return std::nullopt;
        const Window window = user.MainWindow();
        const int width = desktop.Attributes(window).width, height = desktop.Attributes(window).height;
        if (step.Generator) {
            // The window 120 rows lower, then the generator's Start: its
            // first curve sizes the picture anew. Stopped in its wait.
            Display* x = XOpenDisplay(display.c_str());
            XResizeWindow(x, window, static_cast<unsigned>(width), static_cast<unsigned>(height - 120));
            XCloseDisplay(x);
            if (SecondsToLastTick(pid, Clock::now()) < 0 || desktop.Attributes(window).height == height)
                return std::nullopt;
        }
        steady = RssMiB(pid);
        if (step.FileName) {
            if (SaveThroughTheDialog(user, pid, dir.filePath(step.FileName).toStdString()) < 0)
                return std::nullopt;
        } else if (step.Generator) {
            user.Click(&MainWindow::startGeneratorButton);  // "Start der automatische Erzeugung"
            SecondsToLastTick(pid, Clock::now());
            user.Click(&MainWindow::stopGeneratorButton);  // "Stop der automatische Erzeugung"
            SecondsToLastTick(pid, Clock::now());
        } else {
            user.Click(&MainWindow::drawButton);  // "Start"
            SecondsToLastTick(pid, Clock::now());
        }
        kill(pid, SIGTERM);  // /usr/bin/time reports when its program has ended
        waitpid(timed.Pid, nullptr, 0);
        timed.Pid = -1;
    }
    const double peak = MaxRssMiB(report);
    if (peak < 0)
        return std::nullopt;
    return peak - steady;
}

}  // namespace desktopbench
