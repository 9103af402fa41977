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

#include "CurvePlace.h"
#include "Compositor.h"
#include "EmulatedDesktop.h"
#include "Bounds.h"
#include "Program.h"
// Last: Xlib's macros break Qt headers.
#include "Desktop.h"

namespace {

using namespace realprogram;

// Where the controls sit in the window, at 96 dpi (the layout's positions).
struct Spot {
    int x, y;
};
constexpr Spot kStart{8 + 150, 159 + 8 + 12};                 // "Start"
constexpr Spot kClear{320 + 150, 159 + 8 + 12};               // "Grafik löschen"
constexpr Spot kEpitrochoid{368 + 40, 24 + 15 + 54};          // the second kind
constexpr Spot kFastDrawBox{1104 + 8, 52 + 9};                // "Schnelles Zeichnen", its box
Spot CopyButton(int windowHeight) { return {320 + 150, windowHeight - 40 + 8 + 12}; }  // "Grafik kopieren"
Spot SaveButton(int windowHeight) { return {632 + 150, windowHeight - 40 + 8 + 12}; }  // "Grafik speichern"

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

// The user at the session's desktop: clicks, keys and what the screen
// shows, on the session's X display or, where the program runs on the
// session's Wayland compositor, through the compositor's test seat.
class User {
public:
    virtual ~User() = default;
    // Waits for the window and its first picture.
    virtual bool SeesTheFirstPicture() = 0;
    // A click at a spot of the window's client area, at 96 dpi.
    virtual void Click(Spot spot) = 0;
    // The height of the window's client area.
    virtual int Height() = 0;
    // Clicks and waits until the settled picture has changed.
    virtual bool ClickAndSeeAChange(Spot spot) = 0;
    // Clicks and waits until a picture with a curve in it has settled.
    virtual bool ClickAndSeeACurveSettle(Spot spot) = 0;
    // Waits for a dialog or message box that an action opened, and for it
    // to go again after keys the user presses.
    virtual bool SeesADialog(const char* title) = 0;
    virtual void PressKey(KeySym key, bool control = false) = 0;
    virtual void Type(const std::string& text) = 0;
    virtual bool SeesTheDialogGo(const char* title) = 0;
    // What the window manager does when the user closes the window.
    virtual void CloseWindow() = 0;
};

class XUser : public User {
public:
    explicit XUser(const std::string& display) : FDesktop(display) {}
    bool SeesTheFirstPicture() override
    {
        FWindow = FDesktop.WaitForWindow();
        return FWindow != 0 && !FDesktop.SettledPicture(FWindow).empty();
    }
    void Click(Spot spot) override { FDesktop.Click(FWindow, spot.x, spot.y); }
    int Height() override { return FDesktop.Attributes(FWindow).height; }
    bool ClickAndSeeAChange(Spot spot) override
    {
        const std::vector<unsigned long> before = FDesktop.SettledPicture(FWindow);
        Click(spot);
        return FDesktop.WaitForChange(FWindow, before);
    }
    bool ClickAndSeeACurveSettle(Spot spot) override
    {
        Click(spot);
        return !FDesktop.SettledPicture(FWindow).empty();
    }
    // The program's message boxes have its title; the save dialog its own.
    bool SeesADialog(const char* title) override
    {
        const Window dialog = FDesktop.WaitForWindow(title, FWindow);
        return dialog != 0 && FDesktop.WaitForKeyboard(dialog);
    }
    void PressKey(KeySym key, bool control) override { FDesktop.PressKey(key, control); }
    void Type(const std::string& text) override { FDesktop.Type(text); }
    bool SeesTheDialogGo(const char* title) override { return FDesktop.WaitForNoWindow(title, FWindow); }
    void CloseWindow() override { FDesktop.RequestClose(FWindow); }

private:
    Desktop FDesktop;
    Window FWindow = 0;
};

// On the compositor the maximised window fills the output, below the
// title bar that Qt draws itself (with the close button at its right end).
class WaylandUser : public User {
public:
    WaylandUser(Compositor& compositor, long pid) : FCompositor(compositor), FPid(pid) {}
    bool SeesTheFirstPicture() override { return Settled(); }
    void Click(Spot spot) override { FCompositor.Click(kClientLeft + spot.x, kClientTop + spot.y); }
    int Height() override { return FOutput.height() - kClientTop - kClientBottom; }
    bool ClickAndSeeAChange(Spot spot) override
    {
        const QImage before = PictureArea(FCompositor.Screenshot());
        Click(spot);
        return Settled() && PictureArea(FCompositor.Screenshot()) != before;
    }
    bool ClickAndSeeACurveSettle(Spot spot) override
    {
        Click(spot);
        return Settled();
    }
    // A dialog shows once the program has opened it and waits for the user.
    bool SeesADialog(const char*) override { return WaitsForTheUser(); }
    void PressKey(KeySym key, bool control) override { FCompositor.PressKey(LinuxKey(key), control); }
    void Type(const std::string& text) override { FCompositor.Type(text); }
    bool SeesTheDialogGo(const char*) override { return WaitsForTheUser(); }
    void CloseWindow() override { FCompositor.Click(FOutput.width() - 16, 15); }

private:
    static constexpr int kClientLeft = 3, kClientTop = 30, kClientBottom = 3;

