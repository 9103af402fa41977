// SPDX-License-Identifier: GPL-3.0-or-later

#include "Compositor.h"
#include "Bounds.h"
#include "EmulatedDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace realprogram {

// Asks weston to end (terminate() sends SIGTERM) and gives it 5 s, then kills it and waits 5 s
// more, so no compositor outlives the object even when it ignores the request.
Compositor::~Compositor()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
}

std::optional<std::string> Compositor::Start(const QString& runtimeDir, const QString& seatModule, int width,
                                             int height)
{
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty())
        return "weston is not installed (Debian package weston)";
    if (!FOwnFolder.isValid())
        return "no folder for weston";
    FRuntimeDir = runtimeDir;
    // Without a folder from the caller, a runtime folder inside its own temporary one, owner-only
    // (0700) as the XDG base directory rules ask of XDG_RUNTIME_DIR.
    if (FRuntimeDir.isEmpty()) {
        FRuntimeDir = FOwnFolder.filePath("runtime");
        QDir().mkpath(FRuntimeDir);
        QFile::setPermissions(FRuntimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString config = FOwnFolder.filePath("weston.ini");
    {
        QFile ini(config);
        if (!ini.open(QIODevice::WriteOnly))
            return "cannot write weston's configuration";
        // No idle timeout, no panel and no screen lock, so the output shows only the clients'
        // windows for as long as a test runs.
        ini.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n");
    }
    QProcessEnvironment env = CleanEnvironment();
    env.insert("HOME", FOwnFolder.path());
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir);
    // The seat module reads this variable and makes a named pipe at that path; Send writes to the
    // same path.
    if (!seatModule.isEmpty())
        env.insert("ROLLBILD_TEST_SEAT_INPUT", FOwnFolder.filePath("input"));
    FProcess.setProcessEnvironment(env);
    FProcess.setWorkingDirectory(FOwnFolder.path());
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.setStandardErrorFile(QProcess::nullDevice());
    // The headless backend with pixman's software renderer needs no GPU; --debug turns on the
    // debug protocols that weston-screenshooter in Screenshot relies on.
    QStringList args = {"--backend=headless-backend.so", "--use-pixman",
                        QStringLiteral("--width=%1").arg(width), QStringLiteral("--height=%1").arg(height),
                        "--socket=" + SocketName(), "--config=" + config, "--debug",
                        "--log=" + FOwnFolder.filePath("weston.log")};
    if (!seatModule.isEmpty())
        args << "--modules=" + seatModule;
    EndsWithTheHarness(FProcess);
    FProcess.start(weston, args);
    if (!FProcess.waitForStarted(30000))
        return "cannot start weston";
    // Returns only once the socket file exists, polling every 50 ms up to kStartBound; an early
    // end or a timeout returns weston's log as the reason.
    const QString socket = QDir(FRuntimeDir).filePath(SocketName());
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (QFileInfo(socket).exists())
            return std::nullopt;
        if (FProcess.state() == QProcess::NotRunning)
            return "weston ended at once:\n" + Log();
        std::this_thread::sleep_for(50ms);
    }
    return "weston never opened its socket:\n" + Log();
}

// The two Wayland variables are always set; the rest happens only when LSAN_OPTIONS names a
// suppressions file. E.g. suppressions=/a.supp:report_objects=1 captures /a.supp (the match stops
// at the colon between options), merges it with the Wayland suppressions into lsan.supp and keeps
// report_objects=1 beside the new path.
void Compositor::AddClientEnvironment(QProcessEnvironment& env) const
{
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir);
    env.insert("WAYLAND_DISPLAY", SocketName());
    const QString options = env.value("LSAN_OPTIONS");
    const QRegularExpressionMatch named = QRegularExpression("suppressions=([^:]*)").match(options);
    if (!named.hasMatch())
        return;
    // Qt's Wayland platform starts EGL for the window's decorations; on a
    // machine without a GPU Mesa draws with llvmpipe, whose one-time set-up
    // keeps a block that Mesa then unloads with its driver before the leak
    // check runs, so no suppression can name it. softpipe, Mesa's other
    // software driver, has no such set-up; nothing of the program is drawn
    // through EGL.
    env.insert("GALLIUM_DRIVER", "softpipe");
    const QString merged = FOwnFolder.filePath("lsan.supp");
    QFile first(named.captured(1)), second(ROLLBILD_WAYLAND_SUPPRESSIONS), out(merged);
    // If any file cannot be opened, LSAN_OPTIONS stays as it was, though GALLIUM_DRIVER is already
    // set.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return;
    out.write(first.readAll() + "\n" + second.readAll());
    env.insert("LSAN_OPTIONS", QString(options).replace(named.captured(0), "suppressions=" + merged));
}

