/*
 * Moves a provider's texture through three stages: a request is queued under a fresh id, the next
 * sync configures a RenderTexture for it, and the creation that follows pulls native storage
 * through the shim. Two process-wide lists link these stages: native pointers waiting for a
 * surface, and surfaces that took one. A surface is matched to its pointer only by position, so
 * order matters throughout. DestroyAllTextures has to run before the manager goes, because the
 * destructor only unregisters the callback.
 */
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"

#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>

namespace
{
// Kept out of scenes, saves and unloads.
constexpr uint32_t kXRTextureHideFlags = 61;
// The shim entries of the two eye-surface operations.
constexpr int32_t kCreateEyeTextureResourcesEntry = 8;
constexpr int32_t kDestroyEyeTextureResourcesEntry = 9;
constexpr uint32_t kDepthOnlyPlaceholderFormat = 142;

std::atomic<uint32_t> s_LastTextureId{0};

// Formats without a case, among them kXRColorRGBA32, take the default pair, and RGB565 ignores
// sRGB. For example, kXRColorBGRA32 gives 57 with kXRTextureSRGB set and 59 without.
uint32_t ColorFormatOf(int32_t requestFormat, bool sRGB)
{
    switch (requestFormat)
    {
    case kXRColorBGRA32:
        return sRGB ? 57u : 59u;
    case kXRColorRGB565:
        return 69u;
    default:
        return sRGB ? 4u : 8u;
    }
}

bool IsGLESRenderer()
{
    if (!HasGfxDevice())
        return false;
    const int32_t renderer = GetGfxDevice().GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// Surfaces whose storage a provider supplied: theirs to free, so destruction must not delete it.
dynamic_array<RenderSurfaceBase*>& ProviderSurfaces()
{
    static dynamic_array<RenderSurfaceBase*> s_Surfaces(kMemVR);
    return s_Surfaces;
}

// Shim entry 8: the oldest pending native texture becomes the storage of the surface being made. On OpenGL ES the
// slot is the back end's texture record, whose first word is the GL name, and the surface is marked so that its
// destruction comes back here.
intptr_t DispensePendingNativeTexture(void*, void*, RenderSurfaceBase* surface, bool*, void* nativeResourceSlot)
{
    dynamic_array<void*>& pending = XRTextureManager::PendingNativeTextures();
    void* native = nullptr;
    if (!pending.empty())
    {
        native = pending.back();
        pending.pop_back();
    }
    PrintConsole("%s %p\n", "IVRDeviceCallback_CreateEyeTextureResources", native);
    if (native != nullptr && nativeResourceSlot != nullptr)
    {
        // A GL provider passes its texture name in the pointer field, so a colorNative of 7 writes
        // 7 into the first 32-bit word; other back ends get the whole pointer.
        if (IsGLESRenderer())
        {
            *static_cast<uint32_t*>(nativeResourceSlot) = uint32_t(reinterpret_cast<uintptr_t>(native));
            if (surface != nullptr)
                surface->flags |= kSurfaceVRDeviceStorage;
        }
        else
            *static_cast<void**>(nativeResourceSlot) = native;
        // Remembered so that ReleaseProviderSurface can tell this surface from those the engine
        // allocated.
        if (surface != nullptr)
            ProviderSurfaces().push_back(surface);
    }
    return native != nullptr ? 1 : 0;
}

// Shim entry 9: true for a surface whose storage came from a provider, which frees it itself. Any other surface
// that reaches here (the back end's flag is shared with other uses) keeps the back end's own deletion.
bool ReleaseProviderSurface(void*, void*, RenderSurfaceBase* surface)
{
    dynamic_array<RenderSurfaceBase*>& surfaces = ProviderSurfaces();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (surfaces[i] == surface)
        {
            // Forgotten at once, so a later surface allocated at the same address is not taken for
            // a provider's.
            surfaces.erase(surfaces.begin() + i);
            return true;
        }
    return false;
}

void ProcessRequestsAtSync(const void* manager)
{
    static_cast<XRTextureManager*>(const_cast<void*>(manager))->ProcessRequests();
}

void WaitForDevice()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.WaitOnCPUFence(device.InsertCPUFence());
}

// Needs a quality level of at least 2 samples, a tier rendering path other than 2 or 3, and the
// matching capability, as array textures have their own. With antiAliasing 4 and path 1, a request
// with arrayLength 2 depends on hasMultiSampleTextureArray alone.
bool MultisampleAllowed(bool array)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().antiAliasing < 2)
        return false;
    if (const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings())
        if (tier->renderingPath == 2 || tier->renderingPath == 3)
            return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    return array ? caps.hasMultiSampleTextureArray : caps.hasMultiSample;
}
} // namespace

