#pragma once
// The engine-wide shader properties that every draw sees unless its own properties override them. Only
// textures are kept so far (bound by ID). Any thread; a property set twice keeps the last value.

#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace GlobalShaderProperties
{
void SetTexture(FastPropertyName name, TextureID texture);
// 0 when the property was never set.
TextureID GetTexture(FastPropertyName name);
// Forgets every property (graphics shutdown).
void Clear();
// Forgets the texture of one name; the storage goes with the last one.
void RemoveTexture(FastPropertyName name);
} // namespace GlobalShaderProperties
