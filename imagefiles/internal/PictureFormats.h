// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The formats a picture is saved in, one table: each with its extensions,
// the save dialog's name for it and its writer. Inside the image files.

#include <string>
#include <vector>

class QImage;
class QIODevice;
class TBitmap;

// Writes the whole file to the device; fileName is the name it will have
// (XPM names its C array after it). Each raises EFCreateError when the
// device takes fewer bytes than written, EInvalidGraphic when it fails.
using TImageEncoder = void (*)(const QImage& picture, QIODevice& device, const std::string& fileName);
using TVectorWriter = void (*)(const TBitmap& picture, QIODevice& device);

struct TPictureFormat {
    const char* Name;
    std::vector<std::string> Extensions;  // lower case, without the dot
    const char* DialogDescription;        // nullptr: the save dialog does not offer it
    TImageEncoder Encode;                 // a raster format: from the picture's pixels
    TVectorWriter WriteVectors;           // the vector format: from what the bitmap keeps of its curves
};

// Every format, in the save dialog's order.
const std::vector<TPictureFormat>& PictureFormats();
// The format of a name (see PictureFormatForFileName), nullptr for none.
const TPictureFormat* TableFormatNamed(const std::string& name);
