/*
 * Turns render target setups into GL framebuffer objects, caches them by attachment, and delays
 * binding until something needs the target. SetRenderTargets, BindBackBuffer and BeginFrame fill a
 * pending setup; ApplyPendingRenderTargets makes it current, binds it, sends viewport and scissor
 * and handles contents that need not be loaded. Store actions of the current setup take effect
 * when the next one is set. The load and store arrays keep colours by slot and depth in the extra
 * last entry. Releasing a surface removes the cached framebuffers that use it and repairs both
 * setups.
 */
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/EAGLContext.h"

#include <algorithm>
#include <cstring>
#include <tuple>

NativeContextGLES GetCurrentNativeContext()
{
    // Without a current context the result is kNoNativeContext, so callers can compare handles
    // without handling a null pointer.
    ios::EAGLContext* context = ios::EAGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<NativeContextGLES>(context) : kNoNativeContext;
}

namespace
{
const RenderSurfaceGLES* AsGLES(const RenderSurfaceBase* surface)
{
    return static_cast<const RenderSurfaceGLES*>(surface);
}

bool HasStorage(const RenderSurfaceBase* surface)
{
    // A null surface counts as having no storage, so callers can pass empty slots without a check
    // of their own.
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) == 0;
}

bool FormatHasStencil(uint32_t format)
{
    return IsStencilFormat(format);
}

bool SetupReferences(const RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    // Slots from colorCount upwards are not looked at, so stale pointers there do not count as a
    // reference.
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] == surface)
            return true;
    }
    return setup.depth == surface;
}

// Drops the surface from a setup: colours compacted, depth cleared.
void RemoveFromSetup(RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    // Remaining colours move down and keep their order: {A, S, B} without S becomes {A, B, null}
    // with a count of 2. The vacated slots are nulled so that no pointer to the removed surface
    // stays behind.
    int kept = 0;
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] != surface)
            setup.color[kept++] = setup.color[i];
    }
    for (int i = kept; i < setup.colorCount; ++i)
        setup.color[i] = nullptr;
    setup.colorCount = kept;
    if (setup.depth == surface)
        setup.depth = nullptr;
}
} // namespace

// Builds the cache key from GL-side ids rather than surface pointers, so two setups whose surfaces
// share the same ids, mip, slice and face share one framebuffer. Load and store actions are left
// out because they do not change the attachments.
FramebufferKeyGLES FramebufferKeyGLES::Of(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    key.colorCount = uint32_t(setup.colorCount);
    // A lone colour surface without storage draws depth only.
    if (setup.colorCount == 1 && setup.color[0] != nullptr && !HasStorage(setup.color[0]))
        key.colorCount = 0;
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        // An empty slot still counts in colorCount and keeps its position, so {A, null, B} and {A,
        // B} give different keys.
        if (setup.color[i] == nullptr)
            continue;
        key.colorTextures[i] = setup.color[i]->textureID;
        key.colorRenderbuffers[i] = AsGLES(setup.color[i])->renderbuffer;
    }
    if (HasStorage(setup.depth))
    {
        key.hasDepth = true;
        key.depthTexture = setup.depth->textureID;
        key.depthRenderbuffer = AsGLES(setup.depth)->renderbuffer;
        key.stencilRenderbuffer = AsGLES(setup.depth)->stencilRenderbuffer;
    }
    key.mipLevel = setup.mipLevel;
    key.depthSlice = setup.depthSlice;
    key.cubeFace = setup.cubemapFace;
    return key;
}

// Ordering for the framebuffer cache. Fields that decide what is attached must take part here, or
// two different setups would be treated as one and share a framebuffer.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    // Both counts are equal at this point, so one bound serves both arrays and the entries beyond
    // it do not influence the order.
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (colorTextures[i] != other.colorTextures[i])
            return colorTextures[i] < other.colorTextures[i];
        if (colorRenderbuffers[i] != other.colorRenderbuffers[i])
            return colorRenderbuffers[i] < other.colorRenderbuffers[i];
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    // The depth ids are compared when both keys have depth; without it they carry no meaning and
    // must not separate equal keys.
    if (hasDepth)
    {
        const auto mine = std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer);
        const auto theirs = std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer);
        if (mine != theirs)
            return mine < theirs;
    }
    return std::tie(mipLevel, depthSlice, cubeFace) < std::tie(other.mipLevel, other.depthSlice, other.cubeFace);
}

// Ids of 0 are excluded from the comparison. A texture surface has no renderbuffer, and matching
// its 0 against the 0 of other keys would report unrelated framebuffers as users of it.
bool FramebufferKeyGLES::References(const RenderSurfaceGLES& surface) const
{
    if (hasDepth && ((surface.textureID != 0 && depthTexture == surface.textureID) ||
                     (surface.renderbuffer != 0 && depthRenderbuffer == surface.renderbuffer) ||
                     (surface.stencilRenderbuffer != 0 && stencilRenderbuffer == surface.stencilRenderbuffer)))
        return true;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if ((surface.textureID != 0 && colorTextures[i] == surface.textureID) ||
            (surface.renderbuffer != 0 && colorRenderbuffers[i] == surface.renderbuffer))
            return true;
    }
    return false;
}

