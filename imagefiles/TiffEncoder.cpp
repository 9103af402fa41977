// SPDX-License-Identifier: GPL-3.0-or-later

// TIFF through libtiff.

#include "Encoders.h"
#include "Runtime.h"

#include <QIODevice>
#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- TIFF ----
// TIFF through libtiff: Qt's writer stores the picture uncompressed, 88 MB
// for a 4K screen's picture that is mostly black. Deflate packs the black
// areas and the runs of one colour; every reader of TIFF decodes it, and
// the pixels stay exact. On the program's pictures (thin curves on one
// colour) Deflate alone gives smaller files than with the horizontal
// predictor, which makes two differences of every lone pixel, and than
// LZW; strips of 64 rows pack a little tighter than the common 8 to 32.
// The file goes to the device as libtiff writes it, strip by strip.

constexpr int kTiffRowsPerStrip = 64;
constexpr int kTiffDeflateLevel = 6;

struct TiffStream {
    QIODevice* Device = nullptr;
    bool DeviceFailed = false;
    std::string Error;
};

TiffStream& StreamOf(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

tmsize_t ReadTiffBytes(thandle_t handle, void* bytes, tmsize_t length)
{
    QIODevice& device = *StreamOf(handle).Device;
    return device.isReadable() ? static_cast<tmsize_t>(device.read(static_cast<char*>(bytes), length)) : -1;
}

tmsize_t WriteTiffBytes(thandle_t handle, void* bytes, tmsize_t length)
{
    TiffStream& stream = StreamOf(handle);
    if (stream.Device->write(static_cast<const char*>(bytes), length) == static_cast<qint64>(length))
        return length;
    stream.DeviceFailed = true;
    return -1;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    QIODevice& device = *StreamOf(handle).Device;
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device.pos();
    else if (whence == SEEK_END)
        target += device.size();
    return device.seek(target) ? static_cast<toff_t>(target) : static_cast<toff_t>(-1);
}

int CloseTiff(thandle_t) { return 0; }  // the device is the caller's
toff_t TiffSize(thandle_t handle) { return static_cast<toff_t>(StreamOf(handle).Device->size()); }
int MapTiff(thandle_t, void**, toff_t*) { return 0; }  // no mapping: every byte through the device
void UnmapTiff(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto& stream = *static_cast<TiffStream*>(user);
    if (stream.Error.empty())
        stream.Error = std::string(module ? module : "libtiff") + ": " + text;
    return 1;  // handled: nothing goes to libtiff's own handler (stderr)
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

void EncodeTiff(const QImage& picture, QIODevice& device, const std::string&)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);  // as it is when it is already
    TiffStream stream;
    stream.Device = &device;
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
    if (!options)
        throw EInvalidGraphic("Cannot write TIFF: no encoder");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, &stream);
    // "l": little-endian ("II") on every machine.
    std::unique_ptr<TIFF, decltype(&TIFFCleanup)> tiff(
        TIFFClientOpenExt("picture", "wl", &stream, ReadTiffBytes, WriteTiffBytes, SeekTiff, CloseTiff, TiffSize,
                          MapTiff, UnmapTiff, options.get()),
        TIFFCleanup);
    const auto fail = [&]() {
        if (stream.DeviceFailed)
            throw EFCreateError("Cannot write the TIFF file");
        throw EInvalidGraphic("Cannot write TIFF: " +
                              (stream.Error.empty() ? std::string("libtiff failed") : stream.Error));
    };
    if (!tiff)
        fail();
    const int width = image.width(), height = image.height();
    const int rowsPerStrip = std::min(kTiffRowsPerStrip, height);
    // The density Qt's writers record, in dots per centimetre.
    const float dotsPerCmX = static_cast<float>(image.dotsPerMeterX()) / 100.0f;
    const float dotsPerCmY = static_cast<float>(image.dotsPerMeterY()) / 100.0f;
    TIFF* t = tiff.get();
    const bool tagged =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) &&
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, kTiffDeflateLevel) &&
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip)) &&
        (dotsPerCmX <= 0 || dotsPerCmY <= 0 ||
         (TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
          TIFFSetField(t, TIFFTAG_XRESOLUTION, dotsPerCmX) && TIFFSetField(t, TIFFTAG_YRESOLUTION, dotsPerCmY)));
    if (!tagged)
        fail();
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<std::uint8_t> strip(rowBytes * static_cast<size_t>(rowsPerStrip));
    for (int first = 0, index = 0; first < height; first += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, height - first);
        for (int y = 0; y < rows; ++y) {
            const auto* words = reinterpret_cast<const std::uint32_t*>(image.constScanLine(first + y));
            std::uint8_t* out = strip.data() + static_cast<size_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                out[3 * static_cast<size_t>(x)] = static_cast<std::uint8_t>(words[x] >> 16);
                out[3 * static_cast<size_t>(x) + 1] = static_cast<std::uint8_t>(words[x] >> 8);
                out[3 * static_cast<size_t>(x) + 2] = static_cast<std::uint8_t>(words[x]);
            }
        }
        if (TIFFWriteEncodedStrip(t, static_cast<std::uint32_t>(index), strip.data(),
                                  static_cast<tmsize_t>(rowBytes * static_cast<size_t>(rows))) < 0)
            fail();
    }
    if (!TIFFWriteDirectory(t))
        fail();
}
