// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureFile.h"
#include "Graphics.h"
#include "PictureFormats.h"
#include "PictureWriter.h"
#include "PixelImage.h"
#include "Runtime.h"
#include "SaveFile.h"

#include <QIODevice>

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
    const TPictureFormat* known = TableFormatNamed(format);
    if (known && known->WriteVectors)
        known->WriteVectors(bitmap, file.Device());
    else
        WritePicture(image, format, file.Device(), fileName);
    file.Commit();
}
