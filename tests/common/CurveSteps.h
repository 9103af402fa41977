// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The curves a picture keeps, walked step by step as their drawings wrote
// them: what a pen plotter may travel with its pen up within a curve's
// layer of a vector file. Between two strokes drawn in step order the pen
// crosses only what the file leaves out: the curve where its pixels are
// covered (they show another colour, or lie outside what remains of the
// picture) and the jumps between steps whose pixels are not neighbours.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Graphics.h"

namespace curvesteps {

class TAllowanceSink final : public TPlottedStepSink {
public:
    TAllowanceSink(const TBitmap& bitmap, const TRect& clip) : FBitmap(bitmap), FClip(clip) {}
    void Step(const TPlottedStep& s) override
    {
        const bool inside = s.X >= std::max(FClip.Left, 0) && s.X < std::min(FClip.Right, FBitmap.Width()) &&
                            s.Y >= std::max(FClip.Top, 0) && s.Y < std::min(FClip.Bottom, FBitmap.Height());
        const bool seen =
            inside && FBitmap.Bits()[static_cast<size_t>(s.Y) * static_cast<size_t>(FBitmap.Width()) +
                                     static_cast<size_t>(s.X)] == s.Word;
        const double x = s.X + 0.5 + s.OffsetX, y = s.Y + 0.5 + s.OffsetY;
        if (FAny) {
            const bool jump = std::abs(std::int64_t{s.X} - FLastX) > 1 || std::abs(std::int64_t{s.Y} - FLastY) > 1;
            if (jump || !seen || !FLastSeen)
                Allowance += std::hypot(x - FX, y - FY);
        }
        FAny = true;
        FLastSeen = seen;
        FLastX = s.X;
        FLastY = s.Y;
        FX = x;
        FY = y;
    }
    void SeenIn(const TRect& clip) { FClip = clip; }
    double Allowance = 0;

private:
    const TBitmap& FBitmap;
    TRect FClip;
    bool FAny = false, FLastSeen = false;
    std::int64_t FLastX = 0, FLastY = 0;
    double FX = 0, FY = 0;
};

// For each curve of the picture that has a step in it, in drawing order:
// the length of its covered parts and its jumps.
inline std::vector<double> PenUpAllowances(const TBitmap& bitmap)
{
    std::vector<double> allowances;
    const void* drawing = nullptr;
    std::vector<TAllowanceSink> sinks;
    for (const TVectorEntry& e : bitmap.Entries()) {
        if (!e.Item || e.Item->Empty())
            continue;
        if (sinks.empty() || e.Item->Drawing() != drawing)
            sinks.emplace_back(bitmap, e.Clip);
        drawing = e.Item->Drawing();
        sinks.back().SeenIn(e.Clip);
        e.Item->Replay(sinks.back());
    }
    for (const TAllowanceSink& s : sinks)
        allowances.push_back(s.Allowance);
    return allowances;
}

}  // namespace curvesteps
