// SPDX-License-Identifier: GPL-3.0-or-later

// What a user's desktop gets from Rollbild: the files an install puts in
// place, the Debian package, and the desktop entry, AppStream metadata,
// manual pages and package as Debian's own tools see them.

#include <gtest/gtest.h>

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
#include <string>
#include <vector>

namespace {

const QString kId = QStringLiteral(ROLLBILD_APP_ID);
const QString kDesktopEntry = QStringLiteral(ROLLBILD_SOURCE_DIR "/packaging/" ROLLBILD_APP_ID ".desktop");
const QString kMetainfo = QStringLiteral(ROLLBILD_SOURCE_DIR "/packaging/" ROLLBILD_APP_ID ".metainfo.xml");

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
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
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
    process.waitForFinished(240000);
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

// Installs the build into prefix, as `make install` does.
ToolRun Install(const QTemporaryDir& prefix)
{
    return RunTool(ROLLBILD_CMAKE, {"--install", ROLLBILD_BUILD_DIR, "--prefix", prefix.path()});
}

// The version of the newest release the metainfo file names (the first one).
QString NewestRelease()
{
    QFile file(kMetainfo);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("release"))
            return xml.attributes().value("version").toString();
    }
    return {};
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
// section and description; its version is the metainfo's newest release and
// the changelog's newest entry. Lintian, Debian's package checker, finds no
// error and no warning in it, even when it was packed under a umask that
// lets the group write.
TEST(PackageTest, HoldsTheFilesAndFieldsAndPassesLintian)
{
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ToolRun pack;
    {
        const Umask groupWritable(0002);
        pack = RunTool(ROLLBILD_CPACK, {"-G", "DEB", "--config", ROLLBILD_BUILD_DIR "/CPackConfig.cmake", "-B",
                                        out.path()});
    }
    ASSERT_TRUE(pack.Started);
    ASSERT_EQ(pack.ExitCode, 0) << Shown(pack);
    const QStringList debs = QDir(out.path()).entryList({"rollbild_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << Shown(pack);
    const QString deb = out.filePath(debs.front());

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
    ASSERT_FALSE(NewestRelease().isEmpty());
    EXPECT_EQ(fields["Version"], NewestRelease().toStdString() + "-1");
    const ToolRun changelog =
        RunTool("dpkg-parsechangelog", {"-l", ROLLBILD_SOURCE_DIR "/packaging/changelog.Debian", "-S", "Version"});
    EXPECT_EQ(changelog.ExitCode, 0) << Shown(changelog);
    EXPECT_EQ(changelog.Output.trimmed().toStdString(), fields["Version"]) << "the changelog's newest entry";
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

    if (QStandardPaths::findExecutable("lintian").isEmpty()) {
        GTEST_SKIP() << "lintian is not installed (Debian package lintian)";
    }
    const ToolRun lintian = RunTool("lintian", {deb});
    ASSERT_TRUE(lintian.Started);
    QStringList faults;
    for (const QString& line : lintian.Output.split('\n')) {
        if (line.startsWith("E: ") || line.startsWith("W: "))
            faults.append(line);
    }
    EXPECT_TRUE(faults.isEmpty()) << "lintian's errors and warnings:\n" << faults.join('\n').toStdString();
    EXPECT_EQ(lintian.ExitCode, 0) << Shown(lintian);
}
