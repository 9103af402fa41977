// SPDX-License-Identifier: GPL-3.0-or-later

// Saves onto a real, nearly full filesystem: a small tmpfs that the test
// mounts in a mount namespace of its own (as root; elsewhere in a user
// namespace of its own too, where the kernel allows one), so nothing of it
// is seen outside the test or outlives it. For every encoder, a small
// cleared picture and a large one, over an existing file and as a new
// name: no free space at all, one page short of the file, two pages short,
// a few bytes short. Each must end in the message with the old file whole,
// or no file where there was none, and nothing left beside it. With room
// for exactly the whole file the same save succeeds: the filling is exact.

#include "FailedSaveFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Why the test cannot mount, or "" once the process has a mount namespace
// of its own. Entered before main, while the process has one thread: a
// user namespace takes only a process of one thread.
std::string WriteFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open ") + path + ": " + std::strerror(errno);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    return written ? "" : std::string("cannot write ") + path + ": " + std::strerror(error);
}

std::string EnterMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace for root: ") + std::strerror(errno);
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("the kernel gives no user namespace here: ") + std::strerror(errno);
        for (const auto& [path, text] : {std::pair<const char*, std::string>{"/proc/self/setgroups", "deny"},
                                         {"/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"},
                                         {"/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"}})
            if (auto why = WriteFile(path, text); !why.empty())
                return why;
    }
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return "";
}

const std::string gNoMount = EnterMountNamespace();

constexpr long kPage = 4096;

long PagesFree(const QString& folder)
{
    struct statvfs s{};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return static_cast<long>(s.f_bavail * s.f_frsize / kPage);
}

long PagesOf(qint64 bytes) { return static_cast<long>((bytes + kPage - 1) / kPage); }

struct FullDiskCase {
    const char* Name;
    const char* FileName;
    SavedPicture Picture;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.Name; }

// How much room the filesystem has left for the file, from its size.
struct Room {
    const char* Name;
    qint64 Short;  // bytes short of the whole file; 0: exactly the room it takes; -1: none at all
};

const Room kRooms[] = {{"no free space", -1}, {"one page short", kPage}, {"two pages short", 2 * kPage},
                       {"three bytes short", 3}, {"exactly the room of the file", 0}};

class FullDiskTest : public FailedSaveTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    void SetUp() override
    {
        FailedSaveTest::SetUp();
        if (!gNoMount.empty())
            GTEST_SKIP() << gNoMount;
        disk = dir.filePath("disk");
        ASSERT_TRUE(QDir().mkpath(disk));
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        FailedSaveTest::TearDown();
    }

    // A fresh tmpfs of the given size over the disk folder.
    void Mount(qint64 bytes)
    {
        if (mounted) {
            ASSERT_EQ(::umount2(QFile::encodeName(disk).constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.c_str()),
                  0)
            << std::strerror(errno);
        mounted = true;
    }

    // Fills the filesystem up to `pages` free pages with a file of its own.
    void FillUpTo(long pages)
    {
        const long free = PagesFree(disk);
        ASSERT_GE(free, pages);
        const int fd = ::open(QFile::encodeName(disk + "/" + kFiller).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        if (free > pages) {
            ASSERT_EQ(::posix_fallocate(fd, 0, (free - pages) * kPage), 0);
        }
        ::close(fd);
        ASSERT_EQ(PagesFree(disk), pages);
    }

    static constexpr const char* kFiller = "fuellung";
    QString disk;
    bool mounted = false;
};

}  // namespace

TEST_P(FullDiskTest, EndsInTheMessageAndLosesNothing)
{
    const FullDiskCase& c = GetParam();
    MakePicture(c.Picture);
    // The whole file, saved where there is room, gives the room it takes.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("room")));
    SaveAs(dir.filePath(QString("room/") + c.FileName));
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    const QByteArray whole = ReadAll(dir.filePath(QString("room/") + c.FileName));
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray old(3 * kPage + 100, 'o');  // an old file of four pages
    const WindowState before = StateNow();
    const QString path = disk + "/" + c.FileName;

    for (const bool existing : {true, false})
        for (const Room& room : kRooms) {
            SCOPED_TRACE(std::string(existing ? "over an existing file, " : "as a new name, ") + room.Name + ", " +
                         std::to_string(whole.size()) + " bytes");
            Mount(whole.size() + old.size() + 64 * kPage);
            if (existing)
                WriteAll(path, old);
            const qint64 roomBytes = room.Short < 0 ? 0 : std::max<qint64>(whole.size() - room.Short, 0);
            // A page-sized filesystem holds whole pages: what fits of the room.
            FillUpTo(room.Short == 0 ? PagesOf(whole.size()) : static_cast<long>(roomBytes / kPage));
            QStringList entries{kFiller};
            if (existing)
                entries.prepend(c.FileName);
            entries.sort();
            if (room.Short != 0) {
                ExpectFailedSave(path, existing ? std::optional<QByteArray>(old) : std::nullopt, entries, before);
            } else {
                seam.Messages.clear();
                SaveAs(path);
                EXPECT_TRUE(seam.Messages.empty()) << "the whole file fits, yet: " << seam.Messages.front();
                EXPECT_EQ(ReadAll(path), whole);
                if (!existing) {
                    entries.append(c.FileName);
                    entries.sort();
                }
                EXPECT_EQ(Entries(disk), entries);
            }
            if (HasFailure())
                return;  // one case's report is enough
        }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FullDiskTest,
    ::testing::Values(FullDiskCase{"PngSmall", "bild.png", SavedPicture::SmallCleared},
                      FullDiskCase{"PngLarge", "bild.png", SavedPicture::Large},
                      FullDiskCase{"JpegSmall", "bild.jpg", SavedPicture::SmallCleared},
                      FullDiskCase{"JpegLarge", "bild.jpg", SavedPicture::Large},
                      FullDiskCase{"TiffSmall", "bild.tif", SavedPicture::SmallCleared},
                      FullDiskCase{"TiffLarge", "bild.tif", SavedPicture::Large},
                      FullDiskCase{"BmpSmall", "bild.bmp", SavedPicture::SmallCleared},
                      FullDiskCase{"BmpLarge", "bild.bmp", SavedPicture::Large},
                      FullDiskCase{"XpmSmall", "bild.xpm", SavedPicture::SmallCleared},
                      FullDiskCase{"XpmLarge", "bild.xpm", SavedPicture::Large},
                      FullDiskCase{"SvgSmall", "bild.svg", SavedPicture::SmallCleared},
                      FullDiskCase{"SvgLarge", "bild.svg", SavedPicture::Large},
                      FullDiskCase{"PpmSmall", "bild.ppm", SavedPicture::SmallCleared},
                      FullDiskCase{"PpmLarge", "bild.ppm", SavedPicture::Large}),
    [](const auto& info) { return std::string(info.param.Name); });
