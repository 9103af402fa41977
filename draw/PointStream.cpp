#include "PointStream.h"
#include "StepTable.h"

#include "FloatRules.h"
#include "SinCos.h"

#include <algorithm>
#include <bit>
#include <cmath>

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
    // The start point, which every chunk looks for.
    PointChunk step1;
    step1.X.resize(1);
    step1.Y.resize(1);
    Compute(1, 1, step1, false);
    FStartX = step1.X[0];
    FStartY = step1.Y[0];
    FReturnFrom = StepTable::Instance().FirstStepBeyondOne();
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

namespace {

// The element-wise loops of a batch, each built for the widest vector unit
// the processor has. They are plain IEEE operations with no contraction, so
// every build gives the same values as the step-by-step tracer.
#define ROLLBILD_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))

ROLLBILD_VECTOR_CLONES void Angles(const double* t, double a, double a2, double* a1s, double* a2s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        a1s[i] = a * t[i];
        a2s[i] = a2 * t[i];
    }
}

ROLLBILD_VECTOR_CLONES void Points(bool hypotrochoid, double f, double d, const double* s1, const double* c1,
                                   const double* s2, const double* c2, double* x, double* y, size_t n)
{
    if (hypotrochoid) {
        for (size_t i = 0; i < n; ++i) {
            x[i] = f * c1[i] + d * c2[i];
            y[i] = f * s1[i] - d * s2[i];
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            x[i] = f * c1[i] - d * c2[i];
            y[i] = f * s1[i] - d * s2[i];
        }
    }
}

// True when every value is below 2^30 in magnitude (so no fault either):
// read off the exponent bits, which compares and vectorises as integers.
ROLLBILD_VECTOR_CLONES bool AllSmall(const double* x, const double* y, size_t n)
{
    constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
    constexpr std::uint64_t kTwoTo30 = static_cast<std::uint64_t>(1023 + 30) << 52;
    std::uint64_t large = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto bx = std::bit_cast<std::uint64_t>(x[i]) & kExponent;
        const auto by = std::bit_cast<std::uint64_t>(y[i]) & kExponent;
        large |= static_cast<std::uint64_t>(bx >= kTwoTo30) | static_cast<std::uint64_t>(by >= kTwoTo30);
    }
    return large == 0;
}

// Whether any of the n points is (sx, sy).
ROLLBILD_VECTOR_CLONES bool HasPoint(const std::int32_t* xs, const std::int32_t* ys, std::int64_t n, std::int32_t sx,
                                     std::int32_t sy)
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

// Rounded (nearest, ties to even: adding and removing 1.5 * 2^52) and moved
// by the centre, with 32-bit wrap-around; for values AllSmall accepted.
ROLLBILD_VECTOR_CLONES void SmallCoordinates(const double* v, std::int32_t centre, std::int32_t* out, size_t n)
{
    constexpr double kMagic = 6755399441055744.0;
    for (size_t i = 0; i < n; ++i) {
        const auto rounded = static_cast<std::int32_t>((v[i] + kMagic) - kMagic);
        out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded) + static_cast<std::uint32_t>(centre));
    }
}

}  // namespace

void PointStream::Compute(std::int64_t first, std::int64_t n, PointChunk& out, bool findReturn) const
{
    const size_t count = static_cast<size_t>(n);
    Scratch& w = ThreadScratch();
    StepTable::Instance().Fill(first, n, w.T.data());

    Angles(w.T.data(), FA, FA2, w.A1.data(), w.A2.data(), count);
    fp::SinCosBatch(w.A1.data(), w.S1.data(), w.C1.data(), count);
    fp::SinCosBatch(w.A2.data(), w.S2.data(), w.C2.data(), count);
    Points(FCurve.Kind == 0, FFactor, FCurve.d, w.S1.data(), w.C1.data(), w.S2.data(), w.C2.data(), w.X.data(),
           w.Y.data(), count);

    out.First = first;
    out.Count = n;
    out.FaultAt = -1;
    const std::int32_t cx = FCurve.cx, cy = FCurve.cy;
    if (AllSmall(w.X.data(), w.Y.data(), count)) {
        SmallCoordinates(w.X.data(), cx, out.X.data(), count);
        SmallCoordinates(w.Y.data(), cy, out.Y.data(), count);
    } else {
        // Far coordinates or a fault: step by step up to the first fault.
        for (size_t i = 0; i < count; ++i) {
            if (!(fp::FitsInt64(w.X[i]) && fp::FitsInt64(w.Y[i]))) {
                out.FaultAt = first + static_cast<std::int64_t>(i);
                out.Count = static_cast<std::int64_t>(i) + 1;
                break;
            }
            out.X[i] = fp::WrapAdd(fp::LowWord32(w.X[i]), cx);
            out.Y[i] = fp::WrapAdd(fp::LowWord32(w.Y[i]), cy);
        }
    }
    if (!findReturn)
        return;
    const std::int64_t valid = out.FaultAt < 0 ? out.Count : out.Count - 1;
    const std::int64_t i = FindPoint(out.X.data(), out.Y.data(), FReturnFrom - first, valid, FStartX, FStartY);
    out.FirstReturn = i < 0 ? -1 : first + i;
}

bool PointStream::TryComputeOne()
{
    std::int64_t c = FNextClaim.load();
    while (c <= FLastChunk && c < FReleased.load() + kSlots) {
        if (FNextClaim.compare_exchange_weak(c, c + 1)) {
            Slot& slot = FSlots[static_cast<size_t>(c % kSlots)];
            const std::int64_t first = 1 + c * kChunkSteps;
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
