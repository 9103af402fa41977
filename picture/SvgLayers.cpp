// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgLayers.h"
#include "SvgStrokePlan.h"

#include <algorithm>
#include <array>

namespace svg {

namespace {

// Collects the curve's steps in its parts' clips: every step whose pixel
// shows its colour, and the covered steps next to those; a break in what
// is kept (a step outside the clip, covered steps left out) is marked on
// the step after it.
class TStepCollector final : public TPlottedStepSink {
public:
    explicit TStepCollector(const TPictureView& picture) : FPicture(picture) {}

    void SeenIn(const TRect& clip)
    {
        FClip.Left = std::max(clip.Left, 0);
        FClip.Top = std::max(clip.Top, 0);
        FClip.Right = std::min(clip.Right, FPicture.Width);
        FClip.Bottom = std::min(clip.Bottom, FPicture.Height);
    }

    void Step(const TPlottedStep& s) override
    {
        if (s.X < FClip.Left || s.X >= FClip.Right || s.Y < FClip.Top || s.Y >= FClip.Bottom) {
            Break();
            return;
        }
        const TStep step{s.X, s.Y, {s.X + 0.5 + s.OffsetX, s.Y + 0.5 + s.OffsetY}, s.Word,
                         FPicture.At(s.X, s.Y) == s.Word, false};
        if (step.Seen) {
            for (size_t i = 0; i < FWaitingCount; ++i)
                Keep(FWaiting[(FWaitingFirst + i) % kCoveredStepsNeeded]);
            FWaitingCount = 0;
            Keep(step);
            FCoveredSinceSeen = 0;
        } else if (FCoveredSinceSeen < kCoveredStepsNeeded) {
            Keep(step);
            ++FCoveredSinceSeen;
        } else {
            if (FWaitingCount < kCoveredStepsNeeded) {
                FWaiting[(FWaitingFirst + FWaitingCount++) % kCoveredStepsNeeded] = step;
            } else {
                // In place of the oldest, which is left out.
                FWaiting[FWaitingFirst] = step;
                FWaitingFirst = (FWaitingFirst + 1) % kCoveredStepsNeeded;
                FBreak = true;
            }
        }
    }

    // Outside the clip a step only breaks the line (Step).
    bool Region(TRect& region) const override
    {
        region = FClip;
        return true;
    }

    std::vector<TStep> Steps;

private:
    void Keep(TStep step)
    {
        step.AfterBreak = FBreak;
        FBreak = false;
        Steps.push_back(step);
    }
    void Break()
    {
        FBreak = true;
        FWaitingCount = 0;
        FCoveredSinceSeen = kCoveredStepsNeeded;
    }

    const TPictureView& FPicture;
    TRect FClip{};
    bool FBreak = true;
    // Covered steps after the last seen one: kept right after it, or
    // waiting for the next seen one, the last few of them, oldest first.
    size_t FCoveredSinceSeen = kCoveredStepsNeeded;
    std::array<TStep, kCoveredStepsNeeded> FWaiting{};
    size_t FWaitingFirst = 0, FWaitingCount = 0;
};

}  // namespace

std::string StrokesOfCurve(const TPictureView& picture, const std::vector<const TVectorEntry*>& parts)
{
    TStepCollector collector(picture);
    for (const TVectorEntry* part : parts) {
        collector.SeenIn(part->Clip);
        part->Item->Replay(collector);
    }
    const std::vector<TStep>& steps = collector.Steps;
    const TStrokes strokes = StrokesOfSteps(steps);
    std::string out;
    TPathWriter writer(out);
    for (const TFragment& f : strokes.Fragments) {
        if (f.Dot)
            writer.Dot(f.Word, steps[f.First].X, steps[f.First].Y);
        else
            writer.Line(f.Word, strokes.LineOf(f), f.LineSize);
    }
    writer.Close();
    return out;
}

}  // namespace svg
