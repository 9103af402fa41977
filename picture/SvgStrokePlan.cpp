// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgStrokePlan.h"
#include "SvgCrispLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace svg {

namespace {

// The most covered steps, one after the other inside one colour run, that
// a stroke crosses: each of their pixels then lies beside a pixel that
// shows the run's colour, so a renderer's stroke over them stays within
// one pixel of that colour wherever the covering curve leaves it showing.
constexpr size_t kLongestBridge = kCoveredStepsNeeded;

// Where a stroke that must light a step's pixel turns: at the step's point
// where a join there lights the pixel, else at the point on the way to the
// pixel's centre that is just near enough, at most 0.71 - 0.37 = 0.34
// pixels off the curve.
TPoint NearTheCentre(const TStep& s)
{
    const double cx = s.X + 0.5, cy = s.Y + 0.5, dx = s.Point.X - cx, dy = s.Point.Y - cy;
    const double d = Length(dx, dy);
    if (d <= kJoinLightsWithin)
        return s.Point;
    return {cx + dx * kJoinLightsWithin / d, cy + dy * kJoinLightsWithin / d};
}

double Distance(const TPoint& a, const TPoint& b) { return Length(a.X - b.X, a.Y - b.Y); }

// Where the chord from the step's point toward `to` leaves the step's
// square; the coordinate of the edge it crosses is exact, a whole number.
TPoint Exit(const TStep& s, const TPoint& to)
{
    const TPoint p = s.Point;
    const double dx = to.X - p.X, dy = to.Y - p.Y;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const double edgeX = dx > 0 ? s.X + 1.0 : s.X, edgeY = dy > 0 ? s.Y + 1.0 : s.Y;
    const double tx = dx != 0 ? (edgeX - p.X) / dx : kNever, ty = dy != 0 ? (edgeY - p.Y) / dy : kNever;
    if (tx <= ty)
        return {edgeX, p.Y + tx * dy};
    return {p.X + ty * dx, edgeY};
}

// Where one colour run hands over to the next between the neighbouring
// steps a and b: where the chord between their points leaves a's square
// for b's. Across a corner the chord passes through a third square; the
// runs meet at whichever of its two edges lies nearer the chord's middle.
TPoint HandOver(const TStep& a, const TStep& b)
{
    const TPoint out = Exit(a, b.Point);
    if (a.X == b.X || a.Y == b.Y)
        return out;
    const TPoint in = Exit(b, a.Point);
    const TPoint middle{(a.Point.X + b.Point.X) / 2, (a.Point.Y + b.Point.Y) / 2};
    return Distance(out, middle) <= Distance(in, middle) ? out : in;
}

// What the check of a stroke against the picture asks for a step.
struct TChoice {
    bool Detour = false;  // the stroke turns near the pixel's centre
    bool Alone = false;   // a dot of its own
};

class TPlanner {
public:
    explicit TPlanner(const std::vector<TStep>& steps) : FSteps(steps), FChoices(steps.size()), FDrawn(steps.size())
    {
        MarkDrawn();
    }

    TStrokes Plan()
    {
        TStrokes strokes;
        const size_t n = FSteps.size();
        for (size_t i = 0; i < n;) {
            if (!FDrawn[i]) {
                ++i;
                continue;
            }
            size_t last = i;
            while (!FChoices[i].Alone && last + 1 < n && InLine(last + 1) && FSteps[last + 1].Word == FSteps[i].Word &&
                   Neighbours(FSteps[last], FSteps[last + 1]))
                ++last;
            const TFragment f = CheckedFragment(i, last, strokes.Points);
            if (!f.Dot && FChoices[i].Alone)
                continue;  // its first step became a dot: planned again from there
            strokes.Fragments.push_back(f);
            i = f.Last + 1;
        }
        return strokes;
    }

private:
    // Where a fragment starts and ends: toward a neighbouring step, or at
    // the point of its own first or last step where the curve jumps.
    struct TEnds {
        bool Before, After;
    };
    TEnds EndsOf(size_t first, size_t last) const
    {
        return {first > 0 && Neighbours(FSteps[first - 1], FSteps[first]),
                last + 1 < FSteps.size() && Neighbours(FSteps[last], FSteps[last + 1])};
    }

    // The seen steps, and the covered ones that a stroke crosses.
    void MarkDrawn()
    {
        const size_t n = FSteps.size();
        for (size_t i = 0; i < n; ++i)
            FDrawn[i] = FSteps[i].Seen;
        for (size_t i = 0; i < n;) {
            if (FSteps[i].Seen) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < n && !FSteps[end].Seen)
                ++end;
            if (i > 0 && end < n && end - i <= kLongestBridge && Bridgeable(i - 1, end))
                for (size_t k = i; k < end; ++k)
                    FDrawn[k] = true;
            i = end;
        }
    }

    // Whether a stroke may go on from the seen step `from` under the
    // covered ones to the seen step `to`: all of one colour run.
    bool Bridgeable(size_t from, size_t to) const
    {
        for (size_t k = from + 1; k <= to; ++k)
            if (FSteps[k].Word != FSteps[from].Word || !Neighbours(FSteps[k - 1], FSteps[k]))
                return false;
        return true;
    }

    // A step that a line of strokes goes through.
    bool InLine(size_t i) const { return FDrawn[i] && !FChoices[i].Alone; }

