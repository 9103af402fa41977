// SPDX-License-Identifier: GPL-3.0-or-later

// Fast drawing of whole curves by the tracer, into a picture of the size
// the window gives it at its layout size, beside a bare step loop of the
// same formula (system sine and cosine, one step at a time) as the
// baseline, and the step-by-step pass that live drawing runs. Each reports
// nanoseconds per step over both passes.
//
//   make bench            or   build/bench/rollbild_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SinCos.h"
#include "BenchSupport.h"
#include "PointStream.h"
#include "Runtime.h"
#include "SinCosLimit.h"
#include "StepTable.h"
#include "Tracer.h"
#include "UsableCores.h"

namespace {

// The picture of the window at its layout size: twice the 1290 x 398 view;
// and the picture of the window on a 4K screen.
constexpr int kWidth = 2580, kHeight = 796;
constexpr int k4KWidth = 7668, k4KHeight = 3828;

struct Curve {
    const char* Name;
    double R, r, d;
    int Width = kWidth, Height = kHeight;
};

const Curve kCurves[] = {
    {"startup", 280, 120, 75},      // closes after 43,964 steps
    {"limit", 10000000, 3, 3},     // runs to t > 10000 pi: 31,415,927 steps, all off the picture
    {"dense", 1000, 2.2, 2.2},     // 31,415,240 steps, most of each turn beyond the top and bottom
    {"dense 4K", 1000, 2.2, 2.2, k4KWidth, k4KHeight},  // the same, every step on the picture
};
constexpr int kDense = 2, kDense4K = 3;

using bench::FastHost;
using bench::ReadStatusKb;

void ResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The plain loop: both passes, the stop rules, one pixel write per new point.
std::int64_t BareStepLoop(double R, double r, double d, int W, int H, std::vector<std::uint32_t>& pixels)
{
    const int cx = W / 2, cy = H / 2;
    std::int64_t steps = 0;
    int prevX = -1, prevY = -1;
    for (int pass = 0; pass < 2; ++pass) {
        double t = 0.0;
        int startX = -1, startY = -1;
        for (;;) {
            ++steps;
            const double a = r / R;
            const double x = (R - r) * std::cos(a * t) + d * std::cos((1.0 - a) * t);
            const double y = (R - r) * std::sin(a * t) - d * std::sin((1.0 - a) * t);
            const int px = static_cast<int>(std::nearbyint(x)) + cx;
            const int py = static_cast<int>(std::nearbyint(y)) + cy;
            if (t == 0.0) {
                startX = px;
                startY = py;
            }
            if (px != prevX || py != prevY) {
                if (pass == 1 && px >= 0 && py >= 0 && px < W && py < H)
                    pixels[static_cast<size_t>(py) * W + px] = 0xFFFFFFFF;
                prevX = px;
                prevY = py;
            }
            t += 0.001;
            if (t > 31415.926535897932)
                break;
            if (px == startX && py == startY && t > 1.0)
                break;
        }
    }
    return steps;
}

void BM_BareStepLoop(benchmark::State& state)
{
    const Curve& c = kCurves[state.range(0)];
    std::vector<std::uint32_t> pixels(static_cast<size_t>(c.Width) * c.Height);
    std::int64_t steps = 0;
    for (auto _ : state) {
        steps = BareStepLoop(c.R, c.r, c.d, c.Width, c.Height, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(c.Name);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["ns_per_step"] = benchmark::Counter(
        static_cast<double>(steps) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One of the curves on its picture, drawn as the window draws it, without
// the events a window would handle.
struct CurveOnPicture {
    CurveOnPicture(const Curve& c, bool fast) : Label(c.Name), Parameters{c.R, c.r, c.d, c.Width / 2, c.Height / 2}
    {
        Picture.SetSize(c.Width, c.Height);
        Host.Fast = fast;
    }
    // Both passes' steps.
    std::int64_t Draw()
    {
        trace::TTrochoidTracer(Picture, Parameters, Host, Stats).DrawCurve();
        return Stats.Steps[0] + Stats.Steps[1];
    }
    const char* Label;
    trace::TCurve Parameters;
    TBitmap Picture;
    FastHost Host;
    trace::TTraceStats Stats;
};

// The resident memory now, with the peak reset to it: PeakMBOver(it)
// is then what was added at the peak since.
long StartPeak()
{
    const long rss = ReadStatusKb("VmRSS:");
    ResetPeakRss();
    return rss;
}
double PeakMBOver(long rssBefore) { return static_cast<double>(ReadStatusKb("VmHWM:") - rssBefore) / 1024.0; }

// The tracer's drawing of the curve: fast (in batches) or step by step, as
// live drawing walks it.
void DrawCurve(benchmark::State& state, bool fast)
{
    CurveOnPicture drawing(kCurves[state.range(0)], fast);
    // The peak over the memory before the first drawing: what this one adds
    // (the pool's threads and buffers where they are new, the step table).
    const long rssBefore = StartPeak();
    drawing.Draw();  // warm: the step table, the threads' scratch
    std::int64_t steps = 0;
    for (auto _ : state)
        steps = drawing.Draw();
    state.SetLabel(std::string(drawing.Label) + " sincos=" + fp::SinCosVariant());
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["peak_extra_MB"] = PeakMBOver(rssBefore);
    state.counters["ns_per_step"] = benchmark::Counter(
        static_cast<double>(steps) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the first drawing of the process adds at its peak, on every usable
// thread: the pool's threads, their stacks and scratch, the point stream's
// buffers and the step table. Measured once, before any benchmark has
// started the pool; a benchmark's own peak_extra_MB is what its first
// drawing adds to those that ran before it, in whatever order they ran.
double FirstDrawingPeakMB()
{
    CurveOnPicture drawing(kCurves[kDense], true);
    const long rssBefore = StartPeak();
    drawing.Draw();
    return PeakMBOver(rssBefore);
}

void BM_FastDrawing(benchmark::State& state) { DrawCurve(state, true); }

// The generator's short curves as the window draws them, fast, on the
// layout-size picture: R 400, r and d at random and cut back as the drawing
// command cuts them, the same 100 each time; the time is a round's.
void BM_GeneratorRounds(benchmark::State& state)
{
    constexpr int kRounds = 100;
    TBitmap picture;
    picture.SetSize(kWidth, kHeight);
    FastHost host;
    host.Fast = true;
    trace::TTraceStats stats;
    std::int64_t steps = 0;
    const auto previousTicker = SetTickCountFunction([] { return std::uint64_t{4711}; });
    for (auto _ : state) {
        Randomize();
        steps = 0;
        for (int i = 0; i < kRounds; ++i) {
            const std::int32_t R = 400, r = std::min(Random(R) + 2, R), d = std::min(Random(r) + 2, r);
            trace::TTrochoidTracer(picture, {double(R), double(r), double(d), kWidth / 2, kHeight / 2}, host, stats)
                .DrawCurve();
            steps += stats.Steps[0] + stats.Steps[1];
        }
    }
    SetTickCountFunction(previousTicker);
    state.counters["rounds"] = kRounds;
    state.counters["steps_per_round"] = static_cast<double>(steps) / kRounds;
    state.counters["per_round"] =
        benchmark::Counter(kRounds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Fast drawing on 1, 2, 4 and every usable thread (the second argument).
void BM_FastDrawingThreads(benchmark::State& state)
{
    trace::PointStream::SetThreads(static_cast<unsigned>(state.range(1)));
    DrawCurve(state, true);
    state.counters["threads"] = static_cast<double>(trace::PointStream::Threads());
    trace::PointStream::SetThreads(0);
}

// The limit those threads could reach: SLEEF's widest sine and cosine of
// both angles of every step of both passes, and nothing else.
void BM_SinCosLimit(benchmark::State& state)
{
    const Curve& c = kCurves[state.range(0)];
    const auto threads = static_cast<unsigned>(state.range(1));
    const std::int64_t steps = trace::StepTable::Instance().LimitStep();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::SinCosLimit(c.R, c.r, steps, threads));
    state.SetLabel(std::string(c.Name) + " " + bench::SinCosLimitVariant());
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(2 * steps) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void ThreadCounts(benchmark::internal::Benchmark* b, std::initializer_list<int> curves)
{
    for (int curve : curves)
        for (long threads : {1L, 2L, 4L, static_cast<long>(rt::UsableCores())})
            b->Args({curve, threads});
}
// SLEEF's line depends on the steps alone, not on the picture.
void DrawingThreadTable(benchmark::internal::Benchmark* b) { ThreadCounts(b, {kDense, kDense4K, 1}); }
void SinCosThreadTable(benchmark::internal::Benchmark* b) { ThreadCounts(b, {kDense, 1}); }
void BM_StepByStep(benchmark::State& state) { DrawCurve(state, false); }

}  // namespace

// The thread table of the dense curve after the benchmarks' own lines:
// fast drawing and SLEEF's line on each thread count, the speed-up over one
// thread, and the goals. Medians where the runs are repeated.
class ThreadTableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            Figures& f = FRuns[run.run_name.function_name + "/" + run.run_name.args];
            const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration)
                f.Ms.push_back(ms);
            else if (run.aggregate_name == "median")
                f.AggregateMs = ms;
        }
    }

    // The table of one curve, whose SLEEF line is the dense curve's.
    void PrintTable(int curve, const char* title, double firstDrawingMB)
    {
        const std::string drawing = "BM_FastDrawingThreads/" + std::to_string(curve) + "/";
        std::vector<long> threads = {1, 2, 4, static_cast<long>(rt::UsableCores())};
        threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
        std::printf("\n%s, on each thread count:\n", title);
        std::printf("  %-8s %-12s %-9s %-14s %s\n", "threads", "fast drawing", "speed-up", "SLEEF's sincos", "speed-up");
        double one = 0, oneSleef = 0, below = 0, all = 0;
        bool rising = true, complete = true;
        for (const long n : threads) {
            const double ms = Ms(drawing + std::to_string(n));
            const double sleef = Ms("BM_SinCosLimit/2/" + std::to_string(n));
            complete = complete && ms > 0;
            if (n == 1) {
                one = ms;
                oneSleef = sleef;
            } else if (ms > 0 && below > 0) {
                rising = rising && ms < below;
            }
            below = ms;
            all = ms;
            std::printf("  %-8ld %-12s %-9s %-14s %s\n", n, Text(ms, "ms").c_str(), Ratio(one, ms).c_str(),
                        Text(sleef, "ms").c_str(), Ratio(oneSleef, sleef).c_str());
        }
        if (!complete || one <= 0) {
            std::printf("  (not every thread count ran: --benchmark_filter='FastDrawingThreads/%d|SinCosLimit/2')\n", curve);
            return;
        }
        std::printf("  goal: all %ld threads at least 6x faster than 1: %.2fx, %s\n", threads.back(), one / all,
                    one / all >= 6.0 ? "met" : "MISSED");
        std::printf("  goal: every thread count faster than the one below it: %s\n", rising ? "met" : "MISSED");
        std::printf("  goal: the pool and its buffers within a few MB: %.2f MB (peak_extra_MB of the process's first\n"
                    "        drawing, the dense curve on %ld threads), %s\n",
                    firstDrawingMB, threads.back(), firstDrawingMB <= 8.0 ? "met" : "MISSED");
    }

private:
    struct Figures {
        std::vector<double> Ms;
        double AggregateMs = -1;
    };
    double Ms(const std::string& key)
    {
        const auto it = FRuns.find(key);
        if (it == FRuns.end())
            return -1;
        std::vector<double> v = it->second.Ms;
        if (v.empty())
            return it->second.AggregateMs;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    static std::string Text(double value, const char* unit)
    {
        char text[32];
        std::snprintf(text, sizeof text, value > 0 ? "%.1f %s" : "-", value, unit);
        return text;
    }
    static std::string Ratio(double base, double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, base > 0 && value > 0 ? "%.2fx" : "-", base / value);
        return text;
    }
    std::map<std::string, Figures> FRuns;
};

BENCHMARK(BM_BareStepLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneratorRounds)->Unit(benchmark::kMillisecond)->UseRealTime();
// The thread table's runs five times each, in a random order among the
// others (main): a machine whose speed drifts over a minute, or whose one
// thread runs faster on some cores than on others, then sways no ratio.
constexpr int kTableRepetitions = 5;
BENCHMARK(BM_FastDrawingThreads)
    ->Apply(DrawingThreadTable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kTableRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SinCosLimit)
    ->Apply(SinCosThreadTable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kTableRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StepByStep)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Repetitions in a random order unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
        }))
        args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    const double firstDrawingMB = FirstDrawingPeakMB();
    ThreadTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable(kDense, "the dense curve (R 1000, r 2.2, d 2.2, both passes) on the window's layout-size picture",
                        firstDrawingMB);
    reporter.PrintTable(kDense4K, "the same on the window's picture on a 4K screen (7668 x 3828), every step on it",
                        firstDrawingMB);
    benchmark::Shutdown();
    return 0;
}
