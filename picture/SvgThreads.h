// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The threads that build a vector file's layers. Each layer is built from
// the finished picture and its curve's record alone (what later curves hide
// is read from the picture's pixels, not from the layers below), so the
// layers can be built side by side, in any order, and still be written in
// drawing order.

#include <cstddef>
#include <functional>

namespace svg {

// How many threads build a file's layers: 0, the default, for every core
// the process may use. Only measurements choose another count.
void SetLayerThreads(unsigned count);
// The count a save uses now: at least 1.
unsigned LayerThreads();

// Calls build(i) once for every i below count, on up to LayerThreads()
// threads, the calling one among them, each taking the lowest index that
// no thread has taken yet. Returns when every call has returned. Where a
// call throws, the indices not yet taken are left out and the first
// exception is thrown again here, once every thread has stopped.
void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& build);

}  // namespace svg
