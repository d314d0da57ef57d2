#pragma once
// The showcase's sprite-mask sample: a mask over the first board row and, across that row and the one above it,
// a narrow bar that shows only inside masks, so that the player draws the bar's lower half alone. Their
// textures, sprites and materials are objects of the scene's own file.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;
class Transform;

namespace sprite_mask_sample
{
// The bar's centre across the row, from the row's origin, and its colour.
constexpr float kBarX = 2.35f;
constexpr uint8_t kBarColour[3] = {200, 120, 240};
} // namespace sprite_mask_sample

// Adds the mask and the bar under `row`, appending their game objects, transforms and components to `objects`
// in file order and their textures, sprites and materials to `assets`; false with `error` without a shader.
bool MakeSpriteMaskSample(Transform& row, Shader* spriteShader, Shader* maskShader, std::vector<Object*>& objects,
                          std::vector<Object*>& assets, std::string& error);
// The assets made by MakeSpriteMaskSample; the game objects go with the row.
void DestroySpriteMaskSampleAssets(std::vector<Object*>& assets);
