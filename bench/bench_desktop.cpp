// SPDX-License-Identifier: GPL-3.0-or-later
// Rollbild through the real program on large screens, beside a plain Qt
// window that shows a black picture of the same size, the two started in
// turns in one run. What a user waits for is taken as the time from the
// start (or from the click, or the dialog's Return) to the program's last
// CPU tick: /proc/PID/stat is polled until the process's CPU time has not
// grown for a second.
//
//   make bench-desktop
//   build/bench/rollbild_desktop_bench [ROUNDS [WIDTHxHEIGHT ...]]
//
// Each round starts the plain window and Rollbild (in alternating order) on
// a virtual X display (Xvfb, no window manager) of the screen's size. In
// Rollbild it then clicks "Grafik kopieren" and closes the message box with
// Return, saves the first picture as PNG and as BMP through the file
// dialog, typing the name, and clicks "Grafik löschen". Medians are
// printed with the range over the rounds; memory is the resident set
// (VmRSS) in MiB, as ps and top show it, after the start and the copy.
//
// Then the peak memory of the commands, each in a program of its own run
// under /usr/bin/time -v: its "Maximum resident set size" less the resident
// set just before the command (the program's steady memory), against a
// tenth of the picture's size: a drawing ("Start"), the generator's first
// curve after the window's height changed (as on a desktop, where the
// first picture is drawn before the window has its final size), and the
// saves in each format.

// Qt before Xlib (RollbildOnX11.h), whose macros break Qt headers.
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "Bounds.h"
#include "EmulatedDesktop.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace realprogram;

constexpr auto kQuiet = 1000ms;  // no CPU tick for this long: the program is done

double RssMiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Seconds from `from` to the last growth of the process's CPU time, once it
// has not grown for kQuiet; negative when the process ended meanwhile. The
// CPU seconds used meanwhile go to cpuSeconds: unlike the time to the last
// tick, they hardly change with what else the machine runs.
double SecondsToLastTick(pid_t pid, Clock::time_point from, double* cpuSeconds = nullptr)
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
class Started {
public:
    Started(const std::string& display, const std::vector<std::string>& command)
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
    ~Started()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    pid_t Pid = -1;
    Clock::time_point At;
};

struct Figures {
    std::vector<double> PlainStart, PlainCpu, PlainRss, Start, StartCpu, RssStart, Copy, CopyCpu, RssCopy, Clear, ClearAgain,
        SavePng, SaveBmp;
};

// Waits until the given number of windows shows and the program is idle.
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

// Saves through the dialog: the click, the name typed, then Return, from
// which the time is taken. Negative when something did not happen.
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

bool MeasureRollbild(const std::string& display, const QTemporaryDir& dir, int round, Figures& f)
{
    Started program(display, {ROLLBILD_EXE});
    double cpu = 0;
    const double start = SecondsToLastTick(program.Pid, program.At, &cpu);
    RollbildOnX11 user(display, program.Pid);
    Desktop& desktop = user.X();
    if (start < 0 || !user.SeesTheWindow())
        return false;
    f.Start.push_back(start);
    f.StartCpu.push_back(cpu);
    f.RssStart.push_back(RssMiB(program.Pid));

    Clock::time_point from = Clock::now();
    user.Click(&MainWindow::copyButton);  // "Grafik kopieren"
    f.Copy.push_back(SecondsToLastTick(program.Pid, from, &cpu));
    f.CopyCpu.push_back(cpu);
    f.RssCopy.push_back(RssMiB(program.Pid));
    if (desktop.ShownTopLevelWindows() != 2)
        return false;  // no message box
    desktop.PressKey(XK_Return);
    if (!WaitForWindows(desktop, program.Pid, 1))
        return false;

    // The saves write the first picture; the clear comes last.
    const std::string stem = dir.filePath("bild" + QString::number(round)).toStdString();
    f.SavePng.push_back(SaveThroughTheDialog(user, program.Pid, stem + ".png"));
    f.SaveBmp.push_back(SaveThroughTheDialog(user, program.Pid, stem + ".bmp"));

    // The first clear takes new pixels while the clipboard still holds the
    // copied ones; the second finds the picture's pixels its own.
    from = Clock::now();
    user.Click(&MainWindow::clearButton);  // "Grafik löschen"
    f.Clear.push_back(SecondsToLastTick(program.Pid, from));
    from = Clock::now();
    user.Click(&MainWindow::clearButton);
    f.ClearAgain.push_back(SecondsToLastTick(program.Pid, from));
    return f.Copy.back() >= 0 && f.Clear.back() >= 0 && f.ClearAgain.back() >= 0;
}

