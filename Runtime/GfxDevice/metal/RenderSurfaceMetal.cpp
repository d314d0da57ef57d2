/*
 * Builds, replaces and releases the Metal textures behind a colour or depth surface record. The
 * create functions clamp the sample count, turn the record into a texture descriptor, make the
 * main texture and, for multisampled surfaces, a single-sample one beside it, and register them
 * under the record's texture ID when it has one. Dynamic scaling runs the same path again at a new
 * size and keeps the record's heaps for the new textures, while final release drops textures and
 * heaps. Creation and release act on the record they are given; queries first follow an alias to
 * the record behind it.
 */
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include "Metal/MTLResource.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>

namespace
{
// The static back-buffer records, zero at start-up.
alignas(16) unsigned char s_BackBufferColor[kMetalColorSurfaceRecordSize];
// Depth records are larger than colour ones because they add stencil fields, so each array has its
// own size; the header's static_asserts keep both structs within them.
alignas(16) unsigned char s_BackBufferDepth[kMetalDepthSurfaceRecordSize];

// Counts the levels down to 1 by halving the larger side, rounding down: 256 × 64 gives 9, 5 × 3
// gives 3 (5, 2, 1). A size of 0 still answers 1.
uint32_t MipCountOf(uint32_t width, uint32_t height)
{
    uint32_t size = std::max(width, height), count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

// The scale pair the last resize saw.
float s_LastScale[2] = {0.0f, 0.0f};

// The fence capability serves as the test here; ScaledWithHeaps relies on it before a surface may
// use heaps.
bool HasOS10()
{
    return GetGraphicsCaps().metal.hasFences;
}

// The descriptor of a surface's texture at the size (0: the surface's own). One reference, or nil.
MTLTextureDescriptor* SurfaceDescriptor(RenderSurfaceMetal* surface, MTLPixelFormat format, uint32_t width,
                                        uint32_t height)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    // One zero side is enough to replace both, so a caller cannot override only the width or only
    // the height.
    if (width == 0 || height == 0)
        width = surface->width, height = surface->height;
    // A surface flagged to keep its multisampled contents gets a single-sample descriptor even
    // when its record says 4; CreateSingleSampleDepth depends on this.
    const int32_t samples = (surface->perUseFlags & kMetalPerUseKeepMultisampled) != 0 ? 1 : surface->samples;
    // 2D and cube textures have one layer (a volume depth surface made 2D keeps its record's depth).
    const bool layered = surface->dim == kMetalTexDim3D || surface->dim == kMetalTexDim2DArray ||
                         surface->dim == kMetalTexDimCubeArray;
    const int32_t depth = layered ? std::max<int32_t>(surface->depth, 1) : 1;
    // Depth takes part in the mip count for 3D textures only; array layers do not shrink from
    // level to level, so they count as 1.
    const int32_t mips = (surface->flags & kMetalSurfaceHasMips) != 0
                             ? CalculateMipMapCount3D(int32_t(width), int32_t(height),
                                                      surface->dim == kMetalTexDim3D ? depth : 1)
                             : 1;
    MTLTextureUsage usage = MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget);
    if ((surface->flags & kMetalSurfaceRandomWrite) != 0)
        usage = MTLTextureUsage(usage | MTLTextureUsageShaderWrite);
    MTLTextureDescriptor* descriptor =
        NewMetalTextureDescriptor(device != nullptr ? device->GetMTLDevice() : nullptr, int32_t(surface->dim), format,
                                  int32_t(width), int32_t(height), depth, samples, mips, usage);
    // The storage mode sits four bits up in Metal's resource options, hence the shift. Without
    // device support the flag is ignored and the descriptor keeps its default storage.
    if (descriptor != nullptr && GetGraphicsCaps().hasMemorylessRenderTargets &&
        (surface->flags & kMetalSurfaceMemoryless) != 0)
        descriptor->setResourceOptions(NSUInteger(MTLStorageModeMemoryless) << 4);
    return descriptor;
}