FrameBufferGLES::FrameBufferGLES(ApiGLES& api, ContextRecordGLES& context, FrameBufferDeviceGLES& device)
    : m_Api(api), m_Context(context), m_Device(device)
{
    // The default setup points at the two back buffer surfaces inside this object, so a
    // member-wise copy of the object would still point into the original.
    MakeDefaultSetup(m_Default);
    m_Current = m_Default;
    m_Pending = m_Default;
}

void FrameBufferGLES::MakeDefaultSetup(RenderTargetSetup& setup)
{
    // Zeroing also clears the mip level, the slice, the unused colour slots and the load and store
    // actions. The cube face is set to -1 afterwards because 0 is a real face.
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = &m_BackColor;
    setup.depth = &m_BackDepth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
}

// Returns the cached framebuffer for the setup or builds one. Building needs its own binding for a
// moment, so the previous binding is put back before returning; callers can prepare a target
// without leaving the one in use.
FramebufferHandle FrameBufferGLES::GetFramebuffer(const RenderTargetSetup& setup)
{
    const FramebufferKeyGLES key = FramebufferKeyGLES::Of(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;

    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const uint32_t target = gles.framebufferTarget != 0 ? gles.framebufferTarget : GL_FRAMEBUFFER;
    const FramebufferHandle handle = m_Api.GenFramebuffer();
    const FramebufferHandle previous = m_Api.GetFramebufferBinding(0);
    m_Api.BindFramebuffer(0, handle);

    uint32_t drawBuffers[kMaxColorRenderTargets];
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = AsGLES(setup.color[i]);
        // Slots without storage stay GL_NONE so that shader outputs keep their index: {A, null, B}
        // gives attachment 0, none, attachment 2. GL ES requires entry i to be either attachment i
        // or none.
        drawBuffers[i] = GL_NONE;
        if (!HasStorage(surface))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        uint32_t textureTarget = GL_TEXTURE_2D;
        int32_t mipCount = 1;
        const uint32_t name = m_Device.GetTextureName(surface->textureID, textureTarget, mipCount);
        // A surface without a texture name or without a format is attached through its
        // renderbuffer instead.
        if (name != 0 && surface->format != 0)
            AttachTexture(target, GL_COLOR_ATTACHMENT0 + i, setup, *surface, name, textureTarget, mipCount);
        else
            m_Api.gl.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER,
                                               surface->renderbuffer);
    }
    if (key.hasDepth)
    {
        const RenderSurfaceGLES* surface = AsGLES(setup.depth);
        // The format decides about stencil here, while a separate stencil renderbuffer, where
        // there is one, takes precedence over the stencil part of the depth texture.
        const bool stencil = FormatHasStencil(surface->format);
        uint32_t textureTarget = GL_TEXTURE_2D;
        int32_t mipCount = 1;
        const uint32_t name = m_Device.GetTextureName(surface->textureID, textureTarget, mipCount);
        if (name != 0)
        {
            AttachTexture(target, GL_DEPTH_ATTACHMENT, setup, *surface, name, textureTarget, mipCount);
            // Attaching name 0 detaches the point, so a depth-only format, or a device flagged as
            // unable to take this combination, ends up without stencil.
            if (!stencil || gles.noStencilOnDepthAttachment)
                m_Api.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (surface->stencilRenderbuffer != 0)
                m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                   surface->stencilRenderbuffer);
            else
                AttachTexture(target, GL_STENCIL_ATTACHMENT, setup, *surface, name, textureTarget, mipCount);
        }
        else
        {
            m_Api.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->renderbuffer);
            // A packed depth-stencil renderbuffer is attached at both points. With renderbuffer 7
            // and no separate stencil, a format with stencil gives 7 twice, and a depth-only
            // format gives 7 for depth and 0 for stencil.
            const uint32_t stencilName = surface->stencilRenderbuffer != 0 ? surface->stencilRenderbuffer
                                                                           : (stencil ? surface->renderbuffer : 0);
            m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilName);
        }
    }
    // A new framebuffer object draws to colour attachment 0 by default. That has to be extended
    // for several targets and, where the device asks for it, switched off when there is no colour
    // at all.
    if (key.colorCount > 0 && gles.hasDrawBuffers)
        m_Api.DrawBuffers(int(key.colorCount), drawBuffers);
    else if (key.colorCount == 0 && gles.needsDrawBufferNone)
    {
        const uint32_t none = GL_NONE;
        m_Api.DrawBuffers(1, &none);
    }

    if (gles.hasDebugLabels)
        LabelFramebuffer(key, handle.name);
    m_Api.BindFramebuffer(0, previous);
    // Stored after all attachments are made. Later calls with an equal key return this handle
    // without checking the attachments again, so the entry has to go when one of its surfaces is
    // released.
    m_Cache.emplace(key, handle);
    return handle;
}

