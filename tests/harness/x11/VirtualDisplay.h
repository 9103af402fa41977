// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A virtual X display (Xvfb) of the harness's own, and a window manager
// (openbox) on it. Neither sees the developer's display, bus or home.

#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <sys/types.h>

namespace realprogram {

class Desktop;

// An Xvfb server on a display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    // The reason when it could not start, or nothing. screen is Xvfb's
    // "WIDTHxHEIGHTxDEPTH". With an audit log, the server writes a line
    // "... client N connected ..." there for every client that connects.
    std::optional<std::string> Start(const std::string& screen = "1600x1000x24", const std::string& auditLog = {});
    const std::string& Name() const { return FName; }
    // The server's process, -1 while none runs.
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
    std::string FName;
};

// openbox on a display, for as long as the object lives, with a home of its
// own for whatever it keeps.
class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager();

    // The reason when it could not start, or nothing; returns once the
    // manager has taken the display.
    std::optional<std::string> Start(const std::string& display, Desktop& desktop);

private:
    QTemporaryDir FHome;
    QProcess FProcess;
};

}  // namespace realprogram