// A texture placed in the surface's heap of the slot (made first when missing), aliasable so that the next
// size takes the memory of this one; from the device when the heap is missing or full.
MTLTexture* HeapTexture(MTLHeap*& heap, const MTLTextureDescriptor* descriptor)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    const MTLStorageMode storage = descriptor->storageMode();
    if (device != nullptr && device->GetMTLDevice() != nullptr && GetGraphicsCaps().metal.hasHeaps &&
        (storage == MTLStorageModePrivate || storage == MTLStorageModeShared))
    {
        // The heap is sized once, for the first descriptor it sees, and is kept across resizes. A
        // later texture that needs more room does not fit, and the call falls through to a device
        // allocation.
        if (heap == nullptr)
        {
            MTLHeapDescriptor* heapDescriptor = MetalNew<MTLHeapDescriptor>(GetMetalClassTable().heapDescriptor);
            if (heapDescriptor != nullptr)
            {
                heapDescriptor->setStorageMode(storage);
                heapDescriptor->setSize(device->GetMTLDevice()->heapTextureSizeAndAlignWithDescriptor(descriptor).size);
                heap = device->GetMTLDevice()->newHeapWithDescriptor(heapDescriptor);
                Release(heapDescriptor);
            }
        }
        if (heap != nullptr)
            if (MTLTexture* texture = heap->newTextureWithDescriptor(descriptor))
            {
                // Marking the texture aliasable at once lets the next allocation reuse its memory
                // while this one is still referenced, so the GPU must be done with the old texture
                // before a new one is written. ResizeForScale waits for that.
                texture->makeAliasable();
                return texture;
            }
    }
    return NewMetalTexture(descriptor, false);
}

// True only asks for a heap: HeapTexture still falls back to the device when heaps are unsupported
// or the storage mode is neither private nor shared.
bool ScaledWithHeaps(const RenderSurfaceMetal* surface)
{
    return (surface->flags & kMetalSurfaceDynamicScale) != 0 && HasOS10();
}

void MakeMainTexture(RenderSurfaceMetal* surface, const MTLTextureDescriptor* descriptor)
{
    // An existing main texture is kept unless the surface scales dynamically, so a caller that
    // wants a new one for a fixed-size surface must empty the slot first, as both create functions
    // do.
    if (surface->mainTexture != nullptr && (surface->flags & kMetalSurfaceDynamicScale) == 0)
        return;
    RenderSurfaceMetalOps::SetTexture(surface->mainTexture, nullptr);
    // The creator's reference goes straight into the slot. Going through SetTexture here would
    // retain it a second time and leak it.
    surface->mainTexture =
        ScaledWithHeaps(surface) ? HeapTexture(surface->mainHeap, descriptor) : NewMetalTexture(descriptor, false);
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    // The texture table has to learn of the new object, or the ID would go on naming the texture
    // just released.
    if (surface->mainTexture != nullptr && surface->textureID != 0 && device != nullptr)
        device->GetTextures().RegisterNativeTexture(surface->textureID, surface->mainTexture);
}

// Makes the single-sample companion from a copy of the main descriptor, so the caller's descriptor
// stays unchanged. The main texture should exist by now, since its label is the source of this
// one's.
void MakeResolvedTexture(RenderSurfaceMetal* surface, const MTLTextureDescriptor* descriptor)
{
    MTLTextureDescriptor* single = descriptor->copy();
    if (single == nullptr)
        return;
    single->setSampleCount(1);
    // A multisample texture type is not valid with one sample, so the type changes together with
    // the count.
    single->setTextureType(MTLTextureType2D);
    // The resolve outlives the pass, so it is never memoryless.
    if (GetGraphicsCaps().hasMemorylessRenderTargets && single->storageMode() == MTLStorageModeMemoryless)
        single->setResourceOptions(NSUInteger(MTLStorageModePrivate) << 4);
    RenderSurfaceMetalOps::SetTexture(surface->secondTexture, nullptr);
    surface->secondTexture =
        ScaledWithHeaps(surface) ? HeapTexture(surface->secondHeap, single) : NewMetalTexture(single, false);
    Release(single);
    if (surface->secondTexture == nullptr)
        return;
    if (surface->mainTexture != nullptr && !surface->mainTexture->label().empty())
        surface->secondTexture->setLabel(surface->mainTexture->label() + " resolved");
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (surface->textureID != 0 && device != nullptr)
        device->GetTextures().SetResolvedTexture(surface->textureID, surface->secondTexture);
}

