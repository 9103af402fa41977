// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop session the program finds itself in, made safe to start the
// widget toolkit in: where the session gives no bus, none is started, and
// nothing the toolkit makes on its own outlives the program.

#include <string>

class TDesktopSession {
public:
    // Call before the widget toolkit starts.
    // - Without XDG_RUNTIME_DIR, the login's runtime folder /run/user/<uid>
    //   is used where it exists and is the user's own (mode 0700), as a
    //   login would have set it.
    // - Without a session bus (DBUS_SESSION_BUS_ADDRESS unset and no "bus"
    //   socket in the runtime folder), the toolkit is told that there is
    //   none, so that neither libdbus nor GLib autolaunches one: a bus
    //   started that way outlives the program and writes ~/.dbus.
    void Prepare();

    // Call after the widget toolkit has ended: removes the toolkit's
    // stand-in runtime folder ($TMPDIR/runtime-<user>) where this run made
    // it and it is still empty.
    void Finish();

    // Whether Prepare found no session bus and switched it off.
    bool BusSwitchedOff() const { return FBusSwitchedOff; }

private:
    bool FBusSwitchedOff = false;
    std::string FStandInRuntimeDir;  // made by this run, to remove at the end
};
