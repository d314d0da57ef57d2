#pragma once
// What the skin samples share: names as the kit reads them, the error for a missing reference, and the
// repack settings (one atlas of at most 1024 x 1024, 2 pixels around each image, 32-bit RGBA, no mip maps,
// attachments without an image kept as they are).

#include "Platform/Kits/Skeleton/SkinRepack.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <string>

namespace Game::SkinSamples
{
// The name a runtime-repacked skin is given.
constexpr const char* kRepackedSkinName = "repacked";

inline std::string Text(Tarvik::String* text)
{
    return text != nullptr ? std::string(Tarvik::Utf8Text(text).View()) : std::string();
}

[[noreturn]] inline void Missing(const std::string& what)
{
    Tarvik::Throw<Tarvik::NullReferenceException>(what.c_str());
}

inline Zorva::Kits::Skeletons::RepackSettings RepackSettings()
{
    Zorva::Kits::Skeletons::RepackSettings settings;
    settings.maxAtlasSize = 1024;
    settings.padding = 2;
    settings.textureFormat = ZorvaEngine::TextureFormat::RGBA32;
    settings.mipmaps = false;
    settings.useOriginalNonrenderables = true;
    return settings;
}
} // namespace Game::SkinSamples