XRTextureManager::XRTextureManager() : m_Textures(kMemVR) {}

// Removes the callback, which would otherwise keep a dangling manager pointer. GetIfExists may
// give null, and then there is nothing to unregister from.
XRTextureManager::~XRTextureManager()
{
    if (m_Attached)
        if (XRModuleCallbacks* callbacks = XRModuleCallbacks::GetIfExists())
            callbacks->renderThreadSync.Unregister(&ProcessRequestsAtSync, this);
}

dynamic_array<void*>& XRTextureManager::PendingNativeTextures()
{
    static dynamic_array<void*> s_Pending(kMemVR);
    return s_Pending;
}

int32_t XRTextureManager::RequestCreateTexture(const XRTextureRequest& request, uint32_t& id)
{
    PrintConsole("%s\n", "RequestCreateTexture");
    // Space is reserved before anything else, so a refused request uses up no id, leaves the
    // caller's id untouched and does not attach.
    uint32_t* message = m_CreateQueue.ReserveSpaceForData(sizeof(QueuedRequest));
    if (message == nullptr)
    {
        ErrorString("XR display texture request refused: too many requests before the next frame");
        return kXRFailure;
    }
    Attach();
    QueuedRequest queued = {};
    queued.id = s_LastTextureId.fetch_add(1) + 1;
    queued.request = request;
    m_CreateQueue.CommitWrite(message, &queued, 0, sizeof(queued));
    id = queued.id;
    return kXRSuccess;
}

int32_t XRTextureManager::RequestDestroyTexture(uint32_t id)
{
    PrintConsole("%s\n", "RequestDestroyTexture");
    uint32_t* message = m_DestroyQueue.ReserveSpaceForData(sizeof(id));
    if (message == nullptr)
    {
        ErrorString("XR display texture destruction refused: too many requests before the next frame");
        return kXRFailure;
    }
    // Attaching matters for destruction too: the shim must answer entry 9 while the texture's
    // surfaces go, or the provider's storage would not be recognised.
    Attach();
    m_DestroyQueue.CommitWrite(message, &id, 0, sizeof(id));
    return kXRSuccess;
}

// Null for an unknown id, and also for a requested one until a sync has processed it. The pointer
// leads into the map, so it must not be kept across ProcessRequests or DestroyAllTextures.
const XRTextureEntry* XRTextureManager::FindEntry(uint32_t id) const
{
    auto found = m_Textures.find(id);
    return found != m_Textures.end() ? &found->second : nullptr;
}

