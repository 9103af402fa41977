// SPDX-License-Identifier: GPL-3.0-or-later

#include "SinCos.h"
#include "SinCosKernels.h"

#include <cstring>

namespace {

struct Variant {
    const char* Name;
    fp::SinCosKernel Kernel;
    bool (*Available)();
};

// The variants are ordered widest first, because Widest takes the first whose check passes; sse2
// is last and always passes.
const Variant kVariants[] = {
    {"avx512f", fp::kernels::SinCosAvx512, [] { return __builtin_cpu_supports("avx512f") != 0; }},
    {"avx2", fp::kernels::SinCosAvx2,
     [] { return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0; }},
    {"sse2", fp::kernels::SinCosSse2, [] { return true; }},
};

const Variant* Widest()
{
    // This runs during static initialisation, so the CPU model has to be set up here before
    // __builtin_cpu_supports is asked.
    __builtin_cpu_init();
    for (const Variant& v : kVariants)
        if (v.Available())
            return &v;
    return &kVariants[2];
}

// The routine is chosen once, at static initialisation; only SelectSinCosVariant changes it
// afterwards.
const Variant* gActive = Widest();

}  // namespace

void fp::SinCosBatch(const double* angles, double* sines, double* cosines, std::size_t n)
{
    gActive->Kernel(angles, sines, cosines, n);
}

void fp::SinCos(double angle, double& s, double& c) { gActive->Kernel(&angle, &s, &c, 1); }

const char* fp::SinCosVariant() { return gActive->Name; }

bool fp::SelectSinCosVariant(const char* name)
{
    for (const Variant& v : kVariants)
        if (std::strcmp(v.Name, name) == 0 && v.Available()) {
            gActive = &v;
            return true;
        }
    return false;
}
