// SPDX-License-Identifier: GPL-3.0-or-later

// A save replaces nothing but a regular file, or the regular file that a
// symbolic link leads to: a FIFO, a socket or a device node as the target,
// or a link to one, raises and is left as it is, and nothing is added
// beside it. A FIFO is never opened, so the save does not wait for a
// reader. A file the saver may not write stays as well.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include "ChildSave.h"
#include "Graphics.h"
#include "PictureFile.h"

namespace {

enum class Kind { Fifo, Socket, DeviceNode };

struct TargetCase {
    const char* Name;
    Kind What;
    bool ThroughALink;  // the name given is a symbolic link to the target
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.Name; }

class NotARegularFileTest : public ::testing::TestWithParam<TargetCase> {};

}  // namespace

TEST_P(NotARegularFileTest, RaisesAndLeavesItAsItIs)
{
    const TargetCase& c = GetParam();
    if (c.What == Kind::DeviceNode && geteuid() != 0)
        GTEST_SKIP() << "only root makes a device node";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string target = dir.filePath("ziel.png").toStdString();
    int socketFd = -1;
    switch (c.What) {
    case Kind::Fifo:
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0) << std::strerror(errno);
        break;
    case Kind::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(target.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, target.c_str());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        break;
    }
    case Kind::DeviceNode:  // what /dev/null is
        ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        break;
    }
    const std::string name = c.ThroughALink ? dir.filePath("bild.png").toStdString() : target;
    if (c.ThroughALink) {
        ASSERT_EQ(::symlink("ziel.png", name.c_str()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList entries = QDir(dir.path()).entryList(all);

    TBitmap picture;
    picture.SetSize(64, 48);
    EXPECT_ANY_THROW(SavePicture(picture, name));

    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(QDir(dir.path()).entryList(all), entries);
    if (c.ThroughALink) {
        EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(name)), QString::fromStdString(target));
    }
    if (socketFd >= 0)
        ::close(socketFd);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, NotARegularFileTest,
    ::testing::Values(TargetCase{"Fifo", Kind::Fifo, false}, TargetCase{"LinkToAFifo", Kind::Fifo, true},
                      TargetCase{"Socket", Kind::Socket, false}, TargetCase{"LinkToASocket", Kind::Socket, true},
                      TargetCase{"DeviceNode", Kind::DeviceNode, false},
                      TargetCase{"LinkToADeviceNode", Kind::DeviceNode, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Through a symbolic link (relative, in a folder of its own) the save
// replaces the regular file the link leads to; the link stays a link.
TEST(SaveTargets, ALinkToAFileStaysAndTheFileIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("bilder"));
    const QString file = dir.filePath("bilder/ziel.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older file\n");
    }
    const QString link = dir.filePath("bild.png");
    ASSERT_EQ(::symlink("bilder/ziel.png", QFile::encodeName(link).constData()), 0);
    TBitmap picture;
    picture.SetSize(64, 48);
    SavePicture(picture, link.toStdString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(file).absoluteFilePath());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("\x89PNG"));
    EXPECT_EQ(QDir(dir.filePath("bilder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"ziel.png"});
}

// A read-only file in a folder the saver may write: the save raises and
// the file keeps every byte. Root may write any file, so the save runs as
// nobody there.
TEST(SaveTargets, AFileTheSaverMayNotWriteStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray path = folder + "/bild.png";
    const QByteArray old("an older file, to keep byte for byte\n");
    {
        QFile f(QString::fromUtf8(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    ASSERT_EQ(::chmod(path.constData(), 0444), 0);
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(folder.constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(path.constData(), kNobody, kNobody), 0);
    }
    const ChildSave saved = SaveInChild(path.toStdString(), [] {
        return geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                                  ::setresuid(kNobody, kNobody, kNobody) == 0);
    });
    ASSERT_NE(saved, ChildSave::NotPrepared) << "cannot save as nobody";
    EXPECT_EQ(saved, ChildSave::Raised) << "saved over a read-only file";
    QFile f(QString::fromUtf8(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"bild.png"});
}
