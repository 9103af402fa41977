// SPDX-License-Identifier: GPL-3.0-or-later

#include "PointStream.h"
#include "SkipAhead.h"
#include "StepTable.h"
#include "ThreadPool.h"
#include "UsableCores.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <immintrin.h>

namespace trace {

namespace {

constexpr auto kGroup = static_cast<std::int64_t>(TCurvePoints::kGroup);
// Near the picture a chunk is computed in pieces of this many steps, and
// from a piece's last point it looks for a stretch to leave out.
constexpr std::int64_t kPieceSteps = 512;
static_assert(kPieceSteps % kGroup == 0, "every piece starts a group");
// Leaving out fewer steps than this from a piece's end costs more than it
// saves; away from the picture, a point is taken one group at a time, and
// pieces take over where it can leave out fewer than a group's steps.
constexpr std::int64_t kLeavePieces = 64;
constexpr std::int64_t kTakePieces = kGroup;

// A thread's piece: its steps' t and points, left uninitialised.
struct Piece {
    double T[kPieceSteps];
    std::int32_t X[kPieceSteps], Y[kPieceSteps];
};
Piece& ThreadPiece()
{
    thread_local Piece piece;
    return piece;
}

#define ROLLBILD_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))

ROLLBILD_VECTOR_CLONES bool HasPoint(const std::int32_t* xs, const std::int32_t* ys, std::int64_t n, std::int32_t sx,
                                     std::int32_t sy)
{
    std::int32_t hit = 0;
    for (std::int64_t i = 0; i < n; ++i)
        hit |= static_cast<std::int32_t>(xs[i] == sx) & static_cast<std::int32_t>(ys[i] == sy);
    return hit != 0;
}

// The first index in [from, n) whose point is (sx, sy), or -1.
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

// Sixteen coordinates side by side, in the widest vector unit the clone
// is built for (one AVX-512 register, two AVX2 ones, four SSE2 ones); no
// function takes or returns one, whose passing would differ between clones.
using Sixteen = std::int32_t __attribute__((vector_size(64)));
using Eight = std::int32_t __attribute__((vector_size(32)));
using Four = std::int32_t __attribute__((vector_size(16)));

// The changes of pixel among the points i ... last (i >= 1), each compared
// with the point before it, xs[i - 1] the previous point: their indices
// and points from `count` on. Returns the new count. Sixteen points at a
// time are compared side by side; most of a dense curve's blocks hold none.
ROLLBILD_VECTOR_CLONES std::int32_t CollectChanges(const std::int32_t* xs, const std::int32_t* ys, std::int64_t i,
                                                   std::int64_t last, std::int64_t offset, std::uint16_t* offsets,
                                                   std::int32_t* outX, std::int32_t* outY, std::int32_t count)
{
    while (i <= last) {
        if (i + 16 <= last + 1) {
            Sixteen x, xBefore, y, yBefore;
            std::memcpy(&x, xs + i, sizeof x);
            std::memcpy(&xBefore, xs + i - 1, sizeof xBefore);
            std::memcpy(&y, ys + i, sizeof y);
            std::memcpy(&yBefore, ys + i - 1, sizeof yBefore);
            const Sixteen moved = (x ^ xBefore) | (y ^ yBefore);
            // Any of the sixteen not zero: the halves folded together.
            Eight half, otherHalf;
            std::memcpy(&half, &moved, sizeof half);
            std::memcpy(&otherHalf, reinterpret_cast<const char*>(&moved) + sizeof half, sizeof otherHalf);
            half |= otherHalf;
            Four quarter, otherQuarter;
            std::memcpy(&quarter, &half, sizeof quarter);
            std::memcpy(&otherQuarter, reinterpret_cast<const char*>(&half) + sizeof quarter, sizeof otherQuarter);
            quarter |= otherQuarter;
            std::uint64_t words[2];
            std::memcpy(words, &quarter, sizeof words);
            if ((words[0] | words[1]) == 0) {
                i += 16;
                continue;
            }
        }
        const std::int64_t stop = std::min(i + 16, last + 1);
        for (; i < stop; ++i)
            if (xs[i] != xs[i - 1] || ys[i] != ys[i - 1]) {
                offsets[count] = static_cast<std::uint16_t>(i + offset);
                outX[count] = xs[i];
                outY[count] = ys[i];
                ++count;
            }
    }
    return count;
}

std::atomic<unsigned> gThreads{0};

// n rounded up to whole groups of steps.
std::int64_t WholeGroups(std::int64_t n) { return (n + kGroup - 1) / kGroup * kGroup; }

std::uint64_t Claim(std::int64_t number, std::int64_t step)
{
    return static_cast<std::uint64_t>(number) << 32 | static_cast<std::uint32_t>(step);
}
std::int64_t ClaimNumber(std::uint64_t c) { return static_cast<std::int64_t>(c >> 32); }
std::int64_t ClaimStep(std::uint64_t c) { return static_cast<std::int64_t>(c & 0xFFFFFFFFu); }

}  // namespace

// The reader waits on Ready while a thread fills the chunk: apart, on
// cache lines of their own.
struct PointStream::Slot {
    PointChunk Chunk;
    alignas(kCacheLine) std::atomic<std::int64_t> Ready{-1};  // number of the chunk the slot holds
};

// The slots and their arrays, kept from one stream to the next: freeing
// and allocating them again would make every core flush its address cache.
struct PointStream::Buffers {
    std::int64_t Count = 0;
    bool WithChanges = false;
    std::unique_ptr<Slot[]> Slots;
};

namespace {
std::mutex gSpareMutex;
}  // namespace

std::vector<std::unique_ptr<PointStream::Buffers>>& PointStream::SpareBuffers()
{
    static auto* spare = new std::vector<std::unique_ptr<Buffers>>;
    return *spare;
}

void PointStream::SetThreads(unsigned threads) { gThreads.store(threads); }

unsigned PointStream::Threads()
{
    const unsigned set = gThreads.load();
    return set > 0 ? set : rt::UsableCores();
}

PointStream::PointStream(const TCurve& curve, TCurveKind kind, std::int64_t lastStep, const TSkipAhead* skip,
                         bool plotting)
    : FPoints(curve, kind), FSkip(skip), FPlotting(plotting), FLastStep(std::max<std::int64_t>(lastStep, 1)),
      FClaim(Claim(0, 1)), FEnd(FLastStep)
{
    const StepTable& table = StepTable::Instance();
    FReturnFrom = table.FirstStepBeyondOne();
    {
        // The start point, which every chunk looks for.
        Piece& piece = ThreadPiece();
        table.Fill(1, kGroup, piece.T);
        FPoints.Compute(piece.T, static_cast<size_t>(kGroup), piece.X, piece.Y);
        FStartX = piece.X[0];  // a fault at step 1 is found again by the first chunk
        FStartY = piece.Y[0];
    }
    const std::int64_t chunks = (FLastStep - 1) / kChunkSteps + 1;
    const unsigned threads = Threads();
    // Chunks are handed out in step order, and one near the picture costs
    // far more than one left out: eight slots a thread keep the threads at
    // work while the reader waits for a slow chunk (a tenth off the dense
    // curve on 8 threads against two slots a thread; 40 KB each).
    const std::int64_t wanted = std::max<std::int64_t>(16, 8 * static_cast<std::int64_t>(threads));
    FSlotCount = std::min(wanted, chunks);
    {
        const std::lock_guard<std::mutex> lock(gSpareMutex);
        auto& spare = SpareBuffers();
        for (auto it = spare.begin(); it != spare.end(); ++it)
            if ((*it)->Count >= FSlotCount && (*it)->WithChanges >= FPlotting) {
                FBuffers = std::move(*it);
                spare.erase(it);
                break;
            }
    }
    if (!FBuffers) {
        // As many slots as any pass on these threads takes, short or long,
        // so that the next pass can take them again.
        FBuffers = std::make_unique<Buffers>();
        FBuffers->Count = wanted;
        FBuffers->Slots = std::make_unique<Slot[]>(static_cast<size_t>(wanted));
    }
    FSlots = FBuffers->Slots.get();
    for (std::int64_t i = 0; i < FSlotCount; ++i)
        FSlots[i].Ready.store(-1, std::memory_order_relaxed);
    if (FPlotting && !FBuffers->WithChanges) {
        for (std::int64_t i = 0; i < FBuffers->Count; ++i) {
            PointChunk& c = FSlots[i].Chunk;
            c.Offset.reset(new std::uint16_t[kChunkSteps]);
            c.X.reset(new std::int32_t[kChunkSteps]);
            c.Y.reset(new std::int32_t[kChunkSteps]);
        }
        FBuffers->WithChanges = true;
    }
    const auto helpers = static_cast<unsigned>(std::min<std::int64_t>(threads - 1, chunks - 1));
    if (helpers > 0)
        FTeam = std::make_unique<rt::TThreadTeam>(helpers, [this] { HelperLoop(); });
}

PointStream::~PointStream()
{
    FStop.store(true);
    FTeam.reset();  // waits for the helpers
    const std::lock_guard<std::mutex> lock(gSpareMutex);
    auto& spare = SpareBuffers();
    // Two kept, one for each pass; a larger set in place of a smaller one.
    if (spare.size() < 2) {
        spare.push_back(std::move(FBuffers));
        return;
    }
    const auto smallest = std::min_element(spare.begin(), spare.end(), [](const auto& a, const auto& b) {
        return a->Count < b->Count || (a->Count == b->Count && a->WithChanges < b->WithChanges);
    });
    if ((*smallest)->Count < FBuffers->Count)
        *smallest = std::move(FBuffers);
}

bool PointStream::AllClaimed() const
{
    const std::int64_t from = ClaimStep(FClaim.load());
    return from > FLastStep || from > FEnd.load(std::memory_order_relaxed);
}

bool PointStream::TryComputeOne()
{
    std::uint64_t c = FClaim.load();
    for (;;) {
        const std::int64_t number = ClaimNumber(c), from = ClaimStep(c);
        if (from > FLastStep || from > FEnd.load(std::memory_order_relaxed) ||
            number >= FReleased.load(std::memory_order_acquire) + FSlotCount)
            return false;
        const std::int64_t to = std::min(from + kChunkSteps - 1, FLastStep);
        if (FClaim.compare_exchange_weak(c, Claim(number + 1, to + 1))) {
            Slot& slot = FSlots[number % FSlotCount];
            Compute(from, to, slot.Chunk);
            slot.Ready.store(number, std::memory_order_release);
            return true;
        }
    }
}

void PointStream::LeaveOutUpTo(std::int64_t to)
{
    std::uint64_t c = FClaim.load();
    while (ClaimStep(c) <= to && !FClaim.compare_exchange_weak(c, Claim(ClaimNumber(c), to + 1))) {
    }
}

void PointStream::EndsAt(std::int64_t step)
{
    std::int64_t end = FEnd.load();
    while (step < end && !FEnd.compare_exchange_weak(end, step)) {
    }
}

void PointStream::HelperLoop()
{
    int idle = 0;
    while (!FStop.load(std::memory_order_relaxed)) {
        if (TryComputeOne()) {
            idle = 0;
            continue;
        }
        if (AllClaimed())
            return;
        // The reader has every slot to go through first.
        if (++idle < 64)
            _mm_pause();
        else
            std::this_thread::yield();
    }
}

const PointChunk& PointStream::Next()
{
    FReleased.store(FNextToRead, std::memory_order_release);  // the chunk handed out before is done with
    Slot& slot = FSlots[FNextToRead % FSlotCount];
    for (int idle = 0; slot.Ready.load(std::memory_order_acquire) != FNextToRead;)
        if (TryComputeOne())
            idle = 0;
        else if (++idle < 64)
            _mm_pause();
        else
            std::this_thread::yield();
    ++FNextToRead;
    const PointChunk& chunk = slot.Chunk;
    FAtEnd = chunk.Through >= FLastStep;
    return chunk;
}

// One chunk: from its first step on, pieces of steps near the picture and
// single points away from it, leaving out what the bound allows; up to its
// last step, a return or a fault.
void PointStream::Compute(std::int64_t from, std::int64_t to, PointChunk& out)
{
    const StepTable& table = StepTable::Instance();
    Piece& piece = ThreadPiece();
    out.First = from;
    out.Last = to;
    out.FaultAt = -1;
    out.FirstReturn = -1;
    out.Changes = 0;
    std::int32_t prevX = 0, prevY = 0;
    std::int64_t taken = from - 1;  // the last step computed
    // The step to go on at after `step`, whose pixel is (x, y), the steps
    // between left out: never beyond the pass's last step, which is always
    // taken (the counting pass ends on its point), so that the chunk which
    // holds it is always claimed and the pass ends.
    const auto goOnAfter = [&](std::int64_t step, std::int32_t x, std::int32_t y) {
        const std::int64_t most =
            FPlotting ? FSkip->Steps(x, y, FStartX, FStartY) : FSkip->StepsFromStart(x, y, FStartX, FStartY);
        const std::int64_t n = std::min(most, FLastStep - step - 1);
        return step + 1 + std::max<std::int64_t>(n, 0);
    };
    const auto change = [&](std::int64_t step, std::int32_t x, std::int32_t y) {
        if (step == from) {
            out.FirstX = x;
            out.FirstY = y;
        } else if (FPlotting && (x != prevX || y != prevY)) {
            const std::int32_t i = out.Changes++;
            out.Offset[i] = static_cast<std::uint16_t>(step - from);
            out.X[i] = x;
            out.Y[i] = y;
        }
        prevX = x;
        prevY = y;
        taken = step;
    };
    // A chunk begins with one point where it may leave out: chunks are
    // claimed ahead of the skips before them, and most that begin away from
    // the picture leave out nearly all their steps.
    bool pieces = FSkip == nullptr;
    std::int64_t k = from;
    // Beyond `to` only along a chain of stretches left out (see below).
    while (k <= to || (!pieces && k <= FLastStep)) {
        const std::int64_t first = TCurvePoints::GroupStart(k);
        if (!pieces) {
            // Away from the picture: one group, for the point of step k.
            table.Fill(first, kGroup, piece.T);
            FPoints.Compute(piece.T, static_cast<size_t>(kGroup), piece.X, piece.Y);  // no fault where skipping
            const auto i = static_cast<size_t>(k - first);
            const std::int32_t x = piece.X[i], y = piece.Y[i];
            const std::int64_t next = goOnAfter(k, x, y);
            const bool leavesOut = next - k - 1 >= kTakePieces;
            if (k > to) {
                // A stretch left out ran past the chunk's end: the chunk
                // follows the chain of such stretches itself, as one thread
                // would, rather than hand each link to the threads that claim
                // the chunks after it (a round of cache traffic between cores
                // each). A point it leaves out from lights no pixel and is not
                // the start, so it is not handed on; the chunk ends before the
                // first point that leaves out too little, which the chunk that
                // holds that step takes, and before the pass's end.
                if (!leavesOut || k > FEnd.load(std::memory_order_relaxed) || FStop.load(std::memory_order_relaxed))
                    break;
                k = next;
                continue;
            }
            change(k, x, y);
            if (k >= FReturnFrom && x == FStartX && y == FStartY) {
                out.FirstReturn = k;
                break;
            }
            if (leavesOut) {
                k = next;
                continue;
            }
            pieces = true;
            ++k;
            continue;
        }
        const std::int64_t m = std::min(kPieceSteps, WholeGroups(to - first + 1));
        table.Fill(first, m, piece.T);
        const auto valid =
            static_cast<std::int64_t>(FPoints.Compute(piece.T, static_cast<size_t>(m), piece.X, piece.Y));
        std::int64_t end = std::min(to, first + m - 1);  // the last step of the piece in the chunk
        if (first + valid <= end) {
            end = first + valid - 1;
            out.FaultAt = first + valid;
        }
        const std::int64_t ret = FindPoint(piece.X, piece.Y, std::max(k, FReturnFrom) - first, end - first + 1,
                                           FStartX, FStartY);
        if (ret >= 0) {
            end = first + ret;
            out.FirstReturn = end;
            out.FaultAt = -1;  // a fault after it is never reached
        }
        std::int64_t i = k - first;
        const std::int64_t last = end - first;
        if (i <= last && (k == from || i == 0))
            change(k, piece.X[i], piece.Y[i]), ++i;  // compared with the point before the piece
        if (i <= last) {
            // Step first + i - 1 is the previous point: taken just now, or
            // taken one group at a time in this same group.
            if (FPlotting)
                out.Changes = CollectChanges(piece.X, piece.Y, i, last, first - from, out.Offset.get(), out.X.get(),
                                             out.Y.get(), out.Changes);
            prevX = piece.X[last];
            prevY = piece.Y[last];
            taken = end;
        }
        if (out.FaultAt >= 0 || out.FirstReturn >= 0)
            break;
        k = end + 1;
        if (FSkip && k <= FLastStep) {
            const std::int64_t next = goOnAfter(end, piece.X[last], piece.Y[last]);
            if (next - k >= kLeavePieces) {
                k = next;
                pieces = false;
            }
        }
    }
    out.LastTaken = taken;
    out.Through = std::max(to, k - 1);
    out.LastX = prevX;
    out.LastY = prevY;
    if (out.FaultAt >= 0 || out.FirstReturn >= 0)
        EndsAt(out.FaultAt >= 0 ? out.FaultAt : out.FirstReturn);
    else if (k > to + 1)
        LeaveOutUpTo(k - 1);  // the chunks after start beyond what was left out
}

}  // namespace trace
