// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWriter.h"
#include "Runtime.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <spng.h>
#include <tiffio.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// The save table's formats. Their writers store any size they accept in
// full and fail on one they cannot store; JPEG's loss is its nature and
// the table's choice.
bool IsTableFormat(const std::string& format)
{
    return format == "PNG" || format == "XPM" || format == "BMP" || format == "JPEG" || format == "TIFF";
}

void Configure(QImageWriter& writer, const std::string& format)
{
    // Qt's WebP writer encodes losslessly at quality 100; below that it
    // changes colours.
    if (format == "WEBP")
        writer.setQuality(100);
}

// ---- PNG ----
// PNG through libspng: Qt's writer spends most of its time on work per row
// that no setting of it avoids. The pixels go in as 8-bit RGB, as Qt's
// writer stores them, with unfiltered rows and zlib's run-length strategy:
// that packs the program's pictures, long runs of one colour, about as
// tightly as Qt's filtered default does, in a fraction of the time.

struct PngStream {
    QIODevice* Device;
    bool DeviceFailed = false;
};

int WritePngBytes(spng_ctx*, void* user, void* bytes, size_t length)
{
    auto* stream = static_cast<PngStream*>(user);
    if (stream->Device->write(static_cast<const char*>(bytes), static_cast<qint64>(length)) ==
        static_cast<qint64>(length))
        return 0;
    stream->DeviceFailed = true;
    return SPNG_IO_ERROR;
}

void EncodePng(const QImage& picture, QIODevice& device)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);  // as it is when it is already
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx)
        throw EInvalidGraphic("Cannot write PNG: no encoder");
    PngStream stream{&device};
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width());
    ihdr.height = static_cast<std::uint32_t>(image.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    // The density Qt's writer records too.
    spng_phys phys{static_cast<std::uint32_t>(image.dotsPerMeterX()), static_cast<std::uint32_t>(image.dotsPerMeterY()),
                   1};
    int rc = spng_set_png_stream(ctx.get(), WritePngBytes, &stream);
    if (rc == 0)
        rc = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    if (rc == 0)
        rc = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
    if (rc == 0)
        rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0 && phys.ppu_x > 0 && phys.ppu_y > 0)
        rc = spng_set_phys(ctx.get(), &phys);
    if (rc == 0)
        rc = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::vector<std::uint8_t> row(static_cast<size_t>(image.width()) * 3);
    for (int y = 0; rc == 0 && y < image.height(); ++y) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[3 * static_cast<size_t>(x)] = static_cast<std::uint8_t>(words[x] >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<std::uint8_t>(words[x] >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<std::uint8_t>(words[x]);
        }
        rc = spng_encode_row(ctx.get(), row.data(), row.size());
    }
    if (rc == SPNG_EOI)
        return;  // the last row written, the file finished
    if (stream.DeviceFailed)
        throw EFCreateError("Cannot write the PNG file");
    throw EInvalidGraphic(std::string("Cannot write PNG: ") + (rc == 0 ? "the image ended early" : spng_strerror(rc)));
}

// ---- JPEG ----
// JPEG through libjpeg (libjpeg-turbo): Qt's writer halves the colour
// resolution in both directions (4:2:0) and has no setting against it, and
// the picture's curves are lines one pixel wide on black, whose colours
// that averages away. Here every pixel keeps its own colour samples (4:4:4)
// at quality 92 with the exact integer transform. The standard Huffman
// tables: tables fitted to the picture would make a 4K picture's file a
// quarter smaller, but cost a copy of all its coefficients in memory and
// ten times the time. The rows go in as the picture holds them, four
// bytes a pixel, and the bytes out to the device in chunks.

constexpr int kJpegQuality = 92;
constexpr size_t kJpegChunk = 256 * 1024;

// All that the compressor touches while it runs, with no C++ object in it:
// an error leaves libjpeg through longjmp, which runs no destructor.
struct JpegState {
    jpeg_compress_struct Info;
    jpeg_error_mgr Errors;
    jpeg_destination_mgr Sink;
    std::jmp_buf Jump;
    QIODevice* Device;
    JOCTET* Buffer;
    bool DeviceFailed;
    char Message[JMSG_LENGTH_MAX];
};

