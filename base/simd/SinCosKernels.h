// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The per-instruction-set routines behind SinCosBatch; each lives in a file
// compiled for its instruction set and runs only where the processor has it.

#include <cstddef>

namespace fp::kernels {
void SinCosSse2(const double* a, double* s, double* c, std::size_t n);
void SinCosAvx2(const double* a, double* s, double* c, std::size_t n);
void SinCosAvx512(const double* a, double* s, double* c, std::size_t n);
}  // namespace fp::kernels
