// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Encoding the picture for a file. Toolkit-internal: it speaks Qt types.

#include <string>

class QImage;
class QIODevice;

// Writes the image to the device in a format as PictureFormatForFileName
// names it. The five formats of the save table are written as they are:
// PNG with libspng, the others with Qt's writers.
// Any further format is first encoded in memory and read back with the
// same plugin: the bytes go to the device only when they hold the whole
// picture, at its full size and in its colours.
// Raises EInvalidGraphic when the writer fails or would write less than the
// picture, EFCreateError when the device takes fewer bytes than written.
void WritePicture(const QImage& image, const std::string& format, QIODevice& device);