JpegState& StateOf(j_common_ptr info)
{
    // The compressor's struct is the state's first member.
    return *reinterpret_cast<JpegState*>(info);
}

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    JpegState& state = StateOf(info);
    info->err->format_message(info, state.Message);
    std::longjmp(state.Jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings and traces: nothing to tell the user

void StartJpegSink(j_compress_ptr info)
{
    JpegState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    state.Sink.next_output_byte = state.Buffer;
    state.Sink.free_in_buffer = kJpegChunk;
}

boolean FlushJpegChunk(j_compress_ptr info)
{
    JpegState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    if (state.Device->write(reinterpret_cast<const char*>(state.Buffer), kJpegChunk) !=
        static_cast<qint64>(kJpegChunk)) {
        state.DeviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
    state.Sink.next_output_byte = state.Buffer;
    state.Sink.free_in_buffer = kJpegChunk;
    return TRUE;
}

void FinishJpegSink(j_compress_ptr info)
{
    JpegState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    const size_t length = kJpegChunk - state.Sink.free_in_buffer;
    if (state.Device->write(reinterpret_cast<const char*>(state.Buffer), static_cast<qint64>(length)) !=
        static_cast<qint64>(length)) {
        state.DeviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

// Runs the compressor over the image; false when it stopped on an error.
bool CompressJpeg(JpegState& state, const QImage& image)
{
    if (setjmp(state.Jump))
        return false;
    jpeg_create_compress(&state.Info);
    state.Sink.init_destination = StartJpegSink;
    state.Sink.empty_output_buffer = FlushJpegChunk;
    state.Sink.term_destination = FinishJpegSink;
    state.Info.dest = &state.Sink;
    state.Info.image_width = static_cast<JDIMENSION>(image.width());
    state.Info.image_height = static_cast<JDIMENSION>(image.height());
    state.Info.input_components = 4;
    // The picture's 0xFFRRGGBB words as bytes in memory.
    state.Info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&state.Info);
    jpeg_set_quality(&state.Info, kJpegQuality, TRUE);
    for (int c = 0; c < state.Info.num_components; ++c) {
        state.Info.comp_info[c].h_samp_factor = 1;
        state.Info.comp_info[c].v_samp_factor = 1;
    }
    state.Info.dct_method = JDCT_ISLOW;
    // The density Qt's writer records too, in dots per inch.
    const int dotsPerInchX = qRound(image.dotsPerMeterX() * 0.0254);
    const int dotsPerInchY = qRound(image.dotsPerMeterY() * 0.0254);
    if (dotsPerInchX > 0 && dotsPerInchY > 0 && dotsPerInchX <= 0xFFFF && dotsPerInchY <= 0xFFFF) {
        state.Info.density_unit = 1;
        state.Info.X_density = static_cast<UINT16>(dotsPerInchX);
        state.Info.Y_density = static_cast<UINT16>(dotsPerInchY);
    }
    jpeg_start_compress(&state.Info, TRUE);
    constexpr int kRowsAtOnce = 16;
    JSAMPROW rows[kRowsAtOnce];
    while (state.Info.next_scanline < state.Info.image_height) {
        const int first = static_cast<int>(state.Info.next_scanline);
        const int count = std::min(kRowsAtOnce, image.height() - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(image.constScanLine(first + i));  // only read
        jpeg_write_scanlines(&state.Info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&state.Info);
    return true;
}

void EncodeJpeg(const QImage& picture, QIODevice& device)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);  // as it is when it is already
    const auto buffer = std::make_unique<JOCTET[]>(kJpegChunk);
    const auto state = std::make_unique<JpegState>();
    state->Info.err = jpeg_std_error(&state->Errors);
    state->Errors.error_exit = OnJpegError;
    state->Errors.emit_message = OnJpegMessage;
    state->Device = &device;
    state->Buffer = buffer.get();
    const bool written = CompressJpeg(*state, image);
    jpeg_destroy_compress(&state->Info);
    if (written)
        return;
    if (state->DeviceFailed)
        throw EFCreateError("Cannot write the JPEG file");
    throw EInvalidGraphic(std::string("Cannot write JPEG: ") + state->Message);
}

// ---- TIFF ----
// TIFF through libtiff: Qt's writer stores the picture uncompressed, 88 MB
// for a 4K screen's picture that is mostly black. Deflate packs the black
// areas and the runs of one colour; every reader of TIFF decodes it, and
// the pixels stay exact. On the program's pictures (thin curves on one
// colour) Deflate alone gives smaller files than with the horizontal
// predictor, which makes two differences of every lone pixel, and than
// LZW; strips of 64 rows pack a little tighter than the common 8 to 32.
// The file goes to the device as libtiff writes it, strip by strip.

constexpr int kTiffRowsPerStrip = 64;
constexpr int kTiffDeflateLevel = 6;

struct TiffStream {
    QIODevice* Device = nullptr;
    bool DeviceFailed = false;
    std::string Error;
};

TiffStream& StreamOf(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

tmsize_t ReadTiffBytes(thandle_t handle, void* bytes, tmsize_t length)
{
    QIODevice& device = *StreamOf(handle).Device;
    return device.isReadable() ? static_cast<tmsize_t>(device.read(static_cast<char*>(bytes), length)) : -1;
}

tmsize_t WriteTiffBytes(thandle_t handle, void* bytes, tmsize_t length)
{
    TiffStream& stream = StreamOf(handle);
    if (stream.Device->write(static_cast<const char*>(bytes), length) == static_cast<qint64>(length))
        return length;
    stream.DeviceFailed = true;
    return -1;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    QIODevice& device = *StreamOf(handle).Device;
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device.pos();
    else if (whence == SEEK_END)
        target += device.size();
    return device.seek(target) ? static_cast<toff_t>(target) : static_cast<toff_t>(-1);
}

int CloseTiff(thandle_t) { return 0; }  // the device is the caller's
toff_t TiffSize(thandle_t handle) { return static_cast<toff_t>(StreamOf(handle).Device->size()); }
int MapTiff(thandle_t, void**, toff_t*) { return 0; }  // no mapping: every byte through the device
void UnmapTiff(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto& stream = *static_cast<TiffStream*>(user);
    if (stream.Error.empty())
        stream.Error = std::string(module ? module : "libtiff") + ": " + text;
    return 1;  // handled: nothing goes to libtiff's own handler (stderr)
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void EncodeTiff(const QImage& picture, QIODevice& device)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);  // as it is when it is already
    TiffStream stream;
    stream.Device = &device;
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
    if (!options)
        throw EInvalidGraphic("Cannot write TIFF: no encoder");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, &stream);
    // "l": little-endian ("II") on every machine.
    std::unique_ptr<TIFF, decltype(&TIFFCleanup)> tiff(
        TIFFClientOpenExt("picture", "wl", &stream, ReadTiffBytes, WriteTiffBytes, SeekTiff, CloseTiff, TiffSize,
                          MapTiff, UnmapTiff, options.get()),
        TIFFCleanup);
    const auto fail = [&]() {
        if (stream.DeviceFailed)
            throw EFCreateError("Cannot write the TIFF file");
        throw EInvalidGraphic("Cannot write TIFF: " +
                              (stream.Error.empty() ? std::string("libtiff failed") : stream.Error));
    };
    if (!tiff)
        fail();
    const int width = image.width(), height = image.height();
    const int rowsPerStrip = std::min(kTiffRowsPerStrip, height);
    // The density Qt's writers record, in dots per centimetre.
    const float dotsPerCmX = static_cast<float>(image.dotsPerMeterX()) / 100.0f;
    const float dotsPerCmY = static_cast<float>(image.dotsPerMeterY()) / 100.0f;
    TIFF* t = tiff.get();
    const bool tagged =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) &&
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, kTiffDeflateLevel) &&
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip)) &&
        (dotsPerCmX <= 0 || dotsPerCmY <= 0 ||
         (TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
          TIFFSetField(t, TIFFTAG_XRESOLUTION, dotsPerCmX) && TIFFSetField(t, TIFFTAG_YRESOLUTION, dotsPerCmY)));
    if (!tagged)
        fail();
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<std::uint8_t> strip(rowBytes * static_cast<size_t>(rowsPerStrip));
    for (int first = 0, index = 0; first < height; first += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, height - first);
        for (int y = 0; y < rows; ++y) {
            const auto* words = reinterpret_cast<const std::uint32_t*>(image.constScanLine(first + y));
            std::uint8_t* out = strip.data() + static_cast<size_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                out[3 * static_cast<size_t>(x)] = static_cast<std::uint8_t>(words[x] >> 16);
                out[3 * static_cast<size_t>(x) + 1] = static_cast<std::uint8_t>(words[x] >> 8);
                out[3 * static_cast<size_t>(x) + 2] = static_cast<std::uint8_t>(words[x]);
            }
        }
        if (TIFFWriteEncodedStrip(t, static_cast<std::uint32_t>(index), strip.data(),
                                  static_cast<tmsize_t>(rowBytes * static_cast<size_t>(rows))) < 0)
            fail();
    }
    if (!TIFFWriteDirectory(t))
        fail();
}

