/*
 * Loads the logo from its PNG and makes a sprite over it, then paints five small images, adding
 * each to the caller's list under a fixed file ID. Each painted image comes from a function that
 * maps one texel to a colour, which DrawnTexture calls for every texel. Those functions have the
 * image size written into their formulas, so it must agree with the size passed in
 * MakeBuiltinTextures. The steps that can fail come first, and the sprite is listed after its
 * texture because destruction runs backwards.
 */
#include "Tools/build-player-data/BuiltinTexturesSource.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{
// An RGBA texture of the size, each texel from `at` (x, y from the bottom-left).
Texture2D* DrawnTexture(const char* name, int32_t width, int32_t height,
                        const std::function<ColorRGBA32(int32_t, int32_t)>& at)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    texture->SetIsReadable(true);
    texture->InitTexture(width, height, 4, 0);
    std::vector<ColorRGBA32> pixels;
    // Rows run from the bottom up and x runs fastest, which is the order SetPixels32 is given the
    // texels in.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(at(x, y));
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    return texture;
}

uint8_t Coverage(float distance)
{
    // The clamp keeps the value within a byte, and adding 0.5 rounds to the nearest step: 0.5
    // becomes 128, and anything from 1 up becomes 255.
    return uint8_t(std::clamp(distance, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A soft white spot fading to transparent at its rim.
ColorRGBA32 SoftSpot(int32_t x, int32_t y)
{
    // Measured from the texel's centre and scaled so that the image's edge lies at distance 1; the
    // corners lie beyond it and are cut to 1, hence fully transparent.
    const float dx = (float(x) + 0.5f - 32.0f) / 32.0f, dy = (float(y) + 0.5f - 32.0f) / 32.0f;
    const float falloff = 1.0f - std::min(1.0f, std::sqrt(dx * dx + dy * dy));
    // Squaring makes the spot fade faster near its middle: halfway out the falloff 0.5 gives 0.25,
    // an alpha of 64.
    return ColorRGBA32(255, 255, 255, Coverage(falloff * falloff));
}

// A dark, half-transparent plate with rounded ends behind the escape hint.
ColorRGBA32 EscapePlate(int32_t x, int32_t y)
{
    const float cy = 8.0f, radius = 8.0f;
    // The nearest point on a line from x 8 to x 120 at half height. Distance to that line gives
    // straight sides in between and half circles at both ends, with a soft edge one texel wide.
    // Well inside, the alpha is 255 * 0.75, cut to 191.
    const float cx = std::clamp(float(x) + 0.5f, radius, 128.0f - radius);
    const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
    return ColorRGBA32(20, 20, 20, uint8_t(Coverage(radius - d) * 0.75f));
}

// The hint's text as three blocky letters "E", "S", "C" on a transparent ground.
ColorRGBA32 EscapeText(int32_t x, int32_t y)
{
    static const char* const kRows[5] = {"### ### ###", "#   #   #  ", "### ### #  ", "#     # #  ", "### ### ###"};
    // Each character covers 8 by 3 texels. The strings run from the top while y runs from the
    // bottom, so y 0 to 2 is row 4 and y 12 to 14 is row 0; y 15 gives row -1 and is rejected
    // below.
    const int32_t column = (x - 20) / 8, row = 4 - (y - 0) / 3;
    // The test on x is needed beside the column, since division rounds towards zero and x 13 to 19
    // would also give column 0. The range tests must stand before the lookup, which they guard.
    const bool set = x >= 20 && column < 11 && row >= 0 && row < 5 && kRows[row][column] == '#';
    return set ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(255, 255, 255, 0);
}

// A yellow triangle with a dark exclamation mark.
ColorRGBA32 WarningSign(int32_t x, int32_t y)
{
    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    // The half width shrinks from 14 at the base (y 2) to 0 at the tip (y 30).
    const bool inTriangle = fy >= 2.0f && fy <= 30.0f && std::fabs(fx - 16.0f) <= (30.0f - fy) * 0.5f;
    if (!inTriangle)
        return ColorRGBA32(0, 0, 0, 0);
    const bool mark = std::fabs(fx - 16.0f) < 1.5f && ((fy > 10.0f && fy < 22.0f) || (fy > 5.0f && fy < 8.0f));
    return mark ? ColorRGBA32(30, 30, 30, 255) : ColorRGBA32(250, 200, 30, 255);
}

// A dark screen with a lighter band across its middle.
ColorRGBA32 TrackingLoss(int32_t, int32_t y)
{
    const uint8_t shade = y >= 12 && y < 20 ? 90 : 35;
    return ColorRGBA32(shade, shade, uint8_t(shade + 8), 255);
}
} // namespace

bool MakeBuiltinTextures(const std::string& contentFolder, std::vector<std::pair<int64_t, Object*>>& textures,
                         std::string& error)
{
    const std::string logoPath = contentFolder + "/ZorvaSplash-cube.png";
    std::ifstream in(logoPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        error = "cannot read " + logoPath;
        return false;
    }
    Texture2D* logo = CreateObjectFromCode<Texture2D>();
    logo->SetName("ZorvaSplash-cube.png");
    logo->SetIsReadable(true);
    if (!LoadImageIntoTexture(*logo, bytes.data(), bytes.size(), false) || logo->GetDataWidth() != 128)
    {
        // The logo is not in the list yet, so it is deleted directly.
        DeleteObjectAndUnregister(logo);
        error = "cannot decode " + logoPath;
        return false;
    }
    textures.emplace_back(10403, logo);
    // The splash screen draws the logo through its sprite: the whole picture, at its centre.
    Sprite* logoSprite =
        Sprite::CreateSprite(logo, Rectf(0, 0, float(logo->GetDataWidth()), float(logo->GetDataHeight())),
                             Vector2f(0.5f, 0.5f), 100.0f, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (logoSprite == nullptr)
    {
        // Empties the whole list, including anything the caller had put there before.
        DestroyBuiltinTextures(textures);
        error = "cannot make the splash logo's sprite";
        return false;
    }
    logoSprite->SetName("ZorvaSplash-cube.png");
    textures.emplace_back(10404, logoSprite);
    textures.emplace_back(10001, DrawnTexture("Soft.psd", 64, 64, &SoftSpot));
    textures.emplace_back(10401, DrawnTexture("EscToExit_back.png", 128, 16, &EscapePlate));
    textures.emplace_back(10402, DrawnTexture("EscToExit_text.png", 128, 16, &EscapeText));
    textures.emplace_back(10411, DrawnTexture("WarningSign.psd", 32, 32, &WarningSign));
    textures.emplace_back(15000, DrawnTexture("VR/ZorvaSplash-HolographicTrackingLoss.png", 64, 32, &TrackingLoss));
    return true;
}

void DestroyBuiltinTextures(std::vector<std::pair<int64_t, Object*>>& textures)
{
    // The logo's sprite before the texture it refers to.
    for (auto entry = textures.rbegin(); entry != textures.rend(); ++entry)
        DeleteObjectAndUnregister(entry->second);
    textures.clear();
}
