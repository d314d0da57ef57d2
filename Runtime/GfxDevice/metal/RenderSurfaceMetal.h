#pragma once
// The Metal form of the engine's render-surface record: the Metal textures behind a colour or depth buffer,
// the per-use flags a pass reads, and for the screen's colour buffer the shell's display surface whose drawable
// supplies the texture. Two static records stand for the back buffer: each stands for (aliases) the display
// surface the shell hands over at the start of a frame. External surfaces wrap textures the shell made.

#include "Metal/MTLTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

class MTLHeap;
class MTLTexture;

// Surface flag bits the Metal back end reads.
enum : uint32_t
{
    kMetalSurfaceHasMips = 1u << 1,
    kMetalSurfaceSRGB = 1u << 2,
    kMetalSurfaceRandomWrite = 1u << 4,
    kMetalSurfaceNoTexture = 1u << 6,
    kMetalSurfaceAutoGenerateMips = 1u << 7,
    kMetalSurfaceDynamicScale = 1u << 8,
    kMetalSurfaceMemoryless = 1u << 13,
    kMetalSurfaceNoResolvedDepth = 1u << 14,
    // The surface's back-buffer and vertically-flipped flags (the viewport is turned upside down for them).
    kMetalSurfaceVerticallyFlipped = 1u << 16,
};

// Per-use bit 2: the multisampled contents survive the pass.
constexpr uint32_t kMetalPerUseKeepMultisampled = 1u << 2;

struct RenderSurfaceMetal : RenderSurfaceBase
{
    uint8_t stereoEye;
    // Set when the record stands for another one (realSurface); GetRealRenderSurface follows it.
    uint8_t alias;
    // The textures were made anew: the next pass clears instead of leaving the old contents undefined.
    uint8_t firstUse;
    // A multisampled surface that is never resolved into its second texture.
    uint8_t noResolve;
    uint32_t perUseFlags;
    MTLTexture* mainTexture;   // retained
    MTLTexture* secondTexture; // retained: the single-sample resolved texture of a multisampled surface
    MTLHeap* mainHeap;         // retained
    MTLHeap* secondHeap;       // retained
    // Colour records of the back buffer: the shell's display surface whose drawable the first pass takes.
    void* displaySurface;
    int32_t colorFormat;
    // The ID whose registered texture receives the resolve; 0 for none.
    TextureID resolveTextureID;
    RenderSurfaceMetal* realSurface;
    // Resolving hands the source texture itself to the destination.
    uint8_t resolveByReference;
};

struct RenderSurfaceMetalDepth : RenderSurfaceMetal
{
    MTLTexture* stencilTexture;       // retained: the same object as the main texture for depth-stencil formats
    MTLTexture* stencilSecondTexture; // retained
    MTLHeap* stencilHeap;             // retained
    uint8_t stencilFirstUse;
    int32_t depthFormat; // 0 none, 1 depth, 2 depth and stencil
};

constexpr uint32_t kMetalColorSurfaceRecordSize = 112;
constexpr uint32_t kMetalDepthSurfaceRecordSize = 144;
static_assert(sizeof(RenderSurfaceMetal) <= kMetalColorSurfaceRecordSize);
static_assert(sizeof(RenderSurfaceMetalDepth) <= kMetalDepthSurfaceRecordSize);

// What the shell knows of a surface it wraps: its size, depth 1, samples, the back-buffer flag.
struct MetalSurfaceDesc
{
    uint32_t width, height, depth, samples;
    bool backBuffer;
};

namespace RenderSurfaceMetalOps
{
// The record the surface stands for (itself when it is no alias); null for null.
RenderSurfaceMetal* GetReal(RenderSurfaceBase* surface);
inline RenderSurfaceMetalDepth* GetRealDepth(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetalDepth*>(GetReal(surface));
}
// The Metal pixel format of the main texture; invalid for null, a surface without textures or one flagged
// as having none.
MTLPixelFormat GetPixelFormat(RenderSurfaceBase* surface);
// The stencil attachment of a depth surface, or null.
MTLTexture* GetStencilTexture(RenderSurfaceBase* surface);
// Replaces a texture slot with another (retained; the old one released).
void SetTexture(MTLTexture*& slot, MTLTexture* texture);
// A back-buffer colour record whose display drawable is pending takes it now (into the second texture of a
// multisampled one, else the main texture) and forgets the display surface.
void AcquireDisplayDrawable(RenderSurfaceMetal* surface);
// Releases the main and second textures, and for depth records the stencil textures.
void ReleaseTextures(RenderSurfaceBase* surface);

// The texture ID of an external texture: the surface's, or a new one from the device when it has none and a
// texture is given; the texture is registered under it.
TextureID RegisterExternalTexture(RenderSurfaceBase* surface, MTLTexture* texture);
// Fills a record for an external texture (allocated on the real device when `surface` is null) and answers
// it. Flags bit 6 makes a record without textures.
RenderSurfaceBase* InitExternal(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                MTLPixelFormat format, uint32_t flags, const MetalSurfaceDesc& desc);
// Samples clamped to 1..4; a count the device refuses becomes 4. Written into the surface and what it stands for.
void ClampSampleCount(RenderSurfaceBase* surface);

// The surface's Metal textures from its record, at its own size when width or height is 0: the main texture
// (registered under the surface's texture ID), and for two or more samples the single-sample resolved one.
// Stops at flag bit 6. Dynamically scaled surfaces place their textures in heaps of their own, aliasable.
void CreateColorTextures(RenderSurfaceBase* surface, int32_t colorFormat, uint32_t width, uint32_t height);
// Depth format 0 none, 1 depth, 2 depth and stencil; a 3D depth surface becomes 2D.
void CreateDepthTextures(RenderSurfaceBase* surface, int32_t depthFormat, uint32_t width, uint32_t height);
// A multisampled depth surface that must keep its contents on a device that cannot resolve depth: only a
// single-sample second texture, which the pass renders into.
void CreateSingleSampleDepth(RenderSurfaceBase* surface, int32_t depthFormat);
// Dynamic resolution: the textures are made anew at the scaled size (labels kept, the next pass clears).
void ResizeForScale(RenderSurfaceBase* surface, float xScale, float yScale);
// The scale pair ResizeForScale saw last (one GPU wait per new pair); tests start again from 0.
void ResetLastScale();
// Before the targets change: multisampled surfaces the new setup leaves lose their per-use flags.
void ClearLeftPerUseFlags(const RenderTargetSetup& current, const RenderTargetSetup& next, bool all);
// The surface's texture ID goes, its heaps and textures.
void Destroy(RenderSurfaceBase* surface);

// The static back-buffer records; zero until the device binds the display's surfaces into them.
RenderSurfaceMetal* GetBackBufferColorRecord();
RenderSurfaceMetalDepth* GetBackBufferDepthRecord();
// Makes the static records stand for the given surfaces (null: for nothing).
void AliasBackBufferRecords(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The textures of the static records go (device destruction).
void ReleaseBackBufferRecords();
} // namespace RenderSurfaceMetalOps
