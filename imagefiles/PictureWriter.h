// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Encoding the picture for a file. Toolkit-internal: it speaks Qt types.

#include <string>

class QByteArray;
class QImage;
class QIODevice;

// Writes the image to the device in a raster format as
// PictureFormatForFileName names it; fileName is the name the file will have
// (XPM names its C array after it). The table's formats are written by
// their own encoders (PictureFormats.cpp): PNG with libspng, JPEG with
// libjpeg (no chroma subsampling), TIFF with libtiff (Deflate), BMP and XPM
// with Qt's writers. Any further format is first encoded in memory and read
// back with the same plugin: the bytes go to the device only when they hold
// the whole picture, at its full size and in its colours.
// Raises EInvalidGraphic when the writer fails or would write less than the
// picture, EFCreateError when the device takes fewer bytes than written.
void WritePicture(const QImage& image, const std::string& format, QIODevice& device,
                  const std::string& fileName = std::string());

// The C identifier an XPM file's array is named by, valid in C and C++
// alike: the file's base name (no folder, no last extension) with every
// character that an identifier cannot hold made "_", "xpm_" before a name
// that does not start with a letter, each run of "_" made one (names that
// hold "__" are reserved), and "_" after "main" or a keyword of C or C++.
// "bild.xpm" gives "bild".
std::string XpmArrayName(const std::string& fileName);

// Whether the bytes, read with the named format's reader, are the image:
// its size, and every pixel's red, green and blue. Formats that store no
// colour (black and white, grey) never are, whatever the image shows.
bool HoldsTheWholeImage(const QByteArray& bytes, const QByteArray& format, const QImage& image);
