#pragma once
// Tests that build the engine's built-in textures destroy them again with this: every texture the
// built-in set holds, once each, then the set forgotten. Header-only.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture.h"

#include <set>

inline void DestroyBuiltinTextures()
{
    const char* const names[] = {
        "ZorvaNormalMap",    "ZorvaWhite",        "ZorvaBlack",           "ZorvaRandomRotation", "ZorvaRed",
        "ZorvaGrey",         "ZorvaLinearGrey",   "ZorvaGrayscaleRamp",   "ZorvaHalo",           "ZorvaAttenuation",
        "ZorvaBlackCube",    "ZorvaDefault2D",    "ZorvaDefault3D",       "ZorvaDefaultCube",    "ZorvaNHxRoughness",
        "ZorvaDitherMask2D", "ZorvaDitherMask3D", "ZorvaDefaultCubeArray",
        "ZorvaDefault2DArray"};
    std::set<Texture*> built;
    for (const char* name : names)
        if (Texture* texture = FindBuiltinTexture(name))
            built.insert(texture);
    for (Texture* texture : built)
        DeleteObjectAndUnregister(texture);
    CleanupBuiltinTextures();
}
