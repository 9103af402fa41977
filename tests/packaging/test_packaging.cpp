// SPDX-License-Identifier: GPL-3.0-or-later

// What a user's desktop gets from Rollbild: the files an install puts in
// place, the Debian package, and the desktop entry, AppStream metadata,
// manual pages and package as Debian's own tools see them; the program's
// hardening, and a package that the same sources give byte for byte.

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

ToolRun RunTool(const QString& program, const QStringList& arguments, Channels channels = Channels::Merged,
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
QProcessEnvironment PlainEnvironment()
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

std::string Shown(const ToolRun& run) { return run.Output.toStdString(); }

// Skips the test, saying which Debian package brings the tool, when a tool
// is missing.
#define REQUIRE_TOOL(tool, package)                                                              \
    do {                                                                                         \
        if (QStandardPaths::findExecutable(tool).isEmpty())                                      \
            GTEST_SKIP() << tool " is not installed (Debian package " package ")";               \
    } while (false)

std::vector<std::string> FilesBelow(const QString& root)
{
    std::vector<std::string> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(root).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expects each file below root to be its source: as it is, or compressed as
// Debian wants it, by gzip at its best, with neither the file's name nor a
// time in the header, so that the same text always gives the same bytes.
void ExpectCopiesOfTheirSources(const QString& root, const std::vector<CopiedFile>& copies)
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
ToolRun Install(const QTemporaryDir& prefix, Strip strip = Strip::No)
{
    QStringList arguments = {"--install", ROLLBILD_BUILD_DIR, "--prefix", prefix.path()};
    if (strip == Strip::Yes)
        arguments << "--strip";
    return RunTool(ROLLBILD_CMAKE, arguments);
}

// Packs the build in buildDir into out, as `make package` does; the
// package's path, or nothing where cpack failed (its output in run).
std::optional<QString> Pack(const QString& buildDir, const QString& out, const QProcessEnvironment& environment,
                            ToolRun& run)
{
    run = RunTool(ROLLBILD_CPACK, {"-G", "DEB", "--config", buildDir + "/CPackConfig.cmake", "-B", out},
                  Channels::Merged, environment);
    const QStringList debs = QDir(out).entryList({"rollbild_*.deb"}, QDir::Files);
    if (run.ExitCode != 0 || debs.size() != 1)
        return std::nullopt;
    return QDir(out).filePath(debs.front());
}

QProcessEnvironment EnvironmentWithSourcesTime(const std::optional<qint64>& epoch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("SOURCE_DATE_EPOCH");
    if (epoch)
        environment.insert("SOURCE_DATE_EPOCH", QString::number(*epoch));
    return environment;
}

// The time of the sources, as a package build takes it: the last commit's,
// or where the sources are no git checkout, the changelog's newest entry's.
std::optional<qint64> SourcesTime()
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
std::vector<ArMember> ArMembers(const QByteArray& bytes)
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
QStringList TarEntries(const QString& deb)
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
std::map<std::string, std::string> ControlFields(const QString& text)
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
std::vector<std::string> DependedPackages(const std::string& depends)
{
    std::vector<std::string> names;
    for (const QString& item : QString::fromStdString(depends).split(',', Qt::SkipEmptyParts)) {
        const QString name = item.trimmed().section(' ', 0, 0).section('|', 0, 0);
        names.push_back(name.toStdString());
    }
    return names;
}

}  // namespace

TEST(DesktopEntryTest, PassesDesktopFileValidateWithoutAWord)
{
    REQUIRE_TOOL("desktop-file-validate", "desktop-file-utils");
    const ToolRun run = RunTool("desktop-file-validate", {kDesktopEntry});
    ASSERT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, 0) << Shown(run);
    EXPECT_TRUE(run.Output.trimmed().isEmpty()) << "warnings or hints:\n" << Shown(run);
}

TEST(MetainfoTest, PassesAppstreamcliValidate)
{
    REQUIRE_TOOL("appstreamcli", "appstream");
    const ToolRun run = RunTool("appstreamcli", {"validate", "--no-net", kMetainfo});
    ASSERT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, 0) << Shown(run);
}

