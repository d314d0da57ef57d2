// The base device's render surfaces, render targets and render passes. Devices without native passes
// (OpenGL ES) run a pass as a sequence of render-target setups with derived load and store actions,
// clearing where asked, exposing earlier results as input textures and resolving at the end.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GlobalShaderProperties.h"
#include "Runtime/Utilities/LogAssert.h"

// The device's copy of the open pass and the actions its emulation derived.
struct GfxRenderPassState
{
    // Subpasses name their color and input attachments by index into the attachment list below, so
    // the two are copied together and have to come from the same setup.
    std::vector<RenderPassSubPass> subPasses;
    dynamic_array<RenderPassAttachment> attachments{kMemDynamicArray};
    // One entry per subpass, looked up with m_CurrentSubPass. The base BeginRenderPass fills it,
    // and the base NextSubPass relies on that having happened.
    std::vector<RenderPassSubPassActions> actions;
};

namespace
{
// Counts the levels from the largest dimension down to 1 by halving and rounding down. 256x64
// gives 9 levels, and a size of 5 gives 3 (5, 2, 1). A size of zero or less still gives 1.
uint8_t FullMipCount(int width, int height, int depth)
{
    int size = std::max(std::max(width, height), depth);
    uint8_t count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

// The masked comparison demands two things at once: the dynamic-scale bit set and the failed bit
// clear. kSurfaceCreateNoScaleRegistration has no say for color surfaces.
bool RegistersColor(uint32_t flags)
{
    return (flags & (kSurfaceCreateFailed | kSurfaceCreateDynamicScale)) == kSurfaceCreateDynamicScale;
}

// Depth surfaces follow the color rule but can also opt out with
// kSurfaceCreateNoScaleRegistration.
bool RegistersDepth(uint32_t flags)
{
    return (flags & (kSurfaceCreateFailed | kSurfaceCreateDynamicScale | kSurfaceCreateNoScaleRegistration)) ==
           kSurfaceCreateDynamicScale;
}

// Expects a record fresh from AllocRenderSurface, because whatever is not set here keeps its zero.
// Dimensions are narrowed to 16 bits and the sample count to 8, so callers have to stay within
// those ranges.
void FillSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples, int depth,
                 int dimension, uint32_t flags)
{
    surface.textureID = texture;
    surface.width = surface.scaledWidth = uint16_t(width);
    surface.height = surface.scaledHeight = uint16_t(height);
    surface.depth = uint16_t(depth);
    surface.samples = uint8_t(samples);
    surface.flags = flags;
    surface.dim = uint32_t(dimension);
    surface.backBuffer = 0;
    // Without this flag both actions stay zero from the allocation while the platform creates the
    // surface. The create functions then set the load action themselves, but leave the store
    // action alone.
    if (flags & kSurfaceCreateStoreNotNeeded)
    {
        surface.loadAction = kLoadActionDontCare;
        surface.storeAction = kStoreActionDontCare;
    }
    // Depth counts only for 3D textures, since array slices do not shrink with the mip level.
    // 256x256 with depth 512 gets 10 levels as a 3D texture and 9 otherwise. Without the flag
    // mipCount stays zero.
    if (flags & kSurfaceCreateMipmap)
        surface.mipCount = FullMipCount(width, height, dimension == kTextureDimension3D ? depth : 1);
}
} // namespace

// The whole record of a kind: the back end's size, never less than the common part.
size_t GfxDevice::RenderSurfaceRecordSize(bool color)
{
    return std::max<size_t>(GetRenderSurfaceRecordSize(color), sizeof(RenderSurfaceBase));
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const size_t size = RenderSurfaceRecordSize(color);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(ZORVA_MALLOC_ALIGNED(kMemGfxDevice, size, 16));
    // Clears the back end's part of the record too. No constructor runs, so back-end records have
    // to be plain data for which all zeros is a valid start.
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    // The kind has to be right from the start: copying takes the record size from it, and
    // destruction and target validation branch on it.
    surface->colorSurface = color;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    ZORVA_FREE(kMemGfxDevice, surface);
}

