#pragma once
// The small textures that exist without any asset: one neutral default per texture dimension, flat colours,
// the normal-map default, attenuation and specular lookup tables, a random-rotation pattern, a halo and the
// dither masks. Built at graphics start-up, kept in globals and bound to the device's built-in texture
// properties, so that a shader sampling a texture nobody set reads a sensible value.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

class Texture2D;
class Texture;
class Cubemap;

// Builds every texture (a second call forgets the first set and builds a new one) and binds the defaults.
void InitializeBuiltinTextures();
// Forgets the textures and empties the default environments; the textures stay alive as ordinary objects.
void CleanupBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetRedTexture();
Texture2D* GetNormalMapTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension (0 none ... 6 cube array); 0 when the device cannot hold it.
TextureID GetDefaultTextureID(int32_t dimension);
// The value an unset texture property of that dimension takes; `special` asks for the flagged 2D one.
const ShaderTextureProperty& GetDefaultTexEnv(int32_t dimension, bool special = false);
// A built-in texture by its name ("ZorvaWhite", "ZorvaDitherMask2D", ...), null when it was not built.
Texture* FindBuiltinTexture(const char* name);

// The 16-level 4 x 4 ordered-dither pattern as a 4 x 64 strip and, with 3D textures, a 4 x 4 x 16 volume.
void CreateDitherMaskTextures();
// Binds each built-in texture environment of the device to its default texture.
void SetDefaultTextureEnvironments();

namespace generatedtextures
{
// The 16 x 16 bytes of the dither levels, level k at bytes 16k to 16k + 15.
void FillDitherLevels(uint8_t levels[256]);
// Attenuation formats outside the accepted five fall back to Alpha8 with a warning.
uint32_t ChooseAttenuationFormat(uint32_t capsFormat, bool r16Samplable);
} // namespace generatedtextures
