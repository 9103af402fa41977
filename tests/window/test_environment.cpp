// SPDX-License-Identifier: GPL-3.0-or-later

// The window tests in the test process see nothing of the desktop they are
// started from but what every test keeps: the variables of a developer's
// session, planted before the tests' start-up, are gone when a test runs,
// or hold the test's own values; the locale's and the tests' own options
// are there as they were.

#include "Fixture.h"
#include "DesktopVariables.h"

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
