// SPDX-License-Identifier: GPL-3.0-or-later

// The save file's last steps, each failing for real: in a child process
// whose system calls of one kind fail with an I/O error (a seccomp filter),
// the picture is saved over an existing file. The sync of the data, the
// link and the rename that put the file in place raise an error and leave
// the old file byte for byte and nothing beside it; the sync of the folder
// comes after the rename, raises all the same, and leaves the whole new
// file in place. The same where the filesystem has no unnamed files and
// the save file is a named one beside the target. A save whose new file
// cannot be given the old one's access fails the same way. Killed at the
// rename, the save leaves the old file and the whole new one under its
// short temporary name.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildSave.h"
#include "Graphics.h"
#include "PictureFile.h"

namespace {

// From now on the calls numbered `calls` fail with EIO in this process (or
// meet `action`, such as SECCOMP_RET_KILL_PROCESS); with noUnnamedFiles an
// open of an unnamed file fails as on a filesystem that has none (FAT, for
// one), with EOPNOTSUPP.
bool FailCalls(const std::vector<long>& calls, bool noUnnamedFiles,
               unsigned action = SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA))
{
    constexpr unsigned kUnnamed = 020000000;  // O_TMPFILE's own bit, without O_DIRECTORY
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (noUnnamedFiles) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    }
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FailingCallCase {
    const char* Name;
    std::vector<long> Calls;
    bool OldKept;  // the old file stays; else the whole new file is in place
    bool NoUnnamedFiles = false;  // the save file is a named one beside the target
};

void PrintTo(const FailingCallCase& c, std::ostream* out) { *out << c.Name; }

class FailingCallTest : public ::testing::TestWithParam<FailingCallCase> {};

}  // namespace

