#pragma once
// Albedo and emission of a GI system's objects, drawn through their materials' "META" passes into an off-screen
// target that covers the system's atlas: the pass places each vertex at its lightmap UV and writes albedo or
// emission instead of lit colour. The target is read back at once (or through an asynchronous readback), then
// dilated across chart borders and downsampled to what the GI kit reads. Main thread only: it drives the device,
// the temporary render-texture pool and the global shader properties, and leaves the device's matrices, sRGB
// and wireframe states as it found them.

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AsyncGPUReadbackRequest;
class GfxDevice;
class ImageReference;
class RenderTexture;
class Shader;

// Request flags.
enum MetaPassFlags : int32_t
{
    kMetaPassAlbedo = 1,
    kMetaPassRealtimeEmission = 2,
    kMetaPassBakedEmission = 4,
    // Place vertices by the static-lightmap UV set instead of the realtime one.
    kMetaPassStaticLightmapUVs = 8,
};

// One object to draw.
struct MetaPassRendererInfo
{
    int32_t instanceID = 0;
    // Where the object's UVs land in the system atlas: x, y scale, z, w offset.
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // A terrain's main-texture scale and offset; (1, 1, 0, 0) for other objects.
    Vector4f terrainScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};

// Draw, read back and reduce into `output`: (width >> steps) x (height >> steps) texels of 8-bit RGBA (albedo) or
// 16-bit float RGBA (emission). Without `dilate` the image is copied as read. False without a usable device or
// target.
bool RenderAlbedoImmediate(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                           uint8_t* output, int32_t downsampleSteps, int32_t dilationPasses, int32_t flags,
                           bool dilate, const uint32_t* chartMask);
bool RenderEmissiveImmediate(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                             uint8_t* output, int32_t downsampleSteps, int32_t dilationPasses, int32_t flags,
                             bool dilate, const uint32_t* chartMask);
// What an asynchronous render leaves behind: its targets (the caller gives them back to the temporary pool once
// read) and the readbacks that copy them.
struct AlbedoReadbackSet
{
    RenderTexture* albedoTexture = nullptr;
    RenderTexture* emissionTexture = nullptr;
    AsyncGPUReadbackRequest* albedo = nullptr;
    AsyncGPUReadbackRequest* emission = nullptr;
    // The emission was read back at once instead (a device that cannot read its target asynchronously).
    bool emissionRead = false;
};
// Draw into a temporary target kept in `set`, whose albedo (or emission) request reads it back in later frames;
// false without a usable device or target, or when the readback could not be asked for.
bool RenderAlbedoAsync(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                       AlbedoReadbackSet& set, int32_t flags);
bool RenderEmissiveAsync(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                         AlbedoReadbackSet& set, int32_t flags);

// The reduction half of the immediate entry points: RGBA32 and RGBA half-float images of the render's size.
void ProcessAlbedoReadback(const ImageReference& image, uint8_t* output, int32_t downsampleSteps,
                           int32_t dilationPasses, bool dilate, const uint32_t* chartMask);
void ProcessEmissiveReadback(const ImageReference& image, uint8_t* output, int32_t downsampleSteps,
                             int32_t dilationPasses, bool dilate, const uint32_t* chartMask);

// The filled temporary target (still the active one), or null. `beganFrame` says whether this call opened a frame.
RenderTexture* RenderMetaPassToTexture(GfxDevice& device, bool hdr, int32_t width, int32_t height,
                                       const dynamic_array<MetaPassRendererInfo>& renderers, int32_t flags,
                                       bool& beganFrame);
void RenderMetaPass(int32_t flags, const dynamic_array<MetaPassRendererInfo>& renderers, bool hdr);
// The last pass of the shader's active sub-shader whose light mode is "META"; -1 for none.
int32_t GetMetaPassIndex(const Shader* shader);
