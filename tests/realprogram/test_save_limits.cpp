// SPDX-License-Identifier: GPL-3.0-or-later
// The real program at the limits of the system (SaverFixture.h): a
// file-size limit below the file's size, for every format; the longest
// names saved over again; targets that are no regular files.

#include "SaverFixture.h"

#include <QImage>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Bounds.h"

namespace {

using namespace realprogram;

class SaveLimitsTest : public SaverTest {};

}  // namespace

// Under a file-size limit (prlimit --fsize) of half the file, a write past
// it would end the program with SIGXFSZ; it must end in the message with
// the old file kept, and the program goes on with its picture. The hard
// limit stays unlimited, so the saver lifts the limit again.
TEST_F(SaveLimitsTest, FileSizeLimitBelowTheFileEndsInTheMessageForEveryFormat)
{
    StartProgram();
    ASSERT_EQ(Save("vorher.png"), std::nullopt);
    const QByteArray before = Read("vorher.png");
    for (const char* extension : {"png", "xpm", "bmp", "jpg", "tif", "svg", "ppm"}) {
        SCOPED_TRACE(extension);
        const std::string whole = std::string("ganz.") + extension;
        const std::string name = std::string("bild.") + extension;
        ASSERT_EQ(Save(whole), std::nullopt) << "saved without a limit";
        const qint64 size = Read(whole).size();
        ASSERT_GT(size, 2 * kOld.size());
        WriteOld(name);
        const QStringList entries = Entries();

        // The saver limits the running program, as it would at a prompt.
        const QString limited = QString::number(size / 2) + ":";
        ASSERT_TRUE(AsTheSaver({"prlimit", "--pid", QString::number(Pid()), "--fsize=" + limited}));
        const std::optional<std::string> why = SaveFailing(name);
        const bool running = program->Process().state() == QProcess::Running;
        if (running) {
            ASSERT_TRUE(AsTheSaver({"prlimit", "--pid", QString::number(Pid()), "--fsize=unlimited:"}));
        }
        ASSERT_TRUE(running) << "the program ended, exit status " << program->Process().exitCode();
        EXPECT_EQ(why, std::nullopt);
        EXPECT_EQ(Read(name), kOld) << "the old file changed";
        EXPECT_EQ(Entries(), entries) << "a file left beside the target";
    }
    ASSERT_EQ(Save("nachher.png"), std::nullopt);
    EXPECT_TRUE(QImage::fromData(Read("nachher.png")) == QImage::fromData(before)) << "the picture changed";
}

// A name of 250 bytes, near the 255 a folder holds: saved, and saved over.
TEST_F(SaveLimitsTest, ALongNameIsSavedTwice)
{
    StartProgram();
    const std::string name = std::string(246, 'b') + ".png";
    ASSERT_EQ(name.size(), 250u);
    ASSERT_EQ(Save(name), std::nullopt);
    const QByteArray first = Read(name);
    ASSERT_FALSE(QImage::fromData(first).isNull()) << "no picture saved";
    WriteOld(name);
    ASSERT_EQ(Save(name), std::nullopt);
    EXPECT_EQ(Read(name), first) << "not saved over";
    EXPECT_EQ(Entries(), QStringList{QString::fromStdString(name)});
}

namespace {

enum class Target { Fifo, DeviceNode, LinkToADeviceNode };

const char* NameOf(Target target)
{
    switch (target) {
    case Target::Fifo: return "Fifo";
    case Target::DeviceNode: return "DeviceNode";
    case Target::LinkToADeviceNode: return "LinkToADeviceNode";
    }
    return "";
}

void PrintTo(Target target, std::ostream* out) { *out << NameOf(target); }

class SaveTargetTest : public SaverTest, public ::testing::WithParamInterface<Target> {};

}  // namespace

// A FIFO (as the saver) and a device node (as root, what /dev/null is),
// and a link to one: the message, and the target as it was.
TEST_P(SaveTargetTest, NotARegularFileEndsInTheMessageAndIsLeftAsItIs)
{
    const bool device = GetParam() != Target::Fifo;
    if (device && !AsRoot())
        GTEST_SKIP() << "only root makes a device node and saves as root: " << NoOtherUsers();
    const std::string target = "ziel.png";
    const QByteArray path = QFile::encodeName(Path(target));
    if (device) {
        ASSERT_EQ(::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    } else {
        ASSERT_EQ(::mkfifo(path.constData(), 0666), 0) << std::strerror(errno);
        if (AsRoot()) {
            ASSERT_EQ(::chown(path.constData(), kSaver, kUsers), 0);
        }
    }
    std::string name = target;
    if (GetParam() == Target::LinkToADeviceNode) {
        name = "bild.png";
        ASSERT_EQ(::symlink(target.c_str(), QFile::encodeName(Path(name)).constData()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(path.constData(), &before), 0);
    const QStringList entries = Entries();

    StartProgram(device);
    EXPECT_EQ(SaveFailing(name), std::nullopt);
    struct stat after {};
    ASSERT_EQ(::lstat(path.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(Entries(), entries);
    EXPECT_TRUE(ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTargetTest,
                         ::testing::Values(Target::Fifo, Target::DeviceNode, Target::LinkToADeviceNode),
                         [](const auto& info) { return std::string(NameOf(info.param)); });
