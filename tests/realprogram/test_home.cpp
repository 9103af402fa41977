// SPDX-License-Identifier: GPL-3.0-or-later

// What the program leaves behind, in every desktop session the harness
// emulates: it keeps nothing between runs, writes only the pictures the
// user saves, starts no session bus where none is given, and leaves no
// process running. The real executable runs in the session's home (one with
// the folders a used home has) on a virtual X display with openbox, clicked
// and typed into through XTest, its save dialog and message boxes answered
// on the keyboard as a user answers them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "Bounds.h"
#include "EmulatedDesktop.h"
#include "Program.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process ids of the bus's connections: who uses the session's bus.
std::set<long> BusClients(const QString& bus)
{
    std::set<long> pids;
    auto ask = [&](const QStringList& call) {
        QProcess send;
        send.start("dbus-send", QStringList{"--bus=" + bus, "--print-reply", "--dest=org.freedesktop.DBus",
                                            "/org/freedesktop/DBus"} + call);
        send.waitForFinished(10000);
        return QString::fromUtf8(send.readAllStandardOutput());
    };
    for (const QString& line : ask({"org.freedesktop.DBus.ListNames"}).split('\n')) {
        const QString name = line.trimmed().remove("string ").remove('"');
        if (!name.startsWith(':'))
            continue;
        const QStringList reply =
            ask({"org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name}).split(' ', Qt::SkipEmptyParts);
        if (reply.size() >= 2 && reply.at(reply.size() - 2) == "uint32")
            pids.insert(reply.back().trimmed().toLong());
    }
    return pids;
}

class HomeTest : public ::testing::TestWithParam<DesktopKind> {
protected:
    void SetUp() override
    {
        if (auto why = session.Start())
            GTEST_SKIP() << *why;
        if (auto why = session.CommandProblem())
            GTEST_SKIP() << *why;
        homeBefore = EverythingBelow(session.Home());
        runtimeBefore = EverythingBelow(RuntimeFolder());
        processesBefore = session.Processes();
    }

    // The folder the session's programs use as their runtime folder, where
    // the session has one.
    QString RuntimeFolder() const
    {
        return !session.RuntimeDir().isEmpty() ? session.RuntimeDir() : session.LoginFolder();
    }

    // Starts the program in the session and waits for its first picture.
    // Qt takes the compositor where there is one and its Wayland platform
    // is installed, as on every Wayland desktop.
    void StartProgram()
    {
        program.emplace(session);
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        Compositor* compositor = session.WaylandCompositor();
        const long pid = program->Process().processId();
        if (compositor && QFileInfo::exists(ROLLBILD_WAYLAND_PLUGIN))
            user = std::make_unique<RollbildOnWayland>(*compositor, pid);
        else
            user = std::make_unique<RollbildOnX11>(session.DisplayName(), pid);
        ASSERT_TRUE(user->SeesTheFirstPicture()) << "the window or its first picture never showed";
    }

    void AnswerMessageBox()
    {
        const std::optional<std::string> why = user->AnswerMessageBox();
        ASSERT_FALSE(why) << *why;
    }

    void SaveAs(const std::string& name)
    {
        const std::optional<std::string> why = user->SaveAs(name);
        ASSERT_FALSE(why) << *why;
    }

    // Closes the window as a window manager does; the program ends with 0.
    void CloseProgram()
    {
        user->CloseWindow();
        QProcess& p = program->Process();
        ASSERT_TRUE(p.waitForFinished(kExitBoundMs)) << "the program did not end after the window was closed";
        EXPECT_EQ(p.exitCode(), 0);
    }

    // After the program has ended: nothing written but the pictures named,
    // nothing in the runtime folder or the temporary folder, and no process
    // of the program's still running.
    void ExpectNothingLeftBut(const std::set<std::string>& pictures)
    {
        std::set<std::string> home = homeBefore;
        home.insert(pictures.begin(), pictures.end());
        const std::set<std::string> after = EverythingBelow(session.Home());
        std::string listing;
        for (const std::string& entry : after)
            listing += " " + entry;
        std::printf("the home in %s afterwards:%s\n", GetParam().Name, listing.c_str());
        EXPECT_EQ(after, home);
        EXPECT_EQ(EverythingBelow(RuntimeFolder()), runtimeBefore);
        EXPECT_EQ(EverythingBelow(session.TempDir()), std::set<std::string>{});
        // A bus started for the program would now run on its own.
        std::this_thread::sleep_for(300ms);
        std::set<long> left = session.Processes();
        for (long pid : processesBefore)
            left.erase(pid);
        for (long pid : left) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            command.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "a process the program started still runs: " << pid << " "
                          << command.readAll().replace('\0', ' ').toStdString();
        }
    }

    DesktopSession session{GetParam()};
    std::optional<Program> program;
    std::unique_ptr<RollbildUser> user;
    std::set<std::string> homeBefore, runtimeBefore;
    std::set<long> processesBefore;
};

}  // namespace