    static int LinuxKey(KeySym key)
    {
        switch (key) {
        case XK_Return:
            return Compositor::kKeyEnter;
        case XK_Escape:
            return Compositor::kKeyEscape;
        default:
            return Compositor::kKeyA;
        }
    }

    // The window below its top band, whose focused edit blinks its cursor.
    static QImage PictureArea(const QImage& shot)
    {
        return shot.isNull() ? shot : shot.copy(0, kClientTop + 200, shot.width(), shot.height() - kClientTop - 200);
    }

    // The program has done what it was asked. Quiet for less than the half
    // second between two blinks of a text cursor, which costs it a little.
    bool WaitsForTheUser()
    {
        std::this_thread::sleep_for(300ms);  // the action has begun
        return WaitUntilIdle(FPid, 200ms);
    }

    // Two screenshots alike below the top band, with the curve in the
    // view, once the program waits for the user.
    bool Settled()
    {
        QImage last;
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(300ms);
            const QImage shot = FCompositor.Screenshot();
            if (!shot.isNull() && curveplace::CurveAroundTheViewsMiddle(shot) && PictureArea(shot) == last &&
                WaitUntilIdle(FPid, 200ms)) {
                FOutput = shot.rect();
                return true;
            }
            last = PictureArea(shot);
        }
        return false;
    }

    Compositor& FCompositor;
    long FPid;
    QRect FOutput{0, 0, 1600, 1000};
};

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
        if (compositor && QFileInfo::exists(ROLLBILD_WAYLAND_PLUGIN))
            user = std::make_unique<WaylandUser>(*compositor, program->Process().processId());
        else
            user = std::make_unique<XUser>(session.DisplayName());
        ASSERT_TRUE(user->SeesTheFirstPicture()) << "the window or its first picture never showed";
    }

    void Click(Spot spot) { user->Click(spot); }

    // Waits for a message box of the program and closes it with Return.
    void AnswerMessageBox()
    {
        ASSERT_TRUE(user->SeesADialog("Rollbild")) << "no message box showed";
        user->PressKey(XK_Return);
        ASSERT_TRUE(user->SeesTheDialogGo("Rollbild")) << "the message box stayed open";
    }

    // Runs the save command and types the file name into its dialog over
    // whatever the name field holds, then Return.
    void SaveAs(const std::string& name)
    {
        Click(SaveButton(user->Height()));
        ASSERT_TRUE(user->SeesADialog("Speichern unter")) << "no save dialog showed";
        user->PressKey(XK_a, true);  // the whole name field, to type over it
        user->Type(name);
        user->PressKey(XK_Return);
        ASSERT_TRUE(user->SeesTheDialogGo("Speichern unter")) << "the save dialog stayed open";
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
    std::unique_ptr<User> user;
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
    ASSERT_TRUE(user->ClickAndSeeAChange(kEpitrochoid)) << "the epitrochoid was not drawn";  // fast
    Click(kFastDrawBox);  // unchecked: drawn again, live
    Click(kClear);
    ASSERT_TRUE(user->ClickAndSeeACurveSettle(kStart)) << "the live drawing showed nothing";

    Click(CopyButton(user->Height()));
    AnswerMessageBox();  // "Die Grafik wurde in die Zwischenablage kopiert!"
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
    Click(SaveButton(user->Height()));
    ASSERT_TRUE(user->SeesADialog("Speichern unter")) << "no save dialog showed";
    user->PressKey(XK_Escape);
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
