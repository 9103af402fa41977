// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A client of a virtual X display, seen and driven from outside as a user's
// desktop would: Xlib to find and look at a program's windows, XTest to
// click and type into them, EWMH messages to close, maximise and restore
// them, the clipboard as a pasting program asks it. It knows no program's
// layout; RollbildOnX11.h knows Rollbild's.
//
// Include it after every Qt header: Xlib's macros (Bool, Status, None)
// break Qt headers.

#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace realprogram {

// Client area of a window in root coordinates, in device pixels.
struct Geometry {
    int x, y, width, height;
};

// What a window manager adds around a window: left, right, top, bottom.
struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// A client of the display: finds a program's window, clicks into it,
// looks at it and asks it (or the window manager) to change it. Positions
// are the display's device pixels.
class Desktop {
public:
    explicit Desktop(const std::string& display);
    ~Desktop();
    bool Connected() const { return FDisplay != nullptr; }

    // The viewable window with the title other than the one given, or 0;
    // under a window manager it sits inside the manager's frame, so the
    // whole tree is searched.
    Window WaitForWindow(const char* title, Window other = 0);

    // Waits until no viewable window has the title, but for the one given.
    bool WaitForNoWindow(const char* title, Window other = 0);

    // Waits until the keyboard goes to the window or one inside it: a window
    // manager hands it over a moment after the window shows, and keys typed
    // before then go to the window that had it.
    bool WaitForKeyboard(Window w);

    XWindowAttributes Attributes(Window w);

    Geometry ClientGeometry(Window w);

    void Click(Window w, int x, int y);

    // A key pressed and let go, with Shift held where the key's symbol needs
    // it (as for "_" on the virtual display's US keyboard), and with Control
    // held when asked.
    void PressKey(KeySym keysym, bool control = false);

    // Types plain text (letters, digits, "/", ".", "-", "_") key by key
    // into whatever has the keyboard.
    void Type(const std::string& text);

    // How many windows of the desktop show, menus and tooltips aside: the
    // main window, and one more for each dialog or message box open over it.
    // Without a window manager they are the root window's children; under
    // one, its frames are.
    int ShownTopLevelWindows();

    // What a program pasting from the clipboard as `target` (a MIME type or
    // "TARGETS") receives: the bytes, or nothing when the owner refuses or
    // does not answer. Large content comes in parts (the INCR protocol).
    std::optional<std::string> PasteFromClipboard(const std::string& target);

    // The types the clipboard's owner offers, by name.
    std::vector<std::string> ClipboardTargets();

    // Every pixel of a rectangle of the window, row by row; empty when the
    // rectangle does not fit.
    std::vector<unsigned long> Region(Window w, int left, int top, int width, int height, int stride = 1);

    // What the window shows now, as an image.
    QImage Shot(Window w);

    // Waits until the window's client area has the size given.
    bool WaitForSize(Window w, int width, int height);

    // What a window manager sends when the user clicks the close box.
    void RequestClose(Window w);

    // Whether a window manager runs: EWMH's check window on the root names
    // itself.
    bool WindowManagerRunning();

    // Both maximised states, as the window manager has set them.
    bool Maximised(Window w);

    // What the title bar's maximise/restore button does (the message
    // `wmctrl -b add|remove,maximized_vert,maximized_horz` sends).
    void SetMaximised(Window w, bool maximised);

    FrameExtents Frame(Window w);

    // WM_CLASS: instance name and class name.
    std::pair<std::string, std::string> WindowClass(Window w);

    // Sets the desktop's X resources (as xrdb does), e.g. "Xft.dpi:\t144\n".
    void SetResources(const std::string& resources);

private:
    // Waits for an event of the type on the window (for PropertyNotify, with
    // the given state); false after a bound without one.
    bool NextEvent(Window w, int type, XEvent& event, int propertyState = -1);

    // Reads a property of any type and size, and deletes it (which asks the
    // owner of an INCR transfer for the next part).
    std::string TakeProperty(Window w, Atom property, Atom& type);

    KeySym KeysymAtLevel(KeyCode code, int level);

    // A property of 32-bit items; empty when the window or property is missing.
    std::vector<long> Property(Window w, Atom property, Atom type);

    // Windows come and go while the tree is walked; one that has gone
    // raises BadWindow, which is no error here: it is just not found.
    Window FindWindow(Window parentWindow, const char* title, Window other);

    Window FindWindowBelow(Window parentWindow, const char* title, Window other);

    Display* FDisplay;
};

}  // namespace realprogram