// Picks the GL attach call from the surface dimension, the slice and the extensions at hand. The
// depth path of GetFramebuffer may call it twice for one texture, once for depth and once for
// stencil.
void FrameBufferGLES::AttachTexture(uint32_t target, uint32_t attachment, const RenderTargetSetup& setup,
                                    const RenderSurfaceGLES& surface, uint32_t name, uint32_t textureTarget,
                                    int32_t mipCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int32_t level = setup.mipLevel;
    if (level != 0 && !caps.gles.hasFboRenderMipmap)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Keeps the level inside the mip chain: level 7 of a texture with 5 mips becomes 4. The outer
    // max comes last so that a mip count of 0 still gives level 0.
    level = std::max(0, std::min(level, mipCount - 1));
    // A slice of -1 asks for all layers at once. If glFramebufferTexture is not loaded, the
    // branches below clamp the slice or face instead and attach a single layer.
    const bool layered = setup.depthSlice == -1 && m_Api.gl.glFramebufferTexture != nullptr;
    switch (surface.dim)
    {
    case 4:
        if (layered)
            m_Api.gl.glFramebufferTexture(target, attachment, name, level);
        else
        {
            // The six cube face enums are consecutive, so the face is added to the first. A face
            // of -1, as in the default setup, is clamped to 0 and selects positive X.
            const int32_t face = std::max(0, std::min(setup.cubemapFace, 5));
            m_Api.gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, name, level);
        }
        return;
    case 5:
        // Multiview: every layer is one view, drawn by one draw call.
        if (setup.depthSlice == -1 && (surface.flags & kSurfaceMultiview) && caps.gles.hasMultiview &&
            m_Api.gl.glFramebufferTextureMultiviewOVR != nullptr)
        {
            // Multiview with samples needs its own entry point. Without it the layers are attached
            // with one sample each rather than failing.
            const bool multisampled = surface.samples > 1 && caps.hasMultiviewMultiSampleAutoResolve &&
                                      m_Api.gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr;
            // For colour and depth the loop ends after its first pass. For stencil it goes on and
            // attaches the same layers at the combined depth-stencil point as well.
            for (uint32_t point : {attachment, uint32_t(GL_DEPTH_STENCIL_ATTACHMENT)})
            {
                if (multisampled)
                    m_Api.gl.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, name, level,
                                                                         surface.samples, 0, surface.depth);
                else
                    m_Api.gl.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, name, level, 0,
                                                              surface.depth);
                if (attachment != GL_STENCIL_ATTACHMENT)
                    break;
            }
            return;
        }
        [[fallthrough]];
    case 3:
    case 6:
        if (layered)
            m_Api.gl.glFramebufferTexture(target, attachment, name, level);
        else
            m_Api.gl.glFramebufferTextureLayer(target, attachment, name, level, std::max(0, setup.depthSlice));
        return;
    default:
        // Textures that are multisampled themselves come first, because they need the multisample
        // target. The next case attaches an ordinary texture that the driver renders with several
        // samples and resolves implicitly, so no resolve blit is needed for it.
        if (surface.flags & kSurfaceMultisampledTexture)
            m_Api.gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D_MULTISAMPLE, name, level);
        else if (surface.samples >= 2 && caps.hasMultiSampleAutoResolve &&
                 m_Api.gl.glFramebufferTexture2DMultisampleEXT != nullptr)
            m_Api.gl.glFramebufferTexture2DMultisampleEXT(target, attachment, GL_TEXTURE_2D, name, level,
                                                          surface.samples);
        else
            m_Api.gl.glFramebufferTexture2D(
                target, attachment,
                textureTarget == GL_TEXTURE_2D_MULTISAMPLE ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, name, level);
        return;
    }
}