// An install into an empty prefix puts exactly the listed files in place:
// the program, its desktop entry, its icon as SVG and at every usual size,
// and its AppStream metadata, all named by the application's id; its manual
// pages, English and German.
TEST(InstallTest, PutsExactlyTheListedFilesInPlace)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolRun run = Install(prefix);
    ASSERT_TRUE(run.Started);
    ASSERT_EQ(run.ExitCode, 0) << Shown(run);

    EXPECT_EQ(FilesBelow(prefix.path()), kInstalledFiles);
    EXPECT_TRUE(QFileInfo(prefix.filePath("bin/rollbild")).isExecutable());
    // Only system libraries: no search path of its own (Debian forbids one).
    if (!QStandardPaths::findExecutable("readelf").isEmpty()) {
        const ToolRun dynamic = RunTool("readelf", {"-d", prefix.filePath("bin/rollbild")});
        EXPECT_EQ(dynamic.ExitCode, 0) << Shown(dynamic);
        EXPECT_FALSE(dynamic.Output.contains("RUNPATH") || dynamic.Output.contains("RPATH")) << Shown(dynamic);
    }
    EXPECT_EQ(Contents(prefix.filePath("share/applications/" + kId + ".desktop")), Contents(kDesktopEntry));
    EXPECT_EQ(Contents(prefix.filePath("share/metainfo/" + kId + ".metainfo.xml")), Contents(kMetainfo));

    // Each PNG has the size its folder names and is not empty.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + ".png"));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.width(), size);
        EXPECT_EQ(icon.height(), size);
        EXPECT_GT(icon.pixelColor(size / 2, size / 8).alpha(), 0) << "the background is drawn";
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "the corners stay clear";
    }
    // The SVG is well-formed and square.
    QFile svg(prefix.filePath("share/icons/hicolor/scalable/apps/" + kId + ".svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.attributes().value("viewBox"), QLatin1String("0 0 256 256"));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    ExpectCopiesOfTheirSources(prefix.path(), kManualPageFiles);

    // The metainfo's launchable, the desktop entry and the icon agree.
    if (!QStandardPaths::findExecutable("appstreamcli").isEmpty()) {
        const ToolRun tree = RunTool("appstreamcli", {"validate-tree", "--no-net", prefix.path()});
        EXPECT_EQ(tree.ExitCode, 0) << Shown(tree);
    }
}

// The manual pages, English and German, with the sections each has.
struct ManualPage {
    const char* Installed;
    std::vector<std::string> Sections;
};
const ManualPage kManualPages[] = {
    {"share/man/man1/rollbild.1.gz",
     {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS"}},
    {"share/man/de/man1/rollbild.1.gz",
     {"BEZEICHNUNG", "ÜBERSICHT", "BESCHREIBUNG", "OPTIONEN", "DATEIEN", "UMGEBUNGSVARIABLEN", "EXIT-STATUS"}},
};

// Each installed manual page reads through man without a word from groff,
// with every warning on, as lintian reads it; it has the sections of its
// language, the German ones translating the English; and its whatis entry,
// what apropos and whatis show, names the program with a summary.
TEST(ManualPageTest, EachPageReadsCleanlyWithItsSections)
{
    REQUIRE_TOOL("man", "man-db");
    REQUIRE_TOOL("lexgrog", "man-db");
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolRun install = Install(prefix);
    ASSERT_EQ(install.ExitCode, 0) << Shown(install);

    const QRegularExpression heading(QStringLiteral("^\\p{Lu}[\\p{Lu} -]*$"));
    for (const ManualPage& page : kManualPages) {
        SCOPED_TRACE(page.Installed);
        const QString path = prefix.filePath(page.Installed);
        const ToolRun shown =
            RunTool("man", {"--warnings", "-E", "UTF-8", "-l", path}, Channels::Separate, PlainEnvironment());
        ASSERT_TRUE(shown.Started);
        EXPECT_EQ(shown.ExitCode, 0) << shown.Errors.toStdString();
        EXPECT_TRUE(shown.Errors.trimmed().isEmpty()) << "groff says:\n" << shown.Errors.toStdString();
        std::vector<std::string> sections;
        for (const QString& line : shown.Output.split('\n')) {
            if (heading.match(line).hasMatch())
                sections.push_back(line.toStdString());
        }
        EXPECT_EQ(sections, page.Sections) << shown.Output.toStdString();

        const ToolRun whatis = RunTool("lexgrog", {path}, Channels::Separate, PlainEnvironment());
        EXPECT_EQ(whatis.ExitCode, 0) << "no whatis entry: " << whatis.Errors.toStdString();
        EXPECT_TRUE(whatis.Output.contains(QRegularExpression(": \"rollbild - \\S.*\"$")))
            << whatis.Output.toStdString();
    }
}

// cpack first brings the build tree up to date (its preinstall step, as
// `make package` does), so this runs on a built tree, as `make test` leaves it.
//
// The Debian package holds the installed files under /usr, with its
// copyright file, changelog and lintian's overrides; it depends on what
// dpkg-shlibdeps found in the binary, on Qt's TIFF plugin and on Qt's
// translations, recommends Qt's Wayland plugin, and names its maintainer,
// section and description; its version is the project's, the first Debian
// revision of it. Every time in it, of the archives and of
// each file and folder, is the time of the sources (the last commit's), not
// that of the build or of packing. Lintian, Debian's package checker, finds
// no error, no warning and no note in it (among them those on hardening
// and stripping), even when it was packed under a umask that lets the group
// write.
TEST(PackageTest, HoldsTheFilesFieldsAndTimesAndPassesLintian)
{
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ToolRun pack;
    std::optional<QString> packed;
    {
        const Umask groupWritable(0002);
        packed = Pack(ROLLBILD_BUILD_DIR, out.path(), EnvironmentWithSourcesTime(std::nullopt), pack);
    }
    ASSERT_TRUE(pack.Started);
    ASSERT_TRUE(packed) << Shown(pack);
    const QString deb = *packed;

    const ToolRun list = RunTool("dpkg-deb", {"-c", deb});
    ASSERT_EQ(list.ExitCode, 0) << Shown(list);
    std::vector<std::string> files;
    for (const QString& line : list.Output.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('-'))
            continue;  // folders
        files.push_back(line.section(' ', -1).toStdString());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (const auto* list : {&kInstalledFiles, &kPackageOnlyFiles}) {
        for (const std::string& f : *list)
            expected.push_back("./usr/" + f);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    const ToolRun extract = RunTool("dpkg-deb", {"-x", deb, unpacked.path()});
    ASSERT_EQ(extract.ExitCode, 0) << Shown(extract);
    ExpectCopiesOfTheirSources(unpacked.filePath("usr"), kPackageOnlyCopies);

    const ToolRun info = RunTool("dpkg-deb", {"-f", deb});
    ASSERT_EQ(info.ExitCode, 0) << Shown(info);
    std::map<std::string, std::string> fields = ControlFields(info.Output);
    const ToolRun arch = RunTool("dpkg", {"--print-architecture"});
    EXPECT_EQ(fields["Package"], "rollbild");
    EXPECT_EQ(fields["Version"], ROLLBILD_VERSION "-1");
    EXPECT_EQ(fields["Architecture"], arch.Output.trimmed().toStdString());
    EXPECT_TRUE(QString::fromStdString(fields["Maintainer"]).contains(QRegularExpression("^.+ <.+@.+>$")))
        << fields["Maintainer"];
    EXPECT_EQ(fields["Section"], "graphics");
    const QString description = QString::fromStdString(fields["Description"]);
    EXPECT_TRUE(description.startsWith("draws rolling-circle curves")) << fields["Description"];
    EXPECT_TRUE(description.contains("\n ")) << "no long description";
    for (const QString& line : description.split('\n'))
        EXPECT_LE(line.size(), 80) << "a control file's lines stay within 80 columns: " << line.toStdString();

    const std::vector<std::string> depends = DependedPackages(fields["Depends"]);
    for (const char* needed : {"qt6-image-formats-plugins", "qt6-translations-l10n", "libqt6widgets6", "libqt6gui6",
                               "libqt6core6", "libspng0", "libjpeg62-turbo", "libtiff6", "libc6",
                               "libstdc++6"}) {
        EXPECT_EQ(std::count(depends.begin(), depends.end(), needed), 1)
            << needed << " missing from Depends: " << fields["Depends"];
    }
    EXPECT_EQ(DependedPackages(fields["Recommends"]), std::vector<std::string>{"qt6-wayland"});

    const std::optional<qint64> sourcesTime = SourcesTime();
    ASSERT_TRUE(sourcesTime) << "neither git nor the changelog gives the time of the sources";
    const std::vector<ArMember> members = ArMembers(Contents(deb));
    ASSERT_EQ(members.size(), 3u);
    for (const ArMember& member : members)
        EXPECT_EQ(member.Time, *sourcesTime) << member.Name;
    const QString stamp = QDateTime::fromSecsSinceEpoch(*sourcesTime, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss");
    const QStringList entries = TarEntries(deb);
    EXPECT_GT(entries.size(), 20) << entries.join('\n').toStdString();
    QStringList otherTimes;
    for (const QString& entry : entries) {
        if (!entry.contains(" " + stamp + " "))
            otherTimes.append(entry);
    }
    EXPECT_TRUE(otherTimes.isEmpty()) << "not at " << stamp.toStdString() << ":\n"
                                      << otherTimes.join('\n').toStdString();

    if (QStandardPaths::findExecutable("lintian").isEmpty()) {
        GTEST_SKIP() << "lintian is not installed (Debian package lintian)";
    }
    const ToolRun lintian = RunTool("lintian", {"--display-info", deb});
    ASSERT_TRUE(lintian.Started);
    QStringList faults;
    for (const QString& line : lintian.Output.split('\n')) {
        if (kSanitized && line.contains(" hardening-no-fortify-functions "))
            continue;  // left out of the sanitizer build
        if (line.startsWith("E: ") || line.startsWith("W: ") || line.startsWith("I: "))
            faults.append(line);
    }
    EXPECT_TRUE(faults.isEmpty()) << "lintian's errors, warnings and notes:\n" << faults.join('\n').toStdString();
    EXPECT_EQ(lintian.ExitCode, 0) << Shown(lintian);
}

namespace {

// What Debian's hardening leaves in a program, as readelf shows it. Each row
// reads one view of the program stripped as the package holds it: every
// pattern of Present matches a line of it, and Absent matches none.
struct HardeningMark {
    const char* Name;
    QStringList View;  // readelf's options
    std::vector<const char*> Present;
    const char* Absent;
    bool LeftOutBySanitizers;
};
const HardeningMark kHardeningMarks[] = {
    // Loaded anywhere in memory, as address-space randomisation wants it.
    {"PositionIndependent", {"-hdW"}, {R"(^\s*Type:\s+DYN\b)", R"(\(FLAGS_1\)\s+Flags:.*\bPIE\b)"}, nullptr, false},
    // Every symbol bound at start (-z now), so that the table of them can
    // be read-only from then on (-z relro).
    {"BoundAtStart", {"-dW"}, {R"(\(FLAGS\)\s+.*\bBIND_NOW\b)", R"(\(FLAGS_1\)\s+Flags:.*\bNOW\b)"}, nullptr, false},
    {"ReadOnlyAfterRelocation", {"-lW"}, {R"(^\s*GNU_RELRO\s)"}, nullptr, false},
    // The stack protector's check, and the C library's checked calls.
    {"StackProtector", {"--dyn-syms", "-W"}, {R"(\s__stack_chk_fail@)"}, nullptr, true},
    {"FortifiedCalls", {"--dyn-syms", "-W"}, {R"(\s__(?!stack_chk_)\w+_chk@)"}, nullptr, true},
    // Stripped as Debian's dh_strip does: no symbol table, no debug
    // information, neither the compiler's .comment nor a plain .note.
    {"StrippedAsDebianStrips", {"-SW"}, {R"(\]\s+\.text\s)"},
     R"(\]\s+(\.comment|\.note|\.symtab|\.strtab|\.debug_\w+)\s)", false},
};
void PrintTo(const HardeningMark& mark, std::ostream* out) { *out << mark.Name; }

}  // namespace

class HardeningTest : public testing::TestWithParam<HardeningMark> {};

TEST_P(HardeningTest, ShowsInTheStrippedProgram)
{
    REQUIRE_TOOL("readelf", "binutils");
    const HardeningMark& mark = GetParam();
    if (mark.LeftOutBySanitizers && kSanitized)
        GTEST_SKIP() << "the sanitizer build leaves " << mark.Name << " out";
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolRun install = Install(prefix, Strip::Yes);
    ASSERT_EQ(install.ExitCode, 0) << Shown(install);
    const ToolRun view = RunTool("readelf", mark.View + QStringList{prefix.filePath("bin/rollbild")});
    ASSERT_EQ(view.ExitCode, 0) << Shown(view);
    const QStringList lines = view.Output.split('\n');
    for (const char* pattern : mark.Present) {
        const QRegularExpression present(pattern);
        const auto matches = [&](const QString& line) { return present.match(line).hasMatch(); };
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), matches))
            << "no line matches " << pattern << " in:\n" << Shown(view);
    }
    if (mark.Absent) {
        const QRegularExpression absent(mark.Absent);
        for (const QString& line : lines)
            EXPECT_FALSE(absent.match(line).hasMatch()) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, HardeningTest, testing::ValuesIn(kHardeningMarks),
                         [](const testing::TestParamInfo<HardeningMark>& info) { return info.param.Name; });

namespace {

// Copies the source tree from into to, without git's folder and without
// build trees (any folder holding a CMakeCache.txt). The copies' times are
// the time of copying.
bool CopySources(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (entry.fileName() == ".git" || QFileInfo::exists(entry.filePath() + "/CMakeCache.txt"))
                continue;
            if (!CopySources(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Where two packages differ: their ar members' headers, the entries of
// their archives (names, owners, modes, times, order) and the bytes of the
// files they hold.
std::string Differences(const QString& first, const QString& second)
{
    std::string shown;
    const std::vector<ArMember> a = ArMembers(Contents(first)), b = ArMembers(Contents(second));
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const auto describe = [](const std::vector<ArMember>& members, size_t i) {
            if (i >= members.size())
                return std::string("(none)");
            const ArMember& m = members[i];
            return m.Name + " time " + std::to_string(m.Time) + " owner " + m.Owner + " mode " + m.Mode + " size " +
                   std::to_string(m.Size);
        };
        if (describe(a, i) != describe(b, i))
            shown += "member " + describe(a, i) + " | " + describe(b, i) + "\n";
    }
    const QStringList entriesA = TarEntries(first), entriesB = TarEntries(second);
    for (qsizetype i = 0; i < std::max(entriesA.size(), entriesB.size()); ++i) {
        const QString ea = entriesA.value(i, "(none)"), eb = entriesB.value(i, "(none)");
        if (ea != eb)
            shown += "entry " + ea.toStdString() + " | " + eb.toStdString() + "\n";
    }
    QTemporaryDir ra, rb;
    RunTool("dpkg-deb", {"-R", first, ra.path()});
    RunTool("dpkg-deb", {"-R", second, rb.path()});
    for (const std::string& file : FilesBelow(ra.path())) {
        const QString name = QString::fromStdString(file);
        if (Contents(ra.filePath(name)) != Contents(rb.filePath(name)))
            shown += "bytes of " + file + "\n";
    }
    return shown.empty() ? "no difference found in members, entries or files" : shown;
}

}  // namespace

// Two packages of the same sources are the same bytes though built in
// folders of other names at other times: the second comes from a copy of
// the sources in another folder (so other paths, other file times),
// configured like this build and built anew, and is packed a while after
// the first. Both get one SOURCE_DATE_EPOCH, as one commit gives both.
TEST(ReproducibleTest, AnotherFolderAndALaterTimeGiveTheSamePackage)
{
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
    REQUIRE_TOOL("ar", "binutils");
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer build's package serves the checks only; make package builds the plain one";
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString sources = elsewhere.filePath("rollbild-elsewhere");
    ASSERT_TRUE(CopySources(ROLLBILD_SOURCE_DIR, sources));
    // The build folder lies where this build's does, beside the sources or in them.
    const QString inSources = QDir(ROLLBILD_SOURCE_DIR).relativeFilePath(ROLLBILD_BUILD_DIR);
    const QString build =
        inSources.startsWith("..") ? elsewhere.filePath("build-elsewhere") : QDir(sources).filePath(inSources);
    const QProcessEnvironment environment = EnvironmentWithSourcesTime(1700000000);  // 2023-11-14 22:13:20 UTC

    const ToolRun configure =
        RunTool(ROLLBILD_CMAKE,
                {"-S", sources, "-B", build, "-G", ROLLBILD_GENERATOR, "-DCMAKE_BUILD_TYPE=" ROLLBILD_BUILD_TYPE,
                 "-DCMAKE_CXX_COMPILER=" ROLLBILD_CXX_COMPILER, "-DROLLBILD_PACKAGE_MAINTAINER=" ROLLBILD_MAINTAINER},
                Channels::Merged, environment);
    ASSERT_EQ(configure.ExitCode, 0) << Shown(configure);
    // Two jobs: the two processors the test claims.
    const ToolRun make = RunTool(
        ROLLBILD_CMAKE, {"--build", build, "-j", "2", "--target", "rollbild", "rollbild_icon", "rollbild_compressed"},
        Channels::Merged, environment, 900000);
    const std::string made = Shown(make);
    ASSERT_EQ(make.ExitCode, 0) << made.substr(made.size() > 20000 ? made.size() - 20000 : 0);

    QTemporaryDir outHere, outElsewhere;
    ASSERT_TRUE(outHere.isValid() && outElsewhere.isValid());
    ToolRun packHere, packElsewhere;
    const std::optional<QString> here = Pack(ROLLBILD_BUILD_DIR, outHere.path(), environment, packHere);
    ASSERT_TRUE(here) << Shown(packHere);
    const std::optional<QString> there = Pack(build, outElsewhere.path(), environment, packElsewhere);
    ASSERT_TRUE(there) << Shown(packElsewhere);

    const QByteArray first = Contents(*here), second = Contents(*there);
    ASSERT_FALSE(first.isEmpty());
    const auto sha256 = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    };
    EXPECT_TRUE(first == second) << "sha256 " << sha256(first) << " and " << sha256(second) << "\n"
                                 << Differences(*here, *there);
}
