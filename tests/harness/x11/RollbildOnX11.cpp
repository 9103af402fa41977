// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bounds.h"
#include "NoWindowReport.h"
#include "Program.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <thread>

#include "RollbildOnX11.h"

namespace realprogram {

namespace {

// The scroll box's bevel around its client area.
constexpr int kScrollBoxBevel = 3;

}  // namespace

// FWindow stays 0 until SeesTheWindow finds the window; most other calls assume it has.
RollbildOnX11::RollbildOnX11(const std::string& display, long pid, double scale)
    : FDisplayName(display), FDesktop(display), FPid(pid), FScale(scale)
{
}

bool RollbildOnX11::SeesTheWindow()
{
    FWindow = FDesktop.WaitForWindow("Rollbild");
    if (FWindow == 0)
        std::cerr << "No window titled \"Rollbild\" showed.\n" << NoWindowReport(FDisplayName, FPid, "Rollbild");
    return FWindow != 0;
}

QImage RollbildOnX11::SettledShot()
{
    // Finds the window first when none is known yet; returns an empty image when the view never
    // settles within the bound.
    if ((FWindow == 0 && !SeesTheWindow()) || SettledPicture().empty())
        return {};
    return FDesktop.Shot(FWindow);
}

ClientSize RollbildOnX11::Client()
{
    const XWindowAttributes a = FDesktop.Attributes(FWindow);
    // Device pixels back to layout pixels, rounded: 1203 wide at scale 1.5 gives 802.
    return {static_cast<int>(std::lround(a.width / FScale)), static_cast<int>(std::lround(a.height / FScale))};
}

void RollbildOnX11::Click(Spot spot) { FDesktop.Click(FWindow, Scaled(spot.x), Scaled(spot.y)); }

bool RollbildOnX11::ClickAndSeeAChange(Spot spot)
{
    // Taken settled, so that drawing still under way from earlier is not mistaken for the click's
    // effect.
    const std::vector<unsigned long> before = SettledPicture();
    Click(spot);
    return WaitForChange(before);
}

bool RollbildOnX11::ClickAndSeeACurveSettle(Spot spot)
{
    Click(spot);
    // Checks only that the view comes to rest, not that it differs from before.
    return !SettledPicture().empty();
}

bool RollbildOnX11::SeesADialog(const char* title)
{
    const Window dialog = FDesktop.WaitForWindow(title, FWindow);
    // The main window is excluded in case it shares the title, and the dialog must hold the
    // keyboard so that keys pressed next reach it.
    return dialog != 0 && FDesktop.WaitForKeyboard(dialog);
}

bool RollbildOnX11::SeesTheDialogGo(const char* title) { return FDesktop.WaitForNoWindow(title, FWindow); }

void RollbildOnX11::Press(Key key)
{
    switch (key) {
    case Key::Return: FDesktop.PressKey(XK_Return); break;
    case Key::Escape: FDesktop.PressKey(XK_Escape); break;
    case Key::SelectAll: FDesktop.PressKey(XK_a, true); break;
    }
}

bool RollbildOnX11::WaitsForTheUser() { return WaitUntilIdle(FPid); }

std::vector<unsigned long> RollbildOnX11::Picture()
{
    const ClientSize client = Client();
    const Place box = PlaceOf(&MainWindow::pictureView, client);
    // The box shrinks by the bevel on each side before scaling: a box at 10,40 of 500x300 at scale
    // 2 gives 26,86 and 988x588, sampled every second pixel.
    return FDesktop.Region(FWindow, Scaled(box.Left + kScrollBoxBevel), Scaled(box.Top + kScrollBoxBevel),
                           Scaled(box.Width - 2 * kScrollBoxBevel), Scaled(box.Height - 2 * kScrollBoxBevel), 2);
}

std::vector<unsigned long> RollbildOnX11::SettledPicture()
{
    std::vector<unsigned long> last;
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        // Settled means two samples 300 ms apart are equal and not of a single colour.
        std::this_thread::sleep_for(300ms);
        std::vector<unsigned long> now = Picture();
        // A view of a single colour counts as nothing drawn yet.
        const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](unsigned long p) {
            return p != now.front();
        });
        if (drawn && now == last)
            return now;
        last = std::move(now);
    }
    return {};
}

bool RollbildOnX11::WaitForChange(const std::vector<unsigned long>& before)
{
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (Picture() != before)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::vector<unsigned long> RollbildOnX11::BelowTheTopBand()
{
    const XWindowAttributes a = FDesktop.Attributes(FWindow);
    // The panel's top, in device pixels, starts the region; it spans the window's full width down
    // to its bottom edge.
    const int top = Scaled(PlaceOf(&MainWindow::picturePanel, Client()).Top);
    return FDesktop.Region(FWindow, 0, top, a.width, a.height - top);
}

int RollbildOnX11::Scaled(int layoutPixels) const { return static_cast<int>(std::lround(layoutPixels * FScale)); }

}  // namespace realprogram
