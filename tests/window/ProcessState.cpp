// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProcessState.h"
#include "LocaleFormats.h"

#include <QCursor>
#include <QGuiApplication>

#include <utility>

namespace {

// Takes every override cursor off; how many there were.
int RemoveOverrideCursors()
{
    int removed = 0;
    // Each restore takes one level off the toolkit's override-cursor stack, so the count returned
    // is the stack's depth when the call began.
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++removed;
    }
    return removed;
}

}  // namespace

// Each setter's result is the value it replaced, kept here for the destructor; the fields are set
// in declaration order and put back in reverse.
ProcessStateGuard::ProcessStateGuard(TPlatformSeam& seam)
    : FSeam(SetPlatformSeam(&seam)),
      FSleep(SetSleepFunction(nullptr)),
      FTickCount(SetTickCountFunction(nullptr)),
      FFormats(std::exchange(DefaultFormatSettings(), FormatSettingsForLocale("C"))),
      FPixelPages(SetPixelPages(TPixelPages::Huge)),
      FOverrideCursors(RemoveOverrideCursors())
{
}

// The hourglass is the only override cursor the program sets.
ProcessStateGuard::~ProcessStateGuard()
{
    RemoveOverrideCursors();
    // Rebuilds the stack with as many hourglasses as it held at construction, after dropping
    // whatever the test left on it.
    for (int i = 0; i < FOverrideCursors; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetPixelPages(FPixelPages);
    DefaultFormatSettings() = FFormats;
    SetTickCountFunction(std::move(FTickCount));
    SetSleepFunction(std::move(FSleep));
    SetPlatformSeam(FSeam);
}
