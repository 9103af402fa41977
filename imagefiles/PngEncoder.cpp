// SPDX-License-Identifier: GPL-3.0-or-later

// PNG through libspng.

#include "Encoders.h"
#include "Runtime.h"

#include <QIODevice>
#include <QImage>

#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// ---- PNG ----
// PNG through libspng: Qt's writer spends most of its time on work per row
// that no setting of it avoids. The pixels go in as 8-bit RGB, as Qt's
// writer stores them, with unfiltered rows and zlib's run-length strategy:
// that packs the program's pictures, long runs of one colour, about as
// tightly as Qt's filtered default does, in a fraction of the time.

struct PngStream {
    QIODevice* Device;
    bool DeviceFailed = false;
};

int WritePngBytes(spng_ctx*, void* user, void* bytes, size_t length)
{
    auto* stream = static_cast<PngStream*>(user);
    if (stream->Device->write(static_cast<const char*>(bytes), static_cast<qint64>(length)) ==
        static_cast<qint64>(length))
        return 0;
    stream->DeviceFailed = true;
    return SPNG_IO_ERROR;
}


}  // namespace

void EncodePng(const QImage& picture, QIODevice& device, const std::string&)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);  // as it is when it is already
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx)
        throw EInvalidGraphic("Cannot write PNG: no encoder");
    PngStream stream{&device};
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width());
    ihdr.height = static_cast<std::uint32_t>(image.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    // The density Qt's writer records too.
    spng_phys phys{static_cast<std::uint32_t>(image.dotsPerMeterX()), static_cast<std::uint32_t>(image.dotsPerMeterY()),
                   1};
    int rc = spng_set_png_stream(ctx.get(), WritePngBytes, &stream);
    if (rc == 0)
        rc = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    if (rc == 0)
        rc = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
    if (rc == 0)
        rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0 && phys.ppu_x > 0 && phys.ppu_y > 0)
        rc = spng_set_phys(ctx.get(), &phys);
    if (rc == 0)
        rc = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::vector<std::uint8_t> row(static_cast<size_t>(image.width()) * 3);
    for (int y = 0; rc == 0 && y < image.height(); ++y) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[3 * static_cast<size_t>(x)] = static_cast<std::uint8_t>(words[x] >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<std::uint8_t>(words[x] >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<std::uint8_t>(words[x]);
        }
        rc = spng_encode_row(ctx.get(), row.data(), row.size());
    }
    if (rc == SPNG_EOI)
        return;  // the last row written, the file finished
    if (stream.DeviceFailed)
        throw EFCreateError("Cannot write the PNG file");
    throw EInvalidGraphic(std::string("Cannot write PNG: ") + (rc == 0 ? "the image ended early" : spng_strerror(rc)));
}
