// SPDX-License-Identifier: GPL-3.0-or-later

#include "Graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>

// ---- System colours -----------------------------------------------------

namespace {

TSystemColorResolver gSystemColorResolver = nullptr;

}  // namespace

void SetSystemColorResolver(TSystemColorResolver resolver) { gSystemColorResolver = resolver; }

TColor ColorToRGB(TColor c)
{
    if (!IsSystemColor(c))
        return c & 0xFFFFFF;
    unsigned n = c & 0xFF;
    if (n == 31)
        n = 15;  // the form colour paints as the button face
    TColor rgb = 0;
    if (!gSystemColorResolver || !gSystemColorResolver(n, rgb))
        return RGBToColor(0xC0, 0xC0, 0xC0);
    return rgb;
}

// ---- Bitmap and canvas --------------------------------------------------

TBitmap::TBitmap() : FPixels(std::make_shared<TPixelBuffer>()), FCanvas(*this) {}

std::shared_ptr<const TPixelBuffer> TBitmap::SharedPixels() const
{
    FDirty = false;
    return FPixels;
}

void TBitmap::OwnPixels()
{
    if (FPixels.use_count() == 1)
        return;
    const size_t words = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    auto own = std::make_shared<TPixelBuffer>(words);
    std::memcpy(own->Data(), FPixels->Data(), words * sizeof(std::uint32_t));
    FPixels = std::move(own);
}

// Each word of the new buffer is written once: the kept part of a row
// from the old pixels, the rest black.
std::shared_ptr<TPixelBuffer> TBitmap::PixelsOfSize(int w, int h) const
{
    auto pixels = std::make_shared<TPixelBuffer>(static_cast<size_t>(w) * static_cast<size_t>(h));
    const std::uint32_t black = PixelWordOf(clBlack);
    const int keepW = std::min(w, FWidth);
    const int keepH = std::min(h, FHeight);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = pixels->Data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const int kept = y < keepH ? keepW : 0;
        if (kept > 0)
            std::memcpy(row, FPixels->Data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth),
                        static_cast<size_t>(kept) * sizeof(std::uint32_t));
        std::fill(row + kept, row + w, black);
    }
    return pixels;
}

// The pixels' own buffer given the new size, the rows moved within it:
// closer together from the first row on, further apart from the last row
// on, so that no row is overwritten before it has moved. The buffer grows
// before the rows move and shrinks after. False, with nothing changed,
// where the buffer cannot change its size in place.
bool TBitmap::ResizePixelsInPlace(int w, int h)
{
    const size_t oldW = static_cast<size_t>(FWidth), newW = static_cast<size_t>(w);
    const size_t oldWords = oldW * static_cast<size_t>(FHeight), newWords = newW * static_cast<size_t>(h);
    if (FPixels.use_count() != 1 || !FPixels->Resizable(oldWords) || !FPixels->Resizable(newWords))
        return false;
    if (newWords > oldWords && !FPixels->Resize(newWords))
        return false;
    std::uint32_t* words = FPixels->Data();
    const size_t keepW = std::min(oldW, newW), keepH = static_cast<size_t>(std::min(h, FHeight));
    const std::uint32_t black = PixelWordOf(clBlack);
    const auto moveRow = [&](size_t y) {
        std::memmove(words + y * newW, words + y * oldW, keepW * sizeof(std::uint32_t));
        std::fill(words + y * newW + keepW, words + (y + 1) * newW, black);
    };
    if (newW < oldW)
        for (size_t y = 0; y < keepH; ++y)
            moveRow(y);
    else if (newW > oldW)
        for (size_t y = keepH; y-- > 0;)
            moveRow(y);
    std::fill(words + keepH * newW, words + newWords, black);
    if (newWords < oldWords)
        FPixels->Resize(newWords);  // a buffer can always give room back
    return true;
}

