// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the packaging tests share: the files an install and the package
// hold, running tools, installing into a prefix, reading ar and tar archives
// and the package's control fields.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kId = QStringLiteral(ROLLBILD_APP_ID);
const QString kDesktopEntry = QStringLiteral(ROLLBILD_SOURCE_DIR "/packaging/" ROLLBILD_APP_ID ".desktop");
const QString kMetainfo = QStringLiteral(ROLLBILD_SOURCE_DIR "/packaging/" ROLLBILD_APP_ID ".metainfo.xml");
const QString kChangelog = QStringLiteral(ROLLBILD_SOURCE_DIR "/packaging/changelog.Debian");

// A sanitizer build leaves _FORTIFY_SOURCE and the stack protector out:
// AddressSanitizer checks the stack and the C library's calls itself.
constexpr bool kSanitized = ROLLBILD_SANITIZED;

// Every file an install puts in place, relative to the prefix.
const std::vector<std::string> kInstalledFiles = {
    "bin/rollbild",
    "share/applications/io.github.rollbild.Rollbild.desktop",
    "share/icons/hicolor/128x128/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/16x16/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/22x22/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/24x24/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/256x256/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/32x32/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/48x48/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/64x64/apps/io.github.rollbild.Rollbild.png",
    "share/icons/hicolor/scalable/apps/io.github.rollbild.Rollbild.svg",
    "share/man/de/man1/rollbild.1.gz",
    "share/man/man1/rollbild.1.gz",
    "share/metainfo/io.github.rollbild.Rollbild.metainfo.xml",
};

// What the Debian package carries beyond an install, below /usr: the
// copyright file, the changelog and lintian's overrides.
const std::vector<std::string> kPackageOnlyFiles = {
    "share/doc/rollbild/changelog.Debian.gz",
    "share/doc/rollbild/copyright",
    "share/lintian/overrides/rollbild",
};

// An installed file that is a file of the source tree, as it is or
// compressed.
struct CopiedFile {
    std::string Installed;
    std::string Source;
    bool Compressed;
};
const std::vector<CopiedFile> kManualPageFiles = {
    {"share/man/man1/rollbild.1.gz", "packaging/rollbild.1", true},
    {"share/man/de/man1/rollbild.1.gz", "packaging/rollbild.de.1", true},
};
const std::vector<CopiedFile> kPackageOnlyCopies = {
    {"share/doc/rollbild/changelog.Debian.gz", "packaging/changelog.Debian", true},
    {"share/doc/rollbild/copyright", "packaging/copyright", false},
    {"share/lintian/overrides/rollbild", "packaging/lintian-overrides", false},
};

struct ToolRun {
    bool Started = false;
    int ExitCode = -1;
    QString Output;  // standard output, with standard error unless the channels are separate
    QString Errors;  // standard error, where the channels are separate
    QByteArray Bytes;  // Output's bytes as they came
};

enum class Channels { Merged, Separate };

