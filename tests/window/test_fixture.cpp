// SPDX-License-Identifier: GPL-3.0-or-later

// What the window tests' fixture promises every test. They see nothing of
// the desktop they are started from but what every test keeps: the
// variables of a developer's session, planted before the tests' start-up,
// are gone when a test runs, or hold the test's own values; the locale's
// and the tests' own options are there as they were. And each test starts
// from the same state of the process, whatever the one before left.

#include "Fixture.h"
#include "DesktopVariables.h"
#include "LocaleFormats.h"
#include "ProcessState.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using testenvironment::DesktopVariable;
using testenvironment::kDesktopVariables;

// Before main: the environment the test program is started in.
const bool gPlanted = [] {
    for (const DesktopVariable& v : kDesktopVariables)
        setenv(v.Name, v.Value, 1);
    return true;
}();

class EnvironmentTest : public ::testing::TestWithParam<DesktopVariable> {};

}  // namespace

namespace testenvironment {
void PrintTo(const DesktopVariable& v, std::ostream* os) { *os << v.Name; }
}  // namespace testenvironment

TEST_P(EnvironmentTest, KeepsOnlyWhatEveryTestKeeps)
{
    ASSERT_TRUE(gPlanted);
    const DesktopVariable& v = GetParam();
    const char* value = std::getenv(v.Name);
    if (v.Kept) {
        ASSERT_NE(value, nullptr) << "dropped";
        EXPECT_STREQ(value, v.Value);
    } else if (value) {
        EXPECT_STRNE(value, v.Value) << "the desktop's value reached the test";
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopVariables, EnvironmentTest, ::testing::ValuesIn(kDesktopVariables),
                         [](const auto& info) { return std::string(info.param.Name); });

// The guard sets the state each test starts from and, gone, puts back the
// state it found: another seam, sleep and tick hooks, German number
// formats, ordinary pages, the hourglass.
TEST(ProcessStateGuardTest, SetsTheTestsStartAndPutsBackWhatItFound)
{
    FakeSeam before, during;
    int sleeps = 0;
    SetPlatformSeam(&before);
    SetSleepFunction([&](std::uint32_t) { ++sleeps; });
    SetTickCountFunction([] { return std::uint64_t{4711}; });
    DefaultFormatSettings() = FormatSettingsForLocale("de_DE");
    SetPixelPages(TPixelPages::Ordinary);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ProcessStateGuard guard(during);
        EXPECT_EQ(&PlatformSeam(), &during);
        Sleep(0);
        EXPECT_EQ(sleeps, 0) << "the hook slept";
        EXPECT_NE(GetTickCount64(), 4711u);
        EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ".");
        EXPECT_EQ(SetPixelPages(TPixelPages::Huge), TPixelPages::Huge);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // What a test changes goes with the guard.
        SetSleepFunction([](std::uint32_t) {});
        SetTickCountFunction([] { return std::uint64_t{1}; });
        DefaultFormatSettings() = FormatSettingsForLocale("C");
        SetPixelPages(TPixelPages::Ordinary);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    EXPECT_EQ(&PlatformSeam(), &before);
    Sleep(0);
    EXPECT_EQ(sleeps, 1) << "the hook found was not put back";
    EXPECT_EQ(GetTickCount64(), 4711u);
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ",");
    EXPECT_EQ(DefaultFormatSettings().ThousandSeparator, ".");
    EXPECT_EQ(SetPixelPages(TPixelPages::Huge), TPixelPages::Ordinary);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one hourglass, as found";

    SetPlatformSeam(nullptr);
    SetSleepFunction(nullptr);
    SetTickCountFunction(nullptr);
    DefaultFormatSettings() = FormatSettingsForLocale("C");
}