// A framebuffer whose attachments all carry one label takes it too; any difference leaves it unlabelled.
void FrameBufferGLES::LabelFramebuffer(const FramebufferKeyGLES& key, uint32_t name)
{
    char label[129] = {};
    bool any = false;
    // The first object asked about sets the reference label and passes; later ones have to equal
    // it. An empty first label is a reference too, so a named attachment after an unnamed one ends
    // the comparison.
    auto same = [&](ObjectLabelKindGLES kind, uint32_t object)
    {
        char text[129] = {};
        int32_t length = 0;
        m_Api.GetObjectLabel(kind, object, sizeof(text), &length, text);
        if (!any)
        {
            std::memcpy(label, text, sizeof(label));
            any = true;
            return true;
        }
        return std::strcmp(label, text) == 0;
    };
    auto textureName = [&](uint32_t id)
    {
        uint32_t target = 0;
        int32_t mips = 0;
        return m_Device.GetTextureName(id, target, mips);
    };
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const uint32_t texture = key.colorTextures[i] != 0 ? textureName(key.colorTextures[i]) : 0;
        // Empty slots have no label and are passed over, so they do not block a common name among
        // the others.
        if (texture == 0 && key.colorRenderbuffers[i] == 0)
            continue;
        if (!(texture != 0 ? same(kLabelTexture, texture) : same(kLabelRenderbuffer, key.colorRenderbuffers[i])))
            return;
    }
    if (key.hasDepth)
    {
        const uint32_t texture = key.depthTexture != 0 ? textureName(key.depthTexture) : 0;
        if (texture != 0 || key.depthRenderbuffer != 0)
        {
            if (!(texture != 0 ? same(kLabelTexture, texture) : same(kLabelRenderbuffer, key.depthRenderbuffer)))
                return;
        }
    }
    // Attachments that all have empty labels do agree, but there is nothing to copy. With colour
    // and depth both labelled "Shadow", the framebuffer becomes "Shadow" as well.
    if (any && label[0] != 0)
        m_Api.SetObjectLabel(kLabelFramebuffer, name, label);
}

void FrameBufferGLES::RegisterFramebuffer(const RenderTargetSetup& setup, FramebufferHandle handle)
{
    // Adds a framebuffer created elsewhere to the cache. emplace leaves an existing entry alone,
    // so a second registration under an equal key keeps the first handle.
    m_Cache.emplace(FramebufferKeyGLES::Of(setup), handle);
}

// Records the new targets without binding them. The GL binding, viewport and scissor follow in
// ApplyPendingRenderTargets, so setting targets twice in a row costs no extra bind of the first
// one.
void FrameBufferGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    // 1. What the outgoing setup does not keep.
    if (m_CurrentValid)
    {
        // Contents that the outgoing targets need not store are dropped now, while their
        // framebuffer is still bound; after the switch the invalidation would hit the new
        // attachments.
        bool colors[kMaxColorRenderTargets] = {};
        bool any = false;
        for (int i = 0; i < m_Current.colorCount; ++i)
            any |= colors[i] = m_CurrentStore[i] == kStoreActionDontCare;
        const bool depth = m_CurrentStore[kMaxColorRenderTargets] == kStoreActionDontCare;
        if (any || depth)
            InvalidateAttachments(colors, depth, false);
    }
    // 2.-5.
    m_Pending = setup;
    m_PendingValid = true;
    m_PendingNotApplied = true;
    // The size comes from the first colour surface, or from depth for a depth-only setup. A 1024
    // by 512 target gives {0, 0, 1024, 512} for both rectangles, replacing whatever was set
    // before, so SetViewport and SetScissor have to come after this call.
    const RenderSurfaceBase* first = setup.colorCount > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    const int32_t full[4] = {0, 0, first ? first->width : 0, first ? first->height : 0};
    std::copy(full, full + 4, m_PendingViewport);
    std::copy(full, full + 4, m_PendingScissor);
    m_PendingHandle = GetFramebuffer(m_Pending);
    // Clears the slots that this setup does not use, so load actions of an earlier setup with more
    // colours do not remain.
    std::fill(std::begin(m_PendingLoad), std::end(m_PendingLoad), 0);
    for (int i = 0; i < setup.colorCount; ++i)
        m_PendingLoad[i] = setup.colorLoadAction[i];
    m_PendingLoad[kMaxColorRenderTargets] = setup.depthLoadAction;
    // 6. Layered multisampled targets resolve through a framebuffer of their own.
    const RenderSurfaceBase* color0 = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // The name 0xFFFFFFFF stands for no scratch framebuffer, since 0 is a valid name for the
    // default one. It is created once and kept until ReleaseSurface deletes it.
    if (color0 != nullptr && color0->depth > 1 && color0->samples > 1 && m_ScratchHandle.name == 0xFFFFFFFFu)
        m_ScratchHandle = m_Api.GenFramebuffer();
}

// Sends a rectangle when it differs from the last one sent. The copies must follow what GL really
// holds, so code that changes the viewport elsewhere has to go through InvalidateState, which
// zeroes them.
void FrameBufferGLES::IssueViewportAndScissor()
{
    if (!std::equal(m_PendingViewport, m_PendingViewport + 4, m_CurrentViewport))
    {
        m_Api.gl.glViewport(m_PendingViewport[0], m_PendingViewport[1], m_PendingViewport[2], m_PendingViewport[3]);
        std::copy(m_PendingViewport, m_PendingViewport + 4, m_CurrentViewport);
    }
    if (!std::equal(m_PendingScissor, m_PendingScissor + 4, m_CurrentScissor))
    {
        m_Api.gl.glScissor(m_PendingScissor[0], m_PendingScissor[1], m_PendingScissor[2], m_PendingScissor[3]);
        std::copy(m_PendingScissor, m_PendingScissor + 4, m_CurrentScissor);
    }
}

