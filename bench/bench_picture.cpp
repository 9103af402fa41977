// SPDX-License-Identifier: GPL-3.0-or-later
// The picture commands at the picture size of a 4K screen, 7668 x 3828 (twice
// the view of a maximised window on 3840 x 2160), each beside the way the
// program went before where there was one:
//
//   FreshPicture  a new picture allocated and filled black, on huge pages
//                 and on ordinary pages (before: always ordinary pages)
//   Clear         the clear command's steps on the picture, on either page kind
//   Copy          the copy command up to where its message shows: one copy of
//                 the pixels on huge pages, encoded on request (now); a copy in
//                 ordinary pages and the whole BMP encoded at once (before)
//   PasteBmp      what a paste as "image/bmp" costs now, when it asks
//   Save          each format through the save path (now) beside Qt's writer
//                 for it (before): PNG with libspng, JPEG with libjpeg at 4:4:4
//                 and quality 92 (Qt's: 4:2:0 at 95), TIFF with libtiff and
//                 Deflate (Qt's: uncompressed), XPM with its array named after
//                 the file, BMP; file_MB is the file's size, PSNR_dB for JPEG
//                 the signal-to-noise ratio of the file decoded, against the
//                 picture. After the benchmarks a table gives ImageMagick's
//                 default for each format on the same pictures, converted
//                 from the program's PNG: its size and its PSNR against the
//                 PNG ("inf" where every pixel is kept). The program's
//                 encoders into a plain file, without the save file's
//                 syncs and rename, give the cost of syncing beside them.
//   SaveSvg       the picture as vectors: the start-up picture and the
//                 worst case
//
//   make bench   or   build/bench/rollbild_picture_bench
//
// extra_MB is how much more memory the process holds after the command
// than before it (with the clipboard holding its copy).

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>

#include "Graphics.h"
#include "PictureFile.h"
#include "PictureWriter.h"
#include "PixelMemory.h"
#include "PixelImage.h"
#include "PlatformSeam.h"
#include "BenchSupport.h"
#include "Tracer.h"

namespace {

constexpr int kWidth = 7668, kHeight = 3828;

const TPixelPages kPages[] = {TPixelPages::Huge, TPixelPages::Ordinary};
const char* const kPageNames[] = {"huge pages", "ordinary pages"};

using bench::FastHost;

long RssKb() { return bench::ReadStatusKb("VmRSS:"); }

struct Curve {
    double R, r, d;
};

// The pictures the commands act on: the first one of the program, and one
// with many curves in the automatic colours over each other.
const char* const kPictureNames[] = {"start-up", "many curves"};

void DrawPicture(TBitmap& picture, int which)
{
    picture.Clear();
    picture.SetSize(kWidth, kHeight);
    static const Curve startup[] = {{280, 120, 75}};
    static const Curve many[] = {{280, 120, 75}, {390, 7, 300}, {333, 71, 90},  {211, 150, 149},
                                 {400, 29, 370}, {377, 377, 5}, {157, 61, 40}, {399, 133, 250}};
    FastHost host;
    trace::TTraceStats stats;
    const auto draw = [&](const Curve& c) {
        trace::TTrochoidTracer(picture, {c.R, c.r, c.d, kWidth / 2, kHeight / 2}, host, stats).DrawCurve();
    };
    if (which == 0)
        for (const Curve& c : startup)
            draw(c);
    else
        for (const Curve& c : many)
            draw(c);
}

void SetRssCounter(benchmark::State& state, long beforeKb)
{
    state.counters["extra_MB"] = static_cast<double>(RssKb() - beforeKb) / 1024.0;
}

// ---- A fresh picture and the clear ----------------------------------------

void BM_FreshPicture(benchmark::State& state)
{
    SetPixelPages(kPages[state.range(0)]);
    for (auto _ : state) {
        TBitmap picture;
        picture.SetSize(kWidth, kHeight);
        benchmark::DoNotOptimize(picture.Bits());
    }
    SetPixelPages(TPixelPages::Huge);
    state.SetLabel(kPageNames[state.range(0)]);
}

// As the clear command runs it: drop the pixels, size the picture again,
// fill it with the background colour.
void BM_Clear(benchmark::State& state)
{
    SetPixelPages(kPages[state.range(0)]);
    TBitmap picture;
    DrawPicture(picture, 0);
    for (auto _ : state) {
        picture.Clear();
        picture.SetWidth(kWidth);
        picture.SetHeight(kHeight);
        picture.Canvas().Brush().SetColor(RGBToColor(0, 128, 128));
        picture.Canvas().FillRect(Rect(0, 0, picture.Width(), picture.Height()));
        benchmark::DoNotOptimize(picture.Bits());
    }
    SetPixelPages(TPixelPages::Huge);
    state.SetLabel(kPageNames[state.range(0)]);
}

// ---- Copy and paste ---------------------------------------------------------

// The copy as it was: the pixels copied into an image of ordinary pages, the
// whole BMP encoded at once, both kept on the clipboard.
void CopyAsBefore(const TBitmap& bitmap)
{
    const QImage image = ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height()).copy();
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        writer.write(image);
    }
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