// Returns a record even when the platform cannot create the surface. Callers have to look for
// kSurfaceCreateFailed in its flags, not for null.
RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t depth, int32_t dimension,
                                                       uint32_t format, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    FillSurface(*surface, texture, width, height, samples, depth, dimension, flags);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    // The requested flags decide: a failed platform creation still registers.
    if (RegistersColor(flags))
        GetDynamicScaleManager().RegisterSurface(surface);
    // Set after the platform call, so it replaces whatever load action the record held until then.
    surface->loadAction = kLoadActionDontCare;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t depth, int32_t dimension,
                                                       uint32_t depthFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    FillSurface(*surface, texture, width, height, samples, depth, dimension, flags);
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateFailed;
    if (RegistersDepth(flags))
        GetDynamicScaleManager().RegisterSurface(surface);
    surface->loadAction = kLoadActionDontCare;
    return surface;
}

// Null and back-buffer surfaces are left alone, and in the back-buffer case the caller's pointer
// stays set. Otherwise the pointer is cleared through the reference.
void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    // Jobs of the main-thread device may still write into the surface.
    CompleteGfxDeviceJobFences();
    const uint32_t flags = surface->flags;
    if (!(flags & kSurfaceCreateFailed) && (flags & kSurfaceCreateDynamicScale) &&
        (surface->colorSurface || !(flags & kSurfaceCreateNoScaleRegistration)))
        GetDynamicScaleManager().UnregisterSurface(surface, false);
    // The platform part goes first because it still reads the record that the next line frees.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

// Copies the whole record, including texture ID, flags and back-end data. The size comes from the
// source, so the destination has to be a record of the same kind.
void GfxDevice::AliasRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    std::memcpy(static_cast<void*>(destination), source, RenderSurfaceRecordSize(source->colorSurface));
}

RenderSurfaceBase* GfxDevice::RecreateRenderSurface(TextureID texture, const RenderSurfaceBase* source)
{
    RenderSurfaceBase* surface = AllocRenderSurface(source->colorSurface);
    AliasRenderSurface(surface, source);
    // The copy brought the source's ID along. It is kept here because the record is given the new
    // one before the back end is asked to rebind.
    const TextureID previous = surface->textureID;
    surface->textureID = texture;
    RebindRenderSurfaceId(surface, previous);
    // The copy is a separate record and needs its own registration. Its flags include the failed
    // bit, so a copy of a failed surface is not registered.
    if (surface->colorSurface ? RegistersColor(surface->flags) : RegistersDepth(surface->flags))
        GetDynamicScaleManager().RegisterSurface(surface);
    return surface;
}

// All checks come before the first write, so a rejected setup leaves the current targets and the
// built-in parameters as they were. Null color entries and a null depth surface are accepted.
void GfxDevice::SetRenderTargetsValidated(const RenderTargetSetup& setup)
{
    if (setup.colorCount < 0 || setup.colorCount > kMaxColorRenderTargets)
    {
        ErrorStringMsg("SetRenderTargets: Too many color render targets (%d, at most %d)", setup.colorCount,
                       int(kMaxColorRenderTargets));
        return;
    }
    for (int32_t i = 0; i < setup.colorCount; ++i)
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_BuiltinParamValues.renderTargetWords[0] = setup.mipLevel;
    m_BuiltinParamValues.renderTargetWords[1] = setup.cubemapFace;
    m_BuiltinParamValues.renderTargetWords[2] = setup.depthSlice;
    m_BuiltinParamValues.stateDirty = true;
    SetRenderTargets(setup);
}

// A setup that fails validation returns before the stored pass or the subpass index is touched.
void GfxDevice::BeginRenderPassChecked(const RenderPassSetup& setup)
{
    if (!setup.Validate())
        return;
    // Allocated for the first pass and reused by later ones until DestroyRenderPassState.
    if (m_RenderPass == nullptr)
        m_RenderPass = ZORVA_NEW(GfxRenderPassState, kMemGfxDevice)();
    m_RenderPass->subPasses = setup.subPasses;
    m_RenderPass->attachments = setup.attachments;
    m_DepthAttachmentIndex = setup.depthAttachment;
    // Has to precede BeginRenderPass, whose base version goes straight on to set up the subpass at
    // this index.
    m_CurrentSubPass = 0;
    BeginRenderPass(setup);
}

void GfxDevice::NextSubPassChecked()
{
    if (m_CurrentSubPass == -1)
    {
        ErrorString("NextSubPass: Not inside a renderpass");
        return;
    }
    // With three subpasses the last index is 2: 2 + 1 >= 3 reports the error and the index stays
    // at 2.
    if (size_t(m_CurrentSubPass) + 1 >= m_RenderPass->subPasses.size())
    {
        ErrorString("NextSubPass: Already at the last subpass");
        return;
    }
    ++m_CurrentSubPass;
    NextSubPass();
}

