#pragma once
// GI inspection textures: any of a GI system's intermediate data (charting, albedo, emission, irradiance,
// directionality, input samples) turned into a texture of its own. Main thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>

class ColorRGBA32;
class EnlightenRuntimeManager;
class Material;
class Object;
class Terrain;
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
// and sampling; null when it cannot be made. An unknown type is reported and gets an RGBA32 texture. With a label
// the object and its pixels are allocated under it.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type, const MemLabelId* label = nullptr);

// The size of one system's view of that type; false when the system lacks what the view shows.
bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type, int32_t& width,
                          int32_t& height);
// The view of a terrain split into chunksX x chunksY systems of chunk size width x height: neighbouring
// chunks share their border texels in the irradiance and directionality outputs.
void GetChunkedSystemTextureSize(int32_t type, int32_t chunksX, int32_t chunksY, int32_t& width, int32_t& height);
// Input samples laid out in rows: width trunc(sqrt(count)), height trunc(count / width + 1); false below 1.
bool GetInputWorkspaceTextureSize(int32_t pointCount, int32_t& width, int32_t& height);

// One request for a system's view: the type, the request's key, the system's data hash; the system's realtime
// output (irradiance and directionality views) and the view made for it, filled as the job runs.
struct EnlightenRuntimeTextureJob
{
    int32_t type = 0;
    Hash128 key;
    Hash128 system;
    Texture2D* outputTexture = nullptr;
    Texture2D* texture = nullptr;
};

// What a step of the job answers.
enum GITextureJobResult : int32_t
{
    kGITextureJobDone = 0,
    kGITextureJobNoSize = 2,
    kGITextureJobNotMapped = 3,
    kGITextureJobNoOutput = 4,
    kGITextureJobNoData = 5,
    kGITextureJobNoTexture = 6,
};

// The job's empty view of the system's size (a terrain split into chunk systems shows all its chunks), and for
// irradiance and directionality the system's output texture.
int32_t PrepareEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job);
// The prepared view filled through 32-bit colours; the emission and irradiance views in their own formats.
int32_t FillSystemTexture32(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job);
int32_t FillSystemTextureFloat(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job);
// One system's albedo, emission (8 bits a channel, clamped) or input samples (point i's lit colour in texel i,
// the rest black) into `count` texels; false when the system lacks them or they do not fit.
bool FillSystemTexels32(EnlightenRuntimeManager& manager, const Hash128& system, int32_t type, ColorRGBA32* texels,
                        size_t count);
// The filled and uploaded view (also kept in the job); null when a step failed, the view then destroyed.
Texture2D* CreateEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job);

// The overlay's size on a screen: with scale > 0 the texture's aspect fitted into the screen less a 10-pixel margin,
// times the scale; otherwise the texture's own size.
void ComputeTextureOverlaySize(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight,
                               float scale, int32_t& width, int32_t& height);
// Sets the device's built-in static and realtime lightmap scale-offsets.
void SetLightmapSTBuiltins(const float scaleOffset[4]);
// The texture over the game view from (5, 5), inside a one-pixel border; white when scaled to the screen, amber at
// the texture's own size. The device's viewport and matrices are restored afterwards. Nothing without a texture
// or without the debug shaders. Scaled to the screen over a selected terrain, the terrain's lightmap layout is drawn
// over it as a wire mesh.
void DrawTextureOverlay(Texture2D* texture, Object* selected, int32_t type, float scale);
// The terrain's mesh as a wire mesh at its lightmap coordinates (static or realtime set by the view type) in the
// first or second UV colour, over the current 0..1 projection.
void DrawUV1sAsPositions(int32_t type, Terrain* terrain, bool secondColour);
// Destroys the debug materials (made again on next use).
void ReleaseGIDebugMaterials();
// A wire box around the bounds, grown by 1 % on each axis, in the bounds colour; the world matrix is kept.
void DrawBoundsWireframe(const Vector3f& centre, const Vector3f& extents);
