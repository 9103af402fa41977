// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a window test changes of the process beyond its own window: the
// modal seam, the sleep and tick hooks, the number formats, the pixel
// pages, the screen cursor, the first-resize flag and the application's
// terminating state. One guard keeps all of it: made, it saves what there
// is and sets each test's starting state; gone, it puts back what it saved.

#include <cstdint>
#include <functional>

#include "Application.h"
#include "PixelMemory.h"
#include "PlatformSeam.h"
#include "Runtime.h"

class ProcessStateGuard {
public:
    // The seam answers every dialog and message box while the guard lives;
    // there are no hooks, the number formats are the C locale's, pixels
    // come in huge pages, the cursor is the default one, no first resize
    // has happened and the application is not terminating.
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
    TCursor FCursor;
    bool FFirstResizeDone;
};
