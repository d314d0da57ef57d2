/*
 * Decodes PNG through libpng and JPEG through libjpeg-turbo, with the bytes coming from a caller's
 * read function. Init stores that function and reads the header, which fixes width and height;
 * Decode then writes rows into memory the caller has sized from them. The library objects live on
 * the heap between the two calls and are released by Destroy, which the destructors call too.
 * Library errors arrive as a longjmp, so each method that calls into a library to read sets its
 * own jump target first and turns a jump into a failed decoder.
 */
#include "Runtime/Graphics/ImageDecoder.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

using namespace image_formats;

bool ImageDecoder::Init(void* readContext, ReadFunction read)
{
    // ReadHeader already pulls bytes through ReadSource, so the source must be stored first.
    m_ReadContext = readContext;
    m_Read = read;
    ReadHeader();
    return !m_Failed;
}

size_t ImageMemorySource::Read(void* context, void* destination, size_t count)
{
    ImageMemorySource& source = *static_cast<ImageMemorySource*>(context);
    // A short answer means the end of the data: 10 bytes asked for 8 at a time give 8, then 2,
    // then 0.
    const size_t n = std::min(count, source.remaining);
    if (n != 0)
        std::memcpy(destination, source.data, n);
    source.data += n;
    source.remaining -= n;
    return n;
}

// ---- PNG ----

namespace
{
void PngRead(png_structp png, png_bytep destination, png_size_t count)
{
    ImageDecoder* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadSource(destination, count) < count)
        png_error(png, "Read Error");
}

// libpng's messages about broken files are not the player's business: the decoder answers failed.
void PngQuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void PngQuietWarning(png_structp, png_const_charp) {}
} // namespace

PngDecoder::~PngDecoder()
{
    Destroy();
}

void PngDecoder::Destroy()
{
    if (m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // Frees the info struct too. Clearing both members makes a second Destroy, such as the
    // destructor's after a failure, do nothing.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (png == nullptr)
        return Fail();
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    m_Info = info;
    if (info == nullptr)
    {
        Destroy();
        return Fail();
    }
    // Nothing with a destructor lives between here and libpng's jumps.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        Destroy();
        return Fail();
    }
    png_set_read_fn(png, this, PngRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    m_Width = width;
    m_Height = height;
}

// The transforms are requested one by one and take effect in png_read_update_info, so they have to
// come before it. After a success the libpng struct stays until the destructor runs.
void PngDecoder::Decode(void* destination, int32_t rowPitch, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_Png == nullptr)
        return Fail();
    if (format != kBGRA8 && format != kARGB8 && format != kRGBA8)
    {
        Destroy();
        return Fail();
    }
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // The row pointers live outside the jump's frame so that a jump leaks nothing.
    png_bytep* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * std::max<size_t>(m_Height, 1)));
    if (rows == nullptr)
    {
        Destroy();
        return Fail();
    }
    // ReadHeader has returned, so its jump target is dead and a new one is needed. The rows
    // pointer is set before this call and not changed after it, so its value still holds after a
    // jump.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        std::free(rows);
        Destroy();
        return Fail();
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (format == kBGRA8)
    {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kARGB8)
    {
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
        // libpng delivers a file's own alpha after the colours; this moves it to the front.
        png_set_swap_alpha(png);
    }
    else if (!hasAlpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_strip_16(png);
    png_set_packing(png);
    // Damaged checksums are ignored and the data used.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) || hasTransparency)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // The target gamma is 2.0. A file gamma of 0.5 multiplies with it to 1 and leaves the samples
    // unchanged; files without the chunk get no correction.
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    // 1 for a plain file, 7 for an Adam7 one. Each pass goes over the same rows and fills in more
    // of their pixels.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The transformed rows must be the four bytes a texel that the destination holds.
    if (png_get_rowbytes(png, info) > size_t(width) * 4 || size_t(rowPitch) < size_t(width) * 4)
        png_error(png, "Row layout");
    uint8_t* base = static_cast<uint8_t*>(destination);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = base + ptrdiff_t(rowPitch) * ptrdiff_t(flipVertically ? height - 1 - i : i);
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, height);
    // Errors in the trailing chunks still jump, and the handler above then frees the rows; freeing
    // them before this call would free them twice.
    png_read_end(png, nullptr);
    std::free(rows);
}

// ---- JPEG ----