    // The fragment with the detours and dots its steps need: planned again
    // until its line lights something beside each of its seen steps.
    TFragment CheckedFragment(size_t first, size_t last, std::vector<TCentiPoint>& points)
    {
        for (int attempt = 0;; ++attempt) {
            const TFragment f = Fragment(first, last, points);
            if (f.Dot || attempt == 2 || !ChooseForUnlit(f, points))
                return f;
            points.resize(f.LineStart);
            if (FChoices[first].Alone)
                return f;  // the caller plans again from its first step
            if (FChoices[last].Alone)
                --last;
        }
    }

    // Marks the seen steps of the fragment that its line leaves without a
    // lit pixel beside them: they go through their pixel's centre, or where
    // the line ends at their own point, they become dots. False where none.
    bool ChooseForUnlit(const TFragment& f, const std::vector<TCentiPoint>& points)
    {
        const TEnds ends = EndsOf(f.First, f.Last);
        MarkLit(f, points.data() + f.LineStart, ends.Before);
        bool any = false;
        for (size_t k = f.First; k <= f.Last; ++k) {
            if (!FSteps[k].Seen || FChoices[k].Detour)
                continue;
            bool near = false;
            for (size_t j = (k > f.First + 2 ? k - 2 : f.First); j <= std::min(f.Last, k + 2) && !near; ++j)
                near = FLit[j - f.First] && std::abs(std::int64_t{FSteps[j].X} - FSteps[k].X) <= 1 &&
                       std::abs(std::int64_t{FSteps[j].Y} - FSteps[k].Y) <= 1;
            if (near)
                continue;
            const bool atPoint = (k == f.First && !ends.Before) || (k == f.Last && !ends.After);
            (atPoint ? FChoices[k].Alone : FChoices[k].Detour) = true;
            any = true;
        }
        return any;
    }

    // Which seen steps of the fragment its line lights: each looked for on
    // the stretch of the line between the points kept for the steps around
    // it (the first point stands for the step before the fragment where the
    // line comes from there).
    void MarkLit(const TFragment& f, const TCentiPoint* line, bool fromBefore)
    {
        const std::vector<size_t>& sources = FSimplifier.Sources();
        const auto stepOf = [&](size_t vertex) {
            return static_cast<std::int64_t>(f.First + sources[vertex]) - (fromBefore ? 1 : 0);
        };
        FLit.assign(f.Last - f.First + 1, 0);
        if (f.LineSize < 2)
            return;  // no line left (its points fell together): it lights nothing
        size_t from = 0;  // the last point kept for a step before the one looked at
        for (size_t k = f.First; k <= f.Last; ++k) {
            const auto step = static_cast<std::int64_t>(k);
            while (from + 2 < f.LineSize && stepOf(from + 1) < step)
                ++from;
            size_t to = from + 1;
            while (to + 1 < f.LineSize && stepOf(to) <= step)
                ++to;
            FLit[k - f.First] = FSteps[k].Seen && LineLightsPixel(line + from, to - from + 1, FSteps[k].X, FSteps[k].Y);
        }
    }

    TFragment Fragment(size_t first, size_t last, std::vector<TCentiPoint>& points)
    {
        TFragment f;
        f.First = first;
        f.Last = last;
        f.Word = FSteps[first].Word;
        const TEnds ends = EndsOf(first, last);
        if (FChoices[first].Alone || (first == last && !ends.Before && !ends.After)) {
            f.Dot = true;
            return f;
        }
        FPoints.clear();
        FForced.clear();
        if (ends.Before) {
            const TStep& b = FSteps[first - 1];
            FPoints.push_back(InLine(first - 1) ? HandOver(b, FSteps[first]) : Exit(FSteps[first], b.Point));
            FForced.push_back(true);
        }
        for (size_t k = first; k <= last; ++k) {
            FPoints.push_back(FChoices[k].Detour ? NearTheCentre(FSteps[k]) : FSteps[k].Point);
            FForced.push_back(FChoices[k].Detour);
        }
        if (ends.After) {
            const TStep& a = FSteps[last + 1];
            FPoints.push_back(InLine(last + 1) ? HandOver(FSteps[last], a) : Exit(FSteps[last], a.Point));
            FForced.push_back(true);
        }
        f.LineStart = points.size();
        FSimplifier.Append(FPoints, FForced, points);
        f.LineSize = points.size() - f.LineStart;
        if (f.LineSize < 2) {
            points.resize(f.LineStart);
            f.LineSize = 0;
            f.Dot = first == last;
        }
        return f;
    }

    const std::vector<TStep>& FSteps;
    std::vector<TChoice> FChoices;
    std::vector<char> FDrawn;
    // Working memory, kept from one fragment to the next.
    std::vector<TPoint> FPoints;
    std::vector<char> FForced;
    std::vector<char> FLit;
    TLineSimplifier FSimplifier;
};

}  // namespace

TStrokes StrokesOfSteps(const std::vector<TStep>& steps) { return TPlanner(steps).Plan(); }

bool Neighbours(const TStep& a, const TStep& b)
{
    return !b.AfterBreak && std::abs(std::int64_t{a.X} - b.X) <= 1 && std::abs(std::int64_t{a.Y} - b.Y) <= 1;
}

}  // namespace svg