// Empties the texture slots but leaves the heaps, so that a resize can place its new textures in
// the same memory; ReleaseTextures is the variant that gives up the heaps too.
void ReleaseAllTextures(RenderSurfaceMetal* surface)
{
    RenderSurfaceMetalOps::SetTexture(surface->mainTexture, nullptr);
    RenderSurfaceMetalOps::SetTexture(surface->secondTexture, nullptr);
    if (!surface->colorSurface)
    {
        // The cast is valid only for depth records: a colour record is smaller and has no stencil
        // fields, so colorSurface must be set correctly before any release.
        RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(surface);
        RenderSurfaceMetalOps::SetTexture(depth->stencilTexture, nullptr);
        RenderSurfaceMetalOps::SetTexture(depth->stencilSecondTexture, nullptr);
    }
}

std::string LabelOf(const MTLTexture* texture)
{
    return texture != nullptr ? texture->label() : std::string();
}

// An empty label is skipped, so a name given during creation is not wiped by a texture that had
// none before.
void Relabel(MTLTexture* texture, const std::string& label)
{
    if (texture != nullptr && !label.empty())
        texture->setLabel(label);
}
} // namespace

namespace RenderSurfaceMetalOps
{
RenderSurfaceMetal* GetReal(RenderSurfaceBase* surface)
{
    // Follows a single link. The alias flag and the pointer must both be set, so a zeroed record
    // answers itself.
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    // An alias stands for one record, never for another alias.
    if (metal != nullptr && metal->alias != 0 && metal->realSurface != nullptr)
        return metal->realSurface;
    return metal;
}

MTLPixelFormat GetPixelFormat(RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = GetReal(surface);
    if (metal == nullptr || (metal->flags & kMetalSurfaceNoTexture) != 0)
        return MTLPixelFormatInvalid;
    // The second texture is the fallback because a single-sample depth surface has no main texture
    // at all.
    const MTLTexture* texture = metal->mainTexture != nullptr ? metal->mainTexture : metal->secondTexture;
    return texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
}

MTLTexture* GetStencilTexture(RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = GetReal(surface);
    if (metal == nullptr || metal->colorSurface)
        return nullptr;
    return static_cast<const RenderSurfaceMetalDepth*>(metal)->stencilTexture;
}

void SetTexture(MTLTexture*& slot, MTLTexture* texture)
{
    // Retaining before releasing keeps the object alive when the slot already holds the same
    // texture; in the other order the last reference could go first.
    Retain(texture);
    Release(slot);
    slot = texture;
}

void AcquireDisplayDrawable(RenderSurfaceMetal* surface)
{
    if (surface == nullptr || surface->displaySurface == nullptr)
        return;
    MTLTexture* drawable = ShellMetalAcquireDrawable(surface->displaySurface);
    // Cleared whether or not a drawable came back, so the shell is asked once per display surface
    // handed over. Without a drawable the texture slots keep what they held.
    surface->displaySurface = nullptr;
    if (drawable != nullptr)
        SetTexture(surface->secondTexture != nullptr ? surface->secondTexture : surface->mainTexture, drawable);
}

// Works on the record passed in and does not follow an alias, so releasing a back-buffer record
// leaves the textures of the surface it stands for untouched.
void ReleaseTextures(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr)
        return;
    SetTexture(metal->mainTexture, nullptr);
    SetTexture(metal->secondTexture, nullptr);
    if (!metal->colorSurface)
    {
        RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(metal);
        SetTexture(depth->stencilTexture, nullptr);
        SetTexture(depth->stencilSecondTexture, nullptr);
        // The heaps go after the textures that were placed in them, and their pointers are cleared
        // so that HeapTexture makes a new heap if the record is used again.
        Release(depth->stencilHeap);
        depth->stencilHeap = nullptr;
    }
    Release(metal->mainHeap);
    Release(metal->secondHeap);
    metal->mainHeap = metal->secondHeap = nullptr;
}

TextureID RegisterExternalTexture(RenderSurfaceBase* surface, MTLTexture* texture)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (surface == nullptr || device == nullptr)
        return 0;
    // A null texture does not cost a new ID: a surface without one then answers 0. A surface that
    // already has an ID keeps it and has the null registered under it.
    if (surface->textureID == 0 && texture != nullptr)
        surface->textureID = device->CreateTextureID();
    if (surface->textureID != 0)
        device->GetTextures().RegisterNativeTexture(surface->textureID, texture);
    return surface->textureID;
}