// Makes the pending setup current. Repeated calls return at once, so it can be called ahead of any
// work that needs the target. The parameter tells it that the caller is about to clear the whole
// target itself, which makes the emulated clear redundant.
void FrameBufferGLES::ApplyPendingRenderTargets(bool skipEmulatedClear)
{
    if (!m_PendingNotApplied)
        return;
    // 2.
    bool colors[kMaxColorRenderTargets] = {};
    // The inner assignment fills the flag of each slot while the sum counts them; the count later
    // tells whether every colour may be overwritten.
    int notNeeded = 0;
    for (int i = 0; i < m_Pending.colorCount; ++i)
        notNeeded += colors[i] = m_PendingLoad[i] == kLoadActionDontCare;
    const bool depth = m_PendingLoad[kMaxColorRenderTargets] == kLoadActionDontCare;
    // 3.
    m_Current = m_Pending;
    // The current setup and handle are replaced before the invalidation further down, because
    // InvalidateAttachments reads its attachments from them.
    m_CurrentHandle = m_PendingHandle;
    m_CurrentValid = true;
    m_Api.BindFramebuffer(0, m_CurrentHandle);
    const RenderSurfaceBase* first = m_Current.colorCount > 0 ? m_Current.color[0] : m_Current.depth;
    m_Api.SetBackBufferFeederFramebuffer(first != nullptr && (first->flags & kSurfaceFeedsOnlyBackBuffer) != 0
                                             ? m_CurrentHandle
                                             : kUnsetFramebufferHandle);
    IssueViewportAndScissor();
    // 4.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_CurrentStore[i] = i < m_Current.colorCount ? m_Current.colorStoreAction[i] : 0;
    // Depth uses the extra last entry. The colour slots beyond the count were set to 0 above, so
    // actions from a wider earlier setup are not carried along.
    m_CurrentStore[kMaxColorRenderTargets] = m_Current.depthStoreAction;
    // 5.
    m_Device.DrainMipmapQueue();
    for (int i = 0; i < m_Current.colorCount; ++i)
    {
        const RenderSurfaceBase* surface = m_Current.color[i];
        // Both flags have to be set: a surface with mipmaps but without the regenerate flag keeps
        // the levels it has.
        if (surface != nullptr && (surface->flags & (kSurfaceCreateMipmap | kSurfaceRegenerateMips)) ==
                                      (kSurfaceCreateMipmap | kSurfaceRegenerateMips))
            m_Device.QueueMipmapGeneration(surface->textureID);
    }
    // 6.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // Telling the driver that old contents are unneeded saves tile-based GPUs from loading them.
    // Devices set up for it get a real clear instead, which has the same effect there.
    if (notNeeded > 0 || depth)
    {
        if (gles.useInvalidateForDontCare)
            InvalidateAttachments(colors, depth, false);
        else if (gles.useClearForDontCare && !skipEmulatedClear)
        {
            // The clear covers all colour targets together, so it is used when none of them has
            // contents to keep. With two colours and one of them loaded, the count is 1 against 2
            // and the single attachment is invalidated instead. A depth-only setup compares 0 with
            // 0 and clears depth and stencil.
            if (notNeeded == m_Current.colorCount)
            {
                const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                m_Device.ClearBuffers(m_Current.colorCount > 0, depth, depth, black, 0, m_Current.colorCount, 1.0f);
            }
            else
                InvalidateAttachments(colors, depth, false);
        }
    }
    // 7.
    m_PendingNotApplied = false;
}

// Switches to the back buffer at once, unlike BeginFrame, which leaves the switch pending. The
// emulated clear is skipped and the load actions are zeroed.
void FrameBufferGLES::BindBackBuffer()
{
    m_Pending = m_Default;
    m_PendingHandle = m_DefaultHandle;
    m_PendingValid = true;
    m_PendingNotApplied = true;
    std::fill(std::begin(m_PendingLoad), std::end(m_PendingLoad), 0);
    const int32_t full[4] = {0, 0, m_BackColor.width, m_BackColor.height};
    std::copy(full, full + 4, m_PendingViewport);
    std::copy(full, full + 4, m_PendingScissor);
    ApplyPendingRenderTargets(true);
}

