// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowManager.h"

#include <QGuiApplication>

#if defined(ROLLBILD_HAVE_XCB) && QT_CONFIG(xcb)
// xcb after Qt, as everywhere; xcb reports a failed request in its reply
// instead of calling an error handler, so a stale window id is harmless.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The window named by a WINDOW property of a window, if it has one.
std::optional<xcb_window_t> WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error);
    std::optional<xcb_window_t> result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        result = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    std::free(error);
    return result;
}

}  // namespace

bool WindowManagerRunning()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // A running window manager keeps a window of its own in the root
    // window's _NET_SUPPORTING_WM_CHECK, and that window names itself in the
    // same property; one left behind by a manager that has gone does not.
    // The desktop is the first screen's, where the program shows its window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const std::optional<xcb_window_t> own = WindowProperty(connection, root, check);
    return own && WindowProperty(connection, *own, check) == own;
}

#else

bool WindowManagerRunning() { return QGuiApplication::platformName() != QLatin1String("xcb"); }

#endif
