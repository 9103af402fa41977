// SPDX-License-Identifier: GPL-3.0-or-later

#include "SaverFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Last: Xlib's macros break Qt headers.
#include "RollbildOnX11.h"

namespace realprogram {

namespace {

// Why there is no mount namespace of the test's own, or "" once there is.
// Entered before main, while the process has one thread. Only root sets up
// other users, so only root needs one.
std::string EnterMountNamespace()
{
    // Without root no other users can be made, so the mount namespace is not tried and the reason
    // is returned at once.
    if (::geteuid() != 0)
        return "not root";
    // strerror(errno) is read right after the failing call, before another call can overwrite
    // errno.
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace for root: ") + std::strerror(errno);
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    // An empty reason marks success; AsRoot() tests exactly that emptiness.
    return "";
}

// Set during static initialization, so the namespace is decided once, before any test runs;
// NoOtherUsers() hands out this value.
const std::string gNoMount = EnterMountNamespace();

// The made-up users reach the folder through every folder above it.
QString TestFolderTemplate()
{
    // QTemporaryDir replaces the XXXXXX with unique characters, so runs do not collide.
    return (gNoMount.empty() ? QString("/tmp") : QDir::tempPath()) + "/rollbild-saver-XXXXXX";
}

}  // namespace

const QByteArray SaverTest::kOld("an older file, to keep byte for byte\n");

// The temporary folder is made when the fixture is built, so SetUp only has to check that it
// exists.
SaverTest::SaverTest() : dir(TestFolderTemplate()) {}
SaverTest::~SaverTest() = default;

const std::string& SaverTest::NoOtherUsers() { return gNoMount; }

void SaverTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    if (!AsRoot()) {
        // The canonical path resolves symbolic links, so Path() and Entries() name the folder the
        // way it resolves on disk.
        folder = QFileInfo(dir.path()).canonicalFilePath();
    } else {
        // The made-up users reach the folder: the way to it is open.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString disk = QFileInfo(dir.path()).canonicalFilePath() + "/disk";
        ASSERT_TRUE(QDir().mkpath(disk));
        const std::string type = Filesystem();
        // The filesystem type also serves as the mount's source name; only tmpfs gets a size limit
        // of 512 MB.
        ASSERT_EQ(::mount(type.c_str(), QFile::encodeName(disk).constData(), type.c_str(), MS_NOSUID | MS_NODEV,
                          type == "tmpfs" ? "size=512m,mode=0755" : "mode=0755"),
                  0)
            << type << ": " << std::strerror(errno);
        // Set only after the mount succeeded, so TearDown unmounts only what was really mounted.
        mounted = true;
        folder = disk + "/bilder";
        runtime = disk + "/runtime";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(runtime));
        // The saver owns the folder it saves into, with "users" as its group.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kSaver, kUsers), 0);
    }
    // The display and window manager come after the folder, so a skip still leaves a mounted
    // folder for TearDown to undo.
    if (auto why = display.Start())
        GTEST_SKIP() << "no virtual display: " << *why;
    Desktop desktop(display.Name());
    ASSERT_TRUE(desktop.Connected());
    if (auto why = manager.Start(display.Name(), desktop))
        GTEST_SKIP() << "no window manager: " << *why;
}

void SaverTest::TearDown()
{
    // The X user is dropped before the program, ending the test's connection before the Program
    // object goes.
    user.reset();
    program.reset();
    if (mounted)
        ::umount2(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), MNT_DETACH);
}

void SaverTest::StartProgram(bool asRoot, mode_t umask)
{
    if (AsRoot() && !asRoot)
        program.emplace(display.Name(), folder, ProgramUser{kSaver, {kUsers, kPhotos}, umask, runtime});
    else
        program.emplace(display.Name(), QStringList{}, folder);
    ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
    pid = program->Process().processId();
    user = std::make_unique<RollbildOnX11>(display.Name(), pid);
    ASSERT_TRUE(user->Connected());
    ASSERT_TRUE(user->SeesTheFirstPicture()) << "the window or its first picture never showed";
}

std::optional<std::string> SaverTest::Save(const std::string& name)
{
    if (auto why = user->SaveAs(name))
        return why;
    if (!user->WaitsForTheUser())
        return "the program did not settle after the save";
    // Only the main window may be shown; a second top-level window means a message box appeared.
    if (user->X().ShownTopLevelWindows() != 1)
        return "a message showed after saving " + name;
    return std::nullopt;
}

std::optional<std::string> SaverTest::SaveFailing(const std::string& name)
{
    if (auto why = user->SaveAs(name))
        return why;
    if (auto why = user->AnswerMessageBox())
        return *why + " after saving " + name;
    return std::nullopt;
}

bool SaverTest::ProgramRunning()
{
    return program && program->Process().state() == QProcess::Running && user->WaitsForTheUser();
}

bool SaverTest::AsTheSaver(const QStringList& command)
{
    QStringList line = command;
    if (AsRoot())
        line = QStringList{"setpriv", "--reuid=" + QString::number(kSaver), "--regid=" + QString::number(kUsers),
                           "--groups=" + QString::number(kUsers) + "," + QString::number(kPhotos), "--"} + command;
    // QProcess::execute returns the exit code, or a negative value when the command cannot start
    // or crashes; only 0 counts.
    return QProcess::execute(line.front(), line.mid(1)) == 0;
}

QByteArray SaverTest::Read(const std::string& name) const
{
    QFile file(Path(name));
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SaverTest::WriteOld(const std::string& name)
{
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(kOld), kOld.size());
    file.close();
    if (AsRoot()) {
        // The older file is given to the saver, as if the saver had written it.
        ASSERT_EQ(::chown(QFile::encodeName(Path(name)).constData(), kSaver, kUsers), 0);
    }
}

QStringList SaverTest::Entries() const
{
    // Hidden and system entries are listed too, so any leftover file counts.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace realprogram
