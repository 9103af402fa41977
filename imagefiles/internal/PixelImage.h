// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Inside the image files (and for benchmarks that write them): a bitmap's
// pixels as Qt's image.

#include <QImage>

#include <cstdint>

// A bitmap's pixels (0xFFRRGGBB words, row by row) as an image, without a
// copy; valid while the pixels stay where they are.
inline QImage ImageOfPixels(const std::uint32_t* words, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(words), width, height, width * 4, QImage::Format_RGB32);
}
