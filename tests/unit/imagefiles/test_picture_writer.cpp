// SPDX-License-Identifier: GPL-3.0-or-later

// The picture writer below the window: the read-back that decides whether
// a format beyond the save table may be written, the XPM array's name,
// every encoder on a device that stops taking bytes part-way, as a full
// disk does, and what each encoder was chosen for, read back from its file
// by the format's own library.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryFile>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include "PictureWriter.h"
#include "Runtime.h"

namespace {

// Colours that differ in every channel, on a few rows.
QImage ColourfulImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

// The image as a binary PPM, written here byte by byte: "P6", width,
// height, the largest value, one blank, then red, green, blue of each
// pixel, row by row.
QByteArray PpmOf(const QImage& image, int height)
{
    QByteArray bytes = "P6\n" + QByteArray::number(image.width()) + " " + QByteArray::number(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            bytes.append(static_cast<char>(qRed(rgb)));
            bytes.append(static_cast<char>(qGreen(rgb)));
            bytes.append(static_cast<char>(qBlue(rgb)));
        }
    return bytes;
}

}  // namespace

// ---- The read-back ----------------------------------------------------------

// A PPM of the image, changed in one place; the read-back takes only the
// untouched one. A change of any one channel of one pixel must be seen.
struct ReadBackCase {
    const char* Name;
    int Pixel;     // the pixel changed, counted row by row; -1: none
    int Channel;   // 0 red, 1 green, 2 blue
    int Rows;      // rows the file holds
    bool Holds;
};

// Test names show the case's name, not its bytes.
void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.Name; }

