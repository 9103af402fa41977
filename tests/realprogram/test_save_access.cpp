// SPDX-License-Identifier: GPL-3.0-or-later
// Who may read a picture that the real program saves over (SaverFixture.h):
// the new file has the old one's mode, POSIX ACL and user extended
// attributes; its group where the saver is a member of it, and where not,
// no group permissions; its owner where the saver may keep it (root). A
// new name takes the saver's umask. Judged as users see it: who of a few
// made-up users may open the file, before and after, and by getfacl,
// getfattr and the file's status.

#include "SaverFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace realprogram;

constexpr uid_t kBob = 2001;

// The made-up users who try to read the file, by name.
struct Reader {
    const char* Name;
    uid_t Uid;
    std::vector<gid_t> Groups;  // the first the primary one
};

const Reader kReaders[] = {
    {"saver", kSaver, {kUsers, kPhotos}}, {"bob", kBob, {2001}},       {"carol", 2002, {kUsers}},
    {"dave", 2003, {kPhotos}},            {"erin", 2004, {kOthers}},   {"frank", 2005, {2005}},
};

// Who of the readers may open the file for reading, by name.
std::string Readers(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    std::string readers;
    for (const Reader& reader : kReaders) {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool changed = ::setgroups(reader.Groups.size(), reader.Groups.data()) == 0 &&
                                 ::setresgid(reader.Groups[0], reader.Groups[0], reader.Groups[0]) == 0 &&
                                 ::setresuid(reader.Uid, reader.Uid, reader.Uid) == 0;
            _exit(!changed ? 2 : ::open(file.constData(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
            return "cannot try as " + std::string(reader.Name);
        if (WEXITSTATUS(status) != 0)
            continue;
        if (!readers.empty())
            readers += ' ';
        readers += reader.Name;
    }
    return readers;
}

// A tool's standard output, its lines that are not comments, trimmed.
std::string ToolLines(const QString& tool, const QStringList& arguments, bool sorted = false)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return tool.toStdString() + " did not run";
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#'))
            lines << line.trimmed();
    if (sorted)
        lines.sort();
    return lines.join('\n').toStdString();
}

std::string Acl(const QString& path)
{
    return ToolLines("getfacl", {"--omit-header", "--numeric", "--absolute-names", path});
}

std::string UserAttributes(const QString& path)
{
    return ToolLines("getfattr", {"--dump", "--absolute-names", "--match=^user\\.", path}, true);
}

const char* const kAttributes = "user.xdg.comment=\"Rosette\"\nuser.xdg.origin.url=\"https://example.org/rosette\"";

struct AccessCase {
    const char* Name;
    const char* Filesystem;  // tmpfs, or ramfs, which has no ACLs nor extended attributes
    // The old file: its owner, group, mode and the entries setfacl adds to
    // its ACL; no old file where Mode is 0.
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    const char* AclEntries;
    const char* ReadersBefore;
    bool SavedAsRoot;
    mode_t Umask;
    // The new file.
    uid_t NewOwner;
    gid_t NewGroup;
    mode_t NewMode;
    const char* NewAcl;  // as getfacl shows it
    const char* ReadersAfter;
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.Name; }

class SaveAccessTest : public SaverTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    const char* Filesystem() const override { return GetParam().Filesystem; }
    bool HasAttributes() const { return std::string(GetParam().Filesystem) == "tmpfs"; }
};

}  // namespace

