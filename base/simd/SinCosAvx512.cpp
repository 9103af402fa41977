// SPDX-License-Identifier: GPL-3.0-or-later

// Sine and cosine, 8 lanes at a time.

#include <immintrin.h>
#include <sleef.h>

#include "SinCosKernels.h"

void fp::kernels::SinCosAvx512(const double* a, double* s, double* c, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d v = _mm512_loadu_pd(a + i);
        const auto r = Sleef_sincosd8_u35avx512f(v);
        _mm512_storeu_pd(s + i, r.x);
        _mm512_storeu_pd(c + i, r.y);
    }
    if (i < n) {
        // The tail in a padded vector: each lane is computed on its own.
        alignas(64) double in[8] = {}, sv[8], cv[8];
        for (std::size_t k = 0; i + k < n; ++k)
            in[k] = a[i + k];
        const auto r = Sleef_sincosd8_u35avx512f(_mm512_load_pd(in));
        _mm512_store_pd(sv, r.x);
        _mm512_store_pd(cv, r.y);
        for (std::size_t k = 0; i + k < n; ++k) {
            s[i + k] = sv[k];
            c[i + k] = cv[k];
        }
    }
}