class HoldsTheWholeImageTest : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(HoldsTheWholeImageTest, TakesOnlyTheSamePixels)
{
    const ReadBackCase& c = GetParam();
    const QImage image = ColourfulImage(5, 3);
    QByteArray ppm = PpmOf(image, c.Rows);
    if (c.Pixel >= 0) {
        const qsizetype header = ppm.size() - static_cast<qsizetype>(image.width()) * c.Rows * 3;
        ppm[header + 3 * c.Pixel + c.Channel] = static_cast<char>(ppm[header + 3 * c.Pixel + c.Channel] ^ 0x01);
    }
    EXPECT_EQ(HoldsTheWholeImage(ppm, "ppm", image), c.Holds);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HoldsTheWholeImageTest,
    ::testing::Values(ReadBackCase{"Untouched", -1, 0, 3, true},
                      ReadBackCase{"OneRedOneStepOff", 7, 0, 3, false},
                      ReadBackCase{"OneGreenOneStepOff", 7, 1, 3, false},
                      ReadBackCase{"OneBlueOneStepOff", 7, 2, 3, false},
                      ReadBackCase{"LastPixelsBlue", 14, 2, 3, false},
                      ReadBackCase{"FirstPixelsRed", 0, 0, 3, false},
                      ReadBackCase{"ARowShort", -1, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A grey image stored as grey still holds no colour: formats of that kind
// are refused whatever the picture shows.
TEST(HoldsTheWholeImageGreyTest, RefusesAGreyFormatForAGreyPicture)
{
    QImage grey(4, 2, QImage::Format_RGB32);
    grey.fill(QColor(0x40, 0x40, 0x40));
    const QByteArray pgm = QByteArray("P5\n4 2\n255\n") + QByteArray(8, '\x40');
    EXPECT_FALSE(HoldsTheWholeImage(pgm, "pgm", grey));
    EXPECT_TRUE(HoldsTheWholeImage(PpmOf(grey, 2), "ppm", grey)) << "the same pixels in colour";
}

// ---- The XPM array's name -----------------------------------------------------

struct NameCase {
    const char* Name;
    const char* FileName;
    const char* ArrayName;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }

class XpmArrayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(XpmArrayNameTest, IsACIdentifierFromTheBaseName)
{
    EXPECT_EQ(XpmArrayName(GetParam().FileName), GetParam().ArrayName);
}

INSTANTIATE_TEST_SUITE_P(
    FileNames, XpmArrayNameTest,
    ::testing::Values(NameCase{"Plain", "bild.xpm", "bild"},
                      NameCase{"InAFolderWithADot", "/home/a/bilder.alt/bild.xpm", "bild"},
                      NameCase{"UpperCase", "Bild_2.XPM", "Bild_2"},
                      NameCase{"BlankAndDash", "mein bild-neu.xpm", "mein_bild_neu"},
                      NameCase{"TwoDots", "bild.neu.xpm", "bild_neu"},
                      NameCase{"LeadingDigit", "1. Bild.xpm", "xpm_1_Bild"},
                      NameCase{"LeadingUnderscore", "_bild.xpm", "xpm_bild"},
                      NameCase{"UnderscoreAndUpperCase", "_Bild.xpm", "xpm_Bild"},
                      NameCase{"DoubleUnderscore", "mein__bild.xpm", "mein_bild"},
                      NameCase{"DoubleUnderscoreAtTheEnd", "bild__.xpm", "bild_"},
                      NameCase{"Umlauts", "Gr\xC3\xBC\xC3\x9F" "e.xpm", "Gr_e"},
                      NameCase{"Main", "main.xpm", "main_"},
                      NameCase{"MainInUpperCase", "Main.xpm", "Main"},
                      NameCase{"CKeyword", "int.xpm", "int_"},
                      NameCase{"CppKeyword", "new.xpm", "new_"},
                      NameCase{"CKeywordOfC23", "typeof.xpm", "typeof_"},
                      NameCase{"OnlyAnExtension", "/tmp/.xpm", "xpm"},
                      NameCase{"NoExtension", "bild", "bild"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- A device that stops taking bytes -------------------------------------------

// Takes the first `room` bytes, then no more: a write that crosses the
// limit stores what fits and reports it, the next one fails. One that
// recovers fails that one write only and takes all after it, as a disk
// does when space is freed meanwhile: the file still misses a piece.
class FullDevice : public QBuffer {
public:
    FullDevice(qint64 room, bool recovers) : FRoom(room), FRecovers(recovers) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (FFailed && FRecovers)
            return QBuffer::writeData(data, length);
        const qint64 fits = std::min(length, FRoom - pos());
        if (fits == length)
            return QBuffer::writeData(data, length);
        FFailed = true;
        return fits > 0 ? QBuffer::writeData(data, fits) : -1;
    }

private:
    qint64 FRoom;
    bool FRecovers;
    bool FFailed = false;
};

struct FullCase {
    const char* Name;
    const char* Format;
    int Side;      // the image is Side x Side of random colours
    qint64 Room;   // bytes the device takes; below 0: that many fewer than the whole file
    bool Recovers = false;
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.Name; }

class WriteOnAFullDeviceTest : public ::testing::TestWithParam<FullCase> {};

// The writer raises an error; it never reports success for a file that
// did not go to the device whole.
TEST_P(WriteOnAFullDeviceTest, RaisesAnError)
{
    const FullCase& c = GetParam();
    const QImage image = ColourfulImage(c.Side, c.Side);
    QBuffer whole;
    whole.open(QIODevice::ReadWrite);
    WritePicture(image, c.Format, whole, "bild");
    const qint64 room = c.Room < 0 ? whole.size() + c.Room : c.Room;
    ASSERT_GT(whole.size(), room) << "the whole file fits: nothing to fail";

    FullDevice device(room, c.Recovers);
    EXPECT_THROW(WritePicture(image, c.Format, device, "bild"), Exception);
}

// Each encoder's first write, one on the way (large images) and its last;
// and one write lost on the way while those after it are taken.
INSTANTIATE_TEST_SUITE_P(
    Formats, WriteOnAFullDeviceTest,
    ::testing::Values(FullCase{"PngFirstWrite", "PNG", 16, 0}, FullCase{"PngOnTheWay", "PNG", 600, 100000},
                      FullCase{"PngLastByte", "PNG", 16, -1},
                      FullCase{"JpegFirstWrite", "JPEG", 16, 0}, FullCase{"JpegOnTheWay", "JPEG", 600, 100000},
                      FullCase{"JpegLastByte", "JPEG", 16, -1},
                      FullCase{"TiffHeader", "TIFF", 16, 4}, FullCase{"TiffOnTheWay", "TIFF", 600, 300000},
                      FullCase{"TiffLastByte", "TIFF", 16, -1},
                      FullCase{"XpmName", "XPM", 16, 12}, FullCase{"XpmOnTheWay", "XPM", 200, 100000},
                      FullCase{"XpmLastByte", "XPM", 16, -1},
                      FullCase{"BmpOnTheWay", "BMP", 600, 300000}, FullCase{"BmpLastByte", "BMP", 16, -1},
                      FullCase{"BeyondTheTableOnTheWay", "PPM", 600, 300000},
                      FullCase{"BeyondTheTableLastByte", "PPM", 16, -1},
                      FullCase{"PngOneWriteLost", "PNG", 600, 100000, true},
                      FullCase{"JpegOneWriteLost", "JPEG", 600, 100000, true},
                      FullCase{"TiffOneWriteLost", "TIFF", 600, 100000, true},
                      FullCase{"XpmOneWriteLost", "XPM", 200, 100000, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- What each encoder was chosen for -------------------------------------------

namespace {

// The program's kind of picture: a few curves one pixel wide, in several
// colours, on black.
QImage CurvesImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int i = 0; i < 20000; ++i) {
        const double t = i * 0.00031;
        const int x = width / 2 + static_cast<int>(width * 0.4 * std::cos(t) * std::cos(7 * t));
        const int y = height / 2 + static_cast<int>(height * 0.4 * std::sin(t) * std::cos(7 * t));
        image.setPixel(x, y, colours[(i / 500) % 4]);
    }
    return image;
}

QByteArray Written(const QImage& image, const char* format, const std::string& fileName = "bild")
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WritePicture(image, format, buffer, fileName);
    return buffer.data();
}

// The data of a PNG file's IDAT chunks, joined.
QByteArray PngImageData(const QByteArray& png)
{
    QByteArray data;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData()) + at;
        const qsizetype length = (qsizetype{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (png.mid(at + 4, 4) == "IDAT")
            data += png.mid(at + 8, length);
        at += 12 + length;
    }
    return data;
}

// The rows as zlib's deflate with that strategy packs them, at its default
// level, in one stream.
qsizetype DeflatedSize(const QByteArray& raw, int strategy)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        return -1;
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(raw.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype size = static_cast<qsizetype>(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? size : -1;
}

// Each component's sampling factors as libjpeg's decompressor reads them
// from the frame header ("1x1 1x1 1x1"); what went wrong otherwise.
struct JpegHeaderReader {
    jpeg_decompress_struct Info;
    jpeg_error_mgr Errors;
    std::jmp_buf Failed;
};

// An error leaves libjpeg through longjmp, here, past no C++ object.
bool ReadJpegHeader(JpegHeaderReader& reader, const QByteArray& jpeg)
{
    if (setjmp(reader.Failed) != 0)
        return false;
    jpeg_mem_src(&reader.Info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&reader.Info, TRUE);
    return true;
}

std::string JpegSampling(const QByteArray& jpeg)
{
    JpegHeaderReader reader;
    reader.Info.err = jpeg_std_error(&reader.Errors);
    reader.Errors.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<JpegHeaderReader*>(info)->Failed, 1);
    };
    jpeg_create_decompress(&reader.Info);
    std::string sampling;
    if (ReadJpegHeader(reader, jpeg)) {
        for (int c = 0; c < reader.Info.num_components; ++c) {
            if (c > 0)
                sampling += ' ';
            sampling += std::to_string(reader.Info.comp_info[c].h_samp_factor);
            sampling += 'x';
            sampling += std::to_string(reader.Info.comp_info[c].v_samp_factor);
        }
    } else {
        sampling = "libjpeg cannot read the header";
    }
    jpeg_destroy_decompress(&reader.Info);
    return sampling;
}

// The compression a TIFF file's first directory names, as libtiff reads it.
int TiffCompression(const QByteArray& tiff)
{
    QTemporaryFile file;
    if (!file.open() || file.write(tiff) != tiff.size() || !file.flush())
        return -1;
    TIFF* t = TIFFOpen(file.fileName().toLocal8Bit().constData(), "r");
    std::uint16_t compression = 0;
    const bool found = t && TIFFGetField(t, TIFFTAG_COMPRESSION, &compression) == 1;
    if (t)
        TIFFClose(t);
    return found ? compression : -1;
}

}  // namespace

// libspng with unfiltered rows and zlib's run-length strategy: every row's
// filter byte is 0 ("none"), and the rows take as many bytes as zlib packs
// them into with that strategy, not as many as with its default one.
TEST(EncoderChoiceTest, PngRowsAreUnfilteredAndPackedRunByRun)
{
    const QImage image = CurvesImage(640, 400);
    const QByteArray png = Written(image, "PNG");
    QByteArray raw(400 * (1 + 640 * 3), '\0');
    uLongf rawSize = static_cast<uLongf>(raw.size());
    const QByteArray packed = PngImageData(png);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                         reinterpret_cast<const Bytef*>(packed.constData()), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(rawSize, static_cast<uLongf>(raw.size()));
    int filtered = 0;
    for (int y = 0; y < 400; ++y)
        filtered += raw[y * (1 + 640 * 3)] != 0;
    EXPECT_EQ(filtered, 0) << "rows with a filter";

    const qsizetype runs = DeflatedSize(raw, Z_RLE), plain = DeflatedSize(raw, Z_DEFAULT_STRATEGY);
    ASSERT_GT(std::abs(runs - plain), runs / 20) << "a picture on which the strategies differ";
    EXPECT_EQ(packed.size(), runs) << "zlib's default strategy gives " << plain;
}

// libjpeg without chroma subsampling: each of the three components is
// sampled 1 x 1, so that a line one pixel wide keeps its colour.
TEST(EncoderChoiceTest, JpegSamplesEveryComponentAtFullResolution)
{
    EXPECT_EQ(JpegSampling(Written(CurvesImage(64, 48), "JPEG")), "1x1 1x1 1x1");
}

// libtiff with Deflate: the lossless compression that packs the program's
// pictures tightest among TIFF's common ones.
TEST(EncoderChoiceTest, TiffIsCompressedWithDeflate)
{
    EXPECT_EQ(TiffCompression(Written(CurvesImage(64, 48), "TIFF")), COMPRESSION_ADOBE_DEFLATE);
}

// The XPM writer names the C array after the file it goes to.
TEST(EncoderChoiceTest, XpmNamesItsArrayAfterTheFile)
{
    const QByteArray xpm = Written(CurvesImage(16, 12), "XPM", "/home/a/mein bild-2.xpm");
    EXPECT_TRUE(xpm.contains("static char *mein_bild_2[]")) << xpm.left(80).toStdString();
}