// Resets the back buffer surfaces for a new default framebuffer and hands out pointers to them.
// These stay owned by this object and keep their addresses across calls, so earlier pointers see
// the new size.
void FrameBufferGLES::Reinitialize(FramebufferHandle backBuffer, int32_t width, int32_t height,
                                   RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    for (RenderSurfaceGLES* surface : {&m_BackColor, &m_BackDepth})
    {
        std::memset(static_cast<void*>(surface), 0, sizeof(*surface));
        surface->width = surface->scaledWidth = uint16_t(width);
        surface->height = surface->scaledHeight = uint16_t(height);
        surface->samples = 1;
        surface->mipCount = 1;
        surface->dim = 2;
        // Marks both surfaces as back buffer, which lets Clear treat the depth surface as having
        // stencil without looking at its format.
        surface->backBuffer = 1;
    }
    m_BackColor.colorSurface = 1;
    // The main display's depth renderbuffer is D24S8.
    m_BackDepth.format = kFormatD24_UNorm_S8_UInt;
    MakeDefaultSetup(m_Default);
    m_DefaultHandle = backBuffer;
    // Assigned through the index operator so that an existing entry is replaced. The back buffer
    // key has zero ids and stays the same, while its handle may be a new one.
    m_Cache[FramebufferKeyGLES::Of(m_Default)] = backBuffer;
    color = &m_BackColor;
    depth = &m_BackDepth;
    InvalidateState();
    // Setups still valid from before are kept, so render textures in use survive a change of the
    // back buffer. An invalid one falls back to the default, and its handle overrides the binding
    // just read by InvalidateState.
    if (!m_CurrentValid)
    {
        m_Current = m_Default;
        m_CurrentHandle = m_DefaultHandle;
    }
    if (!m_PendingValid)
    {
        m_Pending = m_Default;
        m_PendingHandle = m_DefaultHandle;
        m_PendingValid = true;
    }
    // Comes last because deleting framebuffers passes on the default handle, which has to be the
    // new one by then.
    RunDeferredDeletions();
}

// Drops the assumptions about GL state: the pending setup will be bound again, the handle is read
// back from the API wrapper, and the zeroed rectangles make the next non-zero viewport and scissor
// go out.
void FrameBufferGLES::InvalidateState()
{
    m_PendingNotApplied = true;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_PendingLoad[i] = 0;
    if (m_Pending.depth != nullptr)
        m_PendingLoad[kMaxColorRenderTargets] = 0;
    m_CurrentHandle = m_Api.GetFramebufferBinding(0);
    std::fill(std::begin(m_CurrentViewport), std::end(m_CurrentViewport), 0);
    std::fill(std::begin(m_CurrentScissor), std::end(m_CurrentScissor), 0);
}

// Queues the back buffer with a don't-care load action in every slot, so last frame's contents
// need not be read back. Nothing is bound until the first call that applies the setup, and targets
// set before that replace it.
void FrameBufferGLES::BeginFrame()
{
    m_Pending = m_Default;
    m_PendingHandle = m_DefaultHandle;
    m_PendingValid = true;
    m_PendingNotApplied = true;
    const int32_t full[4] = {0, 0, m_BackColor.width, m_BackColor.height};
    std::copy(full, full + 4, m_PendingViewport);
    std::copy(full, full + 4, m_PendingScissor);
    std::fill(std::begin(m_PendingLoad), std::end(m_PendingLoad), int32_t(kLoadActionDontCare));
}

void FrameBufferGLES::EndFrame(bool separateStencil)
{
    // Depth and stencil are dropped when the default framebuffer is bound; with another target
    // bound the call would discard that target's attachments. Colour is left alone by passing no
    // colour flags.
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Api.GetFramebufferBinding(0) != m_DefaultHandle)
        return;
    InvalidateAttachments(nullptr, true, separateStencil);
}

