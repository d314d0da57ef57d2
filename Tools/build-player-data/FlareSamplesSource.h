#pragma once
// Sample lens-flare assets in the resources, one for each of the four texture layouts with images of their
// own: "Flares/Layout0" (one large, four small), "Flares/Layout1" (one large, two medium, eight small),
// "Flares/Layout2" (the whole texture) and "Flares/Layout3" (a 2 x 2 grid). Each texture holds a soft white
// spot in every image of its layout, and each flare has one element per image, spread along its line.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace flare_samples
{
constexpr int32_t kLayoutCount = 4;
constexpr int32_t kTextureSize = 128;
// The images of layouts 0, 1, 2 and 3.
constexpr uint32_t kImageCounts[kLayoutCount] = {5, 11, 1, 4};
// "Flares/Layout<n>" and "Flares/Layout<n>Texture".
std::string FlarePath(int32_t layout);
std::string TexturePath(int32_t layout);
} // namespace flare_samples

// Appends each layout's texture, then its flare, to the resources' assets.
bool MakeFlareSamples(std::vector<GameSettingsAsset>& assets, std::string& error);
