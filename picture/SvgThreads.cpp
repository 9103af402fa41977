// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgThreads.h"
#include "ThreadPool.h"
#include "UsableCores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace svg {

namespace {

// The count SetLayerThreads chose, where 0 leaves the choice to rt::UsableCores; relaxed order
// suffices, as nothing else is published through it.
std::atomic<unsigned> gLayerThreads{0};

}  // namespace

void SetLayerThreads(unsigned count) { gLayerThreads.store(count, std::memory_order_relaxed); }

unsigned LayerThreads()
{
    const unsigned chosen = gLayerThreads.load(std::memory_order_relaxed);
    return chosen != 0 ? chosen : rt::UsableCores();
}

void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& build)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failure;
    std::exception_ptr first;
    const auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            // The shared counter hands each index to exactly one worker, in rising order; once it
            // passes count, every worker that draws from it returns.
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                build(i);
            } catch (...) {
                // The mutex keeps only the first exception and drops later ones; failed stops each
                // worker at its next check, while calls already running finish.
                const std::lock_guard<std::mutex> lock(failure);
                if (!first)
                    first = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    };

    // On the pool's threads, as many as can be had: where none can be
    // started, this thread builds every layer.
    const std::size_t threads = std::min<std::size_t>(LayerThreads(), count);
    // At least one thread even when count is 0, in which case work returns at once; first is read
    // only after the run returns.
    rt::RunOnThreads(static_cast<unsigned>(std::max<std::size_t>(threads, 1)), work);
    if (first)
        std::rethrow_exception(first);
}

}  // namespace svg
