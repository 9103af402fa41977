// What a user's desktop gets from Rollbild: the files an install puts in
// place, the Debian package, and the desktop entry and AppStream metadata as
// Debian's own validators see them.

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
    "share/metainfo/io.github.rollbild.Rollbild.metainfo.xml",
};

struct ToolRun {
    bool Started = false;
    int ExitCode = -1;
    QString Output;  // standard output and error together
};

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    run.Started = process.waitForStarted(30000);
    if (!run.Started)
        return run;
    process.waitForFinished(240000);
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}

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
// and its AppStream metadata, all named by the application's id.
TEST(InstallTest, PutsExactlyTheListedFilesInPlace)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const ToolRun run = RunTool(ROLLBILD_CMAKE, {"--install", ROLLBILD_BUILD_DIR, "--prefix", prefix.path()});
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

    // The metainfo's launchable, the desktop entry and the icon agree.
    if (!QStandardPaths::findExecutable("appstreamcli").isEmpty()) {
        const ToolRun tree = RunTool("appstreamcli", {"validate-tree", "--no-net", prefix.path()});
        EXPECT_EQ(tree.ExitCode, 0) << Shown(tree);
    }
}

// cpack first brings the build tree up to date (its preinstall step, as
// `make package` does), so this runs on a built tree, as `make test` leaves it.
//
// The Debian package holds the installed files under /usr, depends on what
// dpkg-shlibdeps found in the binary and on Qt's TIFF plugin, and names its
// maintainer, section and description; its version is the metainfo's newest
// release.
TEST(PackageTest, HoldsTheFilesAndTheControlFields)
{
    REQUIRE_TOOL("dpkg-deb", "dpkg");
    REQUIRE_TOOL("dpkg-shlibdeps", "dpkg-dev");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const ToolRun pack = RunTool(ROLLBILD_CPACK, {"-G", "DEB", "--config", ROLLBILD_BUILD_DIR "/CPackConfig.cmake",
                                              "-B", out.path()});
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
    for (const std::string& f : kInstalledFiles)
        expected.push_back("./usr/" + f);
    EXPECT_EQ(files, expected);

    const ToolRun info = RunTool("dpkg-deb", {"-f", deb});
    ASSERT_EQ(info.ExitCode, 0) << Shown(info);
    std::map<std::string, std::string> fields = ControlFields(info.Output);
    const ToolRun arch = RunTool("dpkg", {"--print-architecture"});
    EXPECT_EQ(fields["Package"], "rollbild");
    ASSERT_FALSE(NewestRelease().isEmpty());
    EXPECT_EQ(fields["Version"], NewestRelease().toStdString() + "-1");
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
    for (const char* needed : {"qt6-image-formats-plugins", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libspng0",
                               "libc6", "libstdc++6"}) {
        EXPECT_EQ(std::count(depends.begin(), depends.end(), needed), 1)
            << needed << " missing from Depends: " << fields["Depends"];
    }
}
