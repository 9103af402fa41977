// SPDX-License-Identifier: GPL-3.0-or-later

// JPEG through libjpeg.

#include "Encoders.h"
#include "Runtime.h"

#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace {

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

}  // namespace

void EncodeJpeg(const QImage& picture, QIODevice& device, const std::string&)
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