// Works on the bound framebuffer but takes its attachment list from m_Current, so the two have to
// match when it is called. Null colours mean that no colour is dropped.
void FrameBufferGLES::InvalidateAttachments(const bool* colors, bool depth, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Api.gl.glInvalidateFramebuffer == nullptr)
        return;
    // Framebuffer 0 names its buffers GL_COLOR, GL_DEPTH and GL_STENCIL, whereas framebuffer
    // objects use attachment points. A back buffer with a non-zero name is a framebuffer object
    // and takes the second kind.
    const bool defaultFramebuffer = m_CurrentHandle.name == 0;
    // Room for all colours plus depth and stencil, the most that one call can list.
    uint32_t list[kMaxColorRenderTargets + 2];
    int count = 0;
    for (int i = 0; colors != nullptr && i < m_Current.colorCount; ++i)
    {
        if (colors[i])
            list[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
    }
    bool stencil = false;
    if (depth && (!defaultFramebuffer || (m_Current.depth != nullptr && AsGLES(m_Current.depth)->format != 0)))
    {
        list[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        // Stencil goes along with depth without a look at the format; GL ignores a listed
        // attachment that the framebuffer does not have.
        stencil = true;
    }
    if (count == 0 && !stencil)
        return;
    const uint32_t stencilPoint = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    // Stencil gets a call of its own ahead of the others. The count has not grown at this point,
    // so the second call lists the colours and depth alone.
    if (stencil && separateStencil)
    {
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencilPoint);
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
        return;
    }
    if (stencil)
        list[count++] = stencilPoint;
    m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

// Bit 1 of the flags asks for colour, 2 for depth and 4 for stencil. Pending targets are applied
// first, because the clear has to reach the new target and not the one still bound.
void FrameBufferGLES::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    const bool wantColor = (flags & 1u) != 0, wantDepth = (flags & 2u) != 0, wantStencil = (flags & 4u) != 0;
    bool skipEmulated = false;
    if (GetGraphicsCaps().gles.useClearForDontCare && m_PendingNotApplied && m_Pending.colorCount > 0 &&
        m_Pending.color[0] != nullptr)
    {
        const RenderSurfaceBase* first = m_Pending.color[0];
        // The emulated don't-care clear can be left out if this clear overwrites everything
        // anyway, which needs the viewport to span the full surface.
        const bool whole = m_PendingViewport[0] == 0 && m_PendingViewport[1] == 0 &&
                           m_PendingViewport[2] == first->width && m_PendingViewport[3] == first->height;
        // Each stored buffer must be covered by the flags. On a target with colour and D24S8,
        // flags 7 qualify, but flags 3 leave stencil untouched and the emulated clear has to stay.
        bool all = wantColor || !HasStorage(first);
        if (HasStorage(m_Pending.depth))
            all = all && wantDepth &&
                  (wantStencil || !(m_Pending.depth->backBuffer || FormatHasStencil(AsGLES(m_Pending.depth)->format)));
        skipEmulated = whole && all;
    }
    ApplyPendingRenderTargets(skipEmulated);
    // Read from the current setup, which by now equals the pending one if that was still waiting.
    // Requests for buffers without storage are filtered out before the clear goes to the device.
    const RenderSurfaceBase* first = m_Current.colorCount > 0 ? m_Current.color[0] : nullptr;
    const bool clearColor = wantColor && first != nullptr && HasStorage(first);
    const bool clearDepth = wantDepth && HasStorage(m_Current.depth);
    const bool clearStencil = wantStencil && HasStorage(m_Current.depth) &&
                              (m_Current.depth->backBuffer || FormatHasStencil(AsGLES(m_Current.depth)->format));
    m_Device.ClearBuffers(clearColor, clearDepth, clearStencil, color, stencil, m_Current.colorCount, depth);
}

void FrameBufferGLES::SetViewport(const int32_t rect[4])
{
    // While a target is pending the rectangle is just stored, since sending it now would affect
    // the framebuffer still bound. It goes out together with the bind.
    std::copy(rect, rect + 4, m_PendingViewport);
    if (!m_PendingNotApplied)
        IssueViewportAndScissor();
}

void FrameBufferGLES::SetScissor(const int32_t rect[4])
{
    std::copy(rect, rect + 4, m_PendingScissor);
    if (!m_PendingNotApplied)
        IssueViewportAndScissor();
}

void FrameBufferGLES::DiscardContents(RenderSurfaceGLES& surface)
{
    // The store action is changed rather than the contents dropped here; the invalidation follows
    // when the next SetRenderTargets leaves this target. With a setup pending the change is
    // skipped, as applying that setup overwrites these actions.
    if (!m_PendingNotApplied)
    {
        if (surface.colorSurface)
        {
            for (int i = 0; i < m_Current.colorCount; ++i)
            {
                if (m_Current.color[i] == &surface)
                    m_CurrentStore[i] = kStoreActionDontCare;
            }
        }
        else if (m_Current.depth == &surface)
            m_CurrentStore[kMaxColorRenderTargets] = kStoreActionDontCare;
    }
    surface.loadAction = kLoadActionDontCare;
}

// Deletes the cached framebuffers that the callback selects. The context pointer carries the
// callback's data, because a plain function pointer cannot hold captures.
void FrameBufferGLES::DeleteCachedIf(bool (*match)(const FramebufferKeyGLES&, const void*), const void* context)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const uint32_t target = gles.framebufferTarget != 0 ? gles.framebufferTarget : GL_FRAMEBUFFER;
    const FramebufferHandle remembered = m_Api.GetFramebufferBinding(0);
    bool deletedRemembered = false;
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        // Name 0 is the window system's framebuffer, which cannot be deleted, so its entry stays
        // even if the callback matches.
        if (!match(it->first, context) || it->second.name == 0)
        {
            ++it;
            continue;
        }
        FramebufferHandle handle = it->second;
        m_Api.BindFramebuffer(0, handle);
        // Attachments are taken off before deletion. Name 0 removes whatever image sits at the
        // point, so the texture call also serves colours attached as renderbuffers.
        for (uint32_t i = 0; i < it->first.colorCount; ++i)
            m_Api.gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (it->first.hasDepth)
        {
            m_Api.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        deletedRemembered |= handle == remembered;
        m_Api.DeleteFramebuffer(handle, m_DefaultHandle);
        // erase returns the next entry, and the loop header has no increment of its own, so no
        // entry is skipped after a deletion.
        it = m_Cache.erase(it);
    }
    // The earlier binding is restored unless it was among the deleted framebuffers, because its
    // name is no longer valid then.
    if (!deletedRemembered)
        m_Api.BindFramebuffer(0, remembered);
}

