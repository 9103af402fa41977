// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine's limit for the tracer's points: SLEEF's widest sine and
// cosine of both angles of every step, on a number of threads, doing
// nothing else.

#include <cstdint>

namespace bench {

// The sincos routine the limit runs, by name.
const char* SinCosLimitVariant();

// Sine and cosine of both angles of steps 1 ... steps, split into one
// stretch a thread, twice (both passes). Returns a sum of the results, so
// that none of them can be left uncomputed.
double SinCosLimit(double R, double r, std::int64_t steps, unsigned threads);

}  // namespace bench
