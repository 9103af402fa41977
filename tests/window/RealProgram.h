// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real executable on a virtual X display (Xvfb), optionally with a
// window manager (openbox), seen and driven from outside as a user's desktop
// would: Xlib to find and look at its window, XTest to click into it, EWMH
// messages to close, maximise and restore it.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

// Xlib after Qt: its macros (Bool, Status, None) break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace realprogram {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bounds against a hang, far beyond what a sanitizer build needs.
constexpr auto kStartBound = 60s;
constexpr int kExitBoundMs = 60000;

// An Xvfb server on a display number it picks itself.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    // The reason when it could not start, or nothing. screen is Xvfb's
    // "WIDTHxHEIGHTxDEPTH".
    std::optional<std::string> Start(const std::string& screen = "1600x1000x24")
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return "Xvfb is not installed (Debian package xvfb)";
        int fds[2];
        if (pipe(fds) != 0)
            return std::string("pipe: ") + std::strerror(errno);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end first: it may itself be fd 3.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        const std::string path = xvfb.toStdString();
        // -noreset: an X server resets when its last client leaves and
        // refuses connections meanwhile; between two programs of one test
        // there may be no client for a moment.
        std::vector<std::string> args = {path, "-displayfd", "3", "-screen", "0", screen,
                                         "-dpi", "96", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&FPid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            FPid = -1;
            return std::string("cannot start Xvfb: ") + std::strerror(rc);
        }
        // Xvfb writes the display number, then a newline, once it accepts clients.
        std::string number;
        const auto deadline = Clock::now() + kStartBound;
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buf[16];
                const ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                number.append(buf, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return "Xvfb did not report a display";
        FName.assign(1, ':').append(number, 0, number.find('\n'));
        return std::nullopt;
    }

    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
};

