// SPDX-License-Identifier: GPL-3.0-or-later

// What the harness gives the programs it starts of the environment the
// tests run in: of a developer's desktop session, only what every test
// keeps, the locale's and the tests' own options; the display, bus,
// session, theme, home and agents stay behind.

#include <gtest/gtest.h>

#include "DesktopVariables.h"
#include "EmulatedDesktop.h"

#include <ostream>
#include <string>

namespace testenvironment {
void PrintTo(const DesktopVariable& v, std::ostream* os) { *os << v.Name; }
}  // namespace testenvironment

namespace {

using testenvironment::DesktopVariable;

class CleanEnvironmentTest : public ::testing::TestWithParam<DesktopVariable> {};

}  // namespace

TEST_P(CleanEnvironmentTest, KeepsOnlyWhatEveryTestKeeps)
{
    const DesktopVariable& v = GetParam();
    qputenv(v.Name, v.Value);
    const QProcessEnvironment env = realprogram::CleanEnvironment();
    EXPECT_EQ(env.contains(v.Name), v.Kept);
    if (v.Kept) {
        EXPECT_EQ(env.value(v.Name).toStdString(), v.Value);
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopVariables, CleanEnvironmentTest,
                         ::testing::ValuesIn(testenvironment::kDesktopVariables),
                         [](const auto& info) { return std::string(info.param.Name); });
