// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop benchmark's drawings: what a user waits for from the click on
// "Start" to the picture shown, for a tiny curve (what every click costs),
// the dense curve and the worst case, beside SLEEF's sine and cosine of the
// dense curve's steps on every core in the same run.

#include "DesktopBench.h"
#include "Program.h"
#include "SinCosLimit.h"
#include "StepTable.h"
#include "UsableCores.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

#include <cstdio>

namespace desktopbench {

using namespace realprogram;

namespace {

struct DrawnCurve {
    const char* Name;
    const char* R;
    const char* r;
    const char* d;
};

// The tiny curve first: the picture each adds to is the one before it.
const DrawnCurve kCurves[] = {
    {"tiny curve (R 20, r 10, d 5)", "20", "10", "5"},
    {"dense curve (R 1000, r 2.2, d 2.2)", "1000", "2.2", "2.2"},
    {"worst case (R 10000000, r 3, d 3)", "10000000", "3", "3"},
};
constexpr size_t kTiny = 0, kDense = 1;

// The seconds SLEEF's line takes for the dense curve on every usable core.
double SleefAllCores()
{
    const std::int64_t steps = trace::StepTable::Instance().LimitStep();
    const auto start = Clock::now();
    volatile double sum = bench::SinCosLimit(1000, 2.2, steps, rt::UsableCores());
    (void)sum;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

bool MeasureDrawings(RollbildOnX11& user, pid_t pid, pid_t server, DrawingFigures& f)
{
    f.Seconds.resize(std::size(kCurves));
    f.Cpu.resize(std::size(kCurves));
    for (const DrawnCurve& c : kCurves) {
        for (const auto& [field, text] : {std::pair{&MainWindow::bigRadiusEdit, c.R},
                                          std::pair{&MainWindow::smallRadiusEdit, c.r},
                                          std::pair{&MainWindow::penDistanceEdit, c.d}}) {
            user.Click(user.Middle(field));
            user.WaitsForTheUser();  // the field has the keyboard
            user.Press(Key::SelectAll);
            user.Type(text);
        }
        if (!user.WaitsForTheUser())
            return false;
        // The machine's limit right before, while the program waits.
        f.SleefAllCores.push_back(SleefAllCores());
        WaitUntilIdle(pid);
        double cpu = 0;
        const Clock::time_point from = Clock::now();
        user.Click(&MainWindow::drawButton);  // "Start"
        const double seconds = SecondsToLastWork(pid, server, from, &cpu);
        const size_t i = &c - kCurves;
        f.Seconds[i].push_back(seconds);
        f.Cpu[i].push_back(cpu);
        if (seconds < 0)
            return false;
    }
    return true;
}

void PrintDrawings(const DrawingFigures& f, bool fourK)
{
    char text[96];
    for (const DrawnCurve& c : kCurves) {
        const size_t i = &c - kCurves;
        std::snprintf(text, sizeof text, "%s, click to the picture", c.Name);
        std::printf("  %-58s %-24s CPU %s\n", text, Milliseconds(f.Seconds[i]).c_str(), Milliseconds(f.Cpu[i]).c_str());
    }
    std::vector<double> beyond;
    for (size_t round = 0; round < f.Seconds[kDense].size() && round < f.Seconds[kTiny].size(); ++round)
        beyond.push_back(f.Seconds[kDense][round] - f.Seconds[kTiny][round]);
    const double sleef = Median(f.SleefAllCores);
    std::snprintf(text, sizeof text, "SLEEF's sincos of the dense curve on %u cores", rt::UsableCores());
    std::printf("  %-58s %-24s\n", text, Milliseconds(f.SleefAllCores).c_str());
    std::snprintf(text, sizeof text, "<= half of SLEEF's line: %.1f ms", 1e3 * sleef / 2);
    std::printf("  %-58s %-24s %s%s\n", "dense curve beyond the tiny curve's click", Milliseconds(beyond).c_str(), text,
                fourK ? (Median(beyond) <= sleef / 2 ? ", met" : ", MISSED") : "");
}

}  // namespace desktopbench