RenderTexture* XRTextureManager::FindTexture(uint32_t id) const
{
    const XRTextureEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

// Only sets the entries; ProcessRequests calls the shim's Update before it creates anything.
void XRTextureManager::Attach()
{
    if (m_Attached)
        return;
    IVRDeviceShim& shim = GetIVRDeviceShim();
    shim.SetEntry(kCreateEyeTextureResourcesEntry, MakeVRDeviceShimEntry<10>(&DispensePendingNativeTexture, this));
    shim.SetEntry(kDestroyEyeTextureResourcesEntry, MakeVRDeviceShimEntry<11>(&ReleaseProviderSurface, this));
    XRModuleCallbacks::Get().renderThreadSync.Register(&ProcessRequestsAtSync, this);
    m_Attached = true;
}

void XRTextureManager::Detach()
{
    if (!m_Attached)
        return;
    m_Attached = false;
    XRModuleCallbacks::Get().renderThreadSync.Unregister(&ProcessRequestsAtSync, this);
    IVRDeviceShim& shim = GetIVRDeviceShim();
    shim.ResetEntry(kDestroyEyeTextureResourcesEntry);
    shim.ResetEntry(kCreateEyeTextureResourcesEntry);
    shim.Update();
}

void XRTextureManager::ProcessRequests()
{
    // Detaching needs a sync with both rings empty, so the manager stays attached through the one
    // that does the work and lets go at the next idle one.
    if (m_Attached && m_CreateQueue.GetNextMessageSize() == 0 && m_DestroyQueue.GetNextMessageSize() == 0)
    {
        Detach();
        return;
    }
    // The back end asks the shim for provider storage while the textures are created below.
    GetIVRDeviceShim().Update();
    dynamic_array<uint32_t> batch(kMemTempAlloc);
    QueuedRequest queued;
    // The size test guards the copy into queued: a message of another length ends the loop instead
    // of being read.
    while (m_CreateQueue.GetNextMessageSize() == sizeof(queued) && m_CreateQueue.ReadNextMessage(&queued))
    {
        SetupRenderTextureFromXRRequest(queued, m_Textures[queued.id]);
        batch.push_back(queued.id);
    }
    // Runs in the order of the setup loop, which is the order the native pointers were queued in;
    // another order would give textures each other's storage.
    for (uint32_t id : batch)
    {
        XRTextureEntry& entry = m_Textures[id];
        PrintConsole("%s", "RenderTexture->Create\n");
        entry.texture->CreateWithSurfaces(entry.colorShare, entry.depthShare, 0);
    }
    for (uint32_t id : batch)
    {
        XRTextureEntry& entry = m_Textures[id];
        XRTextureRequest& request = entry.request;
        // Only null pointers are filled in. A reference request keeps its id, because colorNative
        // shares a union with colorTextureId and a non-zero id makes it non-null.
        if (request.colorFormat != kXRColorNone && request.colorNative == nullptr)
            request.colorNative = entry.texture->GetNativeTexturePtr();
        if (request.depthFormat != kXRDepthNone && request.depthNative == nullptr && HasGfxDevice())
            request.depthNative = GetGfxDevice().GetNativeTexturePointer(entry.texture->GetSecondaryTextureID());
    }
    // Destruction comes last, so a texture requested and destroyed before the same sync is first
    // created and then removed. An unknown or repeated id is skipped.
    uint32_t id = 0;
    while (m_DestroyQueue.GetNextMessageSize() == sizeof(id) && m_DestroyQueue.ReadNextMessage(&id))
    {
        auto found = m_Textures.find(id);
        if (found == m_Textures.end())
            continue;
        if (found->second.texture != nullptr)
            DestroyObjectHighLevel(found->second.texture);
        m_Textures.erase(found);
    }
}

void XRTextureManager::SetupRenderTextureFromXRRequest(const QueuedRequest& queued, XRTextureEntry& entry)
{
    const XRTextureRequest& request = queued.request;
    // An id set up twice (never handed out twice, but the ring is outside input) replaces the older texture.
    if (entry.texture != nullptr)
        DestroyObjectHighLevel(entry.texture);
    entry = XRTextureEntry();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    entry.texture = texture;
    entry.request = request;
    texture->SetStoredColorSpaceNoDirty(0);
    texture->SetHideFlags(kXRTextureHideFlags);
    texture->SetWidth(int32_t(request.width));
    texture->SetHeight(int32_t(request.height));
    // MultisampleAllowed returns true only with quality settings present, so the pointer needs no
    // second null test.
    if ((request.flags & kXRTextureMultisample) != 0 && MultisampleAllowed(request.arrayLength != 0))
        texture->SetAntiAliasing(GetQualitySettingsPtr()->GetCurrent().antiAliasing);
    texture->SetAutoGenerateMips(false);
    texture->SetEyeTexture(true);
    texture->SetVRUsage(1);
    // An arrayLength of 2 gives a two-slice array with VR usage 2; 0 keeps the 2D texture and the
    // usage 1 set above.
    if (request.arrayLength != 0)
    {
        texture->SetDimension(kTexDim2DArray);
        texture->SetVolumeDepth(int32_t(request.arrayLength));
        texture->SetVRUsage(2);
    }
    RenderTextureDesc desc = texture->GetRenderTextureDesc();
    desc.flags &= ~uint32_t(kRenderTextureAllowVerticalFlip);
    texture->SetRenderTextureDesc(desc);

    if (request.colorFormat == kXRColorReference)
    {
        // An unknown id leaves colorShare null. For a known one the whole descriptor is replaced,
        // so the request's own depth format has to be set afterwards to survive.
        const XRTextureEntry* shared = FindEntry(request.colorTextureId);
        if (shared != nullptr && shared->texture != nullptr)
        {
            texture->SetRenderTextureDesc(shared->texture->GetRenderTextureDesc());
            entry.colorShare = shared->texture->GetColorSurface();
        }
    }
    else if (request.colorFormat != kXRColorNone)
        texture->SetColorFormat(ColorFormatOf(request.colorFormat, (request.flags & kXRTextureSRGB) != 0));
    if (request.depthFormat == kXRDepthReference)
    {
        const XRTextureEntry* shared = FindEntry(request.depthTextureId);
        if (shared != nullptr && shared->texture != nullptr)
        {
            texture->SetRenderTextureDesc(shared->texture->GetRenderTextureDesc());
            entry.depthShare = shared->texture->GetDepthSurface();
        }
    }
    else
    {
        if (request.colorFormat == kXRColorNone)
            texture->SetColorFormat(kDepthOnlyPlaceholderFormat);
        texture->SetDepthFormat(request.depthFormat == kXRDepth24Stencil ? 2
                                : request.depthFormat == kXRDepth16      ? 1
                                                                         : 0);
    }

    // For a reference the union holds a texture id, not a pointer, so a non-null colorNative alone
    // does not prove provider storage.
    entry.colorFromProvider = request.colorNative != nullptr && request.colorFormat != kXRColorReference &&
                              request.colorFormat != kXRColorNone;
    // OpenGL ES cannot render into a depth texture another party made: the engine allocates the depth buffer.
    entry.depthFromProvider = request.depthNative != nullptr && request.depthFormat != kXRDepthReference &&
                              request.depthFormat != kXRDepthNone && !IsGLESRenderer();
    // Inserting at the front and popping from the back makes a queue, with colour ahead of depth.
    // Texture 1 with colour A and depth B, then texture 2 with colour C, leaves C, B, A in the
    // list, and surfaces receive A, B, C.
    dynamic_array<void*>& pending = PendingNativeTextures();
    if (entry.colorFromProvider)
        pending.insert(pending.begin(), request.colorNative);
    if (entry.depthFromProvider)
        pending.insert(pending.begin(), request.depthNative);
    // The flags must match the pointers just queued: each flagged surface takes one, so one too
    // many or too few shifts the storage of later surfaces.
    texture->SetAllocateWithVRDevice(entry.colorFromProvider, entry.depthFromProvider);
    PrintConsole("%s (id: %d col: %p d: %p)\n", "SetupRenderTextureFromXRRequest", int32_t(queued.id),
                 request.colorNative, request.depthNative);
    char name[32];
    std::snprintf(name, sizeof(name), "XR Texture [%d]", int32_t(queued.id));
    texture->SetName(name);
}

// Waits first so that no queued device work still uses the textures, and again before Detach so
// that the shim answers until the last surface is released.
void XRTextureManager::DestroyAllTextures()
{
    WaitForDevice();
    QueuedRequest queued;
    while (m_CreateQueue.GetNextMessageSize() != 0 && m_CreateQueue.ReadNextMessage(&queued))
    {
    }
    uint32_t id = 0;
    while (m_DestroyQueue.GetNextMessageSize() != 0 && m_DestroyQueue.ReadNextMessage(&id))
    {
    }
    for (const auto& entry : m_Textures)
        RequestDestroyTexture(entry.first);
    GetIVRDeviceShim().Update();
    ProcessRequests();
    // Textures the ring could not take in one go.
    for (auto& entry : m_Textures)
        if (entry.second.texture != nullptr)
            DestroyObjectHighLevel(entry.second.texture);
    m_Textures.clear();
    WaitForDevice();
    Detach();
}
