// SPDX-License-Identifier: GPL-3.0-or-later

#include "CurveRecord.h"
#include "ColorSchedule.h"
#include "Runtime.h"
#include "StepTable.h"

#include <algorithm>
#include <utility>

namespace trace {

namespace {

constexpr auto kGroup = static_cast<std::int64_t>(TCurvePoints::kGroup);
constexpr auto kChunk = static_cast<std::int64_t>(TCurvePoints::kMaxSteps);

// A part of a drawing, as the picture holds it.
class TCurveItem final : public TVectorItem {
public:
    TCurveItem(std::shared_ptr<const TCurveRecord> record, std::int32_t first)
        : FRecord(std::move(record)), FFirst(first)
    {
    }

    void Replay(TPlottedStepSink& sink) const override { FRecord->Replay(FFirst, Last(), sink); }

    std::shared_ptr<TVectorItem> Continuation() override
    {
        if (FEnded)
            return nullptr;
        FLast = FRecord->LastStep();
        FEnded = true;
        if (FRecord->Finished())
            return nullptr;
        return std::make_shared<TCurveItem>(FRecord, FLast + 1);
    }

    bool Empty() const override { return (FEnded || FRecord->Finished()) && Last() < FFirst; }
    const void* Drawing() const override { return FRecord.get(); }
    std::string Label() const override { return FRecord->Label(FFirst); }

private:
    std::int32_t Last() const { return FEnded ? FLast : FRecord->LastStep(); }

    std::shared_ptr<const TCurveRecord> FRecord;
    std::int32_t FFirst;
    std::int32_t FLast = 0;
    bool FEnded = false;
};

// The replay's arrays for one computation of steps.
struct TChunk {
    double T[kChunk];
    std::int32_t X[kChunk], Y[kChunk];
    double OffsetX[kChunk], OffsetY[kChunk];
    bool Valid[kChunk];
};

}  // namespace

TCurveRecord::TCurveRecord(const TCurve& curve, double interval, std::int32_t prevX, std::int32_t prevY)
    : FCurve(curve), FInterval(interval), FPrevX(prevX), FPrevY(prevY)
{
}

std::string TCurveRecord::Label(std::int32_t first) const
{
    static const char* const kKindWords[] = {"Hypotrochoide", "Epitrochoide"};
    std::string kinds;
    bool drawn[2] = {false, false};
    for (size_t k = 0; k < FKinds.size() && FKinds[k].Step <= FLastStep; ++k) {
        const bool reached = k + 1 == FKinds.size() || FKinds[k + 1].Step > first;
        const int kind = FKinds[k].Kind;
        if (!reached || kind < 0 || kind > 1 || drawn[kind])
            continue;
        drawn[kind] = true;
        if (!kinds.empty())
            kinds += '/';
        kinds += kKindWords[kind];
    }
    // A part that has no step yet goes on in the kind noted last.
    if (kinds.empty() && !FKinds.empty() && (FKinds.back().Kind == 0 || FKinds.back().Kind == 1))
        kinds = kKindWords[FKinds.back().Kind];
    const std::string texts = "R=" + FloatToStr(FCurve.R) + " r=" + FloatToStr(FCurve.r) + " d=" + FloatToStr(FCurve.d);
    return kinds.empty() ? texts : kinds + " " + texts;
}

void TCurveRecord::NoteKind(std::int32_t step, int kind) { FKinds.push_back({step, kind}); }

void TCurveRecord::AddColorNote(std::int32_t step, bool autoColor, std::uint32_t word)
{
    FColors.push_back({step, autoColor, word});
}

std::shared_ptr<TVectorItem> TCurveRecord::Item(const std::shared_ptr<const TCurveRecord>& record, std::int32_t first)
{
    return std::make_shared<TCurveItem>(record, first);
}

// Walks the plotting pass again from step 1, as the drawing did: the
// previous-point rule and the colour schedule depend on every step before.
// The points are computed in whole groups from a group's first step, one
// kind for each stretch between two kind notes, as the step-by-step pass
// computes them.
void TCurveRecord::Replay(std::int32_t first, std::int32_t last, TPlottedStepSink& sink) const
{
    last = std::min(last, FLastStep);
    if (first > last)
        return;
    const StepTable& table = StepTable::Instance();
    const auto chunk = std::make_unique<TChunk>();
    TColorSchedule schedule;
    schedule.Start(FInterval);
    TColorRamp ramp;
    bool autoColor = false;
    std::uint32_t penWord = 0;
    std::uint32_t word = PixelWordOf(ColorToRGB(clBlack));
    size_t colorNote = 0;
    std::int32_t prevX = FPrevX, prevY = FPrevY;

    for (size_t k = 0; k < FKinds.size() && FKinds[k].Step <= last; ++k) {
        const std::int64_t from = FKinds[k].Step;
        const std::int64_t to = k + 1 < FKinds.size() ? std::min<std::int64_t>(last, FKinds[k + 1].Step - 1) : last;
        const TCurvePoints points(FCurve, FKinds[k].Kind == 0);
        for (std::int64_t start = TCurvePoints::GroupStart(from); start <= to;) {
            const std::int64_t n = std::min(kChunk, (to - start + kGroup) / kGroup * kGroup);
            table.Fill(start, n, chunk->T);
            points.ComputeExact(chunk->T, static_cast<size_t>(n), chunk->X, chunk->Y, chunk->OffsetX, chunk->OffsetY,
                                chunk->Valid);
            const std::int64_t end = std::min(to, start + n - 1);
            for (std::int64_t s = std::max(from, start); s <= end; ++s) {
                const auto i = static_cast<size_t>(s - start);
                if (!chunk->Valid[i])
                    return;  // the drawing ended with a fault at this step
                const auto step = static_cast<std::int32_t>(s);
                if (schedule.Due(step)) {
                    schedule.Advance();
                    if (colorNote < FColors.size() && FColors[colorNote].Step == step) {
                        autoColor = FColors[colorNote].Auto;
                        penWord = FColors[colorNote].Word;
                        ++colorNote;
                    }
                    word = autoColor ? PixelWordOf(ColorToRGB(ramp.Next())) : penWord;
                }
                const std::int32_t x = chunk->X[i], y = chunk->Y[i];
                if (x != prevX || y != prevY) {
                    if (step >= first)
                        sink.Step({x, y, chunk->OffsetX[i], chunk->OffsetY[i], word});
                    prevX = x;
                    prevY = y;
                }
            }
            start += n;
        }
    }
}

}  // namespace trace
