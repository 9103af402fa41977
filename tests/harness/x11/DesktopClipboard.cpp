// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop's clipboard as another client reads it: a selection asked
// for, its property taken, in parts where it is large.

#include "Bounds.h"

#include <cstdint>
#include <cstring>
#include <poll.h>

#include "Desktop.h"

namespace realprogram {

std::optional<std::string> Desktop::PasteFromClipboard(const std::string& target)
{
    const Window requestor =
        XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(FDisplay, requestor, PropertyChangeMask);
    const Atom property = XInternAtom(FDisplay, "ROLLBILD_PASTE", False);
    const Atom incr = XInternAtom(FDisplay, "INCR", False);
    // The answer lands as a property on this 1x1 window, which is never mapped here;
    // PropertyChangeMask lets NextEvent see each new value of the property during an INCR
    // transfer.
    XConvertSelection(FDisplay, XInternAtom(FDisplay, "CLIPBOARD", False),
                      XInternAtom(FDisplay, target.c_str(), False), property, requestor, CurrentTime);
    XFlush(FDisplay);
    std::optional<std::string> result;
    XEvent event{};
    // When the owner refuses the target, SelectionNotify names no property, so result stays empty;
    // it also stays empty when no answer comes within NextEvent's bound.
    if (NextEvent(requestor, SelectionNotify, event) && event.xselection.property == property) {
        Atom type = 0;
        // TakeProperty deletes the property, and for INCR that deletion is what asks the owner for
        // the first part.
        std::string bytes = TakeProperty(requestor, property, type);
        if (type != incr) {
            result = std::move(bytes);
        } else {
            // Each part is a new value of the property; an empty one ends.
            std::string all;
            for (;;) {
                // A wait that ends without a new value leaves result empty, so a transfer cut
                // short is never returned as if it were whole.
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
    // Flushed so that the destroy reaches the server before the call returns.
    XDestroyWindow(FDisplay, requestor);
    XFlush(FDisplay);
    return result;
}

std::vector<std::string> Desktop::ClipboardTargets()
{
    std::vector<std::string> names;
    const std::optional<std::string> atoms = PasteFromClipboard("TARGETS");
    // TARGETS arrives as 32-bit atoms, 4 bytes each; 12 bytes give three names, a tail shorter
    // than 4 bytes is skipped, and a failed paste gives no names.
    for (size_t i = 0; atoms && i + 4 <= atoms->size(); i += 4) {
        std::uint32_t atom = 0;
        std::memcpy(&atom, atoms->data() + i, 4);
        // An atom the server does not know yields no name and is skipped.
        if (char* name = XGetAtomName(FDisplay, atom)) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

bool Desktop::NextEvent(Window w, int type, XEvent& event, int propertyState)
{
    // Events read here that do not match are dropped, so a caller must not expect them later from
    // the queue.
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        while (XPending(FDisplay)) {
            XNextEvent(FDisplay, &event);
            if (event.xany.window == w && event.type == type &&
                (type != PropertyNotify || event.xproperty.state == propertyState))
                return true;
        }
        pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
        // Sleeps until the connection has data or 50 ms pass, so the loop does not spin; the 10 s
        // deadline is checked between waits.
        poll(&p, 1, 50);
    }
    return false;
}

std::string Desktop::TakeProperty(Window w, Atom property, Atom& type)
{
    std::string bytes;
    long offset = 0;
    for (;;) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Offset and length count 32-bit units, so each read asks for up to 4 MiB; after tells how
        // many bytes remain.
        if (XGetWindowProperty(FDisplay, w, property, offset, 1 << 20, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success) {
            break;
        }
        // Xlib hands format-32 items back as longs, 8 bytes each on LP64, while 8- and 16-bit
        // items take format/8 bytes.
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
        // A full 4 MiB read of format 8 has count 4194304 and moves offset by 1048576 units,
        // exactly where the next read starts.
        offset += static_cast<long>(count * (format == 32 ? 4 : unit) / 4);
        if (after == 0)
            break;
    }
    // Deleting only after the last read keeps a large value whole; type holds the type of the last
    // read.
    XDeleteProperty(FDisplay, w, property);
    XFlush(FDisplay);
    return bytes;
}

}  // namespace realprogram
