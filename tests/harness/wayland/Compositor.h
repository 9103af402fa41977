// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A headless Wayland compositor of the harness's own: weston's headless
// backend with its software renderer, one output, no panel, and its debug
// protocols (screenshots); optionally the test seat (tests/harness/wayland/
// test_seat.c), which gives it a keyboard and a pointer, and through which
// the harness clicks and types as a user does.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace realprogram {

class Compositor {
public:
    Compositor() = default;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    // Starts weston with its socket in runtimeDir (a folder of its own when
    // empty). The reason when it could not start, or nothing; returns once
    // the socket is there. seatModule: a weston module to load, or empty.
    std::optional<std::string> Start(const QString& runtimeDir = {}, const QString& seatModule = {},
                                     int width = 1600, int height = 1000);

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its clients.
    QString SocketName() const { return QStringLiteral("rollbild-test"); }
    QString RuntimeDir() const { return FRuntimeDir; }
    // What a client of it needs in its environment: WAYLAND_DISPLAY and
    // XDG_RUNTIME_DIR, and under LeakSanitizer the suppressions for what
    // Qt's Wayland platform keeps until exit (tests/sanitize/
    // lsan-wayland.supp) added to the ones LSAN_OPTIONS names, and Mesa's
    // software driver that keeps nothing (GALLIUM_DRIVER). The window tests
    // keep these names (KeptVariables.h).
    void AddClientEnvironment(QProcessEnvironment& env) const;
    // What weston wrote to its log, for a report when it failed.
    std::string Log() const;

    // What the output shows now; a null image when no screenshot came.
    QImage Screenshot() const;

    // Input through the test seat, in output coordinates. Keys are Linux
    // key codes (KEY_ENTER 28 ...).
    void Click(int x, int y);
    void PressKey(int code, bool control = false);
    // Plain text (lower-case letters, digits, ".", "/", "-", "_") key by
    // key, as on a US keyboard.
    void Type(const std::string& text);
    static constexpr int kKeyEscape = 1, kKeyEnter = 28, kKeyA = 30;

private:
    void Send(const std::string& lines);

    QTemporaryDir FOwnFolder;  // its home, its configuration, its log
    QString FRuntimeDir;
    QProcess FProcess;
};

}  // namespace realprogram