// ---- XPM ----
// Qt's XPM writer keeps every colour exact but names the C array "dummy"
// whatever the file is called: the name is put right on the way to the
// device, where the array's declaration passes, before the pixels.

// Passes the writer's bytes on to the device, with the array's name in
// its declaration replaced by another.
class XpmNamingDevice : public QIODevice {
public:
    XpmNamingDevice(QIODevice& target, std::string name) : FTarget(target), FName(std::move(name))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Whether the declaration passed and took the name: until then the
    // device holds the bytes back.
    bool Named() const { return FNamed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (FNamed)
            return PassOn(std::string_view(data, static_cast<size_t>(length))) ? length : -1;
        FHead.append(data, static_cast<size_t>(length));
        // The declaration ends its line: "static char *dummy[]={".
        const size_t brackets = FHead.find("[]");
        if (brackets == std::string::npos || FHead.find('\n', brackets) == std::string::npos)
            return FHead.size() > kLongestHead ? -1 : length;  // a head of another shape: refused
        size_t start = brackets;
        while (start > 0 && IsIdentifierChar(FHead[start - 1]))
            --start;
        if (start == brackets)
            return -1;
        FHead.replace(start, brackets - start, FName);
        FNamed = true;
        return PassOn(FHead) ? length : -1;
    }

private:
    static constexpr size_t kLongestHead = 4096;
    static bool IsIdentifierChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    bool PassOn(std::string_view bytes)
    {
        return FTarget.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }

