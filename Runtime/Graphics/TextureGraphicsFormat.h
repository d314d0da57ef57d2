#pragma once
// The graphics format a texture holds on the device, as copies and readbacks need it: a render texture's
// colour format, a 2D texture's or cube map's texture format, a texture array's, cube-map array's or volume's
// stored format, each in the sRGB column when the player renders in linear colour space and the texture is
// sRGB. 0 (none) for any other texture.

#include <cstdint>

class Texture;

uint32_t GetTextureGraphicsFormat(const Texture& texture);