void TBitmap::SetSize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == FWidth && h == FHeight)
        return;
    // In place where it can: a second buffer for the moment of the change
    // would double the memory of a large picture.
    if (!ResizePixelsInPlace(w, h))
        FPixels = PixelsOfSize(w, h);
    const int oldWidth = FWidth, oldHeight = FHeight;
    FWidth = w;
    FHeight = h;
    ResizeEntries(oldWidth, oldHeight);
    Changed();
}

// ---- The picture as vectors ---------------------------------------------

namespace {

TRect Intersection(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

}  // namespace

std::vector<std::shared_ptr<TVectorItem>> TBitmap::SplitRunningItems()
{
    std::vector<std::shared_ptr<TVectorItem>> continuations;
    for (const TEntry& e : FEntries)
        if (e.Item)
            if (auto next = e.Item->Continuation())
                continuations.push_back(std::move(next));
    return continuations;
}

void TBitmap::AddVectorItem(std::shared_ptr<TVectorItem> item)
{
    FEntries.push_back({Rect(0, 0, FWidth, FHeight), 0, std::move(item)});
}

void TBitmap::ResizeEntries(int oldWidth, int oldHeight)
{
    const TRect whole = Rect(0, 0, FWidth, FHeight);
    auto continuations = SplitRunningItems();
    std::vector<TEntry> kept;
    kept.reserve(FEntries.size() + 2 + continuations.size());
    for (TEntry& e : FEntries) {
        e.Clip = Intersection(e.Clip, whole);
        if (!IsEmpty(e.Clip) && !(e.Item && e.Item->Empty()))
            kept.push_back(std::move(e));
    }
    FEntries = std::move(kept);
    // New area is black: right of the kept columns, and below the kept rows.
    const int keptWidth = std::min(oldWidth, FWidth), keptHeight = std::min(oldHeight, FHeight);
    const std::uint32_t black = PixelWordOf(clBlack);
    AddFill(Rect(keptWidth, 0, FWidth, FHeight), black);
    AddFill(Rect(0, keptHeight, keptWidth, FHeight), black);
    // A curve being drawn goes on over all of it, in the whole picture, even
    // while that is empty: the clear command empties it before it sizes it.
    for (auto& item : continuations)
        FEntries.push_back({whole, 0, std::move(item)});
}

void TBitmap::AddFill(const TRect& r, std::uint32_t word)
{
    const TRect clip = Intersection(r, Rect(0, 0, FWidth, FHeight));
    if (IsEmpty(clip))
        return;
    if (clip.Left == 0 && clip.Top == 0 && clip.Right == FWidth && clip.Bottom == FHeight) {
        // Covers everything before it; a curve being drawn goes on over it.
        auto continuations = SplitRunningItems();
        FEntries.clear();
        FEntries.push_back({clip, word, nullptr});
        for (auto& item : continuations)
            FEntries.push_back({clip, 0, std::move(item)});
        return;
    }
    FEntries.push_back({clip, word, nullptr});
}

void TBitmap::Changed()
{
    FDirty = false;
    if (OnChange)
        OnChange();
}

void TBitmap::MarkDirty()
{
    OwnPixels();
    FDirty = true;
    if (OnDirty)
        OnDirty();
}

void TCanvas::FillRect(const TRect& r)
{
    int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    int right = std::min(r.Right, FOwner.Width()), bottom = std::min(r.Bottom, FOwner.Height());
    std::uint32_t word = PixelWordOf(ColorToRGB(FBrush.Color()));
    for (int y = top; y < bottom; ++y)
        std::fill_n(FOwner.Bits() + static_cast<size_t>(y) * FOwner.Width() + left,
                    std::max(right - left, 0), word);
    FOwner.AddFill(r, word);
    FOwner.Changed();
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FOwner.Width() || y >= FOwner.Height())
        return clBlack;
    return ColorOfPixelWord(FOwner.Bits()[static_cast<size_t>(y) * FOwner.Width() + x]);
}
