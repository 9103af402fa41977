// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelMemory.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

TPixelPages gPixelPages = TPixelPages::Huge;

#if defined(__linux__)

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUpToHugePage(std::size_t n) { return (n + kHugePage - 1) / kHugePage * kHugePage; }

// An anonymous mapping of whole huge pages, aligned to a huge page so that
// the kernel can back every part of it with one, and advised to. Returns
// nullptr when the mapping cannot be made. A kernel that has no huge pages
// refuses the advice; the mapping is then in ordinary pages, which is the
// fallback anyway.
void* MapForHugePages(std::size_t bytes, std::size_t& mappedBytes)
{
    const std::size_t length = RoundUpToHugePage(bytes);
    if (length < bytes || length + kHugePage < length)
        return nullptr;  // no such size
    // One huge page more than needed, so that an aligned start lies inside.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* first = static_cast<char*>(raw);
    char* start = first + (RoundUpToHugePage(reinterpret_cast<std::uintptr_t>(first)) -
                           reinterpret_cast<std::uintptr_t>(first));
    char* end = start + length;
    if (start > first)
        munmap(first, static_cast<std::size_t>(start - first));
    if (first + length + kHugePage > end)
        munmap(end, static_cast<std::size_t>(first + length + kHugePage - end));
    madvise(start, length, MADV_HUGEPAGE);
    mappedBytes = length;
    return start;
}

#endif

}  // namespace

void SetPixelPages(TPixelPages pages) { gPixelPages = pages; }

TPixelBuffer::TPixelBuffer(std::size_t words)
{
    if (words == 0)
        return;
    if (words > static_cast<std::size_t>(-1) / sizeof(std::uint32_t))
        throw std::bad_alloc();
    const std::size_t bytes = words * sizeof(std::uint32_t);
#if defined(__linux__)
    if (gPixelPages == TPixelPages::Huge && bytes >= kHugePage)
        FData = static_cast<std::uint32_t*>(MapForHugePages(bytes, FMappedBytes));
#endif
    if (!FData)
        FData = new std::uint32_t[words];
}

TPixelBuffer::TPixelBuffer(TPixelBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FMappedBytes(std::exchange(other.FMappedBytes, 0))
{
}

TPixelBuffer& TPixelBuffer::operator=(TPixelBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FMappedBytes = std::exchange(other.FMappedBytes, 0);
    }
    return *this;
}

TPixelBuffer::~TPixelBuffer() { Release(); }

void TPixelBuffer::Release() noexcept
{
#if defined(__linux__)
    if (FMappedBytes != 0)
        munmap(FData, FMappedBytes);
    else
#endif
        delete[] FData;
    FData = nullptr;
    FMappedBytes = 0;
}
