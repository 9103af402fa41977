// SPDX-License-Identifier: GPL-3.0-or-later

// How the program is built into its package: Debian's hardening seen in the
// stripped program, and a package that the same sources give byte for byte
// from another folder and at a later time.

#include "PackagingSupport.h"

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
