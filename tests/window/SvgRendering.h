// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A saved SVG file drawn by renderers that share no code with the program
// or with each other, without anti-aliasing (see SvgChecks.h for the
// comparison with the picture).

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// Where a renderer left nothing: a colour no picture here holds.
constexpr std::uint32_t kUntouched = 0xFFFF00FF;

// Qt's SVG renderer, crisp: its geometry and painter's order rasterised by
// Qt's raster engine without anti-aliasing. Null when Qt cannot read the file.
QImage RenderWithQt(const QString& svgPath, QSize size);
// rsvg-convert with crisp edges asked for on the file's root.
QImage RenderWithRsvg(const QString& svgPath, QSize size, std::string& error);
// The ids of the layers Inkscape finds in the file, in its order, run
// headless with a home of its own under `scratch`.
QStringList InkscapeLayers(const QString& svgPath, const QString& scratch, std::string& error);

// Inkscape's PNG export, which anti-aliases whatever the file asks, made at
// this many times the picture's resolution (an odd number, so that one
// subpixel has its centre at the pixel's centre).
constexpr int kInkscapeScale = 9;
// The area of the picture as Inkscape exports it, each pixel the subpixel
// at its centre: inside a stroke the stroke's exact colour, as a crisp
// renderer that lights the pixels whose centres a stroke covers has it;
// where a stroke's edge passes within half a subpixel (1/18 pixel) of the
// centre, a blend of the colours on either side.
QImage RenderWithInkscape(const QString& svgPath, const QRect& area, const QString& scratch, std::string& error);
