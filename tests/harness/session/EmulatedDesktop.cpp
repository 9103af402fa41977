// SPDX-License-Identifier: GPL-3.0-or-later

#include "EmulatedDesktop.h"
#include "Bounds.h"
#include "Compositor.h"
#include "KeptVariables.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <ostream>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros break Qt headers.
#include "Desktop.h"

namespace realprogram {

namespace {

// What a home that has been used holds; GTK's folder where GTK's programs
// have run, as they have on every desktop whose Qt takes GTK's theme
// (GNOME, Xfce).
const std::vector<const char*> kUsedHome = {".config", ".local/share", ".cache"};
const std::vector<const char*> kUsedGtkHome = {".config", ".local/share", ".cache", ".config/gtk-3.0"};

// The rows. Every session with a desktop has a window manager on its X
// display (openbox standing in for mutter, kwin and xfwm4). GNOME's Wayland
// session has a Wayland compositor beside its X display (Xwayland's stand-in).
const DesktopKind kDesktops[] = {
    // ssh -X, a terminal started outside any session, a CI runner: a display
    // and nothing else; dbus-x11's autolaunch would start a bus here.
    {"NoSession", nullptr, nullptr, SessionBus::Absent, false, false, kUsedHome, {}},
    // A shell of a logged-in user without the session's variables (su,
    // cron, a terminal multiplexer started elsewhere): XDG_RUNTIME_DIR is
    // unset, but the login's runtime folder and its user bus are there.
    {"LoginFolderOnly", nullptr, nullptr, SessionBus::InRuntimeDir, false, false, kUsedHome, {}},
    {"GnomeWayland", "GNOME", "wayland", SessionBus::Given, true, true, kUsedGtkHome,
     {{"XDG_SESSION_DESKTOP", "gnome"}, {"DESKTOP_SESSION", "gnome"}, {"GDMSESSION", "gnome"}}},
    {"KdeX11", "KDE", "x11", SessionBus::Given, true, false, kUsedHome,
     {{"XDG_SESSION_DESKTOP", "KDE"}, {"DESKTOP_SESSION", "plasma"}, {"KDE_FULL_SESSION", "true"},
      {"KDE_SESSION_VERSION", "5"}}},
    {"XfceX11", "XFCE", "x11", SessionBus::Given, true, false, kUsedGtkHome,
     {{"XDG_SESSION_DESKTOP", "xfce"}, {"DESKTOP_SESSION", "xfce"}}},
    // A new account's first session: no GTK program has run yet, so GTK's
    // folders are not there for the taking.
    {"XfceNewAccount", "XFCE", "x11", SessionBus::Given, true, false, {".config"},
     {{"XDG_SESSION_DESKTOP", "xfce"}, {"DESKTOP_SESSION", "xfce"}}},
};

// Run by sh in the mount namespace: $1 the login folder or "", then the
// program and its arguments.
const char* const kInNamespace =
    "mount -t tmpfs -o mode=0755 rollbild-test /run/user || exit 97\n"
    "if [ -n \"$1\" ]; then\n"
    "  login=/run/user/$(id -u)\n"
    "  mkdir -m 0700 \"$login\" && mount --bind \"$1\" \"$login\" || exit 97\n"
    "fi\n"
    "shift\n"
    "exec \"$@\"\n";

}  // namespace

QProcessEnvironment CleanEnvironment()
{
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const QString& name : outer.keys())
        if (testenvironment::IsKeptVariable(name.toStdString()))
            env.insert(name, outer.value(name));
    return env;
}