inline ToolRun RunTool(const QString& program, const QStringList& arguments, Channels channels = Channels::Merged,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 240000)
{
    QProcess process;
    process.setProcessChannelMode(channels == Channels::Merged ? QProcess::MergedChannels
                                                               : QProcess::SeparateChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    run.Started = process.waitForStarted(30000);
    if (!run.Started)
        return run;
    process.waitForFinished(timeoutMs);
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Bytes = process.readAllStandardOutput();
    run.Output = QString::fromUtf8(run.Bytes);
    if (channels == Channels::Separate)
        run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The environment Debian's checkers run man in: no locale but C.UTF-8, no
// settings of the user's.
inline QProcessEnvironment PlainEnvironment()
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANWIDTH", "80");
    return environment;
}

// Sets the process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : FSaved(::umask(mask)) {}
    ~Umask() { ::umask(FSaved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t FSaved;
};

inline std::string Shown(const ToolRun& run) { return run.Output.toStdString(); }

// Skips the test, saying which Debian package brings the tool, when a tool
// is missing.
#define REQUIRE_TOOL(tool, package)                                                              \
    do {                                                                                         \
        if (QStandardPaths::findExecutable(tool).isEmpty())                                      \
            GTEST_SKIP() << tool " is not installed (Debian package " package ")";               \
    } while (false)

inline std::vector<std::string> FilesBelow(const QString& root)
{
    std::vector<std::string> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(root).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

inline QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expects each file below root to be its source: as it is, or compressed as
// Debian wants it, by gzip at its best, with neither the file's name nor a
// time in the header, so that the same text always gives the same bytes.
inline void ExpectCopiesOfTheirSources(const QString& root, const std::vector<CopiedFile>& copies)
{
    for (const CopiedFile& copy : copies) {
        SCOPED_TRACE(copy.Installed);
        const QString path = QDir(root).filePath(QString::fromStdString(copy.Installed));
        const QByteArray source = Contents(ROLLBILD_SOURCE_DIR "/" + QString::fromStdString(copy.Source));
        ASSERT_FALSE(source.isEmpty());
        if (!copy.Compressed) {
            EXPECT_EQ(Contents(path).toStdString(), source.toStdString());
            continue;
        }
        const QByteArray gz = Contents(path);
        ASSERT_GE(gz.size(), 18);
        EXPECT_EQ(gz.left(3), QByteArray("\x1f\x8b\x08", 3)) << "gzip, deflated";
        EXPECT_EQ(gz[3] & 0x18, 0) << "no file name, no comment";
        EXPECT_EQ(gz.mid(4, 4), QByteArray(4, '\0')) << "no time";
        EXPECT_EQ(gz[8], 2) << "best compression (-9)";
        const ToolRun unpacked = RunTool("gzip", {"-dc", path}, Channels::Separate);
        EXPECT_EQ(unpacked.ExitCode, 0) << unpacked.Errors.toStdString();
        EXPECT_EQ(unpacked.Bytes.toStdString(), source.toStdString());
    }
}

// Installs the build into prefix, as `make install` does, or stripped, as
// the package holds it.
enum class Strip { No, Yes };
inline ToolRun Install(const QTemporaryDir& prefix, Strip strip = Strip::No)
{
    QStringList arguments = {"--install", ROLLBILD_BUILD_DIR, "--prefix", prefix.path()};
    if (strip == Strip::Yes)
        arguments << "--strip";
    return RunTool(ROLLBILD_CMAKE, arguments);
}

// Packs the build in buildDir into out, as `make package` does; the
// package's path, or nothing where cpack failed (its output in run).
inline std::optional<QString> Pack(const QString& buildDir, const QString& out, const QProcessEnvironment& environment,
                            ToolRun& run)
{
    run = RunTool(ROLLBILD_CPACK, {"-G", "DEB", "--config", buildDir + "/CPackConfig.cmake", "-B", out},
                  Channels::Merged, environment);
    const QStringList debs = QDir(out).entryList({"rollbild_*.deb"}, QDir::Files);
    if (run.ExitCode != 0 || debs.size() != 1)
        return std::nullopt;
    return QDir(out).filePath(debs.front());
}

inline QProcessEnvironment EnvironmentWithSourcesTime(const std::optional<qint64>& epoch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("SOURCE_DATE_EPOCH");
    if (epoch)
        environment.insert("SOURCE_DATE_EPOCH", QString::number(*epoch));
    return environment;
}

// The time of the sources, as a package build takes it: the last commit's,
// or where the sources are no git checkout, the changelog's newest entry's.
inline std::optional<qint64> SourcesTime()
{
    if (!QStandardPaths::findExecutable("git").isEmpty()) {
        const ToolRun top = RunTool("git", {"-C", ROLLBILD_SOURCE_DIR, "rev-parse", "--show-toplevel"},
                                    Channels::Separate);
        if (top.ExitCode == 0 &&
            QFileInfo(top.Output.trimmed()).canonicalFilePath() == QFileInfo(ROLLBILD_SOURCE_DIR).canonicalFilePath()) {
            const ToolRun last = RunTool("git", {"-C", ROLLBILD_SOURCE_DIR, "log", "-1", "--format=%ct"});
            bool ok = false;
            const qint64 epoch = last.Output.trimmed().toLongLong(&ok);
            return ok ? std::optional<qint64>(epoch) : std::nullopt;
        }
    }
    const ToolRun entry = RunTool("dpkg-parsechangelog", {"-l", kChangelog, "-S", "Timestamp"});
    bool ok = false;
    const qint64 epoch = entry.Output.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(epoch) : std::nullopt;
}

// One member of an ar archive (a .deb is one), as its header gives it.
struct ArMember {
    std::string Name;
    qint64 Time;
    std::string Owner;  // uid/gid
    std::string Mode;
    qint64 Size;
};

// The members of the ar archive in bytes, by their 60-byte headers; empty
// where the bytes are no ar archive.
inline std::vector<ArMember> ArMembers(const QByteArray& bytes)
{
    std::vector<ArMember> members;
    if (!bytes.startsWith("!<arch>\n"))
        return members;
    qsizetype at = 8;
    while (at + 60 <= bytes.size()) {
        const QByteArray header = bytes.mid(at, 60);
        if (header.mid(58, 2) != "`\n")
            return {};
        ArMember member;
        member.Name = header.mid(0, 16).trimmed().toStdString();
        member.Time = header.mid(16, 12).trimmed().toLongLong();
        member.Owner = (header.mid(28, 6).trimmed() + "/" + header.mid(34, 6).trimmed()).toStdString();
        member.Mode = header.mid(40, 8).trimmed().toStdString();
        member.Size = header.mid(48, 10).trimmed().toLongLong();
        members.push_back(member);
        at += 60 + member.Size + (member.Size % 2);
    }
    return members;
}

// The entries of the package's control and data archives as tar lists them,
// with owner, mode and time to the second in UTC, in the archive's order.
inline QStringList TarEntries(const QString& deb)
{
    QTemporaryDir members;
    QStringList entries;
    if (!members.isValid())
        return entries;
    const QString name = QFileInfo(deb).absoluteFilePath();
    QProcess ar;
    ar.setWorkingDirectory(members.path());
    ar.start("ar", {"x", name});
    if (!ar.waitForFinished(60000) || ar.exitCode() != 0)
        return entries;
    for (const QString& archive : QDir(members.path()).entryList({"*.tar*"}, QDir::Files, QDir::Name)) {
        const ToolRun list =
            RunTool("tar", {"-tvf", members.filePath(archive), "--full-time", "--utc"}, Channels::Separate);
        for (const QString& line : list.Output.split('\n', Qt::SkipEmptyParts))
            entries.append(archive + ": " + line.simplified());
    }
    return entries;
}

// The control fields of a package, by name; a continued field keeps its
// lines.
inline std::map<std::string, std::string> ControlFields(const QString& text)
{
    std::map<std::string, std::string> fields;
    std::string last;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(' ') && !last.empty()) {
            fields[last].append(1, '\n').append(line.toStdString());
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        last = line.left(colon).toStdString();
        fields[last] = line.mid(colon + 1).trimmed().toStdString();
    }
    return fields;
}

// The package names of a Depends field, without versions or alternatives.
inline std::vector<std::string> DependedPackages(const std::string& depends)
{
    std::vector<std::string> names;
    for (const QString& item : QString::fromStdString(depends).split(',', Qt::SkipEmptyParts)) {
        const QString name = item.trimmed().section(' ', 0, 0).section('|', 0, 0);
        names.push_back(name.toStdString());
    }
    return names;
}

}  // namespace
