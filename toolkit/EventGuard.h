// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The guard every handler runs under: an error that escapes it goes to the
// standard error report (the platform seam's) instead of unwinding through
// Qt, which must never see one.

#include <functional>

void GuardEvent(const std::function<void()>& work);
