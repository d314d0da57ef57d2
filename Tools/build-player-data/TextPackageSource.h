#pragma once
// The text package's sample assets in the player's resources, referred to by its settings asset ("Settings/
// ZorvaText", made from the settings sources before): the two character files of the line-breaking rules (from
// the settings folder), a dynamic default font asset on the built-in font with an empty atlas (filled at run time)
// and its distance-field material, and a small sprite asset (a few icons drawn on one generated sheet, named and
// with code points) with its sprite material, set as the settings' default sprite asset.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;
namespace TextRendering
{
class Font;
}

// The sample sprite asset's icons: name and code point, left to right on a sheet of 32-pixel cells.
struct TextSampleIcon
{
    const char* name;
    uint32_t codePoint;
};
constexpr TextSampleIcon kTextSampleIcons[] = {{"heart", 0x2665}, {"star", 0x2605}, {"coin", 0xE000}, {"gem", 0x1F48E}};
constexpr int32_t kTextIconCell = 32;
// The text shaders in the built-in resources ("shaders.txt").
constexpr int64_t kTextDistanceFieldShaderFileID = 7200;
constexpr int64_t kTextSpriteShaderFileID = 7600;

// Appends the assets and sets the settings' references; false with `error` for a missing settings asset, source
// file, script asset or shader. The shaders and the font are those of the built-in resources; `scripts` are the
// listed script assets.
bool MakeTextPackageAssets(const std::string& settingsFolder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                           std::vector<GameSettingsAsset>& assets, TextRendering::Font* builtinFont,
                           Shader* distanceFieldShader, Shader* spriteShader, std::string& error);