// The environment a program on the display runs in.
inline QProcessEnvironment DisplayEnvironment(const std::string& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// The program under test, started on the given display with the given
// arguments; with a home folder, it runs in that folder, with that home
// and the desktop's default places for settings, caches and data (which
// lie in the home).
class Program {
public:
    explicit Program(const std::string& display, const QStringList& arguments = {}, const QString& home = {})
    {
        QProcessEnvironment env = DisplayEnvironment(display);
        if (!home.isEmpty()) {
            env.insert("HOME", home);
            for (const char* place : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
                env.remove(place);
            FProcess.setWorkingDirectory(home);
        }
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start(ROLLBILD_EXE, arguments);
    }
    ~Program()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
};

// Client area of a window in root coordinates, in device pixels.
struct Geometry {
    int x, y, width, height;
};

// What a window manager adds around a window: left, right, top, bottom.
struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// While it lives, X errors of the display's requests are ignored instead
// of ending the test program: a window that has gone raises BadWindow, and
// such a window is just not there.
class IgnoredErrors {
public:
    explicit IgnoredErrors(Display* display)
        : FDisplay(display), FPrevious(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }))
    {
    }
    ~IgnoredErrors()
    {
        XSync(FDisplay, False);
        XSetErrorHandler(FPrevious);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* FDisplay;
    XErrorHandler FPrevious;
};

// A client of the display: finds the program's window, clicks into it,
// looks at it and asks it (or the window manager) to change it.
class Desktop {
public:
    // scale: device pixels per layout pixel (the layout is made at 96 dpi).
    explicit Desktop(const std::string& display, double scale = 1.0)
        : FDisplay(XOpenDisplay(display.c_str())), FScale(scale)
    {
    }
    ~Desktop()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool Connected() const { return FDisplay != nullptr; }

    // The viewable window titled "Rollbild", or 0; under a window manager it
    // sits inside the manager's frame, so the whole tree is searched.
    Window WaitForWindow() { return WaitForWindow("Rollbild"); }

    // The viewable window with the title other than the one given, or 0.
    Window WaitForWindow(const char* title, Window other = 0)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (Window w = FindWindow(DefaultRootWindow(FDisplay), title, other))
                return w;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    // Waits until no viewable window has the title, but for the one given.
    bool WaitForNoWindow(const char* title, Window other = 0)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (!FindWindow(DefaultRootWindow(FDisplay), title, other))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    XWindowAttributes Attributes(Window w)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(FDisplay, w, &a);
        return a;
    }

    Geometry ClientGeometry(Window w)
    {
        const XWindowAttributes a = Attributes(w);
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), 0, 0, &rx, &ry, &child);
        return {rx, ry, a.width, a.height};
    }

    void Click(Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(FDisplay, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
        XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
        XFlush(FDisplay);
    }

    // A key pressed and let go, with Shift held where the key's symbol needs
    // it (as for "_" on the virtual display's US keyboard), and with Control
    // held when asked.
    void PressKey(KeySym keysym, bool control = false)
    {
        const KeyCode code = XKeysymToKeycode(FDisplay, keysym);
        if (code == 0)
            return;
        const bool shifted = KeysymAtLevel(code, 0) != keysym && KeysymAtLevel(code, 1) == keysym;
        std::vector<KeyCode> held;
        if (shifted)
            held.push_back(XKeysymToKeycode(FDisplay, XK_Shift_L));
        if (control)
            held.push_back(XKeysymToKeycode(FDisplay, XK_Control_L));
        for (const KeyCode k : held)
            XTestFakeKeyEvent(FDisplay, k, True, CurrentTime);
        XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
        for (const KeyCode k : held)
            XTestFakeKeyEvent(FDisplay, k, False, CurrentTime);
        XFlush(FDisplay);
    }

    // Types plain text (letters, digits, "/", ".", "-", "_") key by key
    // into whatever has the keyboard.
    void Type(const std::string& text)
    {
        for (char c : text) {
            const char name[2] = {c, 0};
            KeySym keysym = XStringToKeysym(name);
            if (c == '/')
                keysym = XK_slash;
            else if (c == '.')
                keysym = XK_period;
            else if (c == '-')
                keysym = XK_minus;
            else if (c == '_')
                keysym = XK_underscore;
            PressKey(keysym);
        }
    }

    // How many windows of the desktop show, menus and tooltips aside: the
    // main window, and one more for each dialog or message box open over it.
    // Without a window manager they are the root window's children; under
    // one, its frames are.
    int ShownTopLevelWindows()
    {
        const IgnoredErrors ignored(FDisplay);  // a window may go while it is looked at
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        int shown = 0;
        if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(FDisplay, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                ++shown;
        }
        if (children)
            XFree(children);
        return shown;
    }

    // What a program pasting from the clipboard as `target` (a MIME type or
    // "TARGETS") receives: the bytes, or nothing when the owner refuses or
    // does not answer. Large content comes in parts (the INCR protocol).
    std::optional<std::string> PasteFromClipboard(const std::string& target)
    {
        const Window requestor =
            XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(FDisplay, requestor, PropertyChangeMask);
        const Atom property = XInternAtom(FDisplay, "ROLLBILD_PASTE", False);
        const Atom incr = XInternAtom(FDisplay, "INCR", False);
        XConvertSelection(FDisplay, XInternAtom(FDisplay, "CLIPBOARD", False),
                          XInternAtom(FDisplay, target.c_str(), False), property, requestor, CurrentTime);
        XFlush(FDisplay);
        std::optional<std::string> result;
        XEvent event{};
        if (NextEvent(requestor, SelectionNotify, event) && event.xselection.property == property) {
            Atom type = 0;
            std::string bytes = TakeProperty(requestor, property, type);
            if (type != incr) {
                result = std::move(bytes);
            } else {
                // Each part is a new value of the property; an empty one ends.
                std::string all;
                for (;;) {
                    if (!NextEvent(requestor, PropertyNotify, event, PropertyNewValue))
                        break;
                    const std::string part = TakeProperty(requestor, property, type);
                    if (part.empty()) {
                        result = std::move(all);
                        break;
                    }
                    all += part;
                }
            }
        }
        XDestroyWindow(FDisplay, requestor);
        XFlush(FDisplay);
        return result;
    }

    // The types the clipboard's owner offers, by name.
    std::vector<std::string> ClipboardTargets()
    {
        std::vector<std::string> names;
        const std::optional<std::string> atoms = PasteFromClipboard("TARGETS");
        for (size_t i = 0; atoms && i + 4 <= atoms->size(); i += 4) {
            std::uint32_t atom = 0;
            std::memcpy(&atom, atoms->data() + i, 4);
            if (char* name = XGetAtomName(FDisplay, atom)) {
                names.emplace_back(name);
                XFree(name);
            }
        }
        return names;
    }

    // Every pixel of a rectangle of the window, row by row; empty when the
    // rectangle does not fit.
    std::vector<unsigned long> Region(Window w, int left, int top, int width, int height, int stride = 1)
    {
        std::vector<unsigned long> pixels;
        if (width <= 0 || height <= 0)
            return pixels;
        XImage* image = XGetImage(FDisplay, w, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < height; y += stride)
            for (int x = 0; x < width; x += stride)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    // What the window shows now, as an image.
    QImage Shot(Window w)
    {
        const XWindowAttributes a = Attributes(w);
        const std::vector<unsigned long> pixels = Region(w, 0, 0, a.width, a.height);
        QImage image(a.width, a.height, QImage::Format_RGB32);
        if (pixels.size() != static_cast<size_t>(a.width) * static_cast<size_t>(a.height))
            return {};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                image.setPixel(x, y, static_cast<QRgb>(pixels[static_cast<size_t>(y) * a.width + x]));
        return image;
    }

    // What the window's picture area shows now, every second pixel.
    std::vector<unsigned long> Picture(Window w)
    {
        const XWindowAttributes a = Attributes(w);
        // Inside the scroll box: below the 200-pixel top band, above the
        // 40-pixel bottom band, clear of the bevels.
        const int left = Scaled(4), top = Scaled(204);
        return Region(w, left, top, a.width - 2 * left, a.height - top - Scaled(44), 2);
    }

    // Waits until the picture area holds a picture that has stopped changing.
    std::vector<unsigned long> SettledPicture(Window w)
    {
        std::vector<unsigned long> last;
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(300ms);
            std::vector<unsigned long> now = Picture(w);
            const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](unsigned long p) {
                return p != now.front();
            });
            if (drawn && now == last)
                return now;
            last = std::move(now);
        }
        return {};
    }

    // Waits until the picture area differs from the one given.
    bool WaitForChange(Window w, const std::vector<unsigned long>& before)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (Picture(w) != before)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits until the window's client area has the size given.
    bool WaitForSize(Window w, int width, int height)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            const XWindowAttributes a = Attributes(w);
            if (a.width == width && a.height == height)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // What a window manager sends when the user clicks the close box.
    void RequestClose(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(FDisplay, w, False, NoEventMask, &e);
        XFlush(FDisplay);
    }

    // Whether a window manager runs: EWMH's check window on the root names
    // itself.
    bool WindowManagerRunning()
    {
        const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        const std::vector<long> own = Property(DefaultRootWindow(FDisplay), check, XA_WINDOW);
        if (own.size() != 1)
            return false;
        const std::vector<long> again = Property(static_cast<Window>(own[0]), check, XA_WINDOW);
        return again == own;
    }

    // Both maximised states, as the window manager has set them.
    bool Maximised(Window w)
    {
        const std::vector<long> state = Property(w, XInternAtom(FDisplay, "_NET_WM_STATE", False), XA_ATOM);
        auto has = [&](const char* name) {
            return std::count(state.begin(), state.end(), static_cast<long>(XInternAtom(FDisplay, name, False))) == 1;
        };
        return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    }

    // What the title bar's maximise/restore button does (the message
    // `wmctrl -b add|remove,maximized_vert,maximized_horz` sends).
    void SetMaximised(Window w, bool maximised)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(FDisplay, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = maximised ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(FDisplay, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(FDisplay, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 2;  // asked for by a user's tool
        XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
        XFlush(FDisplay);
    }

    FrameExtents Frame(Window w)
    {
        const std::vector<long> e = Property(w, XInternAtom(FDisplay, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
        if (e.size() != 4)
            return {};
        return {e[0], e[1], e[2], e[3]};
    }

    // WM_CLASS: instance name and class name.
    std::pair<std::string, std::string> WindowClass(Window w)
    {
        XClassHint hint{};
        std::pair<std::string, std::string> result;
        if (XGetClassHint(FDisplay, w, &hint)) {
            result = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        return result;
    }

    // Sets the desktop's X resources (as xrdb does), e.g. "Xft.dpi:\t144\n".
    void SetResources(const std::string& resources)
    {
        XChangeProperty(FDisplay, DefaultRootWindow(FDisplay), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(FDisplay, False);
    }

private:
    // Waits for an event of the type on the window (for PropertyNotify, with
    // the given state); false after a bound without one.
    bool NextEvent(Window w, int type, XEvent& event, int propertyState = -1)
    {
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            while (XPending(FDisplay)) {
                XNextEvent(FDisplay, &event);
                if (event.xany.window == w && event.type == type &&
                    (type != PropertyNotify || event.xproperty.state == propertyState))
                    return true;
            }
            pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
            poll(&p, 1, 50);
        }
        return false;
    }

    // Reads a property of any type and size, and deletes it (which asks the
    // owner of an INCR transfer for the next part).
    std::string TakeProperty(Window w, Atom property, Atom& type)
    {
        std::string bytes;
        long offset = 0;
        for (;;) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(FDisplay, w, property, offset, 1 << 20, False, AnyPropertyType, &type, &format,
                                   &count, &after, &data) != Success) {
                break;
            }
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            if (data) {
                // 32-bit items arrive as longs; pass them on as 4 bytes each.
                if (format == 32) {
                    for (unsigned long i = 0; i < count; ++i) {
                        const auto item = static_cast<std::uint32_t>(reinterpret_cast<long*>(data)[i]);
                        bytes.append(reinterpret_cast<const char*>(&item), 4);
                    }
                } else {
                    bytes.append(reinterpret_cast<const char*>(data), count * unit);
                }
                XFree(data);
            }
            offset += static_cast<long>(count * (format == 32 ? 4 : unit) / 4);
            if (after == 0)
                break;
        }
        XDeleteProperty(FDisplay, w, property);
        XFlush(FDisplay);
        return bytes;
    }

    KeySym KeysymAtLevel(KeyCode code, int level)
    {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(FDisplay, code, 1, &perCode);
        const KeySym sym = syms && level < perCode ? syms[level] : NoSymbol;
        if (syms)
            XFree(syms);
        return sym;
    }

    int Scaled(int layoutPixels) const { return static_cast<int>(std::lround(layoutPixels * FScale)); }

    // A property of 32-bit items; empty when the window or property is missing.
    std::vector<long> Property(Window w, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;
        int rc = 0;
        {
            const IgnoredErrors ignored(FDisplay);  // a window that has gone just has no property
            rc = XGetWindowProperty(FDisplay, w, property, 0, 64, False, type, &actualType, &format, &count, &after,
                                    &data);
        }
        if (rc == Success && data && format == 32)
            items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data)
            XFree(data);
        return items;
    }

    // Windows come and go while the tree is walked; one that has gone
    // raises BadWindow, which is no error here: it is just not found.
    Window FindWindow(Window parentWindow, const char* title, Window other)
    {
        const IgnoredErrors ignored(FDisplay);
        return FindWindowBelow(parentWindow, title, other);
    }

    Window FindWindowBelow(Window parentWindow, const char* title, Window other)
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(FDisplay, parentWindow, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(FDisplay, children[i], &a) || a.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(FDisplay, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0 && children[i] != other)
                    found = children[i];
                XFree(name);
            }
            if (!found)
                found = FindWindowBelow(children[i], title, other);
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* FDisplay;
    double FScale;
};

// The CPU time a process has used so far, in clock ticks; -1 once it has
// gone.
inline long CpuTicks(long pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return -1;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // After the command's name in parentheses: state is field 3, utime and
    // stime are fields 14 and 15.
    const char* p = std::strrchr(text, ')');
    if (n == 0 || !p)
        return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

// Waits until the process has used no CPU time for `quiet`: it has done
// what it was asked and waits for the user. False when it has gone or
// never settles.
inline bool WaitUntilIdle(long pid, std::chrono::milliseconds quiet = 500ms)
{
    long last = CpuTicks(pid);
    auto lastGrowth = Clock::now();
    const auto deadline = lastGrowth + kStartBound;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        const long ticks = CpuTicks(pid);
        if (ticks < 0)
            return false;
        if (ticks != last) {
            last = ticks;
            lastGrowth = Clock::now();
        } else if (Clock::now() - lastGrowth >= quiet) {
            return true;
        }
    }
    return false;
}

// openbox on the display, for as long as the object lives.
class WindowManager {
public:
    ~WindowManager()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000)) {
                FProcess.kill();
                FProcess.waitForFinished(5000);
            }
        }
    }

    // The reason when it could not start, or nothing; returns once the
    // manager has taken the display.
    std::optional<std::string> Start(const std::string& display, Desktop& desktop)
    {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty())
            return "openbox is not installed (Debian package openbox)";
        FProcess.setProcessEnvironment(DisplayEnvironment(display));
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(openbox, {"--sm-disable"});
        if (!FProcess.waitForStarted(30000))
            return "cannot start openbox";
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (desktop.WindowManagerRunning())
                return std::nullopt;
            if (FProcess.state() == QProcess::NotRunning)
                return "openbox ended at once";
            std::this_thread::sleep_for(50ms);
        }
        return "openbox never took the display";
    }

private:
    QProcess FProcess;
};

}  // namespace realprogram
