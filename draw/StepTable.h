// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The curve parameter of every step without walking the running sum.
//
// t starts at 0.0 and grows by the double nearest to 0.001 once per step.
// Within one binade the rounded sum grows by a constant multiple of the
// binade's ulp, so t of step k is t0 + (k - k0) * inc, both operations
// exact. The table holds these segments (and the first steps, whose sums
// round irregularly, one by one) so that any stretch of steps can be filled
// in parallel with exactly the values the running sum gives.

#include <cstdint>
#include <vector>

namespace trace {

constexpr double kStepT = 0.001;
constexpr double kTLimit = 31415.926535897932;  // 10000 * pi

class StepTable {
public:
    // The table up to the first step whose advanced t exceeds the limit.
    static const StepTable& Instance();

    // t before step k (k >= 1): t(1) = 0.0.
    double T(std::int64_t k) const;
    // t[i] = T(first + i) for i < n.
    void Fill(std::int64_t first, std::int64_t n, double* t) const;
    // The last step of a pass that runs to the limit: the first k whose
    // advanced t, T(k + 1), exceeds the limit.
    std::int64_t LimitStep() const { return FLimitStep; }
    // The first step after which t exceeds 1.0.
    std::int64_t FirstStepBeyondOne() const { return FBeyondOne; }

private:
    StepTable();
    struct Segment {
        std::int64_t First;  // first step of the segment
        std::int64_t Last;   // last step, inclusive
        double T0;
        double Inc;
    };
    std::vector<double> FHead;  // T(1) ... T(FHead.size())
    std::vector<Segment> FSegments;
    std::int64_t FLimitStep = 0;
    std::int64_t FBeyondOne = 0;
};

}  // namespace trace
