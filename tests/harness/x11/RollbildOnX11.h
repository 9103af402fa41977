// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The user at Rollbild's window on an X display (RollbildUser.h), through
// the harness's X client: clicks and keys through XTest, what the window
// shows through Xlib. The tests of the X desktop's own ways (the window
// manager's states, the clipboard) reach that client and the window too.
//
// Include it after every Qt header: Xlib's macros break Qt headers.

#include "RollbildUser.h"

#include <string>
#include <vector>

#include "Desktop.h"

namespace realprogram {

class RollbildOnX11 : public RollbildUser {
public:
    // The program with that process id on the display; scale: device
    // pixels per layout pixel, the density the desktop announces.
    RollbildOnX11(const std::string& display, long pid, double scale = 1.0);

    bool Connected() const { return FDesktop.Connected(); }
    // Waits for the window titled "Rollbild"; false when it never shows.
    bool SeesTheWindow();

    ClientSize Client() override;
    QImage SettledShot() override;
    void Click(Spot spot) override;
    using RollbildUser::Click;
    bool ClickAndSeeAChange(Spot spot) override;
    bool ClickAndSeeACurveSettle(Spot spot) override;
    bool SeesADialog(const char* title) override;
    bool SeesTheDialogGo(const char* title) override;
    void Press(Key key) override;
    void Type(const std::string& text) override { FDesktop.Type(text); }
    void CloseWindow() override { FDesktop.RequestClose(FWindow); }
    bool WaitsForTheUser() override;

    // What the picture's view shows now, every second pixel: inside the
    // scroll box, clear of its bevel.
    std::vector<unsigned long> Picture();
    // Waits until the view holds a picture that has stopped changing; empty
    // when it never does.
    std::vector<unsigned long> SettledPicture();
    // Waits until the view differs from the one given.
    bool WaitForChange(const std::vector<unsigned long>& before);
    // Everything of the window below its top band (where the focused edit
    // blinks its cursor): the view with its scroll bars and the bottom band.
    std::vector<unsigned long> BelowTheTopBand();

    Desktop& X() { return FDesktop; }
    Window MainWindow() const { return FWindow; }

private:
    int Scaled(int layoutPixels) const;

    std::string FDisplayName;
    Desktop FDesktop;
    long FPid;
    double FScale;
    Window FWindow = 0;
};

}  // namespace realprogram
