// SPDX-License-Identifier: GPL-3.0-or-later

#include "EventGuard.h"
#include "PlatformSeam.h"
#include "Runtime.h"

#include <exception>

void GuardEvent(const std::function<void()>& work)
{
    // Exceptions of the toolkit's own hierarchy are reported under their own class name; standard
    // exceptions and anything else are reported as "Exception", the last with a fixed text.
    try {
        work();
    } catch (const Exception& e) {
        PlatformSeam().ReportException(e.ClassName(), e.what());
    } catch (const std::exception& e) {
        PlatformSeam().ReportException("Exception", e.what());
    } catch (...) {
        PlatformSeam().ReportException("Exception", "Unknown error");
    }
}
