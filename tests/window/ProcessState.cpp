// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProcessState.h"
#include "LocaleFormats.h"
#include "MainForm.h"

#include <utility>

ProcessStateGuard::ProcessStateGuard(TPlatformSeam& seam)
    : FSeam(SetPlatformSeam(&seam)),
      FSleep(SetSleepFunction(nullptr)),
      FTickCount(SetTickCountFunction(nullptr)),
      FFormats(std::exchange(DefaultFormatSettings(), FormatSettingsForLocale("C"))),
      FPixelPages(SetPixelPages(TPixelPages::Huge)),
      FCursor(Screen()->Cursor()),
      FFirstResizeDone(std::exchange(GFirstResizeDone, false))
{
    Screen()->SetCursor(crDefault);
    Application->ResetTerminated();
}

ProcessStateGuard::~ProcessStateGuard()
{
    Application->ResetTerminated();
    GFirstResizeDone = FFirstResizeDone;
    Screen()->SetCursor(FCursor);
    SetPixelPages(FPixelPages);
    DefaultFormatSettings() = FFormats;
    SetTickCountFunction(std::move(FTickCount));
    SetSleepFunction(std::move(FSleep));
    SetPlatformSeam(FSeam);
}
