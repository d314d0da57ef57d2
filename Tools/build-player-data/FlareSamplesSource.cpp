/*
 * Builds one texture and one flare for each layout and appends them to the resources' assets, the
 * texture under its flare's path plus "Texture". MakeFlareSamples drives it: the texture is made
 * and checked first, because the flare keeps a pointer to it. The spots and the flare's elements
 * both follow the image numbering of kImageCounts, so element n shows the spot drawn for image n.
 */
#include "Tools/build-player-data/FlareSamplesSource.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace flare_samples
{
std::string FlarePath(int32_t layout)
{
    return "Flares/Layout" + std::to_string(layout);
}

std::string TexturePath(int32_t layout)
{
    return FlarePath(layout) + "Texture";
}
} // namespace flare_samples

namespace
{
using namespace flare_samples;

// The texel's alpha: a soft spot centred in the image of the layout that holds it, 0 between images.
uint8_t FlareSampleAlpha(int32_t layout, int32_t x, int32_t y)
{
    // The texel's centre, so column 0 of 128 lies at u = 0.0039 and the spots come out symmetric.
    const float u = (float(x) + 0.5f) / kTextureSize, v = (float(y) + 0.5f) / kTextureSize;
    for (uint32_t image = 0; image < kImageCounts[layout]; ++image)
    {
        float uLeft, vTop, uRight, vBottom;
        FlareImageUV(layout, image, 0.0f, 0.0f, uLeft, vTop, uRight, vBottom);
        // Half open, so a texel on the border of two images belongs to just one of them. In v the
        // bottom is the smaller value.
        if (u < uLeft || u >= uRight || v < vBottom || v >= vTop)
            continue;
        const float dx = (u - uLeft) / (uRight - uLeft) * 2.0f - 1.0f;
        const float dy = (v - vBottom) / (vTop - vBottom) * 2.0f - 1.0f;
        // Squared to soften the rim: 255 at the centre, 64 halfway out (0.5 * 0.5 * 255 + 0.5), 0
        // from the inscribed circle to the corners, so neighbouring images do not bleed into each
        // other.
        const float falloff = 1.0f - std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        return uint8_t(falloff * falloff * 255.0f + 0.5f);
    }
    return 0;
}

Texture2D* MakeFlareSampleTexture(int32_t layout)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(TexturePath(layout).c_str());
    texture->SetIsReadable(true);
    texture->InitTexture(kTextureSize, kTextureSize, 4, 0);
    std::vector<ColorRGBA32> pixels;
    pixels.reserve(size_t(kTextureSize * kTextureSize));
    for (int32_t y = 0; y < kTextureSize; ++y)
        for (int32_t x = 0; x < kTextureSize; ++x)
            pixels.push_back(ColorRGBA32(255, 255, 255, FlareSampleAlpha(layout, x, y)));
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    return texture;
}

// Image 0 large at the source in the source's colour; the others smaller, tinted, from the source past the
// screen centre.
Flare* MakeFlareSample(int32_t layout, Texture2D* texture)
{
    static const ColorRGBAf kTints[] = {
        {1.0f, 0.6f, 0.3f, 1.0f}, {0.4f, 0.8f, 1.0f, 1.0f}, {0.6f, 1.0f, 0.5f, 1.0f}, {1.0f, 0.4f, 0.8f, 1.0f}};
    Flare* flare = CreateObjectFromCode<Flare>();
    flare->SetName(FlarePath(layout).c_str());
    flare->SetTexture(texture);
    flare->SetTextureLayout(layout);
    flare->SetUseFog(true);
    std::vector<FlareElement>& elements = flare->GetElements();
    elements.clear();
    const uint32_t count = kImageCounts[layout];
    for (uint32_t image = 0; image < count; ++image)
    {
        FlareElement element;
        element.m_ImageIndex = image;
        // With five images the small ones lie at 0.55, 0.85, 1.15 and 1.45 along the line; a
        // layout with one image has just the element at the source.
        element.m_Position = image == 0 ? 0.0f : 0.25f + 1.5f * float(image) / float(count);
        element.m_Size = image == 0 ? 1.0f : 0.35f;
        element.m_Color = image == 0 ? ColorRGBAf(1, 1, 1, 1) : kTints[image % 4];
        element.m_UseLightColor = image == 0;
        element.m_Rotate = false;
        element.m_Zoom = true;
        element.m_Fade = true;
        elements.push_back(element);
    }
    return flare;
}
} // namespace

bool MakeFlareSamples(std::vector<GameSettingsAsset>& assets, std::string& error)
{
    for (int32_t layout = 0; layout < kLayoutCount; ++layout)
    {
        Texture2D* texture = MakeFlareSampleTexture(layout);
        // A failure ends the run, but the assets of the layouts before it stay in the list.
        if (texture == nullptr || texture->GetDataWidth() != kTextureSize)
        {
            error = "cannot make the texture of " + FlarePath(layout);
            return false;
        }
        assets.push_back(GameSettingsAsset{TexturePath(layout), texture});
        assets.push_back(GameSettingsAsset{FlarePath(layout), MakeFlareSample(layout, texture)});
    }
    return true;
}
