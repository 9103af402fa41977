// SPDX-License-Identifier: GPL-3.0-or-later

#include "PointStream.h"
#include "StepTable.h"
#include "UsableCores.h"

#include <algorithm>

namespace trace {

namespace {

// A chunk is computed in pieces of this many steps.
constexpr std::int64_t kPieceSteps = 512;
static_assert(kPieceSteps % TCurvePoints::kGroup == 0, "every piece starts a group");

// The parameters of a thread's piece, left uninitialised.
double* ThreadSteps()
{
    thread_local const std::unique_ptr<double[]> t(new double[static_cast<size_t>(kPieceSteps)]);
    return t.get();
}

__attribute__((target_clones("avx512f", "avx2", "default"))) bool HasPoint(const std::int32_t* xs,
                                                                            const std::int32_t* ys, std::int64_t n,
                                                                            std::int32_t sx, std::int32_t sy)
{
    std::int32_t hit = 0;
    for (std::int64_t i = 0; i < n; ++i)
        hit |= static_cast<std::int32_t>(xs[i] == sx) & static_cast<std::int32_t>(ys[i] == sy);
    return hit != 0;
}

// The first index from `from` on whose point is (sx, sy), or -1.
std::int64_t FindPoint(const std::int32_t* xs, const std::int32_t* ys, std::int64_t from, std::int64_t n,
                       std::int32_t sx, std::int32_t sy)
{
    from = std::max<std::int64_t>(from, 0);
    if (from >= n || !HasPoint(xs + from, ys + from, n - from, sx, sy))
        return -1;
    for (std::int64_t i = from; i < n; ++i)
        if (xs[i] == sx && ys[i] == sy)
            return i;
    return -1;
}

std::atomic<unsigned> gThreads{0};


// n rounded up to whole groups of steps.
std::int64_t WholeGroups(std::int64_t n)
{
    constexpr auto group = static_cast<std::int64_t>(TCurvePoints::kGroup);
    return (n + group - 1) / group * group;
}

}  // namespace

void PointStream::SetThreads(unsigned threads) { gThreads.store(threads); }

unsigned PointStream::Threads()
{
    const unsigned set = gThreads.load();
    return set > 0 ? set : rt::UsableCores();
}

PointStream::PointStream(const TCurve& curve, bool hypotrochoid, std::int64_t firstStep, std::int64_t lastStep,
                         std::vector<PointChunk>* spare)
    : FPoints(curve, hypotrochoid), FFirstStep(firstStep), FLastStep(lastStep),
      FLastChunk((lastStep - firstStep) / kChunkSteps),
      FSlotCount(std::min(std::max<std::int64_t>(kMinSlots, 2 * static_cast<std::int64_t>(Threads())), FLastChunk + 1)),
      FSlots(std::make_unique<Slot[]>(FSlotCount)), FSpare(spare)
{
    // The start point, which every chunk looks for.
    PointChunk step1;
    step1.Reserve(TCurvePoints::kGroup);
    Compute(1, 1, step1, false);
    FStartX = step1.X[0];
    FStartY = step1.Y[0];
    FReturnFrom = StepTable::Instance().FirstStepBeyondOne();
    const std::int64_t room = std::min(kChunkSteps, WholeGroups(lastStep - firstStep + 1));
    for (std::int64_t i = 0; i < FSlotCount; ++i) {
        PointChunk& chunk = FSlots[i].Chunk;
        if (FSpare && !FSpare->empty() && FSpare->back().Room >= room) {
            chunk = std::move(FSpare->back());
            FSpare->pop_back();
        } else {
            chunk.Reserve(room);
        }
    }
    // One helper now, the others as the reader gets on (see Next): a short
    // pass is over before many threads could have started.
    FWantedHelpers = static_cast<size_t>(std::max<std::int64_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(Threads()) - 1, FLastChunk), 0));
    FHelpers.reserve(FWantedHelpers);
    StartHelper();
}

PointStream::~PointStream()
{
    FStop.store(true);
    for (std::thread& helper : FHelpers)
        helper.join();
    if (FSpare)
        for (std::int64_t i = 0; i < FSlotCount; ++i)
            FSpare->push_back(std::move(FSlots[i].Chunk));
}

void PointStream::Compute(std::int64_t first, std::int64_t n, PointChunk& out, bool findReturn) const
{
    // Whole groups, as the step-by-step pass computes them; the steps past
    // the n asked for are computed and not used.
    // In pieces of whole groups that a thread's scratch arrays hold in the
    // first level cache; the rest of them is never touched.
    const std::int64_t computed = WholeGroups(n);
    double* t = ThreadSteps();
    std::int64_t valid = 0;
    for (std::int64_t from = 0; from < computed; from += kPieceSteps) {
        const std::int64_t m = std::min(kPieceSteps, computed - from);
        StepTable::Instance().Fill(first + from, m, t);
        const auto ok = static_cast<std::int64_t>(
            FPoints.Compute(t, static_cast<size_t>(m), out.X.get() + from, out.Y.get() + from));
        valid = from + ok;
        if (ok < m)
            break;
    }
    valid = std::min(valid, n);
    out.First = first;
    out.Count = n;
    out.FaultAt = valid < n ? first + valid : -1;
    if (!findReturn)
        return;
    const std::int64_t i = FindPoint(out.X.get(), out.Y.get(), FReturnFrom - first, valid, FStartX, FStartY);
    out.FirstReturn = i < 0 ? -1 : first + i;
}

bool PointStream::TryComputeOne()
{
    std::int64_t c = FNextClaim.load();
    while (c <= FLastChunk && c < FReleased.load() + FSlotCount) {
        if (FNextClaim.compare_exchange_weak(c, c + 1)) {
            Slot& slot = FSlots[static_cast<size_t>(c % FSlotCount)];
            const std::int64_t first = FFirstStep + c * kChunkSteps;
            Compute(first, std::min(kChunkSteps, FLastStep - first + 1), slot.Chunk, true);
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

void PointStream::StartHelper()
{
    if (FHelpers.size() < FWantedHelpers)
        FHelpers.emplace_back([this] { HelperLoop(); });
}

const PointChunk& PointStream::Next()
{
    FReleased.store(FNextToRead);  // the chunk handed out before is done with
    Slot& slot = FSlots[static_cast<size_t>(FNextToRead % FSlotCount)];
    if (slot.Ready.load(std::memory_order_acquire) != FNextToRead) {
        // The helpers fall behind the reader: one more, at most one every
        // kChunksPerHelper chunks. Where the reader is the slower, threads
        // beyond those it keeps busy would only wait, and slow it down.
        if (FNextToRead >= FNextHelperAt) {
            StartHelper();
            FNextHelperAt = FNextToRead + kChunksPerHelper;
        }
        while (slot.Ready.load(std::memory_order_acquire) != FNextToRead)
            if (!TryComputeOne())
                std::this_thread::yield();
    }
    ++FNextToRead;
    return slot.Chunk;
}

}  // namespace trace
