// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWriter.h"
#include "PictureFormats.h"
#include "Runtime.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <string>

namespace {

// Further formats, with Qt's writer of that name.
void EncodeWithQt(const QImage& image, const std::string& format, QIODevice& device)
{
    QImageWriter writer(&device, QByteArray::fromStdString(format).toLower());
    // Qt's WebP writer encodes losslessly at quality 100; below that it
    // changes colours.
    if (format == "WEBP")
        writer.setQuality(100);
    if (!writer.write(image))
        throw EInvalidGraphic("Cannot write " + format + ": " + writer.errorString().toStdString());
}

}  // namespace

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

// The table's formats store any size they accept in full and fail on one
// they cannot store; JPEG's loss is its nature and the table's choice. Any
// further format is first encoded in memory and read back.
void WritePicture(const QImage& image, const std::string& format, QIODevice& device, const std::string& fileName)
{
    if (const TPictureFormat* known = TableFormatNamed(format)) {
        if (!known->Encode)
            throw EInvalidGraphic(format + " is no format of pixels");
        known->Encode(image, device, fileName);
        return;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EncodeWithQt(image, format, buffer);
    }
    if (!HoldsTheWholeImage(bytes, QByteArray::fromStdString(format).toLower(), image))
        throw EInvalidGraphic("A " + format + " file cannot hold the whole picture");
    if (device.write(bytes) != bytes.size())
        throw EFCreateError("Cannot write the " + format + " file");
}