void ClampSampleCount(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // A count of 0 becomes 1 and 8 becomes 4. A count of 3 passes the clamp, and turns into 4 if
    // the device refuses it. Without a device only the clamp applies.
    uint32_t samples = std::clamp<uint32_t>(surface->samples, 1, 4);
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device != nullptr && device->GetMTLDevice() != nullptr &&
        !device->GetMTLDevice()->supportsTextureSampleCount(samples))
        samples = 4;
    surface->samples = uint8_t(samples);
    // The record behind an alias gets the same count, so both agree whichever one a caller reads.
    if (RenderSurfaceMetal* real = GetReal(surface); real != surface)
        real->samples = uint8_t(samples);
}

RenderSurfaceBase* InitExternal(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                MTLPixelFormat format, uint32_t flags, const MetalSurfaceDesc& desc)
{
    (void)format;
    if (surface == nullptr)
    {
        GfxDeviceMetalBase* device = GetCurrentMetalDevice();
        if (device == nullptr)
            return nullptr;
        surface = device->AllocRenderSurface(color);
    }
    // An alias and the record it stands for are filled alike. When the surface is no alias both
    // entries are the same record, and the check at the end of the loop stops after the first
    // round.
    RenderSurfaceMetal* records[2] = {static_cast<RenderSurfaceMetal*>(surface), GetReal(surface)};
    for (RenderSurfaceMetal* record : records)
    {
        record->width = record->scaledWidth = uint16_t(desc.width);
        record->height = record->scaledHeight = uint16_t(desc.height);
        record->depth = uint16_t(std::max<uint32_t>(desc.depth, 1));
        record->samples = uint8_t(std::max<uint32_t>(desc.samples, 1));
        record->backBuffer = desc.backBuffer ? 1 : 0;
        record->textureID = texture;
        record->colorSurface = color ? 1 : 0;
        if ((flags & kMetalSurfaceNoTexture) != 0)
        {
            // A record of a size only: its textures go.
            ReleaseTextures(record);
            // The other flag bits are dropped on purpose of this branch alone: size, samples and
            // ID are already written, while dimension, actions and mip count stay as they were.
            record->flags = kMetalSurfaceNoTexture;
            continue;
        }
        record->flags = flags;
        record->dim = uint32_t(dimension);
        if ((flags & kMetalSurfaceMemoryless) != 0)
        {
            // Memoryless contents exist only within a pass, so there is nothing to load before it
            // or store after it.
            record->loadAction = kLoadActionDontCare;
            record->storeAction = kStoreActionDontCare;
        }
        if ((flags & kMetalSurfaceHasMips) != 0)
            record->mipCount = uint8_t(MipCountOf(desc.width, desc.height));
        if (record == records[1])
            break;
    }
    ClampSampleCount(surface);
    return surface;
}

void CreateColorTextures(RenderSurfaceBase* base, int32_t colorFormat, uint32_t width, uint32_t height)
{
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr)
        return;
    // Must come before the descriptor is made and before the resolve test below, as both read the
    // clamped count.
    ClampSampleCount(surface);
    // Stored ahead of the early return because ResizeForScale passes this value back in when it
    // makes the textures anew.
    surface->colorFormat = colorFormat;
    const MTLPixelFormat format =
        GetMetalPixelFormatForRenderTextureFormat(uint32_t(colorFormat), (surface->flags & kMetalSurfaceSRGB) != 0);
    if ((surface->flags & kMetalSurfaceNoTexture) != 0)
        return;
    // Emptied first, since MakeMainTexture would otherwise keep the old texture of a surface that
    // does not scale dynamically.
    RenderSurfaceMetalOps::SetTexture(surface->mainTexture, nullptr);
    RenderSurfaceMetalOps::SetTexture(surface->secondTexture, nullptr);
    MTLTextureDescriptor* descriptor = SurfaceDescriptor(surface, format, width, height);
    if (descriptor == nullptr)
        return;
    MakeMainTexture(surface, descriptor);
    if (surface->samples >= 2)
        MakeResolvedTexture(surface, descriptor);
    Release(descriptor);
}

