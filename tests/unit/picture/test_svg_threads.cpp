// SPDX-License-Identifier: GPL-3.0-or-later

// The threads that build a vector file's layers: every layer once, on as
// many threads as chosen, and a failure on any thread reported to the save.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SvgThreads.h"
#include "UsableCores.h"

namespace {

class SvgThreadsTest : public ::testing::Test {
protected:
    void TearDown() override { svg::SetLayerThreads(0); }
};

TEST_F(SvgThreadsTest, EveryCoreUnlessAnotherCountIsChosen)
{
    EXPECT_EQ(svg::LayerThreads(), rt::UsableCores());
    svg::SetLayerThreads(3);
    EXPECT_EQ(svg::LayerThreads(), 3u);
    svg::SetLayerThreads(0);
    EXPECT_EQ(svg::LayerThreads(), rt::UsableCores());
}

// Each index built exactly once, whatever the counts of threads and of
// layers: fewer layers than threads, none, one, many.
TEST_F(SvgThreadsTest, EveryIndexOnce)
{
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5},
                                        std::size_t{1000}}) {
            svg::SetLayerThreads(threads);
            std::vector<std::atomic<int>> built(count);
            svg::ForEachIndex(count, [&](std::size_t i) { built.at(i).fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(built[i].load(), 1) << "index " << i << " of " << count << " on " << threads << " threads";
        }
}

// While layers take long, the others are built beside them: index 0
// waits until 1 and 2 are done, and 1 until 2 has started. Fewer than three
// threads would wait for ever (here: ten seconds each) and fail; on three,
// the three calls run on three threads, the caller's among them.
TEST_F(SvgThreadsTest, ALongLayerDoesNotHoldUpTheOthers)
{
    svg::SetLayerThreads(3);
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    bool secondStarted = false, waitedInVain = false;
    std::set<std::thread::id> threads;
    svg::ForEachIndex(3, [&](std::size_t i) {
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        const auto wait = [&](auto ready) {
            if (!changed.wait_for(lock, std::chrono::seconds(10), ready))
                waitedInVain = true;
        };
        if (i == 0) {
            wait([&] { return done == 2; });
        } else if (i == 1) {
            wait([&] { return secondStarted; });
        } else {
            secondStarted = true;
        }
        if (i != 0)
            ++done;
        changed.notify_all();
    });
    EXPECT_FALSE(waitedInVain);
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "the caller builds layers too";
}

// A layer that fails (memory running out, say) on whichever thread: the
// error reaches the caller once every thread has stopped, and no layer
// is built twice.
TEST_F(SvgThreadsTest, AFailureOnAnyThreadReachesTheSave)
{
    for (const unsigned threads : {1u, 2u, 3u, 8u})
        for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{99}}) {
            svg::SetLayerThreads(threads);
            std::vector<std::atomic<int>> built(100);
            std::atomic<int> running{0};
            bool stillRunning = false;
            try {
                svg::ForEachIndex(100, [&](std::size_t i) {
                    running.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    built.at(i).fetch_add(1);
                    running.fetch_sub(1);
                    if (i == failing)
                        throw std::length_error("layer " + std::to_string(i));
                });
                ADD_FAILURE() << "no error on " << threads << " threads, failing at " << failing;
            } catch (const std::length_error& e) {
                EXPECT_EQ(std::string(e.what()), "layer " + std::to_string(failing));
                stillRunning = running.load() != 0;
            }
            EXPECT_FALSE(stillRunning) << "a thread still built a layer after the error came back";
            for (std::size_t i = 0; i < built.size(); ++i)
                EXPECT_LE(built[i].load(), 1) << "index " << i;
            EXPECT_EQ(built[failing].load(), 1);
        }
}

}  // namespace