// An empty string when the log is missing or unreadable.
std::string Compositor::Log() const
{
    QFile log(FOwnFolder.filePath("weston.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

// Runs weston-screenshooter as a client with a fresh temporary folder as its working folder, so
// the only PNG there is the one it wrote. Null when it does not end within 30 s, fails, or writes
// none.
QImage Compositor::Screenshot() const
{
    QTemporaryDir dir;
    QProcess shooter;
    QProcessEnvironment env = CleanEnvironment();
    AddClientEnvironment(env);
    shooter.setProcessEnvironment(env);
    shooter.setWorkingDirectory(dir.path());
    shooter.start("weston-screenshooter", {});
    if (!shooter.waitForFinished(30000) || shooter.exitCode() != 0)
        return {};
    const QStringList shots = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.front())).convertToFormat(QImage::Format_RGB32);
}

// Opens the pipe for each write and closes it again; open does not block, since the seat module
// keeps the pipe open for reading and writing. Without a seat there is no pipe and the input is
// dropped.
void Compositor::Send(const std::string& lines)
{
    const int fd = open(FOwnFolder.filePath("input").toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, lines.data(), lines.size());
    (void)written;
    close(fd);
}

// Click(10, 20) sends "move 10 20" and, 50 ms later, "button 272 1" and "button 272 0": a press
// and a release at that point.
void Compositor::Click(int x, int y)
{
    constexpr int kLeftButton = 272;  // BTN_LEFT
    Send("move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    std::this_thread::sleep_for(50ms);  // the client takes the pointer's entry first
    Send("button " + std::to_string(kLeftButton) + " 1\nbutton " + std::to_string(kLeftButton) + " 0\n");
}

// All lines go in one write so they arrive in order: PressKey(kKeyA, true) sends key 29 1, key 30
// 1, key 30 0, key 29 0.
void Compositor::PressKey(int code, bool control)
{
    constexpr int kControl = 29;  // KEY_LEFTCTRL
    std::string lines;
    if (control)
        lines += "key " + std::to_string(kControl) + " 1\n";
    lines += "key " + std::to_string(code) + " 1\nkey " + std::to_string(code) + " 0\n";
    if (control)
        lines += "key " + std::to_string(kControl) + " 0\n";
    Send(lines);
}

// Characters in none of the rows, such as capitals or spaces, are skipped without a key.
void Compositor::Type(const std::string& text)
{
    // Linux key codes of a US keyboard's rows.
    static const char* const kRows[] = {"1234567890-", "qwertyuiop", "asdfghjkl", "zxcvbnm,./"};
    static const int kFirstCode[] = {2, 16, 30, 44};
    constexpr int kShift = 42;  // KEY_LEFTSHIFT
    std::string lines;
    for (char c : text) {
        // '_' is the shifted '-', so it is sent as that key with Shift held around it.
        const bool shifted = c == '_';
        const char key = shifted ? '-' : c;
        for (int row = 0; row < 4; ++row)
            if (const char* at = std::strchr(kRows[row], key)) {
                // The row's first code plus the position in the row: 'q' gives 16 + 0 = 16, and
                // 'm' in "zxcvbnm,./" gives 44 + 6 = 50.
                const std::string code = std::to_string(kFirstCode[row] + (at - kRows[row]));
                if (shifted)
                    lines += "key " + std::to_string(kShift) + " 1\n";
                lines += "key " + code + " 1\nkey " + code + " 0\n";
                if (shifted)
                    lines += "key " + std::to_string(kShift) + " 0\n";
                break;
            }
    }
    Send(lines);
}

}  // namespace realprogram