void CreateDepthTextures(RenderSurfaceBase* base, int32_t depthFormat, uint32_t width, uint32_t height)
{
    RenderSurfaceMetalDepth* surface = static_cast<RenderSurfaceMetalDepth*>(base);
    if (surface == nullptr || surface->colorSurface)
        return;
    ClampSampleCount(surface);
    surface->depthFormat = depthFormat;
    const MTLPixelFormat format = GetMetalDepthFormat(depthFormat);
    // The dimension is written back to the record, so later descriptors for this surface,
    // including those of a resize, are 2D as well.
    if (surface->dim == kMetalTexDim3D)
        surface->dim = kMetalTexDim2D;
    // With 4 samples, depth resolve supported and the no-resolve flag clear, a second texture is
    // made; with 1 sample there is nothing to resolve and only the main texture is made.
    const bool resolves = surface->samples >= 2 && (surface->flags & kMetalSurfaceNoResolvedDepth) == 0 &&
                          GetGraphicsCaps().metal.hasDepthResolve;
    if ((surface->flags & kMetalSurfaceNoTexture) == 0)
    {
        ReleaseAllTextures(surface);
        if (MTLTextureDescriptor* descriptor = SurfaceDescriptor(surface, format, width, height))
        {
            MakeMainTexture(surface, descriptor);
            if (resolves)
                MakeResolvedTexture(surface, descriptor);
            Release(descriptor);
        }
        if (HasStencil(format))
        {
            // Depth-stencil formats hold both parts in one texture, so the stencil slots share the
            // objects but own references of their own, which the release functions give back
            // separately.
            SetTexture(surface->stencilTexture, surface->mainTexture);
            if (resolves)
                SetTexture(surface->stencilSecondTexture, surface->secondTexture);
        }
    }
    // This comes last because it replaces the textures made above; it does so only for surfaces
    // flagged to keep their multisampled contents and returns early for the rest.
    if ((surface->flags & kMetalSurfaceNoResolvedDepth) == 0 && !GetGraphicsCaps().metal.hasDepthResolve)
        CreateSingleSampleDepth(surface, depthFormat);
}

void CreateSingleSampleDepth(RenderSurfaceBase* base, int32_t depthFormat)
{
    RenderSurfaceMetalDepth* surface = static_cast<RenderSurfaceMetalDepth*>(base);
    if (surface == nullptr || surface->colorSurface)
        return;
    surface->depthFormat = depthFormat;
    if (surface->dim == kMetalTexDim3D)
        surface->dim = kMetalTexDim2D;
    if ((surface->flags & kMetalSurfaceNoTexture) != 0 || (surface->perUseFlags & kMetalPerUseKeepMultisampled) == 0)
        return;
    ReleaseAllTextures(surface);
    const MTLPixelFormat format = GetMetalDepthFormat(depthFormat);
    MTLTextureDescriptor* descriptor = SurfaceDescriptor(surface, format, 0, 0);
    if (descriptor == nullptr)
        return;
    // Only the second slot is filled and the main one stays null. The descriptor has one sample
    // because the keep flag was checked above.
    surface->secondTexture = NewMetalTexture(descriptor, false);
    Release(descriptor);
    if (HasStencil(format))
        SetTexture(surface->stencilSecondTexture, surface->secondTexture);
}

void ResetLastScale()
{
    s_LastScale[0] = s_LastScale[1] = 0.0f;
}

void ResizeForScale(RenderSurfaceBase* base, float xScale, float yScale)
{
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || !GetGraphicsCaps().hasDynamicResolution)
        return;
    // Rounding up keeps a small surface from reaching size 0 at a positive scale: 1001 at 0.5
    // gives 501, and 1 at 0.1 gives 1.
    const uint16_t width = uint16_t(std::ceil(float(surface->width) * xScale));
    const uint16_t height = uint16_t(std::ceil(float(surface->height) * yScale));
    // Compares with the last scaled size, not the full one, so repeating a scale costs nothing: no
    // GPU wait, no new textures and no clear.
    if (width == surface->scaledWidth && height == surface->scaledHeight)
        return;
    surface->scaledWidth = width;
    surface->scaledHeight = height;
    // Several surfaces are resized with the same pair in turn; the first one waits for the GPU and
    // the others find the pair already recorded.
    if (xScale != s_LastScale[0] || yScale != s_LastScale[1])
    {
        // Textures in flight may live in the memory the new ones alias: the GPU finishes first, once per pair.
        s_LastScale[0] = xScale;
        s_LastScale[1] = yScale;
        if (GfxDeviceMetalBase* device = GetCurrentMetalDevice())
            device->FlushAndCommit(MetalCommandContext::kWaitCompleted);
    }
    // Labels and the presence of a main texture must be read before the release below, since the
    // new textures start without a label.
    const std::string mainLabel = LabelOf(surface->mainTexture), secondLabel = LabelOf(surface->secondTexture);
    const bool hadMain = surface->mainTexture != nullptr;
    if (surface->colorSurface)
    {
        ReleaseAllTextures(surface);
        CreateColorTextures(surface, surface->colorFormat, width, height);
    }
    else
    {
        RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(surface);
        const bool hadStencil = depth->stencilTexture != nullptr;
        ReleaseAllTextures(surface);
        CreateDepthTextures(surface, depth->depthFormat, width, height);
        // Remembered from before the release: a stencil that did not exist earlier is not marked
        // as made anew.
        depth->stencilFirstUse = hadStencil ? 1 : 0;
    }
    Relabel(surface->mainTexture, mainLabel);
    Relabel(surface->secondTexture, secondLabel);
    surface->firstUse = hadMain ? 1 : 0;
    // The new textures hold no usable contents, so loading them would read undefined data.
    surface->loadAction = kLoadActionClear;
}