namespace
{
constexpr size_t kJpegInputBufferSize = 65536;

// The library hands back a pointer to its own jpeg_error_mgr, so manager must stay the first
// member for JpegErrorExit's cast to reach the jump buffer. JpegSource depends on the same order.
struct JpegErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

struct JpegSource
{
    jpeg_source_mgr manager;
    ImageDecoder* decoder;
    // Room for the appended end-of-image marker.
    JOCTET buffer[kJpegInputBufferSize + 2];
};

void JpegErrorExit(j_common_ptr info)
{
    // Broken input is a failed decode; the library's own text is not shown to the player.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void JpegQuietMessage(j_common_ptr) {}

void JpegNoOp(j_decompress_ptr) {}

// Whenever fewer bytes arrive than asked for, an end-of-image marker follows them: cut data ends as an image.
boolean JpegFill(j_decompress_ptr info)
{
    JpegSource& source = *reinterpret_cast<JpegSource*>(info->src);
    // With 100 bytes left, n becomes 102 and the buffer ends in the marker; an exhausted source
    // gives the 2 marker bytes alone on each call.
    size_t n = source.decoder->ReadSource(source.buffer, kJpegInputBufferSize);
    if (n < kJpegInputBufferSize)
    {
        source.buffer[n++] = 0xFF;
        source.buffer[n++] = JPEG_EOI;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = n;
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count)
{
    JpegSource& source = *reinterpret_cast<JpegSource*>(info->src);
    // Skipping 70000 bytes with 65536 buffered takes two steps, 65536 and 4464, with a fill
    // between. A fill yields at least 2 bytes, so the loop ends even past the end of the data.
    while (count > 0)
    {
        if (source.manager.bytes_in_buffer == 0)
            JpegFill(info);
        const size_t step = std::min<size_t>(size_t(count), source.manager.bytes_in_buffer);
        source.manager.next_input_byte += step;
        source.manager.bytes_in_buffer -= step;
        count -= long(step);
    }
}
} // namespace

// Made by calloc and released by free, so it may hold only members that need no constructor or
// destructor.
struct JpegDecoder::State
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    JpegSource source;
    bool created;
};

JpegDecoder::~JpegDecoder()
{
    Destroy();
}

void JpegDecoder::Destroy()
{
    if (m_State == nullptr)
        return;
    // An error inside jpeg_create_decompress jumps before this flag is set, and then there is no
    // finished object to destroy.
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->info);
    std::free(m_State);
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    m_State = static_cast<State*>(std::calloc(1, sizeof(State)));
    if (m_State == nullptr)
        return Fail();
    State& state = *m_State;
    // The defaults go in first and are then overridden. The handler and its setjmp must be in
    // place before jpeg_create_decompress, which can already raise an error.
    state.info.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = JpegErrorExit;
    state.error.manager.output_message = JpegQuietMessage;
    if (setjmp(state.error.jump) != 0)
    {
        Destroy();
        return Fail();
    }
    jpeg_create_decompress(&state.info);
    state.created = true;
    state.source.decoder = this;
    state.source.manager.init_source = JpegNoOp;
    state.source.manager.fill_input_buffer = JpegFill;
    state.source.manager.skip_input_data = JpegSkip;
    state.source.manager.resync_to_restart = jpeg_resync_to_restart;
    state.source.manager.term_source = JpegNoOp;
    // Set after jpeg_create_decompress, which clears the struct apart from err.
    state.info.src = &state.source.manager;
    JpegFill(&state.info);
    if (jpeg_read_header(&state.info, TRUE) != JPEG_HEADER_OK || state.info.image_height == 0)
    {
        Destroy();
        return Fail();
    }
    m_Width = state.info.image_width;
    m_Height = state.info.image_height;
}

// Everything the decode reads after its setjmp is fixed before it, so that a longjmp out of the library
// finds it as it was.
struct JpegDecoder::Target
{
    uint8_t* base;
    ptrdiff_t rowPitch;
    size_t texelBytes;
    uint32_t width, height;
    bool flipVertically;
    J_COLOR_SPACE space;
};

void JpegDecoder::Decode(void* destination, int32_t rowPitch, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_State == nullptr)
        return Fail();
    Target target = {static_cast<uint8_t*>(destination), rowPitch, 4, m_Width, m_Height, flipVertically, JCS_UNKNOWN};
    switch (format)
    {
    case kRGB8:
        target.space = JCS_RGB, target.texelBytes = 3;
        break;
    case kRGBA8:
        target.space = JCS_EXT_RGBA;
        break;
    case kARGB8:
        target.space = JCS_EXT_ARGB;
        break;
    case kBGR8:
        target.space = JCS_EXT_BGR, target.texelBytes = 3;
        break;
    case kBGRA8:
        target.space = JCS_EXT_BGRA;
        break;
    default:
        Destroy();
        return Fail();
    }
    // The state goes whatever the result, so a second Decode finds none and fails.
    if (!DecodeRows(*m_State, target))
        Fail();
    Destroy();
}

bool JpegDecoder::DecodeRows(State& state, const Target& target)
{
    // A new target, as ReadHeader's frame is gone. A false return may leave the decompression half
    // done; Decode destroys the state right after.
    if (setjmp(state.error.jump) != 0)
        return false;
    // jpeg_read_header has filled in a default colour space, so the override must sit between it
    // and jpeg_start_decompress.
    state.info.out_color_space = target.space;
    jpeg_start_decompress(&state.info);
    // The header's size is the destination's; a scaled or other output layout would not fit it.
    if (state.info.output_width != target.width || state.info.output_height != target.height ||
        size_t(target.rowPitch) < size_t(target.width) * target.texelBytes)
        return false;
    const uint32_t height = state.info.output_height;
    while (state.info.output_scanline < height)
    {
        const uint32_t y = state.info.output_scanline;
        JSAMPROW row = target.base + target.rowPitch * ptrdiff_t(target.flipVertically ? height - 1 - y : y);
        if (jpeg_read_scanlines(&state.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&state.info);
    return true;
}
