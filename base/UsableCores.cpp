// SPDX-License-Identifier: GPL-3.0-or-later

#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace rt {

unsigned UsableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // Counts the CPUs in the calling thread's affinity mask. If that call fails, it falls back to
    // the library's hardware count, and the result is at least 1.
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace rt