// A whole session: a fast and a live drawing, a copy, two saves and a failed
// one, closing the window. Afterwards the home holds the two pictures and
// nothing else: no settings, no caches, no folders.
TEST_P(HomeTest, ASessionLeavesNothingButTheSavedPictures)
{
    StartProgram();
    ASSERT_TRUE(user->ClickAndSeeAChange(user->Kind(1))) << "the epitrochoid was not drawn";  // fast
    user->Click(user->CheckBox(&MainWindow::fastDrawingBox));  // unchecked: drawn again, live
    user->Click(&MainWindow::clearButton);                      // "Grafik löschen"
    ASSERT_TRUE(user->ClickAndSeeACurveSettle(user->Middle(&MainWindow::drawButton))) << "the live drawing showed nothing";

    user->Click(&MainWindow::copyButton);  // "Grafik kopieren"
    AnswerMessageBox();      // "Die Grafik wurde in die Zwischenablage kopiert!"
    SaveAs("bild1.png");
    SaveAs("bild2.bmp");
    SaveAs("bild3.txt");  // a format that cannot be written
    AnswerMessageBox();   // "Konnte Datei nicht speichern!"
    CloseProgram();

    ExpectNothingLeftBut({"bild1.png", "bild2.bmp"});
    const QDir home(session.Home());
    EXPECT_FALSE(QImage(home.filePath("bild1.png")).isNull());
    EXPECT_FALSE(QImage(home.filePath("bild2.bmp")).isNull());
}

// The toolkit's settings of an earlier program, naming another folder as the
// dialog's last one: the dialog shows the folder the program runs in, and
// the settings file stays as it was, byte for byte.
TEST_P(HomeTest, ToolkitSettingsLeftByOthersAreNeitherReadNorWritten)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString settingsPath = QDir(session.Home()).filePath(".config/QtProject.conf");
    const QByteArray settings = "[FileDialog]\n"
                                "history=file://" + elsewhere.path().toUtf8() + "\n"
                                "lastVisited=file://" + elsewhere.path().toUtf8() + "\n"
                                "qtVersion=6.4.2\n"
                                "viewMode=List\n";
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    homeBefore = EverythingBelow(session.Home());

    StartProgram();
    // The toolkit takes the last folder from its settings after its first
    // dialog has chosen one: a dialog that is cancelled, then one that saves
    // under a bare name, in the folder it shows.
    user->Click(&MainWindow::saveButton);
    ASSERT_TRUE(user->SeesADialog("Speichern unter")) << "no save dialog showed";
    user->Press(Key::Escape);
    ASSERT_TRUE(user->SeesTheDialogGo("Speichern unter")) << "the save dialog stayed open";
    SaveAs("bild.png");
    CloseProgram();

    EXPECT_EQ(EverythingBelow(elsewhere.path()), std::set<std::string>{}) << "the dialog started in the other folder";
    ExpectNothingLeftBut({"bild.png"});
    EXPECT_EQ(Contents(settingsPath), settings);
}

// A bus that the session gives (or that the login's runtime folder holds)
// is the program's: it joins it as it starts.
TEST_P(HomeTest, UsesTheSessionsBusWhereThereIsOne)
{
    if (GetParam().Bus == SessionBus::Absent)
        GTEST_SKIP() << "this desktop has no bus";
    StartProgram();
    EXPECT_EQ(BusClients(session.BusAddress()).count(program->Process().processId()), 1u)
        << "the program did not join the session's bus";
    CloseProgram();
}

INSTANTIATE_TEST_SUITE_P(Desktops, HomeTest, ::testing::ValuesIn(EmulatedDesktops()),
                         [](const auto& info) { return std::string(info.param.Name); });
