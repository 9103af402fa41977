// SPDX-License-Identifier: GPL-3.0-or-later

// Sine and cosine, 2 lanes at a time.

#include <emmintrin.h>
#include <sleef.h>

#include "SinCosKernels.h"

void fp::kernels::SinCosSse2(const double* a, double* s, double* c, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(a + i);
        const auto r = Sleef_sincosd2_u35sse2(v);
        _mm_storeu_pd(s + i, r.x);
        _mm_storeu_pd(c + i, r.y);
    }
    if (i < n) {
        // The tail in a padded vector: each lane is computed on its own.
        alignas(64) double in[2] = {}, sv[2], cv[2];
        for (std::size_t k = 0; i + k < n; ++k)
            in[k] = a[i + k];
        const auto r = Sleef_sincosd2_u35sse2(_mm_load_pd(in));
        _mm_store_pd(sv, r.x);
        _mm_store_pd(cv, r.y);
        for (std::size_t k = 0; i + k < n; ++k) {
            s[i + k] = sv[k];
            c[i + k] = cv[k];
        }
    }
}
