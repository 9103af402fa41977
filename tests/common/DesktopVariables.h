// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The environment of a developer's desktop session as a test started from
// it finds it: each variable with a value such a session gives it, and
// whether a test keeps it. The tests of the environment policy plant these
// and look at what is left.

namespace testenvironment {

struct DesktopVariable {
    const char* Name;
    const char* Value;
    bool Kept;
};

inline constexpr DesktopVariable kDesktopVariables[] = {
    // The locale, the time zone, the sanitizers' and the tests' own options.
    {"LC_PAPER", "de_DE.UTF-8", true},
    {"TZ", "Europe/Berlin", true},
    {"TSAN_OPTIONS", "verbosity=0", true},
    {"GTEST_PRINT_TIME", "1", true},
    {"ROLLBILD_TEST_MARK", "planted", true},
    {"SOAK_SEED", "4711", true},
    // The display, the compositor and the bus.
    {"DISPLAY", ":42", false},
    {"XAUTHORITY", "/home/dev/.Xauthority", false},
    {"WAYLAND_DISPLAY", "wayland-42", false},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", false},
    {"SESSION_MANAGER", "local/werkbank:@/tmp/.ICE-unix/1234", false},
    // The session and its places.
    {"XDG_CURRENT_DESKTOP", "GNOME", false},
    {"XDG_SESSION_TYPE", "wayland", false},
    {"XDG_RUNTIME_DIR", "/run/user/1000", false},
    {"XDG_CONFIG_HOME", "/home/dev/.config", false},
    {"DESKTOP_SESSION", "gnome", false},
    {"GDMSESSION", "gnome", false},
    {"KDE_FULL_SESSION", "true", false},
    {"HOME", "/home/dev", false},
    {"TMPDIR", "/home/dev/tmp", false},
    // The theme, the toolkit's settings, the input method, the agents.
    {"GTK_THEME", "Adwaita:dark", false},
    {"QT_QPA_PLATFORMTHEME", "gtk3", false},
    {"QT_SCALE_FACTOR", "2", false},
    {"QT_STYLE_OVERRIDE", "fusion", false},
    {"XMODIFIERS", "@im=ibus", false},
    {"GALLIUM_DRIVER", "zink", false},
    {"SSH_AUTH_SOCK", "/run/user/1000/keyring/ssh", false},
};

}  // namespace testenvironment