// Compares the two setups slot by slot after following aliases, so a surface that moves from
// colour slot 0 to slot 1 counts as left. With all set, every multisampled target of the current
// setup is cleared; single-sample ones are not touched.
void ClearLeftPerUseFlags(const RenderTargetSetup& current, const RenderTargetSetup& next, bool all)
{
    for (int32_t i = 0; i < current.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = GetReal(current.color[i]);
        if (surface != nullptr && surface->samples >= 2 &&
            (all || i >= next.colorCount || GetReal(next.color[i]) != surface))
            surface->perUseFlags = 0;
    }
    RenderSurfaceMetal* depth = GetReal(current.depth);
    if (depth != nullptr && depth->samples >= 2 && (all || GetReal(next.depth) != depth))
        depth->perUseFlags = 0;
}

void Destroy(RenderSurfaceBase* base)
{
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr)
        return;
    // The ID is deleted while the textures are still referenced by the record, whose own
    // references go afterwards. Without a current device only those references are given up.
    if (surface->textureID != 0)
        if (GfxDeviceMetalBase* device = GetCurrentMetalDevice())
            device->DeleteTexture(surface->textureID);
    ReleaseTextures(surface);
}

// Views the static bytes as a record. All zero bits read as no alias, no textures and no heaps, so
// it can be queried before anything is bound.
RenderSurfaceMetal* GetBackBufferColorRecord()
{
    return reinterpret_cast<RenderSurfaceMetal*>(s_BackBufferColor);
}

RenderSurfaceMetalDepth* GetBackBufferDepthRecord()
{
    return reinterpret_cast<RenderSurfaceMetalDepth*>(s_BackBufferDepth);
}

void AliasBackBufferRecords(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceMetal* records[2] = {GetBackBufferColorRecord(), GetBackBufferDepthRecord()};
    RenderSurfaceBase* reals[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        RenderSurfaceMetal* record = records[i];
        // Resolving here keeps the chain one link long, which GetReal needs because it does not
        // follow a second alias.
        RenderSurfaceMetal* real = GetReal(reals[i]);
        record->alias = real != nullptr ? 1 : 0;
        record->realSurface = real;
        record->colorSurface = i == 0 ? 1 : 0;
        record->backBuffer = 1;
        // With alias at 0 the record now stands for itself; its size, samples and ID keep the
        // values of the previous binding.
        if (real == nullptr)
            continue;
        // A snapshot for code that reads the static record directly. Later changes to the real
        // surface do not reach it by themselves, and its textures are found only through GetReal.
        record->textureID = real->textureID;
        record->width = real->width;
        record->height = real->height;
        record->scaledWidth = real->scaledWidth;
        record->scaledHeight = real->scaledHeight;
        record->depth = real->depth;
        record->samples = real->samples;
        record->flags = real->flags;
        record->dim = real->dim;
    }
}

void ReleaseBackBufferRecords()
{
    // The references must be given back before the memset, which would otherwise erase the only
    // pointers to them. Clearing also ends the aliasing, so no pointer to a real surface stays
    // behind.
    ReleaseTextures(GetBackBufferColorRecord());
    ReleaseTextures(GetBackBufferDepthRecord());
    std::memset(s_BackBufferColor, 0, sizeof(s_BackBufferColor));
    std::memset(s_BackBufferDepth, 0, sizeof(s_BackBufferDepth));
}
} // namespace RenderSurfaceMetalOps