void GfxDevice::EndRenderPassChecked()
{
    if (m_CurrentSubPass == -1)
    {
        ErrorString("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPass();
    // Reset only after the device has ended the pass, so the subpass getters still answer during
    // EndRenderPass. From here -1 means that no pass is open.
    m_CurrentSubPass = -1;
}

// Derives the actions of all subpasses up front, then sets up the first. It calls the unchecked
// NextSubPass because only the checked version advances the index, which has to stay 0 here.
void GfxDevice::BeginRenderPass(const RenderPassSetup&)
{
    ComputeEmulatedPassActions(m_RenderPass->subPasses, m_RenderPass->attachments, m_DepthAttachmentIndex,
                               m_RenderPass->actions);
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    const GfxRenderPassState& pass = *m_RenderPass;
    EmulatedSubPassTargets targets;
    BuildEmulatedSubPassTargets(pass.subPasses, pass.attachments, m_DepthAttachmentIndex,
                                pass.actions[m_CurrentSubPass], m_CurrentSubPass, targets);
    SetRenderTargetsValidated(targets.setup);
    // Clearing acts on the targets just bound, so it cannot come before the setup. Zero flags mean
    // nothing in this subpass needs a clear.
    if (targets.clearFlags != 0)
    {
        const ColorRGBAf color(targets.clearColor[0], targets.clearColor[1], targets.clearColor[2],
                               targets.clearColor[3]);
        Clear(targets.clearFlags, color, targets.clearDepth, targets.clearStencil);
    }
    const RenderPassSubPass& subPass = pass.subPasses[m_CurrentSubPass];
    // The position in the input list picks the shader property and the value picks the attachment.
    // Inputs {2, 0} bind attachment 2's texture to the first property and attachment 0's to the
    // second.
    for (size_t k = 0; k < subPass.inputs.size(); ++k)
    {
        FastPropertyName name;
        name.index = m_FrameBufferInputIDs[k];
        GlobalShaderProperties::SetTexture(name, pass.attachments[subPass.inputs[k]].surface->textureID);
    }
}

void GfxDevice::EndRenderPass()
{
    for (const RenderPassAttachment& attachment : m_RenderPass->attachments)
    {
        // Other store actions need no work here. An attachment that cannot be resolved reports an
        // error and the loop goes on with the rest.
        if (attachment.storeAction != kStoreActionResolve && attachment.storeAction != kStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface->resolveSurface == nullptr)
            ErrorString("Error: Attempting to resolve render surface with no resolve target specified.");
        else if (surface->samples <= 1)
            ErrorString("Error: Attempting to resolve a render surface that isn't antialiased.");
        else if (surface->colorSurface)
            ResolveColorSurface(surface, surface->resolveSurface);
        else
            ResolveDepthIntoTexture(surface, surface->resolveSurface);
    }
}

int32_t GfxDevice::GetSubPassColorCount() const
{
    return m_CurrentSubPass < 0 ? 0 : int32_t(m_RenderPass->subPasses[m_CurrentSubPass].colors.size());
}

RenderSurfaceBase* GfxDevice::GetSubPassColorSurface(int32_t index) const
{
    // The count is zero outside a pass, so this test also covers that case. With colors {3, 1},
    // index 1 returns the surface of attachment 1.
    if (index < 0 || index >= GetSubPassColorCount())
        return nullptr;
    return m_RenderPass->attachments[m_RenderPass->subPasses[m_CurrentSubPass].colors[index]].surface;
}

// The pointer leads into the device's copy of the pass, so it must not be kept beyond the next
// BeginRenderPassChecked, which overwrites that copy.
const RenderPassSubPass* GfxDevice::GetCurrentSubPassRecord() const
{
    return m_CurrentSubPass < 0 || m_RenderPass == nullptr ? nullptr : &m_RenderPass->subPasses[m_CurrentSubPass];
}

RenderSurfaceBase* GfxDevice::GetPassDepthSurface() const
{
    // A negative attachment index means the pass has no depth. The depth surface belongs to the
    // whole pass and does not change between subpasses.
    if (m_CurrentSubPass < 0 || m_DepthAttachmentIndex < 0)
        return nullptr;
    return m_RenderPass->attachments[m_DepthAttachmentIndex].surface;
}

void GfxDevice::DestroyRenderPassState()
{
    ZORVA_DELETE(m_RenderPass, kMemGfxDevice);
    m_RenderPass = nullptr;
}
