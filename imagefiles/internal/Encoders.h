// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The encoders of the table's raster formats (PictureFormats.h), one unit
// each. Each writes the whole file to the device, the rows as the image
// holds them; each raises EFCreateError when the device takes fewer bytes
// than it writes and EInvalidGraphic when the encoder itself fails.

#include <string>

class QImage;
class QIODevice;

// PNG with libspng: 8-bit RGB, unfiltered rows, zlib's run-length strategy.
void EncodePng(const QImage& picture, QIODevice& device, const std::string& fileName);
// JPEG with libjpeg: no chroma subsampling, quality 92.
void EncodeJpeg(const QImage& picture, QIODevice& device, const std::string& fileName);
// TIFF with libtiff: RGB in strips of 64 rows, Deflate.
void EncodeTiff(const QImage& picture, QIODevice& device, const std::string& fileName);
// XPM with Qt's writer, its C array named after the file (XpmArrayName).
void EncodeXpm(const QImage& image, QIODevice& device, const std::string& fileName);
