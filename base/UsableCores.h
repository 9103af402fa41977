// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How many cores this process may run on: the processors of its affinity
// mask (taskset, cgroups' cpusets), not the machine's count, so that work
// spread over them never waits for a core it cannot have.

namespace rt {

// At least 1.
unsigned UsableCores();

}  // namespace rt
