#pragma once
// The first scene's sprite-mask sample: a mask over the first board row and, across that row and the one
// above it, a narrow bar that shows only inside masks, so that the player draws the bar's lower half alone.
// Their textures, sprites and materials are objects of the scene's own file.

#include <string>
#include <vector>

class Object;
class Shader;
class Transform;

// Adds the mask and the bar under `row`, appending their game objects, transforms and components to `objects`
// in file order and their textures, sprites and materials to `assets`; false with `error` without a shader.
bool MakeSpriteMaskSample(Transform& row, Shader* spriteShader, Shader* maskShader, std::vector<Object*>& objects,
                          std::vector<Object*>& assets, std::string& error);
// The assets made by MakeSpriteMaskSample; the game objects go with the row.
void DestroySpriteMaskSampleAssets(std::vector<Object*>& assets);
