// SPDX-License-Identifier: GPL-3.0-or-later

// The table of picture formats and what follows from it: the format of a
// file name and the save dialog's filter.

#include "PictureFile.h"
#include "PictureFormats.h"
#include "Encoders.h"
#include "Graphics.h"
#include "PictureWriter.h"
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

// A name without an extension is saved as BMP.
constexpr const char* kFormatWithoutExtension = "BMP";

std::string LowerExtension(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = base.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string Patterns(const TPictureFormat& format)
{
    std::string patterns;
    for (const std::string& ext : format.Extensions)
        patterns += (patterns.empty() ? "*." : ";*.") + ext;
    return patterns;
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

std::string PictureFormatForFileName(const std::string& fileName)
{
    const std::string ext = LowerExtension(fileName);
    if (ext.empty())
        return kFormatWithoutExtension;
    for (const TPictureFormat& format : PictureFormats())
        for (const std::string& known : format.Extensions)
            if (ext == known)
                return format.Name;
    // Further formats that Qt's writers know by their extension.
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        if (f.toStdString() == ext)
            return f.toUpper().toStdString();
    return "";
}

std::string SaveDialogFilter(const std::string& allFormatsTitle)
{
    std::string all, each;
    for (const TPictureFormat& format : PictureFormats()) {
        if (!format.DialogDescription)
            continue;
        const std::string patterns = Patterns(format);
        all += (all.empty() ? "" : ";") + patterns;
        each += std::string("|") + format.DialogDescription + " (" + patterns + ")|" + patterns;
    }
    return allFormatsTitle + " (" + all + ")|" + all + each;
}
