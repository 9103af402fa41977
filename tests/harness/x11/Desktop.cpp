// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bounds.h"

#include <algorithm>
#include <thread>

#include "Desktop.h"

#include <X11/extensions/XTest.h>

namespace realprogram {

namespace {

// While it lives, X errors of the display's requests are ignored instead
// of ending the test program: a window that has gone raises BadWindow, and
// such a window is just not there.
class IgnoredErrors {
public:
    // Swaps in a handler that drops every error and keeps the one it replaced; Xlib's handler is
    // process-wide, so it covers every display while it lives.
    explicit IgnoredErrors(Display* display)
        : FDisplay(display), FPrevious(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }))
    {
    }
    // XSync first, so that errors of requests made while it lived arrive and are dropped here; one
    // read after the old handler is back would end the program under Xlib's default handler.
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

}  // namespace

Desktop::Desktop(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {}

Desktop::~Desktop()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

// Polls the whole tree every 50 ms up to kStartBound for a viewable window named title that is not
// other; passing an earlier window as other waits for a second one of the same name. 0 on timeout.
Window Desktop::WaitForWindow(const char* title, Window other)
{
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (Window w = FindWindow(DefaultRootWindow(FDisplay), title, other))
            return w;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

bool Desktop::WaitForNoWindow(const char* title, Window other)
{
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (!FindWindow(DefaultRootWindow(FDisplay), title, other))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

bool Desktop::WaitForKeyboard(Window w)
{
    IgnoredErrors ignored(FDisplay);
    // Focus may rest on w or on a window inside it, so the walk goes up through parents; it stops
    // below the root, so a top-level window is the last compared. None (0) and PointerRoot name no
    // window; a window that went during the walk ends this round with false.
    auto inside = [&](Window focus) {
        while (focus != 0 && focus != PointerRoot) {
            if (focus == w)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(FDisplay, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent == root ? 0 : parent;
        }
        return false;
    };
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(FDisplay, &focus, &revert);
        if (inside(focus))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

XWindowAttributes Desktop::Attributes(Window w)
{
    // Zeroed, so a failed request, whose result goes unchecked, gives a 0 × 0 window.
    XWindowAttributes a{};
    XGetWindowAttributes(FDisplay, w, &a);
    return a;
}

Geometry Desktop::ClientGeometry(Window w)
{
    const XWindowAttributes a = Attributes(w);
    int rx = 0, ry = 0;
    Window child;
    // The origin of w in root coordinates: where the client area is, without any frame around it.
    XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
}

void Desktop::Click(Window w, int x, int y)
{
    int rx = 0, ry = 0;
    Window child;
    // x, y are relative to w; the pointer moves to the matching root coordinates on the current
    // screen (-1), and button 1 is pressed and released there. XFlush sends it now, since nothing
    // waits for a reply.
    XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(FDisplay, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
    XFlush(FDisplay);
}

void Desktop::PressKey(KeySym keysym, bool control)
{
    const KeyCode code = XKeysymToKeycode(FDisplay, keysym);
    if (code == 0)
        return;
    // Shift is held where the keysym is the key's second level but not its first: on a key with
    // minus first and underscore second, XK_underscore becomes Shift plus that key, and so does A
    // where a and A share a key.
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

void Desktop::Type(const std::string& text)
{
    for (char c : text) {
        const char name[2] = {c, 0};
        // One-character keysym names cover letters and digits; punctuation keysyms have word
        // names, so these four are set by hand.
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

// Counts the root's direct children that are viewable and not override-redirect, which leaves out
// menus and tooltips that bypass the window manager; where a window manager frames windows, the
// frame is what counts. 0 when the tree cannot be read.
int Desktop::ShownTopLevelWindows()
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

// Samples every stride-th pixel across and down: a 4 × 4 area at stride 2 gives (0,0), (2,0),
// (0,2), (2,2), row by row. Empty for a zero or negative size or when XGetImage fails; values are
// in the server's pixel format.
std::vector<unsigned long> Desktop::Region(Window w, int left, int top, int width, int height, int stride)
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

QImage Desktop::Shot(Window w)
{
    const XWindowAttributes a = Attributes(w);
    const std::vector<unsigned long> pixels = Region(w, 0, 0, a.width, a.height);
    QImage image(a.width, a.height, QImage::Format_RGB32);
    // One sample a pixel is needed; any other count, as when the image could not be read, gives a
    // null image.
    if (pixels.size() != static_cast<size_t>(a.width) * static_cast<size_t>(a.height))
        return {};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            image.setPixel(x, y, static_cast<QRgb>(pixels[static_cast<size_t>(y) * a.width + x]));
    return image;
}

bool Desktop::WaitForSize(Window w, int width, int height)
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

// The WM_DELETE_WINDOW message a window manager sends when a user closes a window; with an empty
// event mask X delivers it to the client that created w.
void Desktop::RequestClose(Window w)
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

// The EWMH check: the root's _NET_SUPPORTING_WM_CHECK names a window whose own property names
// itself. A property left by a window manager that has ended fails, since its window is gone and
// reads as empty.
bool Desktop::WindowManagerRunning()
{
    const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<long> own = Property(DefaultRootWindow(FDisplay), check, XA_WINDOW);
    if (own.size() != 1)
        return false;
    const std::vector<long> again = Property(static_cast<Window>(own[0]), check, XA_WINDOW);
    return again == own;
}

bool Desktop::Maximised(Window w)
{
    const std::vector<long> state = Property(w, XInternAtom(FDisplay, "_NET_WM_STATE", False), XA_ATOM);
    auto has = [&](const char* name) {
        // Each state must appear exactly once among the atoms Property reads.
        return std::count(state.begin(), state.end(), static_cast<long>(XInternAtom(FDisplay, name, False))) == 1;
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// EWMH has state changes sent to the root with these masks, so that the window manager receives
// them and carries them out; without one nothing changes.
void Desktop::SetMaximised(Window w, bool maximised)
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

FrameExtents Desktop::Frame(Window w)
{
    // Four values in the property's order, left, right, top, bottom; a default FrameExtents when
    // the window manager has not set them.
    const std::vector<long> e = Property(w, XInternAtom(FDisplay, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (e.size() != 4)
        return {};
    return {e[0], e[1], e[2], e[3]};
}

std::pair<std::string, std::string> Desktop::WindowClass(Window w)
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

void Desktop::SetResources(const std::string& resources)
{
    // Replaces the root's RESOURCE_MANAGER string, which Xlib clients read when they connect;
    // XSync makes sure it is in place before a client started afterwards connects.
    XChangeProperty(FDisplay, DefaultRootWindow(FDisplay), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(FDisplay, False);
}

KeySym Desktop::KeysymAtLevel(KeyCode code, int level)
{
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(FDisplay, code, 1, &perCode);
    const KeySym sym = syms && level < perCode ? syms[level] : NoSymbol;
    if (syms)
        XFree(syms);
    return sym;
}

// Reads at most 64 items. Xlib hands format-32 data back as longs even where long has 64 bits, so
// it is copied as long. Empty when the property is absent, of another type or format, or the
// window is gone.
std::vector<long> Desktop::Property(Window w, Atom property, Atom type)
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

Window Desktop::FindWindow(Window parentWindow, const char* title, Window other)
{
    // One IgnoredErrors over the whole recursive walk: a window may go between being listed and
    // having its attributes or name read.
    const IgnoredErrors ignored(FDisplay);
    return FindWindowBelow(parentWindow, title, other);
}

// Depth-first over viewable windows only, so an unmapped window's subtree is skipped; names come
// from WM_NAME. The first match in XQueryTree's order, bottom of the stack first, wins.
Window Desktop::FindWindowBelow(Window parentWindow, const char* title, Window other)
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

}  // namespace realprogram
