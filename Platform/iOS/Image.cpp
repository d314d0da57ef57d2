/*
 * Turns PNG data and image files into RGBA pixels with a scale, and pixels back into PNG data. A
 * bundle name is resolved to a path, the path to bytes and a scale, and the bytes to a decoded
 * image; a failure on the way gives null. The views at the end take their size from an image or a
 * fixed value.
 */
#include "Platform/iOS/Image.h"

#include "Platform/iOS/Bundle.h"
#include "Platform/iOS/Screen.h"

#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace ios
{
namespace
{
// Launch pictures and shared images are screen-sized; anything far larger is not one.
constexpr uint32_t kMaxImageSide = Image::kMaxPixelSide;
// 64 MiB, checked before the file is read into memory.
constexpr size_t kMaxImageFileBytes = 64u << 20;
} // namespace

std::shared_ptr<Image> Image::FromPNGData(const uint8_t* data, size_t size, double scale)
{
    if (data == nullptr || size == 0)
        return nullptr;
    png_image reader = {};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, data, size))
        return nullptr;
    // The header alone gives the size, so an oversized picture is refused before memory for its
    // pixels is taken.
    if (reader.width == 0 || reader.height == 0 || reader.width > kMaxImageSide || reader.height > kMaxImageSide)
    {
        png_image_free(&reader);
        return nullptr;
    }
    // Must precede PNG_IMAGE_SIZE, which depends on the format: 100 by 50 pixels at four bytes
    // each make 20000 bytes.
    reader.format = PNG_FORMAT_RGBA;
    std::shared_ptr<Image> image(new Image());
    image->m_Width = reader.width;
    image->m_Height = reader.height;
    image->m_Scale = scale > 0.0 ? scale : 1.0;
    image->m_Pixels.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, image->m_Pixels.data(), 0, nullptr))
    {
        png_image_free(&reader);
        return nullptr;
    }
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    // The file was opened at its end, so the position is its length; a failed tellg gives -1 and
    // is refused with empty files.
    const std::streamoff length = in.tellg();
    if (length <= 0 || static_cast<size_t>(length) > kMaxImageFileBytes)
        return nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return nullptr;
    // "@2x" in the file name says the pixels are for a scale-2 screen.
    double scale = 1.0;
    const size_t at = path.rfind('@');
    if (at != std::string::npos && at + 2 < path.size() && path[at + 2] == 'x' && path[at + 1] >= '1' &&
        path[at + 1] <= '9')
        scale = path[at + 1] - '0';
    // The leading bytes decide the decoder, not the file's extension.
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    return jpeg ? FromJPEGData(bytes.data(), bytes.size(), scale) : FromPNGData(bytes.data(), bytes.size(), scale);
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name)
{
    if (!IsPlainResourceName(name))
        return nullptr;
    const int scale = static_cast<int>(std::lround(Screen::mainScreen()->scale()));
    const Bundle& bundle = Bundle::Main();
    std::string path;
    // On a scale-2 screen "logo" is looked up as "logo@2x" first and then as "logo"; a name that
    // already has an '@' is taken as it is.
    if (scale > 1 && name.find('@') == std::string::npos)
        path = bundle.pathForResource(name + "@" + std::to_string(scale) + "x", "png");
    if (path.empty())
        path = bundle.pathForResource(name, "png");
    return path.empty() ? nullptr : imageWithContentsOfFile(path);
}

std::vector<uint8_t> ImagePNGRepresentation(const Image& image)
{
    std::vector<uint8_t> bytes;
    // libpng trusts the given size and reads that many pixels, so the buffer must match exactly.
    if (image.pixelWidth() == 0 || image.pixelHeight() == 0 ||
        image.rgba().size() != size_t(image.pixelWidth()) * image.pixelHeight() * 4)
        return bytes;
    png_image writer = {};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = image.pixelWidth();
    writer.height = image.pixelHeight();
    writer.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second one writes.
    if (!png_image_write_to_memory(&writer, nullptr, &size, 0, image.rgba().data(), 0, nullptr) || size == 0)
        return bytes;
    bytes.resize(size);
    if (!png_image_write_to_memory(&writer, bytes.data(), &size, 0, image.rgba().data(), 0, nullptr))
        bytes.clear();
    else
        bytes.resize(size);
    return bytes;
}

// The size is in points: 200 pixels at scale 2 are 100. The base is built before m_Image, so
// `image` is read here before it is moved from.
ImageView::ImageView(std::shared_ptr<Image> image)
    : View(Rect{0.0, 0.0, image != nullptr ? image->pixelWidth() / image->scale() : 0.0,
                image != nullptr ? image->pixelHeight() / image->scale() : 0.0}),
      m_Image(std::move(image))
{
}

ActivityIndicatorView::ActivityIndicatorView(int style) : View(Rect{0.0, 0.0, 20.0, 20.0}), m_Style(style) {}
} // namespace ios
