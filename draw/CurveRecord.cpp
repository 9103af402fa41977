// SPDX-License-Identifier: GPL-3.0-or-later

#include "CurveRecord.h"
#include "ColorSchedule.h"
#include "Runtime.h"
#include "SkipAhead.h"
#include "StepTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trace {

namespace {

constexpr auto kGroup = static_cast<std::int64_t>(TCurvePoints::kGroup);
constexpr auto kChunk = static_cast<std::int64_t>(TCurvePoints::kMaxSteps);
// Leaving out fewer steps than this after a chunk costs more than it saves.
constexpr std::int64_t kLeaveChunk = 64;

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
    auto word = [](TCurveKind kind) { return kind == TCurveKind::Hypotrochoid ? "Hypotrochoide" : "Epitrochoide"; };
    std::string kinds;
    bool drawn[2] = {false, false};
    for (size_t k = 0; k < FKinds.size() && FKinds[k].Step <= FLastStep; ++k) {
        const bool reached = k + 1 == FKinds.size() || FKinds[k + 1].Step > first;
        const auto kind = static_cast<size_t>(FKinds[k].Kind);
        if (!reached || drawn[kind])
            continue;
        drawn[kind] = true;
        if (!kinds.empty())
            kinds += '/';
        kinds += word(FKinds[k].Kind);
    }
    // A part that has no step yet goes on in the kind noted last.
    if (kinds.empty() && !FKinds.empty())
        kinds = word(FKinds.back().Kind);
    const std::string texts = "R=" + FloatToStr(FCurve.R) + " r=" + FloatToStr(FCurve.r) + " d=" + FloatToStr(FCurve.d);
    return kinds.empty() ? texts : kinds + " " + texts;
}

void TCurveRecord::NoteKind(std::int32_t step, TCurveKind kind) { FKinds.push_back({step, kind}); }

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
// computes them. Where the sink says which steps matter, the stretches that
// cannot reach them are left out as fast drawing leaves them out (see
// SkipAhead.h), their colour changes made as step by step.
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
    TRect region{};
    const bool regional = sink.Region(region);
    // The last step handed to the sink lay outside the region: its line is
    // broken, and what a stretch outside would hand it changes nothing.
    bool broken = false;

    const auto changeColour = [&](std::int64_t s) {
        const auto step = static_cast<std::int32_t>(s);
        if (!schedule.Due(step))
            return;
        schedule.Advance();
        if (colorNote < FColors.size() && FColors[colorNote].Step == step) {
            autoColor = FColors[colorNote].Auto;
            penWord = FColors[colorNote].Word;
            ++colorNote;
        }
        word = autoColor ? PixelWordOf(ColorToRGB(ramp.Next())) : penWord;
    };
    // The colour changes of the steps from ... to, left out (from > 1).
    const auto changeColoursOver = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t j = from; j <= to; ++j) {
            const double threshold = schedule.Threshold;
            if (!(static_cast<double>(j) > threshold)) {
                if (!(threshold < static_cast<double>(to)))
                    return;
                j = static_cast<std::int64_t>(std::floor(threshold)) + 1;
            }
            changeColour(j);
        }
    };

    for (size_t k = 0; k < FKinds.size() && FKinds[k].Step <= last; ++k) {
        const std::int64_t from = FKinds[k].Step;
        const std::int64_t to = k + 1 < FKinds.size() ? std::min<std::int64_t>(last, FKinds[k + 1].Step - 1) : last;
        const TCurvePoints points(FCurve, FKinds[k].Kind);
        const TSkipAhead skip(FCurve, FKinds[k].Kind, std::max(region.Right, 0), std::max(region.Bottom, 0));
        const bool skipping = regional && skip.Usable();
        bool single = false;  // away from the region: one group at a time
        for (std::int64_t s = from; s <= to;) {
            const std::int64_t start = TCurvePoints::GroupStart(s);
            const std::int64_t n = single ? kGroup : std::min(kChunk, (to - start + kGroup) / kGroup * kGroup);
            table.Fill(start, n, chunk->T);
            points.ComputeExact(chunk->T, static_cast<size_t>(n), chunk->X, chunk->Y, chunk->OffsetX, chunk->OffsetY,
                                chunk->Valid);
            const std::int64_t end = single ? s : std::min(to, start + n - 1);
            for (; s <= end; ++s) {
                const auto i = static_cast<size_t>(s - start);
                if (!chunk->Valid[i])
                    return;  // the drawing ended with a fault at this step
                changeColour(s);
                const std::int32_t x = chunk->X[i], y = chunk->Y[i];
                if (x != prevX || y != prevY) {
                    if (s >= first) {
                        sink.Step({x, y, chunk->OffsetX[i], chunk->OffsetY[i], word});
                        broken = x < region.Left || x >= region.Right || y < region.Top || y >= region.Bottom;
                    }
                    prevX = x;
                    prevY = y;
                }
            }
            if (!skipping)
                continue;
            // From the point of step `end`: before the first step handed
            // over, up to the step before it, which that one is compared
            // with; after it, once the line is broken.
            const auto i = static_cast<size_t>(end - start);
            std::int64_t most = -1;
            if (end < first - 1)
                most = first - 2 - end;
            else if (end >= first && broken)
                most = to - end;
            const std::int64_t left = most > 0 ? std::min(skip.Steps(chunk->X[i], chunk->Y[i]), most) : 0;
            if (left >= (single ? kGroup : kLeaveChunk)) {
                changeColoursOver(end + 1, end + left);
                s = end + left + 1;
                single = true;
            } else {
                single = false;
            }
        }
    }
}

}  // namespace trace
