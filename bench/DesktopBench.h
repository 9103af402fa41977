// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the parts of the desktop benchmark share: programs started on a
// virtual display, the moments they are done, the saves through the file
// dialog and the figures' texts. Included before Xlib's headers and after
// Qt's; it includes neither.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Bounds.h"

class QTemporaryDir;

namespace realprogram {
class Desktop;
class RollbildOnX11;
}  // namespace realprogram

namespace desktopbench {

using realprogram::Clock;
using namespace std::chrono_literals;

constexpr auto kQuiet = 1000ms;  // no CPU tick for this long: the program is done

// The resident set (VmRSS) in MiB.
double RssMiB(pid_t pid);

// Seconds from `from` to the last growth of the process's CPU time, once it
// has not grown for kQuiet; negative when the process ended meanwhile. The
// CPU seconds used meanwhile go to cpuSeconds: unlike the time to the last
// tick, they hardly change with what else the machine runs.
double SecondsToLastTick(pid_t pid, Clock::time_point from, double* cpuSeconds = nullptr);

// The same to the nanosecond, for what takes milliseconds: from `from` to
// the last moment the program or the display server worked (their CPU
// clocks, polled every millisecond), once both have been still for kQuiet.
// What the program alone used meanwhile goes to cpuSeconds.
double SecondsToLastWork(pid_t pid, pid_t server, Clock::time_point from, double* cpuSeconds = nullptr);

// A program started on the display, ended when the object goes.
class Started {
public:
    Started(const std::string& display, const std::vector<std::string>& command);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    pid_t Pid = -1;
    Clock::time_point At;
};

// Waits until the given number of windows shows and the program is idle.
bool WaitForWindows(realprogram::Desktop& desktop, pid_t pid, int count);

// Saves through the dialog: the click, the name typed, then Return, from
// which the time is taken. Negative when something did not happen.
double SaveThroughTheDialog(realprogram::RollbildOnX11& user, pid_t pid, const std::string& path);

double Median(std::vector<double> v);
// "0.12 s (0.10-0.15)": the median and the range; "failed" where one is negative.
std::string Seconds(const std::vector<double>& v);
// The same in milliseconds.
std::string Milliseconds(const std::vector<double>& seconds);
std::string MiB(const std::vector<double>& v);
const char* Verdict(bool met);

// ---- Peak memory of one command (DesktopPeaks.cpp) --------------------------

struct PeakStep {
    const char* Name;
    const char* FileName;  // the file saved; nullptr for a drawing
    bool Generator;
};
extern const std::vector<PeakStep> kPeakSteps;

// The peak of one command over the program's steady memory, in MiB, in a
// program of its own under /usr/bin/time -v; none when a step failed. The
// peak may lie a little below the steady memory (a fraction of a MiB, as
// the kernel counts the two) where the command takes nothing more.
std::optional<double> PeakOverSteady(const std::string& display, realprogram::Desktop& desktop, const QTemporaryDir& dir,
                      const PeakStep& step);

// ---- Drawings from the click to the picture shown (DesktopDrawings.cpp) -----

struct DrawingFigures {
    // Per curve: seconds from the click to the picture shown, and the
    // program's CPU seconds meanwhile.
    std::vector<std::vector<double>> Seconds, Cpu;
    // SLEEF's sine and cosine of the dense curve's steps on every core, in
    // the same run.
    std::vector<double> SleefAllCores;
};

// In a program that shows its first picture: each curve typed into the
// fields and drawn with "Start", the tiny one first. False where a click
// drew nothing.
bool MeasureDrawings(realprogram::RollbildOnX11& user, pid_t pid, pid_t server, DrawingFigures& f);
// The figures' lines; the goal holds for a 4K screen.
void PrintDrawings(const DrawingFigures& f, bool fourK);

}  // namespace desktopbench
