// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pixels of one curve's steps. Every pass computes its points here: a
// live drawing one step at a time, a fast one thousands at a time on both
// cores; so both give the same pixel for the same step, bit for bit.

#include <cstddef>
#include <cstdint>

namespace trace {

enum class TCurveKind { Hypotrochoid, Epitrochoid };

// The drawing state of one command, fixed for the whole drawing.
struct TCurve {
    double R = 0, r = 0, d = 0;
    std::int32_t cx = 0, cy = 0;  // the pixel the curve's origin lies on
};

class TCurvePoints {
public:
    TCurvePoints(const TCurve& curve, TCurveKind kind);

    // The most steps one call computes.
    static constexpr std::size_t kMaxSteps = 4096;
    // Steps are computed in groups of this many, the first group starting
    // at step 1. A vector unit's sine of one lane can depend on the other
    // lanes of its vector (the argument reduction is chosen for the whole
    // vector), so every pass computes a step beside the same neighbours.
    static constexpr std::size_t kGroup = 8;
    static constexpr std::int64_t GroupStart(std::int64_t step) { return step - (step - 1) % kGroup; }

    // The points of the steps with curve parameters t[0 .. n), n <= kMaxSteps
    // and a whole number of groups, t[0] a group's first step. Returns n, or
    // the index of the first step whose point is no valid coordinate (beyond
    // the 64-bit range or not a number); xs and ys hold the points before it.
    std::size_t Compute(const double* t, std::size_t n, std::int32_t* xs, std::int32_t* ys) const;

    // The points of one group, each marked valid or not.
    void ComputeGroup(const double* t, std::int32_t* xs, std::int32_t* ys, bool* valid) const;

    // The points of n steps as the step-by-step pass computes them (n and
    // t[0] as for Compute), each marked valid or not, with how far each
    // unrounded value lies from its pixel: v - round(v), -0.5 ... 0.5. For
    // replaying a drawing; the pixels are the drawing's, bit for bit.
    void ComputeExact(const double* t, std::size_t n, std::int32_t* xs, std::int32_t* ys, double* offsetsX,
                      double* offsetsY, bool* valid) const;

    // Computes the step at t again with every operation checked and raises
    // the error of its first faulty operation. For a step Compute found
    // faulty.
    [[noreturn]] void RaiseFault(double t) const;

private:
    // The unrounded points of the steps into the thread's scratch space.
    void Evaluate(const double* t, std::size_t n) const;

    TCurve FCurve;
    bool FHypotrochoid;
    double FA;         // the wheel ratio
    double FRate2;     // the second angle's rate
    double FRadius;    // the centre radius
};

}  // namespace trace