// Removes every use of a surface before its GL objects go away. It needs the surface's ids intact,
// so call it before the texture or renderbuffers are deleted and their ids reset.
void FrameBufferGLES::ReleaseSurface(RenderSurfaceGLES& surface, ContextManagerGLES& contexts)
{
    if (m_ScratchHandle.name != 0xFFFFFFFFu)
    {
        m_Api.DeleteFramebuffer(m_ScratchHandle, m_DefaultHandle);
        m_ScratchHandle = {0xFFFFFFFFu, kNoNativeContext};
    }
    contexts.ForgetSurfaceInOtherContexts(surface);
    m_Device.ForgetMipmapGeneration(surface.textureID);
    DeleteCachedIf([](const FramebufferKeyGLES& key, const void* s)
                   { return key.References(*static_cast<const RenderSurfaceGLES*>(s)); },
                   &surface);
    // The deletion may have changed the binding, so the handle is read back before the cases below
    // decide what becomes current.
    m_CurrentHandle = m_Api.GetFramebufferBinding(0);
    m_PendingValid = !SetupReferences(m_Pending, &surface);
    m_CurrentValid = !SetupReferences(m_Current, &surface);
    if (!m_PendingValid)
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    // If the current setup is lost, a valid pending one takes its place. If both are lost, the
    // back buffer is bound at once, since no usable target is left.
    if (!m_CurrentValid)
    {
        if (m_PendingValid)
        {
            m_Current = m_Pending;
            m_CurrentHandle = m_PendingHandle;
            m_CurrentValid = true;
        }
        else
        {
            BindBackBuffer();
            m_CurrentValid = m_PendingValid = true;
        }
    }
    else if (!m_PendingValid)
    {
        // The current target is still usable here, so the back buffer is queued as pending and the
        // binding is left as it is.
        m_Pending = m_Default;
        m_PendingHandle = m_DefaultHandle;
        m_PendingValid = true;
        m_PendingNotApplied = true;
    }
}

// Variant without any GL call, usable while this object's context is not current. Framebuffer
// objects are not shared between contexts, so deleting them waits for RunDeferredDeletions, and
// the ids are copied because the surface may be gone by then.
void FrameBufferGLES::ForgetSurface(const RenderSurfaceGLES& surface)
{
    RemoveFromSetup(m_Current, &surface);
    RemoveFromSetup(m_Pending, &surface);
    // A setup without colour and depth becomes invalid. SetRenderTargets then skips its store
    // actions, and Reinitialize replaces it with the default setup.
    m_CurrentValid = m_Current.colorCount > 0 || m_Current.depth != nullptr;
    m_PendingValid = m_Pending.colorCount > 0 || m_Pending.depth != nullptr;
    if (surface.textureID != 0)
        m_DeferredTextures.push_back(surface.textureID);
    if (surface.renderbuffer != 0)
        m_DeferredRenderbuffers.push_back(surface.renderbuffer);
    if (surface.stencilRenderbuffer != 0)
        m_DeferredRenderbuffers.push_back(surface.stencilRenderbuffer);
}

// Deletes the framebuffers that still use ids queued by ForgetSurface. It makes GL calls, so the
// context these framebuffers belong to has to be current.
void FrameBufferGLES::RunDeferredDeletions()
{
    for (uint32_t texture : m_DeferredTextures)
    {
        DeleteCachedIf(
            [](const FramebufferKeyGLES& key, const void* t)
            {
                const uint32_t id = *static_cast<const uint32_t*>(t);
                // Searches the used colour slots alone. The queued ids are non-zero, so empty
                // slots holding 0 cannot match by accident.
                return std::find(key.colorTextures, key.colorTextures + key.colorCount, id) !=
                           key.colorTextures + key.colorCount ||
                       (key.hasDepth && key.depthTexture == id);
            },
            &texture);
    }
    for (uint32_t renderbuffer : m_DeferredRenderbuffers)
    {
        DeleteCachedIf(
            [](const FramebufferKeyGLES& key, const void* r)
            {
                const uint32_t name = *static_cast<const uint32_t*>(r);
                return std::find(key.colorRenderbuffers, key.colorRenderbuffers + key.colorCount, name) !=
                           key.colorRenderbuffers + key.colorCount ||
                       (key.hasDepth && (key.depthRenderbuffer == name || key.stencilRenderbuffer == name));
            },
            &renderbuffer);
    }
    m_DeferredRenderbuffers = std::vector<uint32_t>();
    m_DeferredTextures.clear();
}
