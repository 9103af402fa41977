#pragma once
// The points of a fast pass, computed ahead in batches on both cores and
// handed out in step order. A fast pass handles no events, so nothing the
// points depend on can change while it runs.
//
// ASSUMPTION: every value computed here equals what the step-by-step tracer
// computes for the same step: the same t (StepTable), the same operations
// in the same order, and the same sine and cosine routine.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace trace {

struct CurveInput {
    int Kind = 0;  // 0 hypotrochoid, 1 epitrochoid
    double R = 0, r = 0, d = 0;
    std::int32_t cx = 0, cy = 0;
};

struct PointChunk {
    std::int64_t First = 1;  // step number of X[0]
    std::int64_t Count = 0;
    std::int64_t FaultAt = -1;  // first step whose point is no valid coordinate, or -1
    // First step from the one after which t exceeds 1.0 on whose point the
    // curve is back at its start point (the point of step 1), or -1.
    std::int64_t FirstReturn = -1;
    std::vector<std::int32_t> X, Y;
};

class PointStream {
public:
    // Points of steps 1 ... lastStep.
    PointStream(const CurveInput& curve, std::int64_t lastStep);
    ~PointStream();
    PointStream(const PointStream&) = delete;
    PointStream& operator=(const PointStream&) = delete;

    // The next chunk in step order; valid until the next call.
    const PointChunk& Next();
    bool AtEnd() const { return FNextToRead > FLastChunk; }

    static constexpr std::int64_t kChunkSteps = 4096;  // a batch's arrays stay in the cache

private:
    struct Slot {
        PointChunk Chunk;
        std::atomic<std::int64_t> Ready{-1};  // index of the chunk the slot holds
    };
    static constexpr int kSlots = 16;

    bool TryComputeOne();
    // Points of steps first ... first + n - 1.
    void Compute(std::int64_t first, std::int64_t n, PointChunk& out, bool findReturn) const;
    void HelperLoop();

    CurveInput FCurve;
    double FA = 0, FA2 = 0, FFactor = 0;
    std::int64_t FLastStep;
    std::int64_t FReturnFrom = 0;
    std::int32_t FStartX = 0, FStartY = 0;
    std::int64_t FLastChunk;
    std::int64_t FNextToRead = 0;
    std::unique_ptr<Slot[]> FSlots;
    std::atomic<std::int64_t> FNextClaim{0};
    std::atomic<std::int64_t> FReleased{0};  // chunks the reader is done with
    std::atomic<bool> FStop{false};
    std::thread FHelper;
};

}  // namespace trace
