// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgLayers.h"
#include "SvgPathData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace svg {

namespace {

// A plotted step of the curve as the strokes need it.
struct TStep {
    std::int32_t X, Y;
    TPoint Point;
    std::uint32_t Word;
    bool Seen;  // in its part's clip, and its pixel shows the step's colour
};

// Collects the curve's steps in its parts' clips; a step outside its clip
// breaks the stroke (Outside).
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
            if (!Steps.empty() && Steps.back().Word != kOutside)
                Steps.push_back({0, 0, {}, kOutside, false});
            return;
        }
        const size_t at = static_cast<size_t>(s.Y) * static_cast<size_t>(FPicture.Width) + static_cast<size_t>(s.X);
        Steps.push_back({s.X, s.Y, {s.X + 0.5 + s.OffsetX, s.Y + 0.5 + s.OffsetY}, s.Word, FPicture.Pixels[at] == s.Word});
    }

    // Marks a break in the steps; no pixel word has a clear top byte.
    static constexpr std::uint32_t kOutside = 0;
    std::vector<TStep> Steps;

private:
    const TPictureView& FPicture;
    TRect FClip{};
};

// Writes the strokes through the steps that are seen.
class TStrokeWriter {
public:
    void Step(const TStep& s)
    {
        if (!s.Seen) {
            Break();
            return;
        }
        const TPoint p = s.Point;
        if (FPoints.empty() || !NeighbourOfLast(s)) {
            Break();
            FPoints.push_back(p);
            FRunSteps = 1;
        } else if (s.Word == FWord) {
            ThroughThePixelCentre(p);
            FPoints.push_back(p);
            ++FRunSteps;
        } else {
            // A colour change between neighbours. A step's pixel holds the
            // curve from the step's point, where it entered the pixel, to
            // the next step's: so the run goes on to the next run's first
            // point, and the next run starts there.
            ThroughThePixelCentre(p);
            FPoints.push_back(p);
            AppendStroke(FOut, FWord, FPoints);
            FPoints.assign({p});
            FRunSteps = 1;
        }
        FWord = s.Word;
        FLastX = s.X;
        FLastY = s.Y;
    }

    // Ends the stroke being built, if any.
    void Break()
    {
        AppendStroke(FOut, FWord, FPoints);
        FPoints.clear();
    }

    std::string Take()
    {
        Break();
        return std::move(FOut);
    }

private:
    // A run of one pixel whose stretch of the curve only cuts a corner of
    // it: a stroke one pixel wide along the curve misses the pixel's centre,
    // and the colour would show nowhere. The run goes through the centre.
    void ThroughThePixelCentre(const TPoint& next)
    {
        const TPoint centre{FLastX + 0.5, FLastY + 0.5};
        const TPoint from = FPoints.back();
        const double dx = next.X - from.X, dy = next.Y - from.Y;
        const double length = std::hypot(dx, dy);
        const double off = length > 0 ? std::abs((centre.X - from.X) * dy - (centre.Y - from.Y) * dx) / length
                                       : std::hypot(centre.X - from.X, centre.Y - from.Y);
        if (off > kCentreMissedBeyond)
            FPoints.push_back(centre);
    }
    // Half the stroke's width, less a margin for the renderers' rounding.
    static constexpr double kCentreMissedBeyond = 0.3;

    bool NeighbourOfLast(const TStep& s) const
    {
        return std::abs(std::int64_t{s.X} - FLastX) <= 1 && std::abs(std::int64_t{s.Y} - FLastY) <= 1;
    }

    std::string FOut;
    std::vector<TPoint> FPoints;  // of the stroke being built
    std::uint32_t FWord = 0;
    std::int64_t FLastX = 0, FLastY = 0;
    int FRunSteps = 0;  // of the run being built
};

}  // namespace

std::string StrokesOfCurve(const TPictureView& picture, const std::vector<const TVectorEntry*>& parts)
{
    TStepCollector collector(picture);
    for (const TVectorEntry* part : parts) {
        collector.SeenIn(part->Clip);
        part->Item->Replay(collector);
    }
    TStrokeWriter writer;
    for (const TStep& s : collector.Steps)
        writer.Step(s);
    return writer.Take();
}

}  // namespace svg