bool MeasurePlainWindow(const std::string& display, int width, int height, Figures& f)
{
    Started program(display, {PLAIN_WINDOW_EXE, std::to_string(width), std::to_string(height)});
    double cpu = 0;
    const double start = SecondsToLastTick(program.Pid, program.At, &cpu);
    if (start < 0)
        return false;
    f.PlainStart.push_back(start);
    f.PlainCpu.push_back(cpu);
    f.PlainRss.push_back(RssMiB(program.Pid));
    return true;
}

// ---- Peak memory of one command --------------------------------------------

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

struct PeakStep {
    const char* Name;
    const char* FileName;  // the file saved; nullptr for a drawing
    bool Generator;
};

const PeakStep kPeakSteps[] = {
    {"drawing (Start)", nullptr, false},      {"generator, after a new height", nullptr, true},
    {"save PNG", "spitze.png", false},        {"save JPEG", "spitze.jpg", false},
    {"save TIFF", "spitze.tif", false},       {"save BMP", "spitze.bmp", false},
    {"save SVG", "spitze.svg", false},        {"save XPM (its text)", "spitze.xpm", false},
};

// The peak of one command over the program's steady memory, in MiB, in a
// program of its own under /usr/bin/time -v; negative when a step failed.
double PeakOverSteady(const std::string& display, Desktop& desktop, const QTemporaryDir& dir, const PeakStep& step)
{
    const std::string report = dir.filePath("time.txt").toStdString();
    double steady = 0;
    QFile::remove(QString::fromStdString(report));  // no figure of the last run's
    if (!desktop.WaitForNoWindow("Rollbild"))      // the last program's window has gone
        return -1;
    {
        Started timed(display, {"/usr/bin/time", "-v", "-o", report, ROLLBILD_EXE});
        pid_t pid = -1;
        for (int i = 0; i < 1000 && (pid = FirstChild(timed.Pid)) < 0; ++i)
            std::this_thread::sleep_for(5ms);
        if (pid < 0)
            return -1;
        RollbildOnX11 user(display, pid);
        if (!user.SeesTheWindow() || SecondsToLastTick(pid, Clock::now()) < 0)
            return -1;
        const Window window = user.MainWindow();
        const int width = desktop.Attributes(window).width, height = desktop.Attributes(window).height;
        if (step.Generator) {
            // The window 120 rows lower, then the generator's Start: its
            // first curve sizes the picture anew. Stopped in its wait.
            Display* x = XOpenDisplay(display.c_str());
            XResizeWindow(x, window, static_cast<unsigned>(width), static_cast<unsigned>(height - 120));
            XCloseDisplay(x);
            if (SecondsToLastTick(pid, Clock::now()) < 0 || desktop.Attributes(window).height == height)
                return -1;
        }
        steady = RssMiB(pid);
        if (step.FileName) {
            if (SaveThroughTheDialog(user, pid, dir.filePath(step.FileName).toStdString()) < 0)
                return -1;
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
    return peak < 0 ? -1 : peak - steady;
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

std::string MiB(const std::vector<double>& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f MiB (%.0f-%.0f)", Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool MeasureScreen(int width, int height, int rounds)
{
    VirtualDisplay display;
    if (auto why = display.Start(std::to_string(width) + "x" + std::to_string(height) + "x24")) {
        std::printf("no virtual display: %s\n", why->c_str());
        return false;
    }
    Desktop desktop(display.Name());
    QTemporaryDir dir;
    if (!desktop.Connected() || !dir.isValid())
        return false;
    // The programs started run there, and save there, until the folder goes.
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
    // The picture is twice the scroll box's client area: the window less
    // its 200 + 40 pixel bands and the box's 3-pixel bevels.
    const int pictureWidth = 2 * (width - 6), pictureHeight = 2 * (height - 246);
    const double pictureMiB = 4.0 * pictureWidth * pictureHeight / (1024.0 * 1024.0);
    Figures f;
    for (int round = 0; round < rounds; ++round) {
        const bool plainFirst = round % 2 == 0;
        if (plainFirst && !MeasurePlainWindow(display.Name(), pictureWidth, pictureHeight, f))
            return false;
        if (!MeasureRollbild(display.Name(), dir, round, f)) {
            std::printf("Rollbild did not go through its round on %d x %d\n", width, height);
            return false;
        }
        if (!plainFirst && !MeasurePlainWindow(display.Name(), pictureWidth, pictureHeight, f))
            return false;
    }
    // Each command's peak in a program of its own, in the last rounds.
    const int peakRounds = std::min(rounds, 3);
    std::vector<std::vector<double>> peaks(std::size(kPeakSteps));
    for (int round = 0; round < peakRounds; ++round)
        for (const PeakStep& step : kPeakSteps)
            peaks[&step - kPeakSteps].push_back(PeakOverSteady(display.Name(), desktop, dir, step));
    // The start is set against the plain window on every screen; the other
    // targets hold for a 4K screen (on 8K the window's own backing store
    // alone is larger than the memory target's margin).
    const bool fourK = width == 3840 && height == 2160;
    const double ratio = Median(f.Start) / Median(f.PlainStart);
    const double ratioTarget = fourK ? 0.7 : 0.6;
    const auto target = [fourK](const char* text, bool met) {
        return fourK ? std::string(text) + (met ? ", met" : ", MISSED") : std::string();
    };
    char text[96];
    std::printf("\nscreen %d x %d, picture %d x %d (%.1f MiB), %d rounds\n", width, height, pictureWidth,
                pictureHeight, pictureMiB, rounds);
    std::printf("  %-34s %-24s %s\n", "", "", "target");
    std::printf("  %-34s %-24s\n", "plain Qt window: start", Seconds(f.PlainStart).c_str());
    std::printf("  %-34s %-24s\n", "plain Qt window: CPU of the start", Seconds(f.PlainCpu).c_str());
    std::printf("  %-34s %-24s\n", "plain Qt window: memory", MiB(f.PlainRss).c_str());
    std::snprintf(text, sizeof text, "<= %.1f x plain: %.2f x", ratioTarget, ratio);
    std::printf("  %-34s %-24s %s, %s\n", "Rollbild: start to the first picture", Seconds(f.Start).c_str(), text,
                Verdict(ratio <= ratioTarget));
    std::printf("  %-34s %-24s %.2f x plain\n", "Rollbild: CPU of the start", Seconds(f.StartCpu).c_str(),
                Median(f.StartCpu) / Median(f.PlainCpu));
    std::snprintf(text, sizeof text, "<= %.0f MiB", pictureMiB + 64);
    std::printf("  %-34s %-24s %s\n", "Rollbild: memory after the start", MiB(f.RssStart).c_str(),
                target(text, Median(f.RssStart) <= pictureMiB + 64).c_str());
    std::printf("  %-34s %-24s %s\n", "Rollbild: copy, click to the message", Seconds(f.Copy).c_str(),
                target("<= 0.15 s", Median(f.Copy) <= 0.15).c_str());
    std::printf("  %-34s %-24s\n", "Rollbild: CPU of the copy", Seconds(f.CopyCpu).c_str());
    std::snprintf(text, sizeof text, "<= %.0f MiB", 2 * pictureMiB + 64);
    std::printf("  %-34s %-24s %s\n", "Rollbild: memory after the copy", MiB(f.RssCopy).c_str(),
                target(text, Median(f.RssCopy) <= 2 * pictureMiB + 64).c_str());
    std::printf("  %-34s %-24s %s\n", "Rollbild: clear after the copy", Seconds(f.Clear).c_str(),
                target("<= 0.15 s", Median(f.Clear) <= 0.15).c_str());
    std::printf("  %-34s %-24s %s\n", "Rollbild: clear again", Seconds(f.ClearAgain).c_str(),
                target("<= 0.15 s", Median(f.ClearAgain) <= 0.15).c_str());
    std::printf("  %-34s %-24s\n", "Rollbild: save PNG, from Return", Seconds(f.SavePng).c_str());
    std::printf("  %-34s %-24s\n", "Rollbild: save BMP, from Return", Seconds(f.SaveBmp).c_str());
    std::printf("  peak memory over the steady memory (/usr/bin/time -v), %d rounds, target <= %.0f MiB"
                " (a tenth of the picture):\n", peakRounds, pictureMiB / 10);
    for (const PeakStep& step : kPeakSteps) {
        const std::vector<double>& all = peaks[&step - kPeakSteps];
        std::vector<double> v;  // the rounds that gave a figure
        std::copy_if(all.begin(), all.end(), std::back_inserter(v), [](double x) { return x > -0.5; });
        std::printf("  %-34s %-24s %s%s\n", step.Name, v.empty() ? "failed" : MiB(v).c_str(),
                    Verdict(!v.empty() && Median(v) <= pictureMiB / 10), v.size() < all.size() ? ", a round failed" : "");
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 5;
    std::vector<std::pair<int, int>> screens;
    for (int i = 2; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            screens.emplace_back(w, h);
    }
    if (screens.empty())
        screens = {{3840, 2160}, {7680, 4320}};
    std::printf("Rollbild and a plain Qt window on Xvfb, started in turns; times to the program's last CPU tick,\n"
                "medians with the range over the rounds\n");
    bool all = true;
    for (const auto& [w, h] : screens)
        all = MeasureScreen(w, h, rounds) && all;
    return all ? 0 : 1;
}
