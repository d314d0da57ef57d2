// JPEG images on libjpeg-turbo. Its errors end in a jump back to the decoding call, which then frees the
// decoder and gives no image; nothing with a destructor lives between the jump's two ends.

#include "Platform/iOS/Image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ios
{
namespace
{
struct JumpingErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

// Damaged data still decodes where libjpeg can; its warnings are not the player's to print.
void Silent(j_common_ptr) {}

// RGBA rows top-down into `pixels`; false when the data is no JPEG image this reader accepts.
bool DecodeJPEG(const uint8_t* data, size_t size, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
{
    jpeg_decompress_struct info;
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JumpBack;
    errors.manager.output_message = &Silent;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > Image::kMaxPixelSide || info.image_height > Image::kMaxPixelSide)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Progressive files keep every coefficient in memory; a bound keeps a crafted header from asking for more.
    info.mem->max_memory_to_use = 256L << 20;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    const size_t stride = static_cast<size_t>(width) * 4;
    pixels.assign(stride * height, 0);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

std::shared_ptr<Image> Image::FromJPEGData(const uint8_t* data, size_t size, double scale)
{
    if (data == nullptr || size == 0)
        return nullptr;
    std::shared_ptr<Image> image(new Image());
    if (!DecodeJPEG(data, size, image->m_Pixels, image->m_Width, image->m_Height))
        return nullptr;
    image->m_Scale = scale > 0.0 ? scale : 1.0;
    return image;
}
} // namespace ios
