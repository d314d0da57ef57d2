#pragma once
// Stand-ins for images and the two views the launch screen uses. An image is decoded from a PNG (libpng)
// or JPEG (libjpeg-turbo) file into RGBA pixels; a named image "name" of the bundle is "name@<scale>x.png"
// for the main screen's scale, else "name.png". Image files are outside input: sizes beyond a fixed limit
// and damaged files give no image.

#include "Platform/iOS/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
class Image
{
public:
    // Null when the bytes are no PNG image this reader accepts.
    static std::shared_ptr<Image> FromPNGData(const uint8_t* data, size_t size, double scale = 1.0);
    static std::shared_ptr<Image> FromJPEGData(const uint8_t* data, size_t size, double scale = 1.0);
    // PNG or JPEG, told apart by their signatures.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<Image> imageNamed(const std::string& name);

    uint32_t pixelWidth() const { return m_Width; }
    uint32_t pixelHeight() const { return m_Height; }
    // size: points, the pixels over the scale.
    double width() const { return m_Width / m_Scale; }
    double height() const { return m_Height / m_Scale; }
    double scale() const { return m_Scale; }
    const std::vector<uint8_t>& rgba() const { return m_Pixels; }

    // Neither side of a decoded image may exceed this many pixels.
    static constexpr uint32_t kMaxPixelSide = 8192;

private:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    double m_Scale = 1.0;
    std::vector<uint8_t> m_Pixels;
};

// UIImagePNGRepresentation: the image as 8-bit RGBA PNG bytes; empty when it cannot be encoded.
std::vector<uint8_t> ImagePNGRepresentation(const Image& image);

class ImageView : public View
{
public:
    explicit ImageView(std::shared_ptr<Image> image);
    explicit ImageView(const Rect& frame) : View(frame) {}
    const std::shared_ptr<Image>& image() const { return m_Image; }
    void setImage(std::shared_ptr<Image> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<Image> m_Image;
};

class ActivityIndicatorView : public View
{
public:
    explicit ActivityIndicatorView(int style);
    int style() const { return m_Style; }
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }

private:
    int m_Style;
    bool m_Animating = false;
};
} // namespace ios
