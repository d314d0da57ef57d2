#pragma once
// Repacking a skin: the images of all its attachments are copied out of their pages (each distinct region
// once), packed into one new texture, and the skin is rebuilt from clones of its attachments that draw their
// images from there with one new material. A skeleton wearing the result draws what it drew before, in one
// batch. The source pages' textures must be readable.

#include "Platform/Kits/Skeleton/SkeletonData.h"

#include "ScriptAPI/Core/SystemInfo.h"

#include <string_view>

namespace ZorvaEngine
{
class Material;
class Texture2D;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
struct RepackSettings
{
    int32_t maxAtlasSize = 1024;
    int32_t padding = 2;
    ZorvaEngine::TextureFormat textureFormat = ZorvaEngine::TextureFormat::RGBA32;
    bool mipmaps = false;
    // Attachments without an image stay in the new skin as they are; otherwise they are left out.
    bool useOriginalNonrenderables = true;
};

// The new skin of that name, its material a copy of `materialPropertySource` over the new texture (the first
// source page's filter mode), both handed back. Raises an argument error when the images do not fit the
// atlas size or a page has no readable texture; nothing is handed back then.
Skin* GetRepackedSkin(Skin* original, std::string_view newName, ZorvaEngine::Material* materialPropertySource,
                      ZorvaEngine::Material*& outputMaterial, ZorvaEngine::Texture2D*& outputTexture,
                      const RepackSettings& settings = {});
} // namespace Zorva::Kits::Skeletons
