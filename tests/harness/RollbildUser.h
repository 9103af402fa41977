// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The user at Rollbild's window, one model of the program for every
// real-program test: what the user clicks, types and sees, on an X display
// (RollbildOnX11.h) or on a Wayland compositor (RollbildOnWayland below).
// The controls are where the window's stored layout puts them
// (LayoutPlaces.h), at the window's present size; the dialogs are answered
// on the keyboard as a user answers them.

#include <QImage>

#include <memory>
#include <optional>
#include <string>

#include "LayoutPlaces.h"

namespace realprogram {

class Compositor;

// The keys the user presses; SelectAll is Control+A.
enum class Key { Return, Escape, SelectAll };

class RollbildUser {
public:
    virtual ~RollbildUser() = default;

    // Waits until the window shows a curve that has stopped changing and the
    // program waits for the user; what the window shows then, or a null
    // image when that never comes.
    virtual QImage SettledShot() = 0;
    bool SeesTheFirstPicture() { return !SettledShot().isNull(); }

    // The window's client area, in layout pixels.
    virtual ClientSize Client() = 0;

    // Where the controls the layout places are now, named by the window's
    // members that hold them.
    template <class T>
    Spot Middle(T* MainWindow::*control)
    {
        return realprogram::Middle(PlaceOf(control, Client()));
    }
    Spot CheckBox(QCheckBox* MainWindow::*box) { return CheckBoxSquare(PlaceOf(box, Client())); }
    Spot UpArrowOf(UpDownArrows* MainWindow::*arrows) { return UpArrow(PlaceOf(arrows, Client())); }
    Spot Kind(int item) { return RadioItem(PlaceOf(&MainWindow::kindBox, Client()), item, KindCount()); }

    // A click at a spot of the client area, in layout pixels; on a button.
    virtual void Click(Spot spot) = 0;
    void Click(QPushButton* MainWindow::*button) { Click(Middle(button)); }
    // Clicks and waits until the settled picture has changed.
    virtual bool ClickAndSeeAChange(Spot spot) = 0;
    // Clicks and waits until a picture with a curve in it has settled.
    virtual bool ClickAndSeeACurveSettle(Spot spot) = 0;

    // Waits for a dialog or message box that an action opened (the
    // program's message boxes have its title, the save dialog its own) and
    // for the keyboard to go to it; and for it to go again.
    virtual bool SeesADialog(const char* title) = 0;
    virtual bool SeesTheDialogGo(const char* title) = 0;
    virtual void Press(Key key) = 0;
    // Plain text (letters, digits, "/", ".", "-", "_") key by key.
    virtual void Type(const std::string& text) = 0;
    // What the window manager does when the user closes the window.
    virtual void CloseWindow() = 0;

    // Closes a message box of the program with Return; the reason when it
    // did not show or did not go.
    std::optional<std::string> AnswerMessageBox();
    // Clicks "Grafik speichern", types the name over whatever the
    // dialog's name field holds, then Return; the reason when the dialog
    // did not show or did not go.
    std::optional<std::string> SaveAs(const std::string& name);
    // Waits until the program has done what it was asked and waits for the
    // user: no CPU time for a while. False when it has gone.
    virtual bool WaitsForTheUser() = 0;
};

// On a Wayland compositor, through its test seat: the maximised window
// fills the output below the title bar that Qt draws itself, with the close
// button at its right end.
class RollbildOnWayland : public RollbildUser {
public:
    RollbildOnWayland(Compositor& compositor, long pid) : FCompositor(compositor), FPid(pid) {}

    QImage SettledShot() override;
    ClientSize Client() override;
    void Click(Spot spot) override;
    using RollbildUser::Click;
    bool ClickAndSeeAChange(Spot spot) override;
    bool ClickAndSeeACurveSettle(Spot spot) override;
    // A dialog shows once the program has opened it and waits for the user.
    bool SeesADialog(const char*) override { return WaitsForTheUser(); }
    bool SeesTheDialogGo(const char*) override { return WaitsForTheUser(); }
    void Press(Key key) override;
    void Type(const std::string& text) override;
    void CloseWindow() override;
    bool WaitsForTheUser() override;

private:
    // The window below its top band, whose focused edit blinks its cursor.
    QImage PictureArea(const QImage& shot) const;

    Compositor& FCompositor;
    long FPid;
    QRect FOutput{0, 0, 1600, 1000};
};

}  // namespace realprogram
