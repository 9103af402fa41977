// SPDX-License-Identifier: GPL-3.0-or-later

// The table of picture formats.

#include "PictureFormats.h"
#include "Encoders.h"
#include "Graphics.h"
#include "Runtime.h"
#include "SvgWriter.h"

#include <QIODevice>
#include <QImageWriter>

namespace {

// BMP with Qt's writer, which stores every size it accepts in full.
void EncodeBmp(const QImage& picture, QIODevice& device, const std::string&)
{
    QImageWriter writer(&device, "bmp");
    if (!writer.write(picture))
        throw EInvalidGraphic("Cannot write BMP: " + writer.errorString().toStdString());
}

void WriteSvg(const TBitmap& picture, QIODevice& device)
{
    const std::string svg = SvgOfPicture(picture.Width(), picture.Height(), picture.Bits(), picture.Entries());
    if (device.write(svg.data(), static_cast<qint64>(svg.size())) != static_cast<qint64>(svg.size()))
        throw EFCreateError("Cannot write the SVG file");
}

}  // namespace

const std::vector<TPictureFormat>& PictureFormats()
{
    static const std::vector<TPictureFormat> formats = {
        {"PNG", {"png"}, "PNG Files", EncodePng, nullptr},
        {"XPM", {"xpm"}, "Pixmap Files", EncodeXpm, nullptr},
        {"BMP", {"bmp"}, "Bitmap Files", EncodeBmp, nullptr},
        {"JPEG", {"jpeg", "jpg", "jpe", "jfif"}, "JPEG Files", EncodeJpeg, nullptr},
        {"TIFF", {"tif", "tiff"}, "Tagged Image File Format Files", EncodeTiff, nullptr},
        // The picture as vectors, for printing at any size and for pen plotters.
        {"SVG", {"svg"}, nullptr, nullptr, WriteSvg},
    };
    return formats;
}

const TPictureFormat* TableFormatNamed(const std::string& name)
{
    for (const TPictureFormat& format : PictureFormats())
        if (name == format.Name)
            return &format;
    return nullptr;
}
