// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sine and cosine of many angles at once, with the widest vector unit the
// processor has (chosen once at start-up). The one-angle form runs the same
// routine with one lane used, so step-by-step and batched drawing compute
// bit-identical values.

#include <cstddef>

namespace fp {

using SinCosKernel = void (*)(const double* angles, double* sines, double* cosines, std::size_t n);

// s[i] = sin(angles[i]), c[i] = cos(angles[i]) for i < n.
void SinCosBatch(const double* angles, double* sines, double* cosines, std::size_t n);

// The one-angle form: the same routine with one lane used.
void SinCos(double angle, double& s, double& c);

// Which routine the processor runs.
const char* SinCosVariant();

// Picks a routine by name ("avx512f", "avx2", "sse2"); false when the
// processor lacks it. For the tests that hold every routine the processor
// has to the same pictures.
bool SelectSinCosVariant(const char* name);

}  // namespace fp