void BM_Copy(benchmark::State& state)
{
    const bool now = state.range(0) == 0;
    TBitmap picture;
    DrawPicture(picture, 0);
    QGuiApplication::clipboard()->clear();
    const long before = RssKb();
    for (auto _ : state) {
        if (now)
            PlatformSeam().PutBitmapOnClipboard(picture);
        else
            CopyAsBefore(picture);
    }
    SetRssCounter(state, before);
    QGuiApplication::clipboard()->clear();
    state.SetLabel(now ? "now: pixels shared until the next write, BMP on request"
                       : "before: image copy and BMP at once");
}

// What a copy leaves to the next drawing: its first pixel gives the picture
// pixels of its own while the clipboard holds the copied ones.
void BM_FirstWriteAfterCopy(benchmark::State& state)
{
    TBitmap picture;
    DrawPicture(picture, 0);
    const std::uint32_t word = PixelWordOf(clWhite);
    for (auto _ : state) {
        state.PauseTiming();
        PlatformSeam().PutBitmapOnClipboard(picture);
        state.ResumeTiming();
        picture.WritePixel(0, 0, word);
    }
    QGuiApplication::clipboard()->clear();
}

// A paste asking for "image/bmp" after a copy.
void BM_PasteBmp(benchmark::State& state)
{
    TBitmap picture;
    DrawPicture(picture, 0);
    PlatformSeam().PutBitmapOnClipboard(picture);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray bmp = QGuiApplication::clipboard()->mimeData()->data("image/bmp");
        bytes = bmp.size();
    }
    QGuiApplication::clipboard()->clear();
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// ---- Save -------------------------------------------------------------------

struct SaveCase {
    const char* Name;
    const char* Extension;
    bool QtWriter;       // the format's Qt writer instead of the program's way
    int QtQuality = -1;  // its setting; for PNG, 100 stores without compression
    bool Unsynced = false;  // the program's encoder into a plain file: no sync, no rename
};

const SaveCase kSaves[] = {
    {"PNG, libspng (now)", "png", false},
    {"PNG, Qt's writer (before)", "png", true},
    {"PNG, Qt's writer uncompressed", "png", true, 100},
    {"JPEG, libjpeg 4:4:4 q92 (now)", "jpg", false},
    {"JPEG, Qt's writer 4:2:0 q95 (before)", "jpg", true, 95},
    {"TIFF, libtiff Deflate (now)", "tif", false},
    {"TIFF, Qt's writer uncompressed (before)", "tif", true},
    {"XPM, array named (now)", "xpm", false},
    {"XPM, Qt's writer (before)", "xpm", true},
    {"BMP, Qt's writer (now and before)", "bmp", false},
    {"PNG, into a plain file, unsynced", "png", false, -1, true},
    {"JPEG, into a plain file, unsynced", "jpg", false, -1, true},
    {"TIFF, into a plain file, unsynced", "tif", false, -1, true},
    {"XPM, into a plain file, unsynced", "xpm", false, -1, true},
    {"BMP, into a plain file, unsynced", "bmp", false, -1, true},
};

// The encoder alone, into a plain file: what the save costs less its save
// file's syncs of the data and the folder and its rename.
void SaveUnsynced(const TBitmap& bitmap, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    WritePicture(ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height()),
                 PictureFormatForFileName(path.toStdString()), file, path.toStdString());
}

// The save path as it was: a save file, Qt's writer, commit.
void SaveWithQtWriter(const TBitmap& bitmap, const QString& path, const char* format, int quality)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    file.open(QIODevice::WriteOnly);
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    writer.write(ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height()));
    file.commit();
}

