// SPDX-License-Identifier: GPL-3.0-or-later

// What the program leaves on disk: it keeps nothing between runs and writes
// only the pictures the user saves. The real executable runs in a fresh home
// of its own on a virtual X display with openbox, clicked and typed into
// through XTest, its save dialog and message boxes answered on the keyboard
// as a user answers them.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <set>
#include <string>

// Last: it brings Xlib, whose macros break Qt headers included after it.
#include "RealProgram.h"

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

// Every file and folder below a folder, relative to it.
std::set<std::string> EverythingBelow(const QString& root)
{
    std::set<std::string> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    return found;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        if (auto why = display.Start())
            GTEST_SKIP() << "no virtual display: " << *why;
        desktop.emplace(display.Name());
        ASSERT_TRUE(desktop->Connected());
        // openbox keeps its own files in the test's home, not the program's.
        if (auto why = manager.Start(display.Name(), *desktop))
            GTEST_SKIP() << "no window manager: " << *why;
    }

    // Starts the program in the fresh home and waits for its first picture.
    void StartProgram()
    {
        program.emplace(display.Name(), QStringList{}, home.path());
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        window = desktop->WaitForWindow();
        ASSERT_NE(window, 0u) << "the window never showed";
        ASSERT_FALSE(desktop->SettledPicture(window).empty()) << "the first picture never showed";
    }

    void Click(Spot spot) { desktop->Click(window, spot.x, spot.y); }
    int Height() { return desktop->Attributes(window).height; }

    // Waits for a message box of the program and closes it with Return.
    void AnswerMessageBox()
    {
        const Window box = desktop->WaitForWindow("Rollbild", window);
        ASSERT_NE(box, 0u) << "no message box showed";
        desktop->PressKey(XK_Return);
        ASSERT_TRUE(desktop->WaitForNoWindow("Rollbild", window)) << "the message box stayed open";
    }

    // Runs the save command and types the file name into its dialog over
    // whatever the name field holds, then Return.
    void SaveAs(const std::string& name)
    {
        Click(SaveButton(Height()));
        ASSERT_NE(desktop->WaitForWindow("Speichern unter"), 0u) << "no save dialog showed";
        desktop->PressKey(XK_a, true);  // the whole name field, to type over it
        desktop->Type(name);
        desktop->PressKey(XK_Return);
        ASSERT_TRUE(desktop->WaitForNoWindow("Speichern unter")) << "the save dialog stayed open";
    }

    // Closes the window as a window manager does; the program ends with 0.
    void CloseProgram()
    {
        desktop->RequestClose(window);
        QProcess& p = program->Process();
        ASSERT_TRUE(p.waitForFinished(kExitBoundMs)) << "the program did not end after the window was closed";
        EXPECT_EQ(p.exitCode(), 0);
    }

    QTemporaryDir home;
    VirtualDisplay display;
    std::optional<Desktop> desktop;
    WindowManager manager;
    std::optional<Program> program;
    Window window = 0;
};

}  // namespace

// A whole session: a fast and a live drawing, a copy, two saves and a failed
// one, closing the window. Afterwards the home holds the two pictures and
// nothing else: no settings, no caches, no folders.
TEST_F(HomeTest, ASessionLeavesNothingButTheSavedPictures)
{
    StartProgram();
    const std::vector<unsigned long> first = desktop->SettledPicture(window);
    Click(kEpitrochoid);  // a fast drawing
    ASSERT_TRUE(desktop->WaitForChange(window, first)) << "the epitrochoid was not drawn";
    Click(kFastDrawBox);  // unchecked: drawn again, live
    Click(kClear);
    Click(kStart);        // a live drawing onto the cleared picture
    ASSERT_FALSE(desktop->SettledPicture(window).empty()) << "the live drawing showed nothing";

    Click(CopyButton(Height()));
    AnswerMessageBox();  // "Die Grafik wurde in die Zwischenablage kopiert!"
    SaveAs("bild1.png");
    SaveAs("bild2.bmp");
    SaveAs("bild3.txt");  // a format that cannot be written
    AnswerMessageBox();   // "Konnte Datei nicht speichern!"
    CloseProgram();

    EXPECT_EQ(EverythingBelow(home.path()), (std::set<std::string>{"bild1.png", "bild2.bmp"}));
    EXPECT_FALSE(QImage(home.filePath("bild1.png")).isNull());
    EXPECT_FALSE(QImage(home.filePath("bild2.bmp")).isNull());
}

// The toolkit's settings of an earlier program, naming another folder as the
// dialog's last one: the dialog shows the folder the program runs in, and
// the settings file stays as it was, byte for byte.
TEST_F(HomeTest, ToolkitSettingsLeftByOthersAreNeitherReadNorWritten)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString settingsPath = home.filePath(".config/QtProject.conf");
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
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

    StartProgram();
    // The toolkit takes the last folder from its settings after its first
    // dialog has chosen one: a dialog that is cancelled, then one that saves
    // under a bare name, in the folder it shows.
    Click(SaveButton(Height()));
    ASSERT_NE(desktop->WaitForWindow("Speichern unter"), 0u) << "no save dialog showed";
    desktop->PressKey(XK_Escape);
    ASSERT_TRUE(desktop->WaitForNoWindow("Speichern unter")) << "the save dialog stayed open";
    SaveAs("bild.png");
    CloseProgram();

    EXPECT_EQ(EverythingBelow(elsewhere.path()), std::set<std::string>{}) << "the dialog started in the other folder";
    EXPECT_EQ(EverythingBelow(home.path()), (std::set<std::string>{".config", ".config/QtProject.conf", "bild.png"}));
    EXPECT_EQ(Contents(settingsPath), settings);
}
