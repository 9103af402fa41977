// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pictures saved as files, by the file name's extension.

#include <string>

#include "Graphics.h"

// The file format written for a file name (by its extension, any case):
// "PNG", "XPM", "BMP", "JPEG", "TIFF", "SVG" (the picture as vectors, see
// SvgWriter.h), further formats the toolkit can write, or "" when there is
// none.
std::string PictureFormatForFileName(const std::string& fileName);
