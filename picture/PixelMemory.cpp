// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelMemory.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <atomic>
#include <utility>

#include "ThreadPool.h"
#include "UsableCores.h"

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

// Maps the pages of a fresh mapping in before their first write, on several
// cores at once. The kernel clears every fresh page as it maps it; for a
// picture of a large screen that is most of what a new buffer costs, and on
// a virtual machine whose host takes freed memory back it costs most, while
// the clearing of separate pages runs side by side. The buffer is written
// whole right after, so nothing is mapped that would not be anyway.
void MapInOnAllCores(char* start, std::size_t length)
{
    constexpr std::size_t kPage = 4096;  // a touch per page maps ordinary pages too
    constexpr unsigned kMostCores = 4;   // beyond that, the clearing waits for memory
    const unsigned cores = std::min(rt::UsableCores(), kMostCores);
    const std::size_t hugePages = length / kHugePage;
    if (cores < 2 || hugePages < 2 * cores)
        return;  // the first writes map them
    // In shares of whole huge pages, each taken by the next free thread of
    // the pool's (this one among them): where no other thread can be had,
    // this one maps them all.
    const std::size_t share = (hugePages + cores - 1) / cores * kHugePage;
    std::atomic<std::size_t> next{0};
    rt::RunOnThreads(cores, [&] {
        for (std::size_t offset; (offset = next.fetch_add(share)) < length;)
            for (volatile char* p = start + offset; p < start + std::min(length, offset + share); p += kPage)
                *p = 0;
    });
}

#endif

}  // namespace

TPixelPages SetPixelPages(TPixelPages pages) { return std::exchange(gPixelPages, pages); }

TPixelBuffer::TPixelBuffer(std::size_t words)
{
    if (words == 0)
        return;
    if (words > static_cast<std::size_t>(-1) / sizeof(std::uint32_t))
        throw std::bad_alloc();
    const std::size_t bytes = words * sizeof(std::uint32_t);
#if defined(__linux__)
    if (gPixelPages == TPixelPages::Huge && bytes >= kHugePage) {
        FData = static_cast<std::uint32_t*>(MapForHugePages(bytes, FMappedBytes));
        if (FData)
            MapInOnAllCores(reinterpret_cast<char*>(FData), FMappedBytes);
    }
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

bool TPixelBuffer::Resizable(std::size_t words) const
{
#if defined(__linux__)
    return FMappedBytes != 0 && words <= static_cast<std::size_t>(-1) / sizeof(std::uint32_t) / 2 &&
           words * sizeof(std::uint32_t) >= kHugePage;
#else
    (void)words;
    return false;
#endif
}

bool TPixelBuffer::Resize(std::size_t words)
{
    if (!Resizable(words))
        return false;
#if defined(__linux__)
    const std::size_t length = RoundUpToHugePage(words * sizeof(std::uint32_t));
    char* start = reinterpret_cast<char*>(FData);
    if (length <= FMappedBytes) {
        if (length < FMappedBytes)
            munmap(start + length, FMappedBytes - length);
        FMappedBytes = length;
        return true;
    }
    // The pages move into a place of the new length that starts on a huge
    // page: an address range reserved first, one huge page longer.
    void* raw = mmap(nullptr, length + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return false;
    auto* first = static_cast<char*>(raw);
    char* target = first + (RoundUpToHugePage(reinterpret_cast<std::uintptr_t>(first)) -
                            reinterpret_cast<std::uintptr_t>(first));
    if (mremap(start, FMappedBytes, length, MREMAP_MAYMOVE | MREMAP_FIXED, target) == MAP_FAILED) {
        munmap(first, length + kHugePage);
        return false;
    }
    if (target > first)
        munmap(first, static_cast<std::size_t>(target - first));
    char* end = target + length;
    if (first + length + kHugePage > end)
        munmap(end, static_cast<std::size_t>(first + length + kHugePage - end));
    madvise(target, length, MADV_HUGEPAGE);
    MapInOnAllCores(target + FMappedBytes, length - FMappedBytes);
    FData = reinterpret_cast<std::uint32_t*>(target);
    FMappedBytes = length;
    return true;
#else
    return false;
#endif
}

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
