#include "PointStream.h"
#include "StepTable.h"

#include "FloatRules.h"
#include "SinCos.h"

#include <algorithm>

namespace trace {

namespace {

// Scratch space of one computing thread.
struct Scratch {
    std::vector<double> T, A1, A2, S1, C1, S2, C2, X, Y;
    Scratch()
    {
        for (auto* v : {&T, &A1, &A2, &S1, &C1, &S2, &C2, &X, &Y})
            v->resize(PointStream::kChunkSteps);
    }
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

}  // namespace

PointStream::PointStream(const CurveInput& curve, std::int64_t lastStep)
    : FCurve(curve), FLastStep(lastStep), FLastChunk((lastStep - 1) / kChunkSteps),
      FSlots(std::make_unique<Slot[]>(kSlots))
{
    FA = curve.r / curve.R;
    FA2 = curve.Kind == 0 ? 1.0 - FA : FA + 1.0;
    FFactor = curve.Kind == 0 ? curve.R - curve.r : curve.R + curve.r;
    for (int i = 0; i < kSlots; ++i) {
        FSlots[i].Chunk.X.resize(kChunkSteps);
        FSlots[i].Chunk.Y.resize(kChunkSteps);
    }
    if (FLastChunk > 0)
        FHelper = std::thread([this] { HelperLoop(); });
}

PointStream::~PointStream()
{
    FStop.store(true);
    if (FHelper.joinable())
        FHelper.join();
}

void PointStream::Compute(std::int64_t index, PointChunk& out) const
{
    const std::int64_t first = 1 + index * kChunkSteps;
    const std::int64_t n = std::min(kChunkSteps, FLastStep - first + 1);
    const size_t count = static_cast<size_t>(n);
    Scratch& w = ThreadScratch();
    StepTable::Instance().Fill(first, n, w.T.data());

    const double a = FA, a2 = FA2, f = FFactor, d = FCurve.d;
    for (size_t i = 0; i < count; ++i) {
        w.A1[i] = a * w.T[i];
        w.A2[i] = a2 * w.T[i];
    }
    fp::SinCosBatch(w.A1.data(), w.S1.data(), w.C1.data(), count);
    fp::SinCosBatch(w.A2.data(), w.S2.data(), w.C2.data(), count);
    if (FCurve.Kind == 0) {
        for (size_t i = 0; i < count; ++i) {
            w.X[i] = f * w.C1[i] + d * w.C2[i];
            w.Y[i] = f * w.S1[i] - d * w.S2[i];
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            w.X[i] = f * w.C1[i] - d * w.C2[i];
            w.Y[i] = f * w.S1[i] - d * w.S2[i];
        }
    }
    bool bad = false;
    for (size_t i = 0; i < count; ++i)
        bad |= !(fp::FitsInt64(w.X[i]) && fp::FitsInt64(w.Y[i]));
    std::int64_t faultAt = -1;
    size_t valid = count;
    if (bad)
        for (size_t i = 0; i < count; ++i)
            if (!(fp::FitsInt64(w.X[i]) && fp::FitsInt64(w.Y[i]))) {
                faultAt = first + static_cast<std::int64_t>(i);
                valid = i;
                break;
            }
    const std::int32_t cx = FCurve.cx, cy = FCurve.cy;
    for (size_t i = 0; i < valid; ++i) {
        out.X[i] = fp::WrapAdd(fp::LowWord32(w.X[i]), cx);
        out.Y[i] = fp::WrapAdd(fp::LowWord32(w.Y[i]), cy);
    }
    out.First = first;
    out.Count = faultAt < 0 ? n : faultAt - first + 1;
    out.FaultAt = faultAt;
}

bool PointStream::TryComputeOne()
{
    std::int64_t c = FNextClaim.load();
    while (c <= FLastChunk && c < FReleased.load() + kSlots) {
        if (FNextClaim.compare_exchange_weak(c, c + 1)) {
            Slot& slot = FSlots[static_cast<size_t>(c % kSlots)];
            Compute(c, slot.Chunk);
            slot.Ready.store(c, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void PointStream::HelperLoop()
{
    while (!FStop.load(std::memory_order_relaxed) && FNextClaim.load() <= FLastChunk)
        if (!TryComputeOne())
            std::this_thread::yield();
}

const PointChunk& PointStream::Next()
{
    FReleased.store(FNextToRead);  // the chunk handed out before is done with
    Slot& slot = FSlots[static_cast<size_t>(FNextToRead % kSlots)];
    while (slot.Ready.load(std::memory_order_acquire) != FNextToRead)
        if (!TryComputeOne())
            std::this_thread::yield();
    ++FNextToRead;
    return slot.Chunk;
}

}  // namespace trace
