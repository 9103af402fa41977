// SPDX-License-Identifier: GPL-3.0-or-later

// The sum of the sines and cosines of n angles, 8 lanes at a time.

#include <immintrin.h>
#include <sleef.h>

#include <cstdint>

namespace bench {

double SumAvx512(const double* a, std::int64_t n)
{
    __m512d sum = _mm512_setzero_pd();
    for (std::int64_t i = 0; i + 8 <= n; i += 8) {
        const auto r = Sleef_sincosd8_u10avx512f(_mm512_loadu_pd(a + i));
        sum = _mm512_add_pd(sum, _mm512_add_pd(r.x, r.y));
    }
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, sum);
    double total = 0.0;
    for (double lane : lanes)
        total += lane;
    return total;
}

}  // namespace bench
