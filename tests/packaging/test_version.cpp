// SPDX-License-Identifier: GPL-3.0-or-later

// The version is written once, as the project's in the top CMakeLists.txt;
// the package takes it from there. The texts that must carry it as text of
// their own (the AppStream metadata's newest release, the changelog's
// newest entry, the package the README names) carry that one.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace {

const QString kSources = QStringLiteral(ROLLBILD_SOURCE_DIR);

QString Text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The version of the newest release the metainfo file names (the first one).
std::string NewestRelease()
{
    QFile file(kSources + "/packaging/" ROLLBILD_APP_ID ".metainfo.xml");
    if (!file.open(QIODevice::ReadOnly))
        return "(no metainfo file)";
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("release"))
            return xml.attributes().value("version").toString().toStdString();
    }
    return "(no release)";
}

// The version of the changelog's newest entry, as Debian's tools read it.
std::string NewestChangelogEntry()
{
    QProcess parse;
    parse.start("dpkg-parsechangelog", {"-l", kSources + "/packaging/changelog.Debian", "-S", "Version"});
    if (!parse.waitForFinished(60000) || parse.exitCode() != 0)
        return "(dpkg-parsechangelog failed: " + parse.readAllStandardError().toStdString() + ")";
    return parse.readAllStandardOutput().trimmed().toStdString();
}

// Every version of the package the README names, as in its install lines.
std::vector<std::string> PackagesInTheReadme()
{
    std::vector<std::string> versions;
    const QRegularExpression package(R"(rollbild_([^_\s]+)_[a-z0-9]+\.deb)");
    for (auto it = package.globalMatch(Text(kSources + "/README.md")); it.hasNext();)
        versions.push_back(it.next().captured(1).toStdString());
    return versions;
}

}  // namespace

TEST(VersionTest, MetainfoChangelogAndReadmeNameTheProjectsVersion)
{
    EXPECT_EQ(NewestRelease(), ROLLBILD_VERSION) << "the metainfo's newest release";
    EXPECT_EQ(NewestChangelogEntry(), ROLLBILD_VERSION "-1") << "the changelog's newest entry";
    const std::vector<std::string> named = PackagesInTheReadme();
    EXPECT_FALSE(named.empty()) << "the README names no package";
    for (const std::string& version : named)
        EXPECT_EQ(version, ROLLBILD_VERSION "-1") << "a package the README names";
}
