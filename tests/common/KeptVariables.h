// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What every test keeps of the environment it is started from, whether it
// runs the window in its own process or starts the real program: this one
// allowlist. Everything else (the display and compositor, the bus, the
// session and its theme, the home and the runtime and temporary folders,
// the developer's agents and input methods) is the test's own to give, so
// that no test reaches the desktop it is run from.

#include <string_view>

namespace testenvironment {

enum class Match { Name, Prefix, Suffix };

struct KeptVariable {
    std::string_view Text;
    Match How;
    const char* Why;
};

inline constexpr KeptVariable kKeptVariables[] = {
    {"PATH", Match::Name, "where the programs and tools are"},
    {"LANG", Match::Name, "the locale the tests run in"},
    {"LANGUAGE", Match::Name, "the locale the tests run in"},
    {"LC_", Match::Prefix, "the locale the tests run in"},
    {"TZ", Match::Name, "the time zone"},
    {"USER", Match::Name, "who runs the tests"},
    {"LOGNAME", Match::Name, "who runs the tests"},
    {"TERM", Match::Name, "the terminal the tests' own output goes to"},
    {"SAN_OPTIONS", Match::Suffix, "the sanitizers' options (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS)"},
    {"GTEST_", Match::Prefix, "GoogleTest's own options"},
    {"ROLLBILD_TEST_", Match::Prefix, "the tests' own switches"},
    {"SOAK_", Match::Prefix, "the soak's rounds, typed sets and seed (make soak)"},
};

// What a compositor of the harness gives its clients (tests/harness/
// Compositor.cpp): the window tests that run on its platform keep these
// too.
inline constexpr std::string_view kCompositorClientVariables[] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                                                  "GALLIUM_DRIVER"};

inline bool IsCompositorClientVariable(std::string_view name)
{
    for (const std::string_view given : kCompositorClientVariables)
        if (name == given)
            return true;
    return false;
}

inline bool IsKeptVariable(std::string_view name)
{
    for (const KeptVariable& kept : kKeptVariables) {
        const bool matches = kept.How == Match::Name     ? name == kept.Text
                             : kept.How == Match::Prefix ? name.starts_with(kept.Text)
                                                         : name.ends_with(kept.Text);
        if (matches)
            return true;
    }
    return false;
}

}  // namespace testenvironment