    QIODevice& FTarget;
    std::string FName;
    std::string FHead;
    bool FNamed = false;
};

void EncodeXpm(const QImage& image, QIODevice& device, const std::string& fileName)
{
    XpmNamingDevice named(device, XpmArrayName(fileName));
    QImageWriter writer(&named, "xpm");
    const bool written = writer.write(image);
    if (written && named.Named())
        return;
    if (!named.Named())
        throw EInvalidGraphic("Cannot write XPM: no array declaration to name");
    throw EFCreateError("Cannot write the XPM file");
}

// ---- Qt's writers ----

// Encodes the image onto the device with the format's writer.
void Encode(const QImage& image, const std::string& format, QIODevice& device)
{
    QImageWriter writer(&device, QByteArray::fromStdString(format).toLower());
    Configure(writer, format);
    if (!writer.write(image))
        throw EInvalidGraphic("Cannot write " + format + ": " + writer.errorString().toStdString());
}

}  // namespace

std::string XpmArrayName(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.erase(dot);
    std::string name;
    for (const char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;  // a UTF-8 character's further bytes: one "_" for the whole character
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name += kept ? c : '_';
    }
    if (name.empty())
        return "xpm";
    // Names that start with "_" are the C implementation's at file scope.
    if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        name = "xpm_" + name;
    // The array is included into C and C++ sources alike.
    static const std::string_view keywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    for (const std::string_view keyword : keywords)
        if (name == keyword)
            return name + "_";
    return name;
}

// Whether the encoded bytes, read back, are the image. This catches the
// writers that quietly scale (ICO and CUR to at most 256 x 256, ICNS to a
// square icon size), lossy encodings, and formats that store no colour
// (PBM, PGM, XBM, WBMP): those are refused by their pixel format, whatever
// the picture shows, so the same name never saves one picture and refuses
// the next for its colours. Bytes that cannot be read back are refused too.
bool HoldsTheWholeImage(const QByteArray& bytes, const QByteArray& format, const QImage& image)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(0);  // our own bytes: a large picture is no attack
    const QImage back = reader.read();
    if (back.isNull() || back.size() != image.size())
        return false;
    switch (back.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return false;
    default:
        break;
    }
    const QImage rgb = back.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* got = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((want[x] ^ got[x]) & 0xFFFFFFu)
                return false;
    }
    return true;
}

void WritePicture(const QImage& image, const std::string& format, QIODevice& device, const std::string& fileName)
{
    if (format == "PNG") {
        EncodePng(image, device);
        return;
    }
    if (format == "JPEG") {
        EncodeJpeg(image, device);
        return;
    }
    if (format == "TIFF") {
        EncodeTiff(image, device);
        return;
    }
    if (format == "XPM") {
        EncodeXpm(image, device, fileName);
        return;
    }
    if (IsTableFormat(format)) {
        Encode(image, format, device);
        return;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Encode(image, format, buffer);
    }
    if (!HoldsTheWholeImage(bytes, QByteArray::fromStdString(format).toLower(), image))
        throw EInvalidGraphic("A " + format + " file cannot hold the whole picture");
    if (device.write(bytes) != bytes.size())
        throw EFCreateError("Cannot write the " + format + " file");
}
