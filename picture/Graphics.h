// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Colours, the bitmap picture and its canvas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Geometry.h"
#include "PixelMemory.h"
#include "VectorItems.h"

// Colour value: red + 256*green + 65536*blue, or a system colour
// 0x80000000 + n that stands for the desktop's colour of screen element n.
using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0x80000000u;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }
constexpr TColor RGBToColor(int r, int g, int b)
{
    return static_cast<TColor>(r & 0xFF) | (static_cast<TColor>(g & 0xFF) << 8) |
           (static_cast<TColor>(b & 0xFF) << 16);
}
constexpr int Red(TColor c) { return c & 0xFF; }
constexpr int Green(TColor c) { return (c >> 8) & 0xFF; }
constexpr int Blue(TColor c) { return (c >> 16) & 0xFF; }

// A plain colour unchanged; a system colour as the desktop paints it now
// (through the resolver the toolkit sets), a fixed grey where none knows it.
TColor ColorToRGB(TColor c);
// Gives a system colour number's red, green and blue, or false.
using TSystemColorResolver = bool (*)(unsigned n, TColor& rgb);
void SetSystemColorResolver(TSystemColorResolver resolver);

struct TNamedColor {
    const char* Name;
    TColor Value;
};


class TBitmap;

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor c) { FColor = c; }

private:
    TColor FColor = clWhite;
};

// Draws into its bitmap. Pixel writes outside the bitmap are ignored.
class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : FOwner(owner) {}
    TBrush& Brush() { return FBrush; }
    void FillRect(const TRect& r);
    inline void SetPixel(int x, int y, TColor color);
    TColor Pixel(int x, int y) const;

private:
    TBitmap& FOwner;
    TBrush FBrush;
};

// A 32-bit image. A change of size keeps the pixels that still fit,
// anchored top-left, and makes new area black; the same size changes
// nothing. Pixels are stored as 0xFFRRGGBB words, row by row, in a buffer
// (on huge pages where the kernel offers them; see PixelMemory.h) that a
// copy may share until the next write. A change of size keeps a large
// buffer that the bitmap holds alone, grown or shrunk in place; otherwise
// it takes a new one.
//
// Beside its pixels it keeps the picture as vectors: its fills and the
// curves drawn into it (vector items), in painter's order, each with the
// rectangle in which it is seen. A change of size cuts every entry to the
// new size and adds black fills for new area; a fill of the whole picture
// drops every entry before it. An item that is still being drawn is split
// at each of these, so that they apply to the steps drawn until then only.
class TBitmap {
public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int w) { SetSize(w, FHeight); }
    void SetHeight(int h) { SetSize(FWidth, h); }
    void SetSize(int w, int h);
    void Clear() { SetSize(0, 0); }
    TCanvas& Canvas() { return FCanvas; }

    // Raw access for the painting and saving code of the toolkit. Access
    // for writing first gives the bitmap pixels of its own (see SharedPixels).
    const std::uint32_t* Bits() const { return FPixels->Data(); }
    std::uint32_t* Bits()
    {
        OwnPixels();
        return FPixels->Data();
    }

    // The pixels as they are now, for a copy that later changes of the
    // bitmap must leave as it is. They are shared, not copied: the bitmap's
    // next write first copies them into pixels of its own, unless the copy
    // has gone by then; a change of size or a clear takes new ones anyway.
    std::shared_ptr<const TPixelBuffer> SharedPixels() const;

    // Called after a change of size or a fill; and once after the first
    // pixel write since the last TakeDirty(), so a view can schedule a repaint.
    std::function<void()> OnChange;
    std::function<void()> OnDirty;
    bool TakeDirty()
    {
        bool d = FDirty;
        FDirty = false;
        return d;
    }

    using TEntry = TVectorEntry;
    const std::vector<TEntry>& Entries() const { return FEntries; }
    // A curve that is about to be drawn, seen in the picture at its size now.
    void AddVectorItem(std::shared_ptr<TVectorItem> item);

    inline void WritePixel(int x, int y, std::uint32_t word)
    {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(FWidth) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(FHeight))
            return;
        if (!FDirty)
            MarkDirty();  // before the write, as it gives shared pixels an owner
        FPixels->Data()[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] = word;
    }
    void Changed();

private:
    friend class TCanvas;
    void MarkDirty();
    void OwnPixels();
    // The pixels at a new size, in a new buffer or in their own.
    std::shared_ptr<TPixelBuffer> PixelsOfSize(int w, int h) const;
    bool ResizePixelsInPlace(int w, int h);
    // The entries after a change of size from the old one.
    void ResizeEntries(int oldWidth, int oldHeight);
    // Adds a fill of a rectangle inside the picture.
    void AddFill(const TRect& r, std::uint32_t word);
    // Ends every item still being drawn and returns their continuations.
    std::vector<std::shared_ptr<TVectorItem>> SplitRunningItems();

    int FWidth = 0;
    int FHeight = 0;
    std::shared_ptr<TPixelBuffer> FPixels;
    // False also while the pixels are shared, so that the next write goes
    // through MarkDirty.
    mutable bool FDirty = false;
    TCanvas FCanvas;
    std::vector<TEntry> FEntries;
};

constexpr std::uint32_t PixelWordOf(TColor rgb)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(Red(rgb)) << 16) |
           (static_cast<std::uint32_t>(Green(rgb)) << 8) | static_cast<std::uint32_t>(Blue(rgb));
}
constexpr TColor ColorOfPixelWord(std::uint32_t w)
{
    return RGBToColor((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
}

inline void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (IsSystemColor(color))
        color = ColorToRGB(color);
    FOwner.WritePixel(x, y, PixelWordOf(color));
}
