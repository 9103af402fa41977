// SPDX-License-Identifier: GPL-3.0-or-later

#include "StepTable.h"

#include <algorithm>
#include <cmath>

namespace trace {

namespace {
constexpr std::int64_t kHeadSteps = 4096;  // past every irregular binade (t < 1)
}

const StepTable& StepTable::Instance()
{
    static const StepTable table;
    return table;
}

StepTable::StepTable()
{
    volatile double step = kStepT;  // the running sum exactly as the tracer adds
    double t = 0.0;
    FHead.reserve(kHeadSteps);
    for (std::int64_t k = 1; k <= kHeadSteps; ++k) {
        FHead.push_back(t);
        t = t + step;
    }
    // t is now T(kHeadSteps + 1).
    std::int64_t k = kHeadSteps + 1;
    while (t <= kTLimit + 1.0) {
        const double inc = (t + kStepT) - t;  // exact: both are multiples of the ulp
        int exponent = 0;
        std::frexp(t, &exponent);
        const double binadeEnd = std::ldexp(1.0, exponent);
        // The largest m for which every sum up to t + m * inc stays in the
        // binade and keeps growing by inc.
        auto holds = [&](std::int64_t m) {
            const double tm = t + static_cast<double>(m) * inc;
            return tm < binadeEnd && (tm + kStepT) == tm + inc;
        };
        std::int64_t lo = 0, hi = static_cast<std::int64_t>((binadeEnd - t) / inc) + 2;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo + 1) / 2;
            if (holds(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        FSegments.push_back({k, k + lo, t, inc});
        const double last = t + static_cast<double>(lo) * inc;
        t = last + kStepT;
        k += lo + 1;
    }
    // The limit step: the first k with T(k + 1) > limit.
    std::int64_t a = 1, b = k - 1;
    while (a < b) {
        const std::int64_t mid = a + (b - a) / 2;
        if (T(mid + 1) > kTLimit)
            b = mid;
        else
            a = mid + 1;
    }
    FLimitStep = a;
    FBeyondOne = 1;
    while (T(FBeyondOne + 1) <= 1.0)
        ++FBeyondOne;
}

double StepTable::T(std::int64_t k) const
{
    if (k <= static_cast<std::int64_t>(FHead.size()))
        return FHead[static_cast<size_t>(k - 1)];
    auto it = std::upper_bound(FSegments.begin(), FSegments.end(), k,
                               [](std::int64_t step, const Segment& s) { return step < s.First; });
    const Segment& s = *(it - 1);
    return s.T0 + static_cast<double>(k - s.First) * s.Inc;
}

void StepTable::Fill(std::int64_t first, std::int64_t n, double* t) const
{
    std::int64_t k = first;
    const std::int64_t end = first + n;
    while (k < end && k <= static_cast<std::int64_t>(FHead.size())) {
        *t++ = FHead[static_cast<size_t>(k - 1)];
        ++k;
    }
    if (k >= end)
        return;
    auto it = std::upper_bound(FSegments.begin(), FSegments.end(), k,
                               [](std::int64_t step, const Segment& s) { return step < s.First; }) -
              1;
    while (k < end) {
        const Segment& s = *it++;
        const std::int64_t stop = std::min(end, s.Last + 1);
        const double t0 = s.T0, inc = s.Inc;
        // Offsets within a segment fit 32 bits, whose conversion vectorises.
        const auto from = static_cast<std::int32_t>(k - s.First);
        const auto count = static_cast<std::int32_t>(stop - k);
        for (std::int32_t j = 0; j < count; ++j)
            t[j] = t0 + static_cast<double>(from + j) * inc;
        t += count;
        k = stop;
    }
}

}  // namespace trace
