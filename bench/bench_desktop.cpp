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
// dialog, typing the name, and clicks "Grafik löschen"; then it draws a
// tiny curve, the dense curve and the worst case, each typed into the
// fields, from the click on "Start" to the picture shown (the program and
// the display server still; see DesktopDrawings.cpp). Medians are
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
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "DesktopBench.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace realprogram;
using namespace desktopbench;

struct Figures {
    std::vector<double> PlainStart, PlainCpu, PlainRss, Start, StartCpu, RssStart, Copy, CopyCpu, RssCopy, Clear, ClearAgain,
        SavePng, SaveBmp;
};

// Waits until the given number of windows shows and the program is idle.
bool MeasureRollbild(const VirtualDisplay& x, const QTemporaryDir& dir, int round, Figures& f, DrawingFigures& drawings)
{
    const std::string& display = x.Name();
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
    return f.Copy.back() >= 0 && f.Clear.back() >= 0 && f.ClearAgain.back() >= 0 &&
           MeasureDrawings(user, program.Pid, x.Pid(), drawings);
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
    DrawingFigures drawings;
    for (int round = 0; round < rounds; ++round) {
        const bool plainFirst = round % 2 == 0;
        if (plainFirst && !MeasurePlainWindow(display.Name(), pictureWidth, pictureHeight, f))
            return false;
        if (!MeasureRollbild(display, dir, round, f, drawings)) {
            std::printf("Rollbild did not go through its round on %d x %d\n", width, height);
            return false;
        }
        if (!plainFirst && !MeasurePlainWindow(display.Name(), pictureWidth, pictureHeight, f))
            return false;
    }
    // Each command's peak in a program of its own, in the last rounds.
    const int peakRounds = std::min(rounds, 3);
    std::vector<std::vector<std::optional<double>>> peaks(kPeakSteps.size());
    for (int round = 0; round < peakRounds; ++round)
        for (const PeakStep& step : kPeakSteps)
            peaks[&step - kPeakSteps.data()].push_back(PeakOverSteady(display.Name(), desktop, dir, step));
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
    PrintDrawings(drawings, fourK);
    std::printf("  peak memory over the steady memory (/usr/bin/time -v), %d rounds, target <= %.0f MiB"
                " (a tenth of the picture):\n", peakRounds, pictureMiB / 10);
    for (const PeakStep& step : kPeakSteps) {
        const std::vector<std::optional<double>>& all = peaks[&step - kPeakSteps.data()];
        std::vector<double> v;  // the rounds that gave a figure
        for (const std::optional<double>& peak : all)
            if (peak)
                v.push_back(*peak);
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
