// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a window test changes of the process beyond its own window: the
// modal seam, the sleep and tick hooks, the number formats, the pixel
// pages and the override cursor. One guard keeps all of it: made, it saves
// what there is and sets each test's starting state; gone, it puts back
// what it saved.

#include <cstdint>
#include <functional>

#include "PixelMemory.h"
#include "PlatformSeam.h"
#include "Runtime.h"

class ProcessStateGuard {
public:
    // The seam answers every dialog and message box while the guard lives;
    // there are no hooks, the number formats are the C locale's, pixels
    // come in huge pages and no override cursor is set.
    explicit ProcessStateGuard(TPlatformSeam& seam);
    ~ProcessStateGuard();
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

private:
    TPlatformSeam* FSeam;
    std::function<void(std::uint32_t)> FSleep;
    std::function<std::uint64_t()> FTickCount;
    TFormatSettings FFormats;
    TPixelPages FPixelPages;
    int FOverrideCursors;
};
