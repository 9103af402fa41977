// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Desktop sessions as the harness emulates them: what a program finds in
// its environment when it is started from a GNOME, KDE or Xfce session, or
// over ssh with no session at all. A session has a display of its own (and
// a compositor where the desktop is a Wayland one), a home of its own with
// the folders a used home has, a runtime folder and a session bus where the
// desktop gives them, and the desktop's variables. Nothing of the
// developer's own desktop reaches it: the environment is built from scratch.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace realprogram {

class Compositor;
class VirtualDisplay;
class WindowManager;

// The variables every program of the harness keeps from the environment the
// tests run in, those every test keeps (KeptVariables.h): the search path,
// the locale, the sanitizers' and the tests' own options. Everything else
// (display, bus, home, desktop) is the harness's to give.
QProcessEnvironment CleanEnvironment();

// Makes a process the harness starts end when the test program does, even
// one that a time limit kills before it can stop what it started.
void EndsWithTheHarness(QProcess& process);

// An environment as the C library's envp: strings keeps the texts alive.
std::vector<char*> EnvironmentBlock(const QProcessEnvironment& env, std::vector<std::string>& strings);

enum class SessionBus {
    Absent,         // no bus at all: DBUS_SESSION_BUS_ADDRESS unset, no $XDG_RUNTIME_DIR/bus
    Given,          // DBUS_SESSION_BUS_ADDRESS names it
    InRuntimeDir,   // only the socket $XDG_RUNTIME_DIR/bus, as a systemd user session has it
};

// One desktop to emulate.
struct DesktopKind {
    const char* Name;
    const char* CurrentDesktop;  // XDG_CURRENT_DESKTOP, or nullptr
    const char* SessionType;     // XDG_SESSION_TYPE, or nullptr
    SessionBus Bus;
    bool RuntimeDir;             // XDG_RUNTIME_DIR set, as a login sets it
    bool Compositor;             // a Wayland compositor runs: WAYLAND_DISPLAY set
    // The folders the home holds before the program first runs.
    std::vector<const char*> HomeFolders;
    // Further variables the desktop's session sets.
    std::vector<std::pair<const char*, const char*>> Variables;
};

// The desktops the tests emulate, one row each.
std::span<const DesktopKind> EmulatedDesktops();
// The row of that name, or nullptr.
const DesktopKind* EmulatedDesktopNamed(const std::string& name);

void PrintTo(const DesktopKind& kind, std::ostream* os);

class DesktopSession {
public:
    explicit DesktopSession(const DesktopKind& kind);
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession();

    // Starts the session's display (with a window manager where asked),
    // compositor and bus. The reason when something could not start, or
    // nothing. screen is Xvfb's "WIDTHxHEIGHTxDEPTH".
    std::optional<std::string> Start(const std::string& screen = "1600x1000x24", bool windowManager = true);
    // The display's log of the clients that connect to it (see
    // VirtualDisplay::Start).
    QString DisplayAuditLog() const { return FRoot.filePath("display-audit.log"); }

    const DesktopKind& Kind() const { return FKind; }
    const std::string& DisplayName() const;
    QString Home() const;
    // XDG_RUNTIME_DIR; empty where the desktop gives none.
    QString RuntimeDir() const;
    // What the session's programs find at /run/user/<uid> where
    // XDG_RUNTIME_DIR is unset: the login's runtime folder, or nothing
    // (empty) where the desktop has no login. The developer's own login
    // folder is hidden from them either way.
    QString LoginFolder() const;
    // The folder for temporary files of the session's programs (TMPDIR).
    QString TempDir() const;
    // The session's Wayland compositor, where the desktop has one.
    Compositor* WaylandCompositor() const { return FCompositor.get(); }
    // The session bus's address as the harness reaches it; empty without one.
    const QString& BusAddress() const { return FBusAddress; }
    // What a program started in the session finds in its environment.
    QProcessEnvironment Environment() const;

    // The command that starts a program with its arguments in the session:
    // the program itself, or, where the session gives no XDG_RUNTIME_DIR,
    // the program in a mount namespace whose /run/user holds the session's
    // login folder only (see LoginFolder).
    QStringList Command(const QString& program, const QStringList& arguments) const;
    // Why Command cannot work on this machine, or nothing.
    std::optional<std::string> CommandProblem() const;

    // The processes that belong to the session (their environment names
    // its home) and still run, by process id.
    std::set<long> Processes() const;

private:
    std::optional<std::string> StartBus(const QProcessEnvironment& env);
    void StartAccessibilityBus();

    const DesktopKind& FKind;
    QTemporaryDir FRoot;
    std::unique_ptr<VirtualDisplay> FDisplay;
    std::unique_ptr<WindowManager> FWindowManager;
    std::unique_ptr<Compositor> FCompositor;
    std::unique_ptr<QProcess> FBus;
    QString FBusAddress;
};

// Every file and folder below a folder, relative to it; empty for a folder
// that does not exist.
std::set<std::string> EverythingBelow(const QString& root);

}  // namespace realprogram
