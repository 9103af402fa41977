// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWriter.h"
#include "Runtime.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The save table's formats. Their writers store any size they accept in
// full and fail on one they cannot store; JPEG's loss is its nature and
// the table's choice.
bool IsTableFormat(const std::string& format)
{
    return format == "PNG" || format == "XPM" || format == "BMP" || format == "JPEG" || format == "TIFF";
}

void Configure(QImageWriter& writer, const std::string& format)
{
    if (format == "JPEG")
        writer.setQuality(95);
    // Qt's WebP writer encodes losslessly at quality 100; below that it
    // changes colours.
    if (format == "WEBP")
        writer.setQuality(100);
}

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

void EncodePng(const QImage& picture, QIODevice& device)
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

// ---- Qt's writers ----

// Encodes the image onto the device with the format's writer.
void Encode(const QImage& image, const std::string& format, QIODevice& device)
{
    QImageWriter writer(&device, QByteArray::fromStdString(format).toLower());
    Configure(writer, format);
    if (!writer.write(image))
        throw EInvalidGraphic("Cannot write " + format + ": " + writer.errorString().toStdString());
}

// Whether the encoded bytes, read back, are the image. This catches the
// writers that quietly scale (ICO and CUR to at most 256 x 256, ICNS to a
// square icon size), lossy encodings, and formats that store no colour
// (PBM, PGM, XBM, WBMP): those are refused by their pixel format, whatever
// the picture shows, so the same name never saves one picture and refuses
// the next for its colours. Bytes that cannot be read back are refused too.
bool HoldsTheWholeImage(const QByteArray& bytes, const QByteArray& format, const QImage& image)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(0);  // our own bytes: a large picture is no attack
    const QImage back = reader.read();
    if (back.isNull() || back.size() != image.size())
        return false;
    switch (back.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return false;
    default:
        break;
    }
    const QImage rgb = back.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* got = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((want[x] ^ got[x]) & 0xFFFFFFu)
                return false;
    }
    return true;
}

}  // namespace

void WritePicture(const QImage& image, const std::string& format, QIODevice& device)
{
    if (format == "PNG") {
        EncodePng(image, device);
        return;
    }
    if (IsTableFormat(format)) {
        Encode(image, format, device);
        return;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Encode(image, format, buffer);
    }
    if (!HoldsTheWholeImage(bytes, QByteArray::fromStdString(format).toLower(), image))
        throw EInvalidGraphic("A " + format + " file cannot hold the whole picture");
    if (device.write(bytes) != bytes.size())
        throw EFCreateError("Cannot write the " + format + " file");
}
