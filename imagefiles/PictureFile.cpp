// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureFile.h"
#include "PictureWriter.h"
#include "PixelImage.h"
#include "Runtime.h"
#include "SaveFile.h"
#include "SvgWriter.h"

#include <QImageWriter>
#include <QIODevice>

namespace {

std::string LowerExtension(const std::string& fileName)
{
    size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = base.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

std::string PictureFormatForFileName(const std::string& fileName)
{
    static const struct { const char* Ext; const char* Format; } table[] = {
        {"png", "PNG"},   {"xpm", "XPM"},  {"bmp", "BMP"}, {"jpeg", "JPEG"}, {"jpg", "JPEG"},
        {"jpe", "JPEG"},  {"jfif", "JPEG"}, {"tif", "TIFF"}, {"tiff", "TIFF"}, {"", "BMP"},
        {"svg", "SVG"},  // vectors, from what the bitmap keeps of its curves
    };
    std::string ext = LowerExtension(fileName);
    for (const auto& e : table)
        if (ext == e.Ext)
            return e.Format;
    // Further formats that the installed writers know by their extension.
    const auto writable = QImageWriter::supportedImageFormats();
    for (const QByteArray& f : writable)
        if (f.toStdString() == ext) {
            std::string upper = ext;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            return upper;
        }
    return "";
}

void TPicture::SaveToFile(const std::string& fileName)
{
    std::string format = PictureFormatForFileName(fileName);
    if (format.empty())
        throw EInvalidGraphic("Unknown picture file extension");
    const TBitmap& bitmap = Bitmap();
    QImage image = ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height());
    if (image.isNull())
        throw EInvalidGraphic("The picture is empty");
    // Written beside the target and put in its place only when whole and
    // on the disk, so a failed save leaves an existing file as it was and
    // no partial file.
    TSaveFile file(fileName);
    QIODevice& device = file.Device();
    if (format == "SVG") {
        const std::string svg = SvgOfPicture(bitmap.Width(), bitmap.Height(), bitmap.Bits(), bitmap.Entries());
        if (device.write(svg.data(), static_cast<qint64>(svg.size())) != static_cast<qint64>(svg.size()))
            throw EFCreateError("Cannot write the SVG file");
    } else {
        WritePicture(image, format, device, fileName);
    }
    file.Commit();
}
