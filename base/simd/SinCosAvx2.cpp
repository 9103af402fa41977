// SPDX-License-Identifier: GPL-3.0-or-later

// Sine and cosine, 4 lanes at a time.

#include <immintrin.h>
#include <sleef.h>

#include "SinCosKernels.h"

void fp::kernels::SinCosAvx2(const double* a, double* s, double* c, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(a + i);
        const auto r = Sleef_sincosd4_u35avx2(v);
        _mm256_storeu_pd(s + i, r.x);
        _mm256_storeu_pd(c + i, r.y);
    }
    if (i < n) {
        // The tail in a padded vector: each lane is computed on its own.
        alignas(64) double in[4] = {}, sv[4], cv[4];
        for (std::size_t k = 0; i + k < n; ++k)
            in[k] = a[i + k];
        const auto r = Sleef_sincosd4_u35avx2(_mm256_load_pd(in));
        _mm256_store_pd(sv, r.x);
        _mm256_store_pd(cv, r.y);
        for (std::size_t k = 0; i + k < n; ++k) {
            s[i + k] = sv[k];
            c[i + k] = cv[k];
        }
    }
}
