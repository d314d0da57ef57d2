#pragma once
// GI inspection textures: any of a GI system's intermediate data (charting, albedo, emission, irradiance,
// directionality, input samples) turned into a texture of its own. Main thread.

#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class EnlightenRuntimeManager;
class Texture2D;

enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectionality = 6,
    kGITextureInputWorkspace = 7,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
    kGITextureBakedUVOverlap = 13,
    kGITextureBakedLightmapCulling = 14,
};

// A new zeroed, uploaded texture named "Zorva GI (<width>x<height>)" and the type's suffix, in the type's format
// and sampling; null when it cannot be made. An unknown type is reported and gets an RGBA32 texture.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type);

// The size of one system's view of that type; false when the system lacks what the view shows.
bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type, int32_t& width,
                          int32_t& height);
// The view of a terrain split into chunksX x chunksY systems of chunk size width x height: neighbouring
// chunks share their border texels in the irradiance and directionality outputs.
void GetChunkedSystemTextureSize(int32_t type, int32_t chunksX, int32_t chunksY, int32_t& width, int32_t& height);
// Input samples laid out in rows: width trunc(sqrt(count)), height trunc(count / width + 1); false below 1.
bool GetInputWorkspaceTextureSize(int32_t pointCount, int32_t& width, int32_t& height);

// The filled and uploaded view of the system; null when the system is not in the scene's GI mapping or lacks
// the view's data.
Texture2D* CreateEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type);
