// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for pixels by the picture's size. The picture is twice the view:
// on a 4K screen 117 MB, on an 8K one 500 MB. In ordinary 4 KB pages a fresh
// buffer of that size takes a page fault every 4 KB as it is first written;
// on transparent huge pages it takes one every 2 MB and fills many times
// faster. Buffers of a huge page or more therefore ask the kernel for huge
// pages where it offers them; elsewhere, and for smaller buffers, they are
// plain allocations.

#include <cstddef>
#include <cstdint>

// Which pages buffers made from now on ask for; huge pages unless set.
// Ordinary pages are the fallback that a system without huge pages gets;
// tests and the benchmark choose them to compare the two. Returns the
// choice it replaces.
enum class TPixelPages { Huge, Ordinary };
TPixelPages SetPixelPages(TPixelPages pages);

// A block of pixel words, owned; moves, never copies.
class TPixelBuffer {
public:
    TPixelBuffer() = default;
    // Room for `words` words whose values are unset. Throws std::bad_alloc
    // when there is no memory for them.
    explicit TPixelBuffer(std::size_t words);
    TPixelBuffer(TPixelBuffer&& other) noexcept;
    TPixelBuffer& operator=(TPixelBuffer&& other) noexcept;
    TPixelBuffer(const TPixelBuffer&) = delete;
    TPixelBuffer& operator=(const TPixelBuffer&) = delete;
    ~TPixelBuffer();

    // Whether Resize can give the buffer room for `words` words: a buffer
    // on huge pages can, for a size of at least one huge page.
    bool Resizable(std::size_t words) const;
    // Gives the buffer room for `words` words without a second buffer: it
    // shrinks or grows in place, or its pages move to a new place (no copy,
    // so the memory held never doubles). The words kept keep their values,
    // new ones are unset. False, with the buffer as it was, where the room
    // cannot be had; only possible when Resizable.
    bool Resize(std::size_t words);

    std::uint32_t* Data() { return FData; }
    const std::uint32_t* Data() const { return FData; }

private:
    void Release() noexcept;

    std::uint32_t* FData = nullptr;
    std::size_t FMappedBytes = 0;  // the mapping for huge pages; 0 for a plain allocation
};
