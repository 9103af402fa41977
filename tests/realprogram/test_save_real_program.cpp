// SPDX-License-Identifier: GPL-3.0-or-later
// Saves of a 4K picture by the real program on a virtual screen (Xvfb with
// openbox), its buttons clicked and its dialog typed into through XTest:
// killed in the middle of a long save, and a save that runs short of
// memory under an address-space limit set on the running program.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Bounds.h"
#include "Program.h"
#include "VirtualDisplay.h"
// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace {

using namespace realprogram;

const QByteArray kOld("an older file, to keep byte for byte\n");

// A line of /proc/PID/status in kB, such as "VmSize:"; -1 where missing.
long StatusKb(long pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// The size of the largest file the process has open in the folder, -1
// when it has none open there; an unnamed file shows as the folder's
// path, a "#" and its inode.
qint64 OpenFileInFolder(long pid, const QString& folder)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const QByteArray prefix = QFile::encodeName(folder) + "/";
    qint64 largest = -1;
    for (const QString& fd : QDir(QString::fromStdString(fds)).entryList(QDir::AllEntries | QDir::System)) {
        const std::string link = fds + "/" + fd.toStdString();
        char target[4096];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        struct stat file {};
        if (length <= 0 || !QByteArray(target, length).startsWith(prefix) || ::stat(link.c_str(), &file) != 0)
            continue;
        largest = std::max<qint64>(largest, file.st_size);
    }
    return largest;
}

class RealProgramSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = display.Start("3840x2160x24"))
            GTEST_SKIP() << "no virtual display: " << *why;
        ASSERT_TRUE(dir.isValid());
        folder = QFileInfo(dir.path()).canonicalFilePath();
        {
            Desktop desktop(display.Name());
            ASSERT_TRUE(desktop.Connected());
            if (auto why = manager.Start(display.Name(), desktop))
                GTEST_SKIP() << "no window manager: " << *why;
        }
        // The program runs in the test's folder, where its dialog opens, so
        // that a bare file name is typed.
        program.emplace(display.Name(), QStringList{}, folder);
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        pid = program->Process().processId();
        user.emplace(display.Name(), pid);
        ASSERT_TRUE(user->Connected());
        ASSERT_TRUE(user->SeesTheFirstPicture()) << "the window or its first picture never showed";
        desktop = &user->X();
        window = user->MainWindow();
    }

    bool WaitForWindows(int count)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (desktop->ShownTopLevelWindows() != count) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Clicks "Grafik speichern", types the name into the dialog and
    // presses Return; false when the dialog never showed.
    bool StartSave(const QString& name)
    {
        user->Click(&MainWindow::saveButton);  // "Grafik speichern"
        if (!WaitForWindows(2) || !WaitUntilIdle(pid))
            return false;
        desktop->Type(name.toStdString());
        WaitUntilIdle(pid);  // the dialog's completion of the name settles
        desktop->PressKey(XK_Return);
        return true;
    }

    // A whole save: the file once the dialog has gone and the program waits
    // for the user again.
    QByteArray Save(const QString& name)
    {
        if (!StartSave(name) || !WaitForWindows(1) || !WaitUntilIdle(pid))
            return {};
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteOld(const QString& name)
    {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kOld), kOld.size());
    }

    QByteArray Read(const QString& name)
    {
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList Entries() { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    VirtualDisplay display;
    QTemporaryDir dir;
    QString folder;
    WindowManager manager;
    std::optional<Program> program;
    std::optional<RollbildOnX11> user;
    Desktop* desktop = nullptr;  // the user's X client
    long pid = 0;
    Window window = 0;
};

}  // namespace

// Killed while it writes a 4K picture as XPM (56 MB of text, seconds of
// work): the old file keeps every byte and nothing is left beside it, as
// the save file is unnamed until it is whole.
TEST_F(RealProgramSaveTest, KilledInTheMiddleOfALongSaveLeavesTheOldFileAndNothingElse)
{
    WriteOld("bild.xpm");
    ASSERT_TRUE(StartSave("bild.xpm"));
    // In the middle: the file being written holds a few MB.
    const auto deadline = Clock::now() + kStartBound;
    qint64 written = -1;
    while ((written = OpenFileInFolder(pid, folder)) < (4 << 20) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(written, 4 << 20) << "no save under way";
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(program->Process().waitForFinished(kExitBoundMs));

    EXPECT_EQ(Read("bild.xpm"), kOld) << "the old file changed";
    EXPECT_EQ(Entries(), QStringList{"bild.xpm"}) << "a file left beside the target";
}

// Short of memory: the running program may map only 16 MB more than it
// holds, so the save's own allocations fail: a format beyond the table
// (PPM) is encoded in memory as a whole, 88 MB on a 4K screen, to be read
// back before it is written. (The table's formats stream row by row: a 4K
// XPM needs less than 2 MB and saves under this limit.) The save ends in
// the message, the old file keeps every byte, and with the limit lifted
// the program goes on with its picture as it was.
TEST_F(RealProgramSaveTest, SaveShortOfMemoryEndsInTheMessageAndTheProgramGoesOn)
{
#if ROLLBILD_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory takes no address-space limit";
#endif
    const QByteArray before = Save("vorher.png");
    ASSERT_FALSE(before.isEmpty()) << "the first save failed";
    WriteOld("bild.ppm");
    const QStringList entries = Entries();

    struct rlimit unlimited {}, tight {};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_AS, nullptr, &unlimited), 0);
    tight = unlimited;
    tight.rlim_cur = static_cast<rlim_t>(StatusKb(pid, "VmSize:") + 16 * 1024) * 1024;
    ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &tight, nullptr), 0);
    const bool started = StartSave("bild.ppm");
    // The limit holds until the save has ended and the program waits.
    const bool ended = started && WaitUntilIdle(pid);
    ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &unlimited, nullptr), 0);
    ASSERT_TRUE(started) << "the save did not start";
    ASSERT_TRUE(ended) << "the save did not end";
    // The message box has the program's name for its title, as the window.
    const bool messageShown = desktop->WaitForWindow("Rollbild", window) != 0 && WaitUntilIdle(pid);
    EXPECT_TRUE(messageShown) << "no message";
    EXPECT_EQ(Read("bild.ppm"), kOld) << "the old file changed";
    EXPECT_EQ(Entries(), entries) << "a file left beside the target";
    EXPECT_EQ(program->Process().state(), QProcess::Running);

    desktop->PressKey(XK_Return);  // the message closed
    ASSERT_TRUE(WaitForWindows(1));
    const QByteArray after = Save("nachher.png");
    ASSERT_FALSE(after.isEmpty()) << "no save after the failed one";
    EXPECT_TRUE(QImage::fromData(after) == QImage::fromData(before)) << "the picture changed";
}