TEST_P(FailingCallTest, RaisesAndLeavesTheOldFileOrTheWholeNewOne)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter is written for x86-64";
#endif
    const FailingCallCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap picture;
    picture.SetSize(64, 48);
    picture.Canvas().FillRect(Rect(0, 0, 64, 48));
    const std::string whole = dir.filePath("ganz.png").toStdString();
    SavePicture(picture, whole);
    const QString path = dir.filePath("bild.png");
    const QByteArray old("an older file, to keep byte for byte\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }

    const ChildSave saved =
        SaveInChild(path.toStdString(), [&] { return FailCalls(c.Calls, c.NoUnnamedFiles); }, &picture);
    ASSERT_NE(saved, ChildSave::Killed) << "the child ended by a signal";
    ASSERT_NE(saved, ChildSave::NotPrepared) << "no seccomp filter here";
    EXPECT_EQ(saved, c.Calls.empty() ? ChildSave::Saved : ChildSave::Raised) << "the save's result";
    EXPECT_EQ(ReadAll(path), c.OldKept ? old : ReadAll(dir.filePath("ganz.png")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"bild.png", "ganz.png"}))
        << "a file left beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCallTest,
    ::testing::Values(FailingCallCase{"SyncOfTheData", {SYS_fdatasync, SYS_fsync}, true},
                      FailingCallCase{"Link", {SYS_link, SYS_linkat}, true},
                      FailingCallCase{"Rename", {SYS_rename, SYS_renameat, SYS_renameat2}, true},
                      FailingCallCase{"SyncOfTheFolder", {SYS_fsync}, false},
                      // The ACL and the permission bits (the old file's
                      // are 0644, which the filesystem's ACL holds).
                      FailingCallCase{"AccessOfTheOldFile", {SYS_fsetxattr, SYS_fchmod}, true},
                      FailingCallCase{"SyncOfANamedFile", {SYS_fdatasync, SYS_fsync}, true, true},
                      FailingCallCase{"RenameOfANamedFile", {SYS_rename, SYS_renameat, SYS_renameat2}, true, true},
                      FailingCallCase{"NamedFileSaved", {}, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Killed at the rename, after the whole new file got its temporary name:
// the old file keeps every byte, and the new one is whole under a short
// name beside it, ".rollbild-" and six letters or digits. An unnamed file
// saved under a new name is linked straight to it, with no rename.
TEST(SaveFileKilled, AtTheRenameLeavesTheOldFileAndTheWholeNewOneBesideIt)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter is written for x86-64";
#endif
    for (const bool noUnnamedFiles : {false, true}) {
        SCOPED_TRACE(noUnnamedFiles ? "a named save file" : "an unnamed save file");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TBitmap picture;
        picture.SetSize(64, 48);
        picture.Canvas().FillRect(Rect(0, 0, 64, 48));
        SavePicture(picture, dir.filePath("ganz.png").toStdString());
        const QString path = dir.filePath("bild.png");
        const QByteArray old("an older file, to keep byte for byte\n");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const ChildSave saved = SaveInChild(
            path.toStdString(),
            [&] { return FailCalls({SYS_rename, SYS_renameat, SYS_renameat2}, noUnnamedFiles, SECCOMP_RET_KILL_PROCESS); },
            &picture);
        ASSERT_EQ(saved, ChildSave::Killed) << "the child was not killed";
        EXPECT_EQ(ReadAll(path), old);
        const QStringList left = QDir(dir.path()).entryList({".rollbild-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(left.size(), 1) << left.join(" ").toStdString();
        EXPECT_TRUE(QRegularExpression("^\\.rollbild-[A-Za-z0-9]{6}$").match(left.front()).hasMatch())
            << left.front().toStdString();
        EXPECT_EQ(ReadAll(dir.filePath(left.front())), ReadAll(dir.filePath("ganz.png")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    }
}

// Every name the folder can hold, up to 255 bytes, is saved and saved over
// again, unnamed save file or named: its temporary name is short.
TEST(SaveFileNames, TheLongestNameIsSavedTwice)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter is written for x86-64";
#endif
    for (const bool noUnnamedFiles : {false, true})
        for (const int length : {249, 250, 255}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + (noUnnamedFiles ? "named" : "unnamed"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = QString(length - 4, 'b') + ".png";
            const QString path = dir.filePath(name);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // 0: both saved; 1: the first failed; 2: the second; 3: no filter.
                if (!FailCalls({}, noUnnamedFiles))
                    _exit(3);
                TBitmap picture;
                picture.SetSize(64, 48);
                for (int save = 1; save <= 2; ++save) {
                    picture.Canvas().FillRect(Rect(0, 0, 16 * save, 48));
                    try {
                        SavePicture(picture, path.toStdString());
                    } catch (const std::exception&) {
                        _exit(save);
                    }
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 3) << "no seccomp filter here";
            if (WEXITSTATUS(status) != 0) {
                ADD_FAILURE() << "save " << WEXITSTATUS(status) << " failed";
                continue;
            }
            // The second picture: filled 32 pixels wide.
            const QImage saved(path);
            EXPECT_EQ(saved.pixel(20, 10), saved.pixel(0, 10));
            EXPECT_NE(saved.pixel(20, 10), saved.pixel(40, 10));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{name});
        }
}

// On a filesystem without extended attributes (so without ACLs: FAT, for
// one) the save goes on and keeps the old file's permission bits.
TEST(SaveFileAccess, WithoutExtendedAttributesTheModeIsKept)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter is written for x86-64";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("bild.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older file\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    const std::vector<long> attributeCalls = {SYS_getxattr,  SYS_lgetxattr, SYS_fgetxattr,
                                              SYS_listxattr, SYS_llistxattr, SYS_flistxattr,
                                              SYS_setxattr,  SYS_lsetxattr, SYS_fsetxattr};
    const ChildSave save = SaveInChild(path.toStdString(), [&] {
        return FailCalls(attributeCalls, false, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA));
    });
    ASSERT_NE(save, ChildSave::NotPrepared) << "no seccomp filter here";
    EXPECT_EQ(save, ChildSave::Saved) << "the save failed";
    struct stat saved {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, 0604u);
    EXPECT_FALSE(QImage(path).isNull());
}

TEST(SaveFileKilled, ANewNameHasNoRename)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter is written for x86-64";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("neu.png");
    const ChildSave saved = SaveInChild(path.toStdString(), [] {
        return FailCalls({SYS_rename, SYS_renameat, SYS_renameat2}, false, SECCOMP_RET_KILL_PROCESS);
    });
    ASSERT_NE(saved, ChildSave::Killed) << "killed: the save renamed";
    EXPECT_EQ(saved, ChildSave::Saved);
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"neu.png"});
}
