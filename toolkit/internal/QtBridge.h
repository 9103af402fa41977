// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Inside the toolkit (and for tests that drive real widgets): how our
// objects map to the widget toolkit's.

#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "PixelMemory.h"

namespace qtbridge {

// Our device pixels and the widget toolkit's logical pixels, at a scale.
inline int ToDevice(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }
inline int ToLogical(int device, double scale) { return static_cast<int>(std::lround(device / scale)); }

// Shared pixels (0xFFRRGGBB words, row by row) as an image: they live as
// long as the image or any copy of it does, and the image never writes them
// (a change to it is made on a copy of its own).
inline QImage ImageSharingPixels(std::shared_ptr<const TPixelBuffer> pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    auto* held = new std::shared_ptr<const TPixelBuffer>(std::move(pixels));
    QImage image(
        reinterpret_cast<const uchar*>((*held)->Data()), width, height, width * 4, QImage::Format_RGB32,
        [](void* holder) { delete static_cast<std::shared_ptr<const TPixelBuffer>*>(holder); }, held);
    if (image.isNull())
        delete held;
    return image;
}

}  // namespace qtbridge
