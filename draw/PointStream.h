// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The points of a fast pass, worked out ahead in chunks of steps on the
// pool's threads (every core the process may use) and handed out in step
// order. A fast pass handles no events, so nothing the points depend on can
// change while it runs.
//
// The threads that compute a chunk also compare each point with the one
// before and hand on only the changes of pixel, so that the thread that
// plots does work per pixel, not per step; they find the first return to
// the start point and the first fault side by side, and within a chunk
// they leave out the stretches that can neither plot nor end the pass (see
// SkipAhead.h). A stretch left out at a chunk's end lets the chunks after
// it start beyond it; the chunk itself follows such stretches on, one
// after the other, up to the first point that leaves out too little.
//
// ASSUMPTION: every point equals what the step-by-step pass computes for
// the same step: the same t (StepTable) and the same computation
// (TCurvePoints), in the same groups of steps.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CurvePoints.h"

namespace rt {
class TThreadTeam;
}

namespace trace {

class TSkipAhead;

struct PointChunk {
    // The steps of the chunk, First ... Last; First is always computed.
    std::int64_t First = 1, Last = 0;
    std::int32_t FirstX = 0, FirstY = 0;
    // The last step computed, at most the pass's end in the chunk (a
    // return or the step before a fault), and its point.
    std::int64_t LastTaken = 0;
    std::int32_t LastX = 0, LastY = 0;
    // The last step the chunk accounts for, computed or left out: Last, or
    // beyond it where a stretch left out runs into the chunks after. The
    // stream ends with the chunk that reaches the pass's last step, so that
    // no pass waits for a chunk that nobody claims.
    std::int64_t Through = 0;
    // The first step whose point is no valid coordinate, or -1; nothing
    // from it on is computed.
    std::int64_t FaultAt = -1;
    // The first step from the one after which t exceeds 1.0 whose point is
    // the start point (the point of step 1), or -1; nothing after it is.
    std::int64_t FirstReturn = -1;
    // In the plotting pass: the computed steps after First whose point
    // differs from the computed step before it, in step order (the steps
    // left out between land neither on the picture nor on the start).
    std::int32_t Changes = 0;
    std::unique_ptr<std::uint16_t[]> Offset;  // step - First
    std::unique_ptr<std::int32_t[]> X, Y;
};

class PointStream {
public:
    // Steps 1 ... lastStep; skip, where given, says what may be left out.
    // plotting: the chunks hold the changes of pixel, and what is left out
    // reaches neither the picture nor the start pixel; otherwise (the
    // counting pass, which plots nothing) only the start pixel counts.
    PointStream(const TCurve& curve, TCurveKind kind, std::int64_t lastStep, const TSkipAhead* skip = nullptr,
                bool plotting = false);
    ~PointStream();
    PointStream(const PointStream&) = delete;
    PointStream& operator=(const PointStream&) = delete;

    // The point of step 1.
    std::int32_t StartX() const { return FStartX; }
    std::int32_t StartY() const { return FStartY; }

    // The next chunk in step order; valid until the next call. A chunk may
    // begin after the end of the one before where the steps between were
    // left out.
    const PointChunk& Next();
    // The chunk with the last step has been handed out.
    bool AtEnd() const { return FAtEnd; }

    // How many threads compute the points, the reader among them; 0 (the
    // default) for every core the process may use. For benchmarks and tests
    // that compare thread counts; set it while no stream exists.
    static void SetThreads(unsigned threads);
    static unsigned Threads();

    static constexpr std::int64_t kChunkSteps = static_cast<std::int64_t>(TCurvePoints::kMaxSteps);
    static_assert(kChunkSteps % TCurvePoints::kGroup == 0, "every chunk starts a group");
    static_assert(kChunkSteps <= 65536, "a change's offset fits 16 bits");

private:
    struct Slot;
    struct Buffers;
    // Buffers of streams that have ended, for the next (at most two).
    static std::vector<std::unique_ptr<Buffers>>& SpareBuffers();

    // Claims the next chunk and computes it; false when none may be claimed.
    bool TryComputeOne();
    // Nothing more to claim: every chunk up to the end is taken.
    bool AllClaimed() const;
    void Compute(std::int64_t from, std::int64_t to, PointChunk& out);
    void HelperLoop();
    // The steps after `step` up to `to` are left out by some chunk: no chunk
    // claimed later starts before to + 1.
    void LeaveOutUpTo(std::int64_t to);
    // The pass ends at this step (a return, a fault): no chunk after it is claimed.
    void EndsAt(std::int64_t step);

    TCurvePoints FPoints;
    const TSkipAhead* FSkip;
    bool FPlotting;
    std::int64_t FLastStep;
    std::int64_t FReturnFrom = 0;
    std::int32_t FStartX = 0, FStartY = 0;
    std::int64_t FSlotCount;
    std::unique_ptr<Buffers> FBuffers;
    Slot* FSlots;
    // What the threads change while they run, each on a cache line of its
    // own, so that a change does not make every thread fetch the settings
    // above again (the dense curve on 8 threads a tenth faster).
    static constexpr std::size_t kCacheLine = 64;
    // The next chunk to claim: its number (high 32 bits) and first step.
    alignas(kCacheLine) std::atomic<std::uint64_t> FClaim;
    alignas(kCacheLine) std::atomic<std::int64_t> FEnd;  // no chunk beyond this step is needed
    alignas(kCacheLine) std::atomic<std::int64_t> FReleased{0};  // chunks the reader is done with
    alignas(kCacheLine) std::atomic<bool> FStop{false};
    alignas(kCacheLine) std::int64_t FNextToRead = 0;  // the reader's own
    bool FAtEnd = false;
    std::unique_ptr<rt::TThreadTeam> FTeam;  // the helpers
};

}  // namespace trace
