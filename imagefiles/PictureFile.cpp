// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureFile.h"
#include "Graphics.h"
#include "PictureFormats.h"
#include "PictureWriter.h"
#include "PixelImage.h"
#include "Runtime.h"
#include "SaveFile.h"

#include <QIODevice>
#include <QImageWriter>

namespace {

// A name without an extension is saved as BMP.
constexpr const char* kFormatWithoutExtension = "BMP";

// Takes the text after the last '.' of the last path component, so a dot in a folder name is never
// taken: "a.b/Bild.PNG" gives "png", "pics.v2/bild" and "bild." give "". Only ASCII letters are
// lowered.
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

// Joins the extensions as the dialog's patterns; JPEG's four give "*.jpeg *.jpg *.jpe *.jfif".
std::string Patterns(const TPictureFormat& format)
{
    std::string patterns;
    for (const std::string& ext : format.Extensions)
        patterns += (patterns.empty() ? "*." : " *.") + ext;
    return patterns;
}

}  // namespace

// The table is searched before Qt's writers, so "jpg" maps to the table's "JPEG".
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

// Formats without a dialog description (SVG in the table) are left out of both the combined entry
// and the single ones.
std::string SaveDialogNameFilters(const std::string& allFormatsTitle)
{
    std::string all, each;
    for (const TPictureFormat& format : PictureFormats()) {
        if (!format.DialogDescription)
            continue;
        const std::string patterns = Patterns(format);
        all += (all.empty() ? "" : " ") + patterns;
        each += std::string("\n") + format.DialogDescription + " (" + patterns + ")";
    }
    return allFormatsTitle + " (" + all + ")" + each;
}

// The format and the image are checked before the save file is opened, so an unknown extension or
// an empty picture never touches the folder.
void SavePicture(const TBitmap& bitmap, const std::string& fileName)
{
    const std::string format = PictureFormatForFileName(fileName);
    if (format.empty())
        throw EInvalidGraphic("Unknown picture file extension");
    const QImage image = ImageOfPixels(bitmap.Bits(), bitmap.Width(), bitmap.Height());
    if (image.isNull())
        throw EInvalidGraphic("The picture is empty");
    // Written beside the target and put in its place only when whole and
    // on the disk, so a failed save leaves an existing file as it was and
    // no partial file.
    TSaveFile file(fileName);
    // A format with a vector writer gets the bitmap itself; every other format gets the converted
    // image.
    const TPictureFormat* known = TableFormatNamed(format);
    if (known && known->WriteVectors)
        known->WriteVectors(bitmap, file.Device());
    else
        WritePicture(image, format, file.Device(), fileName);
    // An exception from either writer skips this, and the save file's destructor then drops the
    // new file.
    file.Commit();
}
