// Fast drawing of whole curves through the real window, beside a bare step
// loop of the same formula (system sine and cosine, one step at a time) as
// the baseline. Each reports nanoseconds per step over both passes.
//
//   make bench            or   build/bench/rollbild_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FloatRules.h"
#include "Forms.h"
#include "MainForm.h"
#include "Runtime.h"
#include "SinCos.h"

namespace {

struct Curve {
    const char* Name;
    const char* R;
    const char* r;
    const char* d;
};

const Curve kCurves[] = {
    {"startup", "280", "120", "75"},      // closes after 43,964 steps
    {"limit", "10000000", "3", "3"},     // runs to t > 10000 pi: 31,415,927 steps
};

TfrmMainForm* gForm = nullptr;

long ReadStatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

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
    const int W = 2 * gForm->sbxRollbild->ClientWidth(), H = 2 * gForm->sbxRollbild->ClientHeight();
    std::vector<std::uint32_t> pixels(static_cast<size_t>(W) * H);
    std::int64_t steps = 0;
    for (auto _ : state) {
        steps = BareStepLoop(std::stod(c.R), std::stod(c.r), std::stod(c.d), W, H, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(c.Name);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["ns_per_step"] = benchmark::Counter(
        static_cast<double>(steps) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FastDrawing(benchmark::State& state)
{
    const Curve& c = kCurves[state.range(0)];
    gForm->lbeRBigCircle->SetText(c.R);
    gForm->lbeRSmallCircle->SetText(c.r);
    gForm->lbeDistanzInSmallCircle->SetText(c.d);
    gForm->cbxFastDraw->SetChecked(true);
    QApplication::processEvents();
    gForm->rgrKindClick(nullptr);  // the picture at its size, before measuring
    const long rssBefore = ReadStatusKb("VmRSS:");
    ResetPeakRss();
    std::int64_t steps = 0;
    for (auto _ : state) {
        gForm->rgrKindClick(nullptr);
        steps = gForm->LastTrace().Steps[0] + gForm->LastTrace().Steps[1];
    }
    const long peak = ReadStatusKb("VmHWM:");
    state.SetLabel(std::string(c.Name) + " sincos=" + fp::SinCosVariant());
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["peak_extra_MB"] = static_cast<double>(peak - rssBefore) / 1024.0;
    state.counters["ns_per_step"] = benchmark::Counter(
        static_cast<double>(steps) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BareStepLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    RequireDerivedFormResource = true;
    Application->SetScaled(true);
    if (!Application->Initialize())
        return 1;
    Application->CreateForm(gForm);
    gForm->Show(false);
    QElapsedTimer timer;
    timer.start();
    while (!GFirstResizeDone && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
