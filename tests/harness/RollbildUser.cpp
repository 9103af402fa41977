// SPDX-License-Identifier: GPL-3.0-or-later

#include "RollbildUser.h"
#include "Bounds.h"
#include "Compositor.h"
#include "CurvePlace.h"
#include "Program.h"

#include <thread>

namespace realprogram {

namespace {

// The title bar and borders Qt draws around the window on Wayland.
constexpr int kClientLeft = 3, kClientTop = 30, kClientBottom = 3;

}  // namespace

std::optional<std::string> RollbildUser::AnswerMessageBox()
{
    if (!SeesADialog("Rollbild"))
        return "no message box showed";
    Press(Key::Return);
    if (!SeesTheDialogGo("Rollbild"))
        return "the message box stayed open";
    return std::nullopt;
}

std::optional<std::string> RollbildUser::SaveAs(const std::string& name)
{
    Click(&MainWindow::saveButton);
    if (!SeesADialog("Speichern unter"))
        return "no save dialog showed";
    Press(Key::SelectAll);  // the whole name field, to type over it
    Type(name);
    WaitsForTheUser();  // the dialog's completion of the name settles
    Press(Key::Return);
    if (!SeesTheDialogGo("Speichern unter"))
        return "the save dialog stayed open";
    return std::nullopt;
}

// Two screenshots alike below the top band, with the curve in the view,
// once the program waits for the user.
QImage RollbildOnWayland::SettledShot()
{
    QImage last;
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(300ms);
        const QImage shot = FCompositor.Screenshot();
        if (!shot.isNull() && curveplace::CurveAroundTheViewsMiddle(shot) && PictureArea(shot) == last &&
            WaitsForTheUser()) {
            FOutput = shot.rect();
            return shot;
        }
        last = PictureArea(shot);
    }
    return {};
}

ClientSize RollbildOnWayland::Client()
{
    return {FOutput.width() - 2 * kClientLeft, FOutput.height() - kClientTop - kClientBottom};
}

void RollbildOnWayland::Click(Spot spot) { FCompositor.Click(kClientLeft + spot.x, kClientTop + spot.y); }

bool RollbildOnWayland::ClickAndSeeAChange(Spot spot)
{
    const QImage before = PictureArea(FCompositor.Screenshot());
    Click(spot);
    return !SettledShot().isNull() && PictureArea(FCompositor.Screenshot()) != before;
}

bool RollbildOnWayland::ClickAndSeeACurveSettle(Spot spot)
{
    Click(spot);
    return !SettledShot().isNull();
}

void RollbildOnWayland::Press(Key key)
{
    switch (key) {
    case Key::Return: FCompositor.PressKey(Compositor::kKeyEnter); break;
    case Key::Escape: FCompositor.PressKey(Compositor::kKeyEscape); break;
    case Key::SelectAll: FCompositor.PressKey(Compositor::kKeyA, true); break;
    }
}

void RollbildOnWayland::Type(const std::string& text) { FCompositor.Type(text); }

void RollbildOnWayland::CloseWindow() { FCompositor.Click(FOutput.width() - 16, 15); }

// Quiet for less than the half second between two blinks of a text
// cursor, which costs the program a little.
bool RollbildOnWayland::WaitsForTheUser()
{
    std::this_thread::sleep_for(300ms);  // the action has begun
    return WaitUntilIdle(FPid, 200ms);
}

QImage RollbildOnWayland::PictureArea(const QImage& shot) const
{
    const int top = kClientTop + PlaceOf(&MainWindow::picturePanel, DesignClientSize()).Top;
    return shot.isNull() ? shot : shot.copy(0, top, shot.width(), shot.height() - top);
}

}  // namespace realprogram