void EndsWithTheHarness(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

std::vector<char*> EnvironmentBlock(const QProcessEnvironment& env, std::vector<std::string>& strings)
{
    strings.clear();
    for (const QString& entry : env.toStringList())
        strings.push_back(entry.toStdString());
    std::vector<char*> block;
    for (std::string& s : strings)
        block.push_back(s.data());
    block.push_back(nullptr);
    return block;
}

std::span<const DesktopKind> EmulatedDesktops() { return kDesktops; }

const DesktopKind* EmulatedDesktopNamed(const std::string& name)
{
    for (const DesktopKind& kind : kDesktops)
        if (name == kind.Name)
            return &kind;
    return nullptr;
}

void PrintTo(const DesktopKind& kind, std::ostream* os) { *os << kind.Name; }

DesktopSession::DesktopSession(const DesktopKind& kind) : FKind(kind) {}

DesktopSession::~DesktopSession()
{
    // The bus's own services end with it.
    if (FBus && FBus->state() != QProcess::NotRunning) {
        FBus->terminate();
        if (!FBus->waitForFinished(5000)) {
            FBus->kill();
            FBus->waitForFinished(5000);
        }
    }
}

std::optional<std::string> DesktopSession::Start(const std::string& screen, bool windowManager)
{
    if (!FRoot.isValid())
        return "no folder for the session";
    QDir root(FRoot.path());
    root.mkpath("home");
    for (const char* folder : FKind.HomeFolders)
        root.mkpath(QStringLiteral("home/") + folder);
    root.mkpath("tmp");
    // The runtime folder: the one XDG_RUNTIME_DIR names, or the login's
    // that the program finds without it (see Program).
    if (FKind.RuntimeDir || FKind.Bus == SessionBus::InRuntimeDir) {
        root.mkpath("runtime");
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    FDisplay = std::make_unique<VirtualDisplay>();
    if (auto why = FDisplay->Start(screen, DisplayAuditLog().toStdString()))
        return "no virtual display: " + *why;
    if (windowManager) {
        Desktop desktop(FDisplay->Name());
        if (!desktop.Connected())
            return "the virtual display refused the harness";
        FWindowManager = std::make_unique<WindowManager>();
        if (auto why = FWindowManager->Start(FDisplay->Name(), desktop))
            return "no window manager: " + *why;
    }
    if (FKind.Compositor) {
        FCompositor = std::make_unique<Compositor>();
        // With the test seat where it was built: a user's mouse and keyboard.
        const QString seat = QFileInfo::exists(ROLLBILD_TEST_SEAT) ? QStringLiteral(ROLLBILD_TEST_SEAT) : QString();
        if (auto why = FCompositor->Start(RuntimeDir(), seat))
            return "no compositor: " + *why;
    }
    if (FKind.Bus != SessionBus::Absent) {
        if (auto why = StartBus(Environment()))
            return *why;
        StartAccessibilityBus();
    }
    return std::nullopt;
}

std::optional<std::string> DesktopSession::StartBus(const QProcessEnvironment& env)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        return "dbus-daemon is not installed (Debian package dbus-daemon)";
    const QString socket = QDir(FRoot.filePath("runtime")).filePath("bus");
    // The bus's own services (the accessibility bus among them) run in the
    // session's environment, as a session's bus starts them.
    FBus = std::make_unique<QProcess>();
    FBus->setProcessEnvironment(env);
    FBus->setWorkingDirectory(Home());
    FBus->setStandardOutputFile(QProcess::nullDevice());
    FBus->setStandardErrorFile(QProcess::nullDevice());
    EndsWithTheHarness(*FBus);
    FBus->start(daemon, {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
    if (!FBus->waitForStarted(30000))
        return "cannot start dbus-daemon";
    const auto deadline = Clock::now() + kStartBound;
    while (!QFileInfo(socket).exists()) {
        if (Clock::now() > deadline)
            return "the session bus never opened its socket";
        std::this_thread::sleep_for(20ms);
    }
    FBusAddress = "unix:path=" + socket;
    return std::nullopt;
}

// Every desktop session starts the assistive-technology bus and its
// registry as it logs in (the first toolkit that asks would start them
// otherwise, and they would run on after it). Where at-spi2-core is not
// installed, nothing starts.
void DesktopSession::StartAccessibilityBus()
{
    const QString send = QStandardPaths::findExecutable("dbus-send");
    if (send.isEmpty())
        return;
    auto call = [&](const QString& bus, const QString& destination, const QString& path, const QString& method) {
        QProcess ask;
        ask.setProcessEnvironment(Environment());
        ask.start(send, {bus, "--print-reply", "--dest=" + destination, path, method});
        ask.waitForFinished(30000);
        return QString::fromUtf8(ask.readAllStandardOutput());
    };
    const QString reply = call("--bus=" + FBusAddress, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress");
    const int quote = reply.indexOf('"');
    if (quote < 0)
        return;
    const QString address = reply.mid(quote + 1, reply.indexOf('"', quote + 1) - quote - 1);
    call("--bus=" + address, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
         "org.freedesktop.DBus.Peer.Ping");
}

const std::string& DesktopSession::DisplayName() const
{
    static const std::string none;
    return FDisplay ? FDisplay->Name() : none;
}

QString DesktopSession::Home() const { return FRoot.filePath("home"); }

QString DesktopSession::RuntimeDir() const { return FKind.RuntimeDir ? FRoot.filePath("runtime") : QString(); }

QString DesktopSession::LoginFolder() const
{
    return !FKind.RuntimeDir && FKind.Bus == SessionBus::InRuntimeDir ? FRoot.filePath("runtime") : QString();
}

// A private mount namespace (in a user namespace of the same user where the
// harness is no administrator): a fresh /run/user, with the login folder
// bound in as /run/user/<uid> where there is one, then the program.
QStringList DesktopSession::Command(const QString& program, const QStringList& arguments) const
{
    if (FKind.RuntimeDir)
        return QStringList{program} + arguments;
    QStringList command = {"unshare", "--mount", "--propagation", "private"};
    if (getuid() != 0)
        command << "--map-current-user";
    command << "--" << "sh" << "-c" << kInNamespace << "sh" << LoginFolder() << program;
    return command + arguments;
}

std::optional<std::string> DesktopSession::CommandProblem() const
{
    if (FKind.RuntimeDir)
        return std::nullopt;
    if (!QFileInfo(QStringLiteral("/run/user")).isDir())
        return "this machine has no /run/user";
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        return "unshare is not installed (Debian package util-linux)";
    QProcess probe;
    probe.setProcessEnvironment(Environment());
    const QStringList command = Command("true", {});
    probe.start(command.front(), command.mid(1));
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "no private mount namespace here to hide the machine's login folders in (" +
               probe.readAllStandardError().trimmed().toStdString() + ")";
    return std::nullopt;
}

QString DesktopSession::TempDir() const { return FRoot.filePath("tmp"); }

QProcessEnvironment DesktopSession::Environment() const
{
    QProcessEnvironment env = CleanEnvironment();
    env.insert("HOME", Home());
    env.insert("TMPDIR", TempDir());
    env.insert("DISPLAY", QString::fromStdString(DisplayName()));
    if (FKind.RuntimeDir)
        env.insert("XDG_RUNTIME_DIR", RuntimeDir());
    if (FKind.Compositor && FCompositor)
        FCompositor->AddClientEnvironment(env);
    if (FKind.Bus == SessionBus::Given && !FBusAddress.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", FBusAddress);
    if (FKind.CurrentDesktop)
        env.insert("XDG_CURRENT_DESKTOP", FKind.CurrentDesktop);
    if (FKind.SessionType)
        env.insert("XDG_SESSION_TYPE", FKind.SessionType);
    for (const auto& [name, value] : FKind.Variables)
        env.insert(name, value);
    return env;
}

std::set<long> DesktopSession::Processes() const
{
    std::set<long> found;
    const QByteArray marker = "HOME=" + Home().toLocal8Bit();
    const QDir proc("/proc");
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number)
            continue;
        QFile environ(proc.filePath(entry + "/environ"));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // A process that has ended but is not yet reaped has no environment.
        for (const QByteArray& variable : environ.readAll().split('\0'))
            if (variable == marker) {
                found.insert(pid);
                break;
            }
    }
    return found;
}

std::set<std::string> EverythingBelow(const QString& root)
{
    std::set<std::string> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    return found;
}

}  // namespace realprogram
