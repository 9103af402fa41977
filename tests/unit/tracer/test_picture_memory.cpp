// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's pixels on transparent huge pages and on ordinary pages (the
// fallback where the kernel offers no huge pages): the same drawings give
// the same pictures, a change of size keeps what fits on either, and each
// picture lies on the pages it asked for.

#include "TracerFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The kernel's mode for transparent huge pages ("always", "madvise",
// "never"), or "" when it has none.
std::string HugePageMode()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(in, text);
    const size_t open = text.find('['), close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return "";
    return text.substr(open + 1, close - open - 1);
}

// The process's resident memory in kB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// How many kB of the mapping that holds the address are huge pages, as
// the kernel reports it; -1 when no mapping holds it.
long HugePagesKbAt(const void* address)
{
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = start <= where && where < end;
            continue;
        }
        if (inside && line.rfind("AnonHugePages:", 0) == 0)
            return std::stol(line.substr(14));
    }
    return -1;
}

const char* NameOf(TPixelPages pages) { return pages == TPixelPages::Huge ? "huge pages" : "ordinary pages"; }

// A pattern in which every pixel of a row differs, and rows differ.
std::uint32_t PatternWord(int x, int y)
{
    return 0xFF000000u | ((static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y) * 104729u) & 0xFFFFFFu);
}

}  // namespace

class PictureMemoryTest : public TracerTest {
protected:
    void TearDown() override { SetPixelPages(TPixelPages::Huge); }

    // A fresh picture of the window's layout size on the given pages.
    void FreshPictureOn(TPixelPages pages)
    {
        SetPixelPages(pages);
        picture.Clear();
        picture.SetSize(2580, 796);
    }

    // Where the kernel follows the advice (and pages that were not asked
    // for stay ordinary), the picture must lie on the pages it asked for.
    void ExpectLiesOn(TPixelPages pages)
    {
        const std::string mode = HugePageMode();
        const long hugeKb = HugePagesKbAt(picture.Bits());
        ASSERT_GE(hugeKb, 0) << "no mapping holds the picture";
        if (pages == TPixelPages::Huge && (mode == "madvise" || mode == "always")) {
            EXPECT_GE(hugeKb, 2048) << "a picture of " << picture.Width() << " x " << picture.Height()
                                    << " on no huge page (mode " << mode << ")";
        }
        if (pages == TPixelPages::Ordinary && mode == "madvise") {
            EXPECT_EQ(hugeKb, 0) << "the fallback asked for huge pages";
        }
    }
};

// Curves drawn fast and step by step, on top of each other, give the same
// picture on either kind of page.
TEST_F(PictureMemoryTest, DrawingsGiveTheSamePictureOnHugeAndOrdinaryPages)
{
    struct Drawing {
        CurveText Curve;
        int Kind;
        bool Batched;
    };
    const Drawing drawings[] = {
        {{280, 120, 75}, 0, true},   // the start-up curve
        {{160, 50, 40}, 1, true},    // an epitrochoid over it
        {{390, 7, 300}, 0, false},   // step by step, reaching the picture's top and bottom rows
        {{3e9, 0, 50}, 0, true},     // far outside: nothing drawn
    };
    PictureCopy pictures[2];
    const TPixelPages kinds[2] = {TPixelPages::Huge, TPixelPages::Ordinary};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(NameOf(kinds[k]));
        FreshPictureOn(kinds[k]);
        for (const Drawing& d : drawings) {
            host.KindIndex = d.Kind;
            ASSERT_STREQ(Draw(d.Curve, d.Batched), "");
        }
        ExpectLiesOn(kinds[k]);
        pictures[k] = PictureCopy::Of(picture);
    }
    EXPECT_GT(pictures[0].Lit(), 10000);
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

