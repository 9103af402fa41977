// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The points of a fast pass, computed ahead in batches on every core the
// process may use and handed out in step order. A fast pass handles no events, so nothing the
// points depend on can change while it runs.
//
// ASSUMPTION: every point equals what the step-by-step pass computes for
// the same step: the same t (StepTable) and the same computation
// (TCurvePoints).

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "CurvePoints.h"

namespace trace {

struct PointChunk {
    std::int64_t First = 1;  // step number of X[0]
    std::int64_t Count = 0;
    // The first step whose point is no valid coordinate, or -1; the points
    // from it on are not computed.
    std::int64_t FaultAt = -1;
    // First step from the one after which t exceeds 1.0 on whose point the
    // curve is back at its start point (the point of step 1), or -1.
    std::int64_t FirstReturn = -1;
    // The points, Count of them; room for a whole chunk, left uninitialised.
    std::unique_ptr<std::int32_t[]> X, Y;
    std::int64_t Room = 0;
    void Reserve(std::int64_t steps)
    {
        Room = steps;
        X.reset(new std::int32_t[static_cast<size_t>(steps)]);
        Y.reset(new std::int32_t[static_cast<size_t>(steps)]);
    }
};

class PointStream {
public:
    // Points of steps 1 ... lastStep.
    PointStream(const TCurve& curve, bool hypotrochoid, std::int64_t lastStep)
        : PointStream(curve, hypotrochoid, 1, lastStep, nullptr)
    {
    }
    // Points of steps firstStep ... lastStep, firstStep the first of a group.
    // The chunks' arrays come from `spare` where it holds them and go back
    // to it at the end, for the next stream of the same pass: freeing and
    // allocating them again would make every core flush its address cache.
    PointStream(const TCurve& curve, bool hypotrochoid, std::int64_t firstStep, std::int64_t lastStep,
                std::vector<PointChunk>* spare);
    ~PointStream();
    PointStream(const PointStream&) = delete;
    PointStream& operator=(const PointStream&) = delete;

    // The next chunk in step order; valid until the next call.
    const PointChunk& Next();
    bool AtEnd() const { return FNextToRead > FLastChunk; }

    // How many threads compute the points, the reader among them; 0 (the
    // default) for every core the process may use. For benchmarks and tests
    // that compare thread counts; set it while no stream exists.
    static void SetThreads(unsigned threads);
    static unsigned Threads();

    // A batch's arrays stay in the cache.
    static constexpr std::int64_t kChunkSteps = static_cast<std::int64_t>(TCurvePoints::kMaxSteps);
    static_assert(kChunkSteps % TCurvePoints::kGroup == 0, "every chunk starts a group");

private:
    struct Slot {
        PointChunk Chunk;
        std::atomic<std::int64_t> Ready{-1};  // index of the chunk the slot holds
    };
    // Chunks computed ahead: enough for every thread to be working on one
    // while the reader waits for the next.
    static constexpr std::int64_t kMinSlots = 16;

    bool TryComputeOne();
    // Points of steps first ... first + n - 1.
    void Compute(std::int64_t first, std::int64_t n, PointChunk& out, bool findReturn) const;
    void HelperLoop();
    // Starts another helper, up to the wanted number.
    void StartHelper();
    // A helper more at most each time the reader has had this many chunks
    // more, and only where it had to wait for one.
    static constexpr std::int64_t kChunksPerHelper = 16;

    TCurvePoints FPoints;
    std::int64_t FFirstStep;
    std::int64_t FLastStep;
    std::int64_t FReturnFrom = 0;
    std::int32_t FStartX = 0, FStartY = 0;
    std::int64_t FLastChunk;
    std::int64_t FNextToRead = 0;
    std::int64_t FNextHelperAt = kChunksPerHelper;  // the first chunk that may start one more
    std::int64_t FSlotCount;  // no more than the pass has chunks
    std::unique_ptr<Slot[]> FSlots;
    std::atomic<std::int64_t> FNextClaim{0};
    std::atomic<std::int64_t> FReleased{0};  // chunks the reader is done with
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FHelpers;
    size_t FWantedHelpers = 0;
    std::vector<PointChunk>* FSpare;
};

}  // namespace trace