// The peak signal-to-noise ratio in dB of an image against the bitmap, over
// red, green and blue; 0 when the sizes differ.
double Psnr(const QImage& decoded, const TBitmap& bitmap)
{
    const QImage image = decoded.convertToFormat(QImage::Format_RGB32);
    if (image.width() != bitmap.Width() || image.height() != bitmap.Height())
        return 0;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* got = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        const std::uint32_t* want = bitmap.Bits() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width());
        for (int x = 0; x < image.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const double d = static_cast<double>(static_cast<int>((got[x] >> shift) & 0xFF) -
                                                     static_cast<int>((want[x] >> shift) & 0xFF));
                sum += d * d;
            }
    }
    const double mse = sum / (3.0 * static_cast<double>(image.width()) * image.height());
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

void BM_Save(benchmark::State& state)
{
    const SaveCase& c = kSaves[state.range(0)];
    TBitmap picture;
    DrawPicture(picture, static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QString("bild.") + c.Extension);
    for (auto _ : state) {
        if (c.Unsynced)
            SaveUnsynced(picture, path);
        else if (c.QtWriter)
            SaveWithQtWriter(picture, path, c.Extension, c.QtQuality);
        else
            SavePicture(picture, path.toStdString());
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    if (QByteArray(c.Extension) == "jpg")
        state.counters["PSNR_dB"] = Psnr(QImage(path), picture);
    state.SetLabel(std::string(c.Name) + ", " + kPictureNames[state.range(1)]);
}

// ImageMagick's default for each format on the program's pictures, as a
// user gets it converting the program's PNG: `convert bild.png bild.EXT`,
// its size, and `compare -metric PSNR` against the PNG.
void PrintImageMagickDefaults()
{
    const QString convert = QStandardPaths::findExecutable("convert");
    const QString compare = QStandardPaths::findExecutable("compare");
    if (convert.isEmpty() || compare.isEmpty()) {
        std::printf("\nImageMagick is not installed (Debian package imagemagick): no comparison with its defaults\n");
        return;
    }
    std::printf("\nImageMagick's default, converted from the program's PNG (size in MB; PSNR in dB):\n");
    std::printf("  %-12s %-8s %12s %10s\n", "picture", "format", "file_MB", "PSNR_dB");
    QTemporaryDir dir;
    for (int which = 0; which < 2; ++which) {
        TBitmap picture;
        DrawPicture(picture, which);
        const QString png = dir.filePath("bild.png");
        SavePicture(picture, png.toStdString());
        for (const char* extension : {"png", "jpg", "tif", "xpm", "bmp"}) {
            const QString out = dir.filePath(QString("magick.") + extension);
            QProcess run;
            run.start(convert, {png, out});
            run.waitForFinished(600000);
            if (run.exitCode() != 0) {
                std::printf("  %-12s %-8s convert failed: %s\n", kPictureNames[which], extension,
                            run.readAllStandardError().constData());
                continue;
            }
            QProcess measure;
            measure.start(compare, {"-metric", "PSNR", png, out, "null:"});
            measure.waitForFinished(600000);
            // compare writes the figure on standard error; "inf" where equal.
            const QByteArray psnr = measure.readAllStandardError().trimmed();
            std::printf("  %-12s %-8s %12.3f %10s\n", kPictureNames[which], extension,
                        static_cast<double>(QFileInfo(out).size()) / (1024.0 * 1024.0), psnr.constData());
            QFile::remove(out);
        }
    }
}

// The picture as vectors: the start-up picture (at most 1 MB and 0.5 s)
// and the worst case, R 10000000, r 3, d 3, whose 31.4 million steps the
// save walks again and which never comes near the picture (at most 2 s).
void BM_SaveSvg(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    const Curve curve = state.range(0) == 0 ? Curve{280, 120, 75} : Curve{10000000, 3, 3};
    FastHost host;
    trace::TTraceStats stats;
    trace::TTrochoidTracer(bitmap, {curve.R, curve.r, curve.d, kWidth / 2, kHeight / 2}, host, stats).DrawCurve();
    QTemporaryDir dir;
    const std::string path = dir.filePath("bild.svg").toStdString();
    for (auto _ : state)
        SavePicture(bitmap, path);
    std::ifstream saved(path, std::ios::binary | std::ios::ate);
    state.counters["file_MB"] = static_cast<double>(saved.tellg()) / (1024.0 * 1024.0);
    state.counters["steps"] = static_cast<double>(stats.Steps[1]);
    state.SetLabel(state.range(0) == 0 ? "start-up" : "worst case");
}

}  // namespace

BENCHMARK(BM_FreshPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstWriteAfterCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK(BM_SaveSvg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The clipboard and the writers need an application; no display is needed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintImageMagickDefaults();
    return 0;
}