TEST_P(SaveAccessTest, TheNewFileHasTheOldOnesAccess)
{
    const AccessCase& c = GetParam();
    if (!AsRoot())
        GTEST_SKIP() << "the made-up users and groups need root (CI runs as root): " << NoOtherUsers();
    const QString path = Path("bild.png");
    if (c.Mode != 0) {
        WriteOld("bild.png");
        const QByteArray file = QFile::encodeName(path);
        ASSERT_EQ(::chown(file.constData(), c.Owner, c.Group), 0);
        ASSERT_EQ(::chmod(file.constData(), c.Mode), 0);
        if (*c.AclEntries) {
            ASSERT_EQ(QProcess::execute("setfacl", {"-m", c.AclEntries, path}), 0);
        }
        if (HasAttributes()) {
            ASSERT_EQ(QProcess::execute("setfattr", {"-n", "user.xdg.comment", "-v", "Rosette", path}), 0);
            ASSERT_EQ(
                QProcess::execute("setfattr", {"-n", "user.xdg.origin.url", "-v", "https://example.org/rosette", path}),
                0);
            ASSERT_EQ(UserAttributes(path), kAttributes);
        }
    }
    ASSERT_EQ(Readers(path), c.ReadersBefore);

    StartProgram(c.SavedAsRoot, c.Umask);
    ASSERT_EQ(Save("bild.png"), std::nullopt);
    EXPECT_FALSE(QImage(path).isNull()) << "no picture saved";
    struct stat saved {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &saved), 0);
    EXPECT_EQ(saved.st_uid, c.NewOwner);
    EXPECT_EQ(saved.st_gid, c.NewGroup);
    EXPECT_EQ(saved.st_mode & 07777, c.NewMode) << std::oct << (saved.st_mode & 07777);
    EXPECT_EQ(Acl(path), c.NewAcl);
    EXPECT_EQ(UserAttributes(path), c.Mode != 0 && HasAttributes() ? kAttributes : "");
    EXPECT_EQ(Readers(path), c.ReadersAfter);
    EXPECT_EQ(Entries(), QStringList{"bild.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAccessTest,
    ::testing::Values(
        // Other users may read, the file's group may not.
        AccessCase{"ModeKept", "tmpfs", kSaver, kUsers, 0604, "", "saver bob dave erin frank", false, 022,
                   kSaver, kUsers, 0604, "user::rw-\ngroup::---\nother::r--", "saver bob dave erin frank"},
        // A private picture shared with bob.
        AccessCase{"AclGrantsOneUser", "tmpfs", kSaver, kUsers, 0600, "u:2001:r", "saver bob", false, 022,
                   kSaver, kUsers, 0640, "user::rw-\nuser:2001:r--\ngroup::---\nmask::r--\nother::---", "saver bob"},
        // A picture everyone may read but bob.
        AccessCase{"AclDeniesOneUser", "tmpfs", kSaver, kUsers, 0644, "u:2001:-", "saver carol dave erin frank", false,
                   022, kSaver, kUsers, 0644, "user::rw-\nuser:2001:---\ngroup::r--\nmask::r--\nother::r--",
                   "saver carol dave erin frank"},
        // Of "photos", which the saver is a member of, whose primary
        // group is "users".
        AccessCase{"GroupOfTheSaver", "tmpfs", kSaver, kPhotos, 0640, "", "saver dave", false, 022,
                   kSaver, kPhotos, 0640, "user::rw-\ngroup::r--\nother::---", "saver dave"},
        // Of "others", which the saver is not a member of: the new file's
        // group ("users") gets nothing, and the members of "others" lose
        // their access.
        AccessCase{"GroupNotTheSavers", "tmpfs", kSaver, kOthers, 0640, "", "saver erin", false, 022,
                   kSaver, kUsers, 0600, "user::rw-\ngroup::---\nother::---", "saver"},
        // The same with named entries, which keep their rights.
        AccessCase{"GroupNotTheSaversWithAcl", "tmpfs", kSaver, kOthers, 0640, "u:2001:r,g:2100:r",
                   "saver bob dave erin", false, 022, kSaver, kUsers, 0640,
                   "user::rw-\nuser:2001:r--\ngroup::---\ngroup:2100:r--\nmask::r--\nother::---", "saver bob dave"},
        // Bob's picture that the saver may write (as one of "users"): the
        // saver cannot give the new file to bob and owns it.
        AccessCase{"OwnerNotTheSaver", "tmpfs", kBob, kUsers, 0664, "", "saver bob carol dave erin frank", false, 022,
                   kSaver, kUsers, 0664, "user::rw-\ngroup::rw-\nother::r--", "saver bob carol dave erin frank"},
        // Saved by root, bob's picture stays his.
        AccessCase{"RootKeepsTheOwner", "tmpfs", kBob, kPhotos, 0640, "", "saver bob dave", true, 022,
                   kBob, kPhotos, 0640, "user::rw-\ngroup::r--\nother::---", "saver bob dave"},
        // A new name: the saver's umask, its primary group.
        AccessCase{"NewFileTakesTheUmask", "tmpfs", 0, 0, 0, "", "", false, 027,
                   kSaver, kUsers, 0640, "user::rw-\ngroup::r--\nother::---", "saver carol"},
        // Where the filesystem has neither ACLs nor extended attributes,
        // the permission bits are kept, and the group as above.
        AccessCase{"ModeKeptWithoutAcls", "ramfs", kSaver, kPhotos, 0604, "", "saver bob carol erin frank", false, 022,
                   kSaver, kPhotos, 0604, "user::rw-\ngroup::---\nother::r--", "saver bob carol erin frank"},
        AccessCase{"GroupNotTheSaversWithoutAcls", "ramfs", kSaver, kOthers, 0640, "", "saver erin", false, 022,
                   kSaver, kUsers, 0600, "user::rw-\ngroup::---\nother::---", "saver"}),
    [](const auto& info) { return std::string(info.param.Name); });