// A change of size keeps the buffer on huge pages (in place) and takes a
// new one on ordinary pages; either way the pixels that still fit keep
// their places from the top-left corner and new area is black, in each
// direction and on either kind of page.
TEST_F(PictureMemoryTest, AChangeOfSizeKeepsWhatFitsOnEitherKindOfPage)
{
    struct Resize {
        const char* Name;
        int Width, Height;
    };
    const int w0 = 2580, h0 = 796;
    const Resize resizes[] = {
        {"wider", w0 + 37, h0}, {"taller", w0, h0 + 21},       {"narrower", w0 - 580, h0},
        {"lower", w0, h0 - 300}, {"larger both ways", w0 + 3, h0 + 5}, {"one pixel", 1, 1},
        {"no rows", w0, 0}, {"wider and lower", w0 + 400, h0 - 200}, {"narrower and taller", w0 - 900, h0 + 700},
        {"smaller both ways", w0 - 1, h0 - 1}, {"twice as large", 2 * w0, 2 * h0},
    };
    for (TPixelPages pages : {TPixelPages::Huge, TPixelPages::Ordinary})
        for (const Resize& r : resizes) {
            SCOPED_TRACE(std::string(NameOf(pages)) + ", " + r.Name);
            FreshPictureOn(pages);
            for (int y = 0; y < h0; ++y)
                for (int x = 0; x < w0; ++x)
                    picture.WritePixel(x, y, PatternWord(x, y));

            picture.SetSize(r.Width, r.Height);

            ASSERT_EQ(picture.Width(), r.Width);
            ASSERT_EQ(picture.Height(), r.Height);
            const PictureCopy after = PictureCopy::Of(picture);
            long wrong = 0;
            for (int y = 0; y < r.Height; ++y)
                for (int x = 0; x < r.Width; ++x) {
                    const std::uint32_t want = x < w0 && y < h0 ? PatternWord(x, y) : 0xFF000000u;
                    wrong += after.At(x, y) != want;
                }
            EXPECT_EQ(wrong, 0);
            if (static_cast<long>(r.Width) * r.Height * 4 >= 4l << 20)
                ExpectLiesOn(pages);
        }
}

// The process's peak resident memory in kB since the last ResetPeak.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// AddressSanitizer keeps a shadow of an eighth of the memory it watches; a
// change of size can bring the shadow of the whole picture in (measured: a
// peak of 16.4 MB for a 117 MB picture made 20 columns wider, 14.3 MB of
// it the shadow). A second buffer would still add eight times that.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerShadowEighths = 1;
#else
constexpr long kSanitizerShadowEighths = 0;
#endif

// A large picture changes its size without a second buffer for the moment
// of the change, as the drawing command does after the window's size
// changed: a few rows or columns more or fewer raise the peak memory by
// those rows, not by a copy of the picture.
TEST_F(PictureMemoryTest, AChangeOfSizeTakesNoSecondBuffer)
{
    SetPixelPages(TPixelPages::Huge);
    struct Resize {
        const char* Name;
        int Width, Height;
    };
    const int w0 = 7668, h0 = 3828;  // a 4K screen's picture, 117 MB
    const long pictureKb = static_cast<long>(w0) * h0 * 4 / 1024;
    for (const Resize& r : {Resize{"taller", w0, h0 + 40}, Resize{"wider", w0 + 20, h0},
                            Resize{"lower", w0, h0 - 40}, Resize{"narrower and taller", w0 - 20, h0 + 20}}) {
        SCOPED_TRACE(r.Name);
        picture.Clear();
        picture.SetSize(w0, h0);
        picture.Canvas().FillRect(Rect(0, 0, w0, h0));
        if (!ResetPeak())
            GTEST_SKIP() << "no peak memory to reset here (/proc/self/clear_refs)";
        const long before = ResidentKb();
        picture.SetSize(r.Width, r.Height);
        picture.WritePixel(r.Width - 1, r.Height - 1, 0xFFFFFFFFu);
        EXPECT_LT(PeakKb() - before, pictureKb / 10 + kSanitizerShadowEighths * pictureKb / 8)
            << "a second buffer of " << pictureKb << " kB";
    }
}

// A buffer that a change of size or a clear replaces goes back to the
// system at once: forty pictures made one after another leave the process
// holding about one. (Buffers on ordinary pages are plain allocations, for
// which the leak checker of the sanitizer build answers.)
TEST_F(PictureMemoryTest, ReplacedBuffersGoBackToTheSystem)
{
    FreshPictureOn(TPixelPages::Huge);
    const long pictureKb = 2580l * 796 * 4 / 1024;
    const long before = ResidentKb();
    for (int i = 0; i < 40; ++i) {
        picture.Clear();
        picture.SetSize(2580 + i % 2, 796);  // a new size each time
        picture.Canvas().Brush().SetColor(clWhite);
        picture.Canvas().FillRect(Rect(0, 0, picture.Width(), picture.Height()));
    }
    EXPECT_LT(ResidentKb() - before, 2 * pictureKb) << "replaced buffers are kept";
}
