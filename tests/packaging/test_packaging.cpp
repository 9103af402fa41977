// SPDX-License-Identifier: GPL-3.0-or-later

// What a user's desktop gets from Rollbild: the files an install puts in
// place, the Debian package, and the desktop entry, AppStream metadata,
// manual pages and package as Debian's own tools see them; the program's
// hardening, and a package that the same sources give byte for byte.

#include "PackagingSupport.h"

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
                               "libqt6core6", "libspng0", "libjpeg62-turbo", "libtiff6", "libacl1", "libattr1",
                               "libc6", "libstdc++6"}) {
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
