// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the benchmarks share: a window that is drawing fast, as the tracer
// asks it, and the process's own memory figures.

#include <fstream>
#include <string>

#include "Tracer.h"

namespace bench {

// A window that is drawing fast: nothing changes while it runs.
class FastHost : public trace::TTracerHost {
public:
    bool Fast = true;
    std::optional<trace::TCurveKind> Kind() override { return trace::TCurveKind::Hypotrochoid; }
    void ResetKind() override {}
    bool FastDraw() override { return Fast; }
    bool AutoColor() override { return true; }
    TColor PenColor() override { return 0; }
    std::optional<std::int32_t> ColorChanges() override { return 4; }
    void ProcessMessages() override {}
    bool Terminated() override { return false; }
    void SetPictureVisible(bool) override {}
};

// A line of /proc/self/status in kB, such as "VmRSS:"; 0 where missing.
inline long ReadStatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

}  // namespace bench
