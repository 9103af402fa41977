// SPDX-License-Identifier: GPL-3.0-or-later

#include "SinCosLimit.h"

#include <immintrin.h>
#include <sleef.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "StepTable.h"

namespace bench {

namespace {

// Steps per batch: Stretch's buffers hold this many t values and twice as many angles.
constexpr std::int64_t kBatch = 4096;

}  // namespace

// Each built for its vector unit.
double SumAvx512(const double* a, std::int64_t n);
double SumAvx2(const double* a, std::int64_t n);

namespace {

double SumSse2(const double* a, std::int64_t n)
{
    __m128d sum = _mm_setzero_pd();
    for (std::int64_t i = 0; i + 2 <= n; i += 2) {
        const auto r = Sleef_sincosd2_u10sse2(_mm_loadu_pd(a + i));
        sum = _mm_add_pd(sum, _mm_add_pd(r.x, r.y));
    }
    alignas(16) double lanes[2];
    _mm_store_pd(lanes, sum);
    return lanes[0] + lanes[1];
}

using SumFn = double (*)(const double*, std::int64_t);

// Chosen at run time from the processor's features, so the AVX-512 and AVX2 sums run only where
// the processor has them; the AVX2 one also needs FMA.
SumFn Widest()
{
    if (__builtin_cpu_supports("avx512f"))
        return SumAvx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SumAvx2;
    return SumSse2;
}

// Steps first ... last - 1: t from the step table, both angles, their sines and cosines.
double Stretch(SumFn sum, double a, double rate2, std::int64_t first, std::int64_t last)
{
    std::vector<double> t(kBatch), angles(2 * kBatch);
    const trace::StepTable& table = trace::StepTable::Instance();
    double total = 0.0;
    for (std::int64_t k = first; k < last; k += kBatch) {
        const std::int64_t n = std::min(kBatch, last - k);
        table.Fill(k, n, t.data());
        // Both angles go into one array, the first in [0, n) and the second in [n, 2n), so one
        // call sums all 2n sines and cosines.
        for (std::int64_t i = 0; i < n; ++i) {
            angles[i] = a * t[i];
            angles[n + i] = rate2 * t[i];
        }
        total += sum(angles.data(), 2 * n);
    }
    return total;
}

}  // namespace

const char* SinCosLimitVariant()
{
    const SumFn fn = Widest();
    // The name follows Widest's choice.
    return fn == SumAvx512 ? "Sleef_sincosd8_u10avx512f" : fn == SumAvx2 ? "Sleef_sincosd4_u10avx2" : "Sleef_sincosd2_u10sse2";
}

double SinCosLimit(double R, double r, std::int64_t steps, unsigned threads)
{
    const SumFn sum = Widest();
    // For R 1000, r 2.2: a = 0.0022 and rate2 = 0.9978.
    const double a = r / R, rate2 = 1.0 - a;
    // With zero threads, share below would divide by zero.
    threads = std::max(1u, threads);
    double total = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> sums(threads, 0.0);
        std::vector<std::thread> workers;
        // Rounded up: steps 10 on 4 threads gives share 3, so the stretches are 1-3, 4-6, 7-9 and
        // 10, each last clamped to steps + 1.
        const std::int64_t share = (steps + threads - 1) / threads;
        for (unsigned i = 0; i < threads; ++i) {
            const std::int64_t first = 1 + i * share, last = std::min(steps + 1, first + share);
            // Each thread writes only its own slot of sums; a thread whose stretch starts past the
            // last step adds 0.
            workers.emplace_back([&, i, first, last] { sums[i] = first < last ? Stretch(sum, a, rate2, first, last) : 0.0; });
        }
        for (std::thread& w : workers)
            w.join();
        for (double s : sums)
            total += s;
    }
    return total;
}

}  // namespace bench
