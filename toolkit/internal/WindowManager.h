// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Inside the toolkit: whether something on the desktop maximises, restores
// and places windows.

// False only on an X11 display on which no window manager runs: there a
// window keeps whatever size it is given, maximised or not. Every other
// platform (Windows, Wayland, the offscreen one) manages windows itself.
// Call it once the widget toolkit has started.
bool WindowManagerRunning();
