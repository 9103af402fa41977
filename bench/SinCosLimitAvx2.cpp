// SPDX-License-Identifier: GPL-3.0-or-later

// The sum of the sines and cosines of n angles, 4 lanes at a time.

#include <immintrin.h>
#include <sleef.h>

#include <cstdint>

namespace bench {

double SumAvx2(const double* a, std::int64_t n)
{
    __m256d sum = _mm256_setzero_pd();
    for (std::int64_t i = 0; i + 4 <= n; i += 4) {
        const auto r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(a + i));
        sum = _mm256_add_pd(sum, _mm256_add_pd(r.x, r.y));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace bench
