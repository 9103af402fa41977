// SPDX-License-Identifier: GPL-3.0-or-later
// The picture saved as SVG, as printers and plotters take it, per case: the
// save's time, the file's size beside the PNG of the same picture, and what
// a pen plotter does with the file (read back as it reads it): layers,
// path elements, strokes, pen-down length and pen-up travel in file order,
// in all and the most within one layer, beside what the pen may cross (the
// length of the curves' covered parts and jumps).
//
//   start-up       the first picture, at the picture size of a 4K screen
//   fixed colour   the start-up curve in one colour
//   minute         the generator's first minute (12 curves) on a 1600 x 1000
//                  screen (a picture of 3188 x 1508)
//   171 curves     the generator's 171 curves at the 4K picture size
//   worst case     R 10000000, r 3, d 3: 31.4 million steps, none near the picture
//   1000 rounds    the generator's 1000 curves at the 4K picture size
//
// Each case is saved on 1, 2, 4 and all usable threads (the first
// argument; 0 for all), the same file on each.
//
//   build/bench/bench/rollbild_svg_bench

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "CurveSteps.h"
#include "Graphics.h"
#include "PictureFile.h"
#include "Runtime.h"
#include "SvgFiles.h"
#include "SvgThreads.h"
#include "Tracer.h"
#include "UsableCores.h"

namespace {

struct Case {
    const char* Name;
    int Width, Height;
    int Curves;  // generator rounds after the start-up curve; -1: one curve as below
    double R, r, d;
    bool FixedColor = false;
};

const Case kCases[] = {
    {"start-up", 7668, 3828, -1, 280, 120, 75},
    {"fixed colour", 7668, 3828, -1, 280, 120, 75, true},
    {"minute", 3188, 1508, 11, 0, 0, 0},
    {"171 curves", 7668, 3828, 170, 0, 0, 0},
    {"worst case", 7668, 3828, -1, 10000000, 3, 3},
    {"1000 rounds", 7668, 3828, 1000, 0, 0, 0},
};

class Host : public bench::FastHost {
public:
    bool Auto = true;
    bool AutoColor() override { return Auto; }
    TColor PenColor() override { return RGBToColor(255, 0, 0); }
};

void Draw(TBitmap& bitmap, double R, double r, double d, bool fixed)
{
    Host host;
    host.Auto = !fixed;
    trace::TTraceStats stats;
    trace::TTrochoidTracer tracer(bitmap, {R, r, d, bitmap.Width() / 2, bitmap.Height() / 2}, host, stats);
    tracer.DrawCurve();
}

// The generator's rounds as the window runs them: R 400, r and d at random,
// cut back as the drawing command cuts them.
void DrawPicture(TBitmap& bitmap, const Case& c)
{
    bitmap.Clear();
    bitmap.SetSize(c.Width, c.Height);
    if (c.Curves < 0) {
        Draw(bitmap, c.R, c.r, c.d, c.FixedColor);
        return;
    }
    Draw(bitmap, 280, 120, 75, false);
    SetTickCountFunction([] { return std::uint64_t{4711}; });
    Randomize();
    for (int i = 0; i < c.Curves; ++i) {
        const std::int32_t R = 400, r = std::min(Random(R) + 2, R), d = std::min(Random(r) + 2, r);
        Draw(bitmap, R, r, d, false);
    }
}

// The picture of the case measured last, kept for its other thread counts.
TBitmap& PictureOf(int index)
{
    static std::unique_ptr<TBitmap> picture;
    static int drawn = -1;
    if (drawn != index) {
        picture.reset();
        picture = std::make_unique<TBitmap>();
        DrawPicture(*picture, kCases[index]);
        drawn = index;
    }
    return *picture;
}

void BM_SaveSvg(benchmark::State& state)
{
    const Case& c = kCases[state.range(1)];
    TBitmap& picture = PictureOf(static_cast<int>(state.range(1)));
    const auto threads = static_cast<unsigned>(state.range(0));
    svg::SetLayerThreads(threads);
    QTemporaryDir dir;
    const QString svg = dir.filePath("bild.svg"), png = dir.filePath("bild.png");
    for (auto _ : state)
        SavePicture(picture, svg.toStdString());
    // Every thread count should write the bytes of the first one measured:
    // 1 where it does.
    static int firstCase = -1;
    static QByteArray firstBytes;
    QFile saved(svg);
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    if (firstCase != state.range(1)) {
        firstCase = static_cast<int>(state.range(1));
        firstBytes = bytes;
    }
    state.counters["same_bytes"] = bytes == firstBytes ? 1 : 0;
    SavePicture(picture, png.toStdString());
    const double svgKb = static_cast<double>(QFileInfo(svg).size()) / 1024.0;
    state.counters["svg_kB"] = svgKb;
    state.counters["svg_per_png"] = svgKb * 1024.0 / static_cast<double>(QFileInfo(png).size());
    const SvgFile file = ReadSvg(svg);
    PenFigures all, mostUp;
    for (size_t i = 1; i < file.Layers.size(); ++i) {
        const PenFigures f = PenFiguresOf(file.Layers[i]);
        all.Strokes += f.Strokes;
        all.PenDown += f.PenDown;
        all.PenUp += f.PenUp;
        all.Joined += f.Joined;
        if (f.PenUp >= mostUp.PenUp)
            mostUp = f;
    }
    state.counters["layers"] = static_cast<double>(file.Layers.size());
    long paths = 0;
    for (const SvgLayer& layer : file.Layers)
        paths += layer.Paths;
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["strokes"] = static_cast<double>(all.Strokes);
    state.counters["joined"] = static_cast<double>(all.Joined);
    state.counters["pen_down"] = all.PenDown;
    state.counters["pen_up"] = all.PenUp;
    // What the pen may cross: the curves' covered parts and jumps.
    double allowed = 0;
    for (double a : curvesteps::PenUpAllowances(picture))
        allowed += a;
    state.counters["pen_up_allowed"] = allowed;
    state.counters["layer_pen_up"] = mostUp.PenUp;
    state.counters["layer_pen_down"] = mostUp.PenDown;
    state.counters["threads"] = threads != 0 ? threads : rt::UsableCores();
    state.SetLabel(c.Name);
    svg::SetLayerThreads(0);
}

}  // namespace

// The thread counts of one case one after the other, so that its picture is drawn once.
BENCHMARK(BM_SaveSvg)
    ->ArgsProduct({{1, 2, 4, 0}, benchmark::CreateDenseRange(0, 5, 1)})
    ->ArgNames({"threads", "case"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
