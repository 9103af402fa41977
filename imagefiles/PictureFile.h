// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pictures saved as files, by the file name's extension.

#include <string>

class TBitmap;

// The name of the format written for a file name (by its extension, any
// case; see PictureFormats.cpp): "PNG", "XPM", "BMP", "JPEG", "TIFF", "SVG"
// (the picture as vectors, see SvgWriter.h), further formats that Qt's
// writers know by their extension, or "" when there is none.
std::string PictureFormatForFileName(const std::string& fileName);

// Saves the bitmap in the format its file name names. Raises on any
// failure, and then leaves an existing file as it was: the file is written
// beside its target and put in its place only when it is whole and on the
// disk. A format that cannot hold the whole picture at full size is such a
// failure.
void SavePicture(const TBitmap& bitmap, const std::string& fileName);

// The save dialog's filter for the formats the dialog offers, in Qt's form
// (one entry a line, "Description (*.a *.b)"): first all of them under one
// title, then each one.
std::string SaveDialogNameFilters(const std::string& allFormatsTitle);
