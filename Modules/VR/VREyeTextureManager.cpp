/*
 * Creates the textures the eyes are rendered into, chooses the set for the current frame and moves
 * its image to the headset and the game window. Device sets are used in rotation; when the device
 * cannot take the requested layout or scale directly, one engine set is rendered instead and
 * copied into the frame's device set. Configure and the device description must be in place before
 * CreateEyeTextures, and SetActiveFrame must follow it, since the copying, resolving and mirroring
 * work on the set it selects. Layouts are bit flags on the way in, but a set records a single one.
 */
#include "Modules/VR/VREyeTextureManager.h"

#include "Modules/VR/VRDrawingHelpers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Plug-in depth codes and the depth formats they stand for.
const struct
{
    int32_t code;
    int32_t depthFormat;
} kDepthFormatMap[] = {
    {0, kDepthFormat24Stencil},
    {1, kDepthFormat24Stencil},
    {2, kDepthFormat16},
    {3, kDepthFormatNone},
};

constexpr uint32_t kHideInternal = 61;
} // namespace

int32_t VRRoundEyeSize(float value)
{
    // Rounds to the nearest whole number: 1511.4 gives 1511 and 1511.6 gives 1512. The cast
    // truncates towards zero, so a negative sum is first lowered by almost one: -1.6 becomes -1.1,
    // then about -2.1, then -2.
    float v = value + 0.5f;
    if (v < 0.0f)
        v -= 0.99999994f;
    return int32_t(v);
}

VREyeTextureManager::VREyeTextureManager() : m_DeviceSets(MemLabelId(kMemVR)) {}

VREyeTextureManager::~VREyeTextureManager()
{
    VRDistortion::ReleaseDistortionResources(m_Distortion);
    DestroyEyeTextures();
}

void VREyeTextureManager::Configure(int32_t requestedLayout, bool sRGB, int32_t antiAliasing)
{
    // Only records the settings; textures that already exist keep their layout and sample count
    // until they are created again. Sample counts below 2, including 0 and negative ones, become
    // 1.
    m_RequestedLayout = requestedLayout;
    m_SRGB = sRGB;
    m_AntiAliasing = antiAliasing < 2 ? 1 : antiAliasing;
}

int32_t VREyeTextureManager::GetEffectiveLayout() const
{
    const int32_t supported = int32_t(m_Desc.supportedLayouts);
    if (supported == 0)
        return 0;
    // The order is a preference: what was requested if the device has it, then separate textures,
    // then whatever the device offers. The last case may return several bits, from which
    // CreateTextureSet takes the first it knows. Zero means that no layout is available.
    if ((m_RequestedLayout & supported) != 0)
        return m_RequestedLayout & supported;
    if ((supported & kVRLayoutSeparate) != 0)
        return kVRLayoutSeparate;
    return supported;
}

int32_t VREyeTextureManager::ScaledEyeWidth() const
{
    return VRRoundEyeSize(float(m_Desc.eyeWidth) * m_RenderScale);
}

int32_t VREyeTextureManager::ScaledEyeHeight() const
{
    return VRRoundEyeSize(float(m_Desc.eyeHeight) * m_RenderScale);
}

bool VREyeTextureManager::CreateEyeTextures(bool submitDepth, bool shareDepth, float renderScale)
{
    // ScaledEyeWidth and ScaledEyeHeight read this member, so it must be set before a texture is
    // made. The limits keep a scale of 0 from asking for empty textures.
    m_RenderScale = std::min(std::max(renderScale, 0.01f), 10.0f);
    for (int eye = 0; eye < 2; ++eye)
    {
        // These point at surfaces of textures from an earlier creation; left in place, they would
        // be handed to the new textures.
        m_SharedColor[eye] = nullptr;
        m_SharedDepth[eye] = nullptr;
    }
    const int32_t effective = GetEffectiveLayout();
    // Applies to the device sets only. The engine set follows m_SRGB alone, so the two can differ
    // in colour space handling.
    const bool deviceReadWrite = (m_Desc.flags & kVREyeDeviceNotSRGB) == 0 && m_SRGB;
    // A device whose textures keep their size cannot take a scaled image directly.
    const bool direct = effective == m_RequestedLayout && (m_Desc.flags & kVREyeNeverDirect) == 0 &&
                        (std::fabs(m_RenderScale - 1.0f) <= 1e-6f || (m_Desc.flags & kVREyeDeviceFixedSize) == 0);
    bool ok;
    if (direct)
        ok = CreateTextureSets(effective, m_AntiAliasing, deviceReadWrite, submitDepth, shareDepth);
    else
    {
        // Must be set before the device sets are created, because CreateEyeTexture reads it to
        // decide whether they need depth. The device sets then get one sample, as they only
        // receive copies, and the engine set takes the configured anti-aliasing. For example,
        // scale 0.7 on a fixed-size device renders into a 0.7 engine set and copies up to
        // full-size device textures.
        m_UseEngineSet = true;
        ok = CreateTextureSets(effective, 1, deviceReadWrite, submitDepth, shareDepth);
        if (ok)
            ok = CreateTextureSet(m_RequestedLayout, false, m_AntiAliasing, 0, m_EngineSet, m_SRGB, submitDepth,
                                  shareDepth);
    }
    // Runs after a failed creation too; ClearTexture skips textures that have no surfaces.
    ClearEyeTextures(kGfxClearAll);
    return ok;
}

bool VREyeTextureManager::CreateTextureSets(int32_t layout, int32_t antiAliasing, bool readWrite, bool submitDepth,
                                            bool shareDepth)
{
    m_DeviceSets.resize_initialized(m_Desc.setCount, EyeTextureSet());
    // Stops at the first failure and leaves the sets built so far in place, to be released by
    // DestroyEyeTextures.
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        if (!CreateTextureSet(layout, true, antiAliasing, int32_t(i), m_DeviceSets[i], readWrite, submitDepth,
                              shareDepth))
            return false;
    return true;
}

bool VREyeTextureManager::CreateTextureSet(int32_t layout, bool device, int32_t antiAliasing, int32_t setIndex,
                                           EyeTextureSet& set, bool readWrite, bool submitDepth, bool shareDepth)
{
    int32_t width = ScaledEyeWidth();
    int32_t height = ScaledEyeHeight();
    // A fixed-size device ignores the render scale, so only its own textures return to the
    // unscaled size; the engine set keeps the scaled one.
    if (device && (m_Desc.flags & kVREyeDeviceFixedSize) != 0)
    {
        width = VRRoundEyeSize(float(m_Desc.eyeWidth));
        height = VRRoundEyeSize(float(m_Desc.eyeHeight));
    }
    const char* prefix = device ? "Device" : "Zorva";
    char name[96];
    // The bits are tested in a fixed order, so a mask with several bits resolves to separate
    // textures first, then double-wide, then an array. set.layout stores just the winning bit,
    // which the later switch in PlaceOfEye depends on.
    if ((layout & kVRLayoutSeparate) != 0)
    {
        set.layout = kVRLayoutSeparate;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            std::snprintf(name, sizeof(name), "RT%sEyeTexture%s%d", prefix, eye == 0 ? "Left" : "Right", setIndex);
            if (!CreateEyeTexture(set.texture[eye], device, 1, width, height, antiAliasing, readWrite, false, eye, name,
                                  submitDepth, shareDepth))
                return false;
        }
        return true;
    }
    if ((layout & kVRLayoutDoubleWide) != 0)
    {
        set.layout = kVRLayoutDoubleWide;
        std::snprintf(name, sizeof(name), "RT%sEyeTextureDoubleWide%d", prefix, setIndex);
        // Both eyes live in texture[0], made as eye 0, and texture[1] stays null. An eye of
        // 1500x1600 gives one texture of 3000x1600.
        return CreateEyeTexture(set.texture[0], device, 2, width * 2, height, antiAliasing, readWrite, false, 0, name,
                                submitDepth, shareDepth);
    }
    if ((layout & kVRLayoutTextureArray) != 0)
    {
        set.layout = kVRLayoutTextureArray;
        std::snprintf(name, sizeof(name), "RT%sEyeTextureArray%d", prefix, setIndex);
        return CreateEyeTexture(set.texture[0], device, 2, width, height, antiAliasing, readWrite, true, 0, name,
                                submitDepth, shareDepth);
    }
    // No known layout bit is not an error: the set stays without textures, and layout 0 makes the
    // blit and mirror functions return early.
    set.layout = 0;
    return true;
}

bool VREyeTextureManager::CreateEyeTexture(RenderTexture*& slot, bool device, int32_t vrUsage, int32_t width,
                                           int32_t height, int32_t antiAliasing, bool readWrite, bool array,
                                           int32_t eye, const char* name, bool submitDepth, bool shareDepth)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    if (texture == nullptr)
        return false;
    RenderTextureDesc desc = texture->GetRenderTextureDesc();
    desc.width = width;
    desc.height = height;
    desc.colorFormat = RenderTextureFormatToGraphicsFormat(m_Desc.colorFormat, readWrite);
    // Device textures filled by a copy from the engine set carry depth only when the device takes it.
    desc.depthFormat = device && m_UseEngineSet && !submitDepth ? kDepthFormatNone : GetDepthFormat();
    desc.antiAliasing = antiAliasing;
    desc.vrUsage = vrUsage;
    desc.flags |= kRenderTextureEyeTexture;
    desc.flags &= ~(uint32_t(kRenderTextureAllowVerticalFlip) | kRenderTextureMipMap | kRenderTextureGenerateMips);
    if (array)
    {
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
    texture->SetRenderTextureDesc(desc);
    texture->SetHideFlags(kHideInternal);
    texture->SetAllocateWithVRDevice(device, device && submitDepth);
    texture->SetName(name);
    // The slot keeps the texture even when creation fails: DestroyEyeTextures releases it.
    slot = texture;
    // A size of 0 marks a texture the device cannot hold, so creation is refused before any
    // surface is allocated.
    if (GetEyeTextureMemorySize(*texture, m_RenderScale) == 0)
        return false;
    if (!device)
        return texture->Create();
    // The shared surfaces are null for the first texture of an eye, which then makes its own;
    // later sets are given the ones remembered below.
    if (!texture->CreateWithSurfaces(m_SharedColor[eye], m_SharedDepth[eye], 0))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool implicitResolve = array ? caps.hasMultiviewMultiSampleAutoResolve : caps.hasMultiSampleAutoResolve;
    // Without an implicit resolve every set's texture of an eye renders into one multisampled surface.
    if (!implicitResolve && antiAliasing >= 2 && m_SharedColor[eye] == nullptr)
        m_SharedColor[eye] = texture->GetColorSurface();
    // Depth is shared whenever the caller asks, whatever the sample count. The first texture of an
    // eye supplies the surface for the sets that follow.
    if (shareDepth && m_SharedDepth[eye] == nullptr)
        m_SharedDepth[eye] = texture->GetDepthSurface();
    return true;
}

size_t VREyeTextureManager::GetEyeTextureMemorySize(const RenderTexture& texture, float scale) const
{
    const int32_t width = int32_t(float(m_Desc.eyeWidth) * scale);
    const int32_t height = int32_t(float(m_Desc.eyeHeight) * scale);
    RenderTextureDesc desc = texture.GetRenderTextureDesc();
    desc.width = width;
    desc.height = height;
    desc.colorFormat = texture.GetCreationColorFormat();
    const size_t bytes = RenderTexture::ComputeRenderTextureMemorySize(desc);
    if (bytes == 0)
        return 0;
    const int32_t limit = GetGraphicsCaps().maxRenderTextureSize;
    // An eye 2000 wide at scale 10 needs 20000 pixels; with a limit of 16384 the result is 0,
    // which callers treat as a failure and not as an empty texture.
    if (limit < width || limit < height)
        return 0;
    // The computed size is for one sample, so it is multiplied by the sample count, taken as at
    // least 1.
    return bytes * size_t(std::max(texture.GetAntiAliasing(), 1));
}

bool VREyeTextureManager::DestroySet(EyeTextureSet& set)
{
    bool destroyed = false;
    for (int eye = 0; eye < 2; ++eye)
    {
        if (set.texture[eye] != nullptr)
        {
            DeleteObjectAndUnregister(set.texture[eye]);
            set.texture[eye] = nullptr;
            destroyed = true;
        }
        // The set does not own these surfaces, which RegisterDeviceSurface only recorded, so they
        // are forgotten and not destroyed.
        set.colorSurface[eye] = nullptr;
        set.depthSurface[eye] = nullptr;
    }
    return destroyed;
}

bool VREyeTextureManager::DestroyEyeTextures()
{
    bool destroyed = false;
    if (m_UseEngineSet)
        destroyed = DestroySet(m_EngineSet);
    // DestroySet stands on the left of the || on purpose: the other way round, the first success
    // would short-circuit the calls for the remaining sets and leave their textures alive.
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        destroyed = DestroySet(m_DeviceSets[i]) || destroyed;
    // Both point at sets whose textures are now gone. Until the next SetActiveFrame the getters
    // return null and the blits do nothing.
    m_Current = nullptr;
    m_DeviceTarget = nullptr;
    return destroyed;
}

void VREyeTextureManager::SetActiveFrame(uint32_t frameIndex)
{
    if (m_DeviceSets.empty())
        return;
    // Sets are used in rotation: with three sets, frame 7 uses set 1. The pointers taken below
    // refer to elements of m_DeviceSets, so this must be called again after the array is resized.
    EyeTextureSet& frameSet = m_DeviceSets[frameIndex % uint32_t(m_DeviceSets.size())];
    if (m_UseEngineSet)
    {
        // Rendering goes to the engine set in each frame, while the device set changes and is only
        // the copy's destination. On the direct path m_DeviceTarget is not assigned, as the
        // current set is already the device's.
        m_Current = &m_EngineSet;
        m_DeviceTarget = &frameSet;
    }
    else
        m_Current = &frameSet;
}

static RenderTexture* TextureOfEye(const EyeTextureSet& set, int32_t layout, int32_t eye)
{
    // In the shared layouts the eye index does not matter, because one texture holds both. With
    // separate textures an index other than 0 or 1 gives null.
    if ((layout & (kVRLayoutDoubleWide | kVRLayoutTextureArray)) != 0)
        return set.texture[0];
    return eye == 0 || eye == 1 ? set.texture[eye] : nullptr;
}

RenderTexture* VREyeTextureManager::GetEyeTexture(int32_t eye) const
{
    return m_Current != nullptr ? TextureOfEye(*m_Current, m_Current->layout, eye) : nullptr;
}

RenderTexture* VREyeTextureManager::GetDeviceEyeTexture(int32_t eye) const
{
    return m_DeviceTarget != nullptr ? TextureOfEye(*m_DeviceTarget, GetEffectiveLayout(), eye) : nullptr;
}

int32_t VREyeTextureManager::GetDepthFormat() const
{
    // Codes 0 and 1 both give 24-bit depth with stencil. An unknown code is reported on each call
    // and then treated the same way, so callers always get a usable format.
    for (const auto& entry : kDepthFormatMap)
        if (uint32_t(entry.code) == m_Desc.depthFormatCode)
            return entry.depthFormat;
    ErrorString("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.");
    return kDepthFormat24Stencil;
}

RenderTextureDesc VREyeTextureManager::MakeEyeTextureDesc(int32_t width, int32_t height, uint32_t graphicsFormat,
                                                          int32_t depthFormat, int32_t layout) const
{
    RenderTextureDesc desc;
    // A negative size is a divisor of the scaled eye size: with a scaled width of 1512, -1 gives
    // 1512 and -2 gives 756. Zero and positive values are taken as they are.
    desc.width = width < 0 ? ScaledEyeWidth() / -width : width;
    desc.height = height < 0 ? ScaledEyeHeight() / -height : height;
    if ((layout & kVRLayoutTextureArray) != 0)
    {
        desc.vrUsage = 2;
        desc.volumeDepth = 2;
        desc.dimension = kTexDim2DArray;
    }
    else if ((layout & kVRLayoutDoubleWide) != 0)
    {
        desc.vrUsage = 2;
        // Doubled after the divisor is applied, so callers pass the width of one eye in this
        // layout too.
        desc.width *= 2;
    }
    else if ((layout & kVRLayoutSeparate) != 0)
        desc.vrUsage = 1;
    desc.flags = m_SRGB ? 12u : 8u;
    if (IsScriptableRenderPipelineActive())
        desc.flags |= 0x80u;
    desc.colorFormat = graphicsFormat;
    desc.depthFormat = depthFormat;
    return desc;
}

RenderTextureDesc VREyeTextureManager::GetDefaultEyeTextureDesc() const
{
    const uint32_t format =
        RenderTextureFormatToGraphicsFormatReadWrite(m_Desc.colorFormat, m_SRGB ? kRTReadWriteSRGB : kRTReadWriteLinear);
    // Describes the layout the engine renders in, not the device's, so it matches the engine set
    // when the two differ. The sizes of -1 ask for the full scaled eye.
    return MakeEyeTextureDesc(-1, -1, format, GetDepthFormat(), m_RequestedLayout);
}

RenderTextureDesc VREyeTextureManager::GetMirrorTextureDesc(int32_t width, int32_t height) const
{
    RenderTextureDesc desc;
    desc.colorFormat =
        RenderTextureFormatToGraphicsFormatReadWrite(m_Desc.colorFormat, m_SRGB ? kRTReadWriteSRGB : kRTReadWriteLinear);
    desc.depthFormat = GetDepthFormat();
    // Zero or less means the default size, two eyes side by side. Unlike in MakeEyeTextureDesc, a
    // negative value is no divisor, and a width that is given is not doubled for the double-wide
    // layout.
    desc.width = width <= 0 ? 2 * ScaledEyeWidth() : width;
    desc.height = height <= 0 ? ScaledEyeHeight() : height;
    switch (m_RequestedLayout)
    {
    case kVRLayoutTextureArray:
        desc.vrUsage = 2;
        desc.volumeDepth = 2;
        desc.dimension = kTexDim2DArray;
        break;
    case kVRLayoutDoubleWide:
        desc.vrUsage = 2;
        break;
    case kVRLayoutSeparate:
        desc.vrUsage = 1;
        break;
    default:
        break;
    }
    desc.flags = m_SRGB ? 0x86u : 0x82u;
    return desc;
}

bool VREyeTextureManager::RegisterDeviceSurface(RenderSurfaceBase* surface, int32_t* eye, int32_t* setIndex,
                                                bool* neverDirect)
{
    if (surface == nullptr)
        return false;
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
    {
        EyeTextureSet& set = m_DeviceSets[i];
        for (int32_t e = 0; e < 2; ++e)
        {
            const RenderTexture* texture = set.texture[e];
            // An ID of 0 is never matched, so a surface without a texture cannot be tied to an eye
            // by accident.
            if (texture == nullptr || surface->textureID == 0)
                continue;
            // The surface belongs to an eye if it carries either of the texture's two IDs. The
            // output arguments are written only on a match; a texture shared by both eyes is
            // reported as eye 0.
            if (texture->GetTextureID() != surface->textureID && texture->GetSecondaryTextureID() != surface->textureID)
                continue;
            if (surface->colorSurface)
                set.colorSurface[e] = surface;
            else
                set.depthSurface[e] = surface;
            *eye = e;
            *setIndex = int32_t(i);
            *neverDirect = (m_Desc.flags & kVREyeNeverDirect) != 0;
            return true;
        }
    }
    return false;
}

bool VREyeTextureManager::FindDeviceSurface(const RenderSurfaceBase* surface, int32_t* eye, int32_t* setIndex) const
{
    // Compares pointers, not texture IDs, so it finds only surfaces that RegisterDeviceSurface has
    // recorded and DestroySet has not yet cleared.
    if (surface == nullptr)
        return false;
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        for (int32_t e = 0; e < 2; ++e)
            if (m_DeviceSets[i].colorSurface[e] == surface || m_DeviceSets[i].depthSurface[e] == surface)
            {
                *eye = e;
                *setIndex = int32_t(i);
                return true;
            }
    return false;
}

static void ClearTexture(RenderTexture* texture, uint32_t clearFlags)
{
    if (texture == nullptr || (texture->GetColorSurface() == nullptr && texture->GetDepthSurface() == nullptr))
        return;
    // An array is bound with slice -1 in place of 0, so that the clear is not confined to the
    // first eye's slice.
    RenderTexture::SetActive(texture, 0, -1, texture->GetDimension() == kTexDim2DArray ? -1 : 0);
    GraphicsHelper::Clear(clearFlags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, GetGlobalPassContext());
}

void VREyeTextureManager::ClearEyeTextures(uint32_t clearFlags)
{
    // Clearing binds one texture after another, so the caller's target is remembered here and
    // bound again at the end.
    RenderTexture* previous = RenderTexture::GetActive(0);
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        for (int eye = 0; eye < 2; ++eye)
            ClearTexture(m_DeviceSets[i].texture[eye], clearFlags);
    if (m_UseEngineSet)
        for (int eye = 0; eye < 2; ++eye)
            ClearTexture(m_EngineSet.texture[eye], clearFlags);
    RenderTexture::SetActive(previous, 0, -1, 0);
}

namespace
{
// Where an eye lies in a set of the layout: its texture, its region (min x, min y, max x, max y) and slice.
struct EyePlace
{
    RenderTexture* texture;
    Vector2f regionMin;
    Vector2f regionMax;
    int32_t slice;
};

EyePlace PlaceOfEye(const EyeTextureSet& set, int32_t eye)
{
    // Lets source and destination have different layouts. For the right eye, a double-wide set
    // gives texture[0] from (0.5, 0) to (1, 1), an array gives the whole of slice 1 and separate
    // textures the whole of texture[1]. An unknown layout gives an empty region.
    switch (set.layout)
    {
    case kVRLayoutSeparate:
        return EyePlace{set.texture[eye], Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), 0};
    case kVRLayoutDoubleWide:
        return EyePlace{set.texture[0], Vector2f(eye == 0 ? 0.0f : 0.5f, 0.0f), Vector2f(eye == 0 ? 0.5f : 1.0f, 1.0f),
                        0};
    case kVRLayoutTextureArray:
        return EyePlace{set.texture[0], Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), eye};
    default:
        return EyePlace{set.texture[0], Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), 0};
    }
}

int32_t BlitMaterialFor(const EyeTextureSet& set)
{
    // Chosen by the set being read, since the material has to sample an array or a plain texture;
    // the destination slice is passed to the blit separately.
    return set.layout == kVRLayoutTextureArray ? ImageFilters::kBlitMaterialTexArraySlice
                                               : ImageFilters::kBlitMaterialCopy;
}
} // namespace

void VREyeTextureManager::BlitToDeviceTextures(bool submitDepth)
{
    if (m_DeviceTarget == nullptr || m_Current == nullptr)
        return;
    // On the direct path the eyes were rendered into the device's textures already, so there is
    // nothing to copy.
    if (m_DeviceTarget->layout == 0 || !m_UseEngineSet)
        return;
    RenderTexture* previous = RenderTexture::GetActive(0);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const EyePlace source = PlaceOfEye(*m_Current, eye);
        const EyePlace destination = PlaceOfEye(*m_DeviceTarget, eye);
        if (source.texture == nullptr || destination.texture == nullptr)
            continue;
        ImageFilters::BlitRect(source.texture, source.regionMin, source.regionMax, destination.texture,
                               destination.regionMin, destination.regionMax, BlitMaterialFor(*m_Current),
                               source.slice, destination.slice);
        // Must agree with the value given to CreateEyeTextures: without it, device textures fed
        // from an engine set were created with no depth to copy into.
        if (submitDepth)
            BlitDepth(source.texture, source.regionMin, source.regionMax, destination.texture,
                      destination.regionMin, destination.regionMax, source.slice, destination.slice);
    }
    RenderTexture::SetActive(previous, 0, -1, 0);
}

void VREyeTextureManager::ResolveIntoEyeTextures(RenderTexture* left, RenderTexture* right)
{
    if (left == nullptr || m_Current == nullptr)
        return;
    RenderTexture::SetActive(left, 0, -1, -1, 1);
    RenderTexture* first = m_Current->texture[0];
    if (first != nullptr && first->GetColorSurface() != nullptr)
        left->ResolveAntiAliasedSurface(*first);
    // When both eyes share one texture, the first resolve has covered them both and a second would
    // repeat it.
    if (right != nullptr && right != left)
    {
        RenderTexture* second = m_Current->layout == kVRLayoutSeparate ? m_Current->texture[1] : m_Current->texture[0];
        if (second != nullptr && second->GetColorSurface() != nullptr)
            right->ResolveAntiAliasedSurface(*second);
    }
}

void VREyeTextureManager::CopyDepthIntoEyeTextures(RenderTexture* left, RenderTexture* right)
{
    // Without eye textures a null destination would be the screen.
    if (left == nullptr || right == nullptr || m_Current == nullptr || m_Current->texture[0] == nullptr)
        return;
    const Vector2f zero(0.0f, 0.0f), one(1.0f, 1.0f);
    RenderTexture* first = m_Current->texture[0];
    // An array carries both eyes in the left argument, so its two slices are copied one by one and
    // the right argument is not read.
    if (left->GetDimension() == kTexDim2DArray)
    {
        BlitDepth(left, zero, one, first, zero, one, 0, 0);
        BlitDepth(left, zero, one, first, zero, one, 1, 1);
        return;
    }
    BlitDepth(left, zero, one, first, zero, one, 0, 0);
    RenderTexture* second = m_Current->layout == kVRLayoutSeparate ? m_Current->texture[1] : first;
    // The same texture for both eyes means a double-wide image, whose whole area the copy above
    // has handled.
    if (right != left && second != nullptr)
        BlitDepth(right, zero, one, second, zero, one, 0, 0);
}

void VREyeTextureManager::MirrorToTarget(int32_t mode, bool fit, const Rectf& leftRect, const Rectf& rightRect,
                                         RenderTexture* target)
{
    if (m_Current == nullptr || m_Current->layout == 0)
        return;
    float targetWidth, targetHeight;
    if (target != nullptr)
    {
        targetWidth = float(target->GetWidth());
        targetHeight = float(target->GetHeight());
    }
    else
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        targetWidth = screen != nullptr ? float(screen->GetWidth()) : 1.0f;
        // Without a screen manager a size of 1x1 keeps the aspect calculation from dividing by
        // zero.
        targetHeight = screen != nullptr ? float(screen->GetHeight()) : 1.0f;
    }
    const bool doubleWide = m_Current->layout == kVRLayoutDoubleWide;
    // The source rectangles address the whole texture, so the width has to cover both eyes when it
    // is double-wide: a rectangle of width 0.5 then measures one eye. The render scale is left out
    // because it affects width and height alike and cancels in the aspect ratio.
    const float eyeWidth = float(m_Desc.eyeWidth) * (doubleWide ? 2.0f : 1.0f);
    const float eyeHeight = float(m_Desc.eyeHeight);
    const int32_t material = BlitMaterialFor(*m_Current);
    const bool array = m_Current->layout == kVRLayoutTextureArray;

    auto blitEye = [&](RenderTexture* texture, int32_t sourceSlice, const Rectf& rect, const float region[4]) {
        if (texture == nullptr)
            return;
        const float source[4] = {rect.x, rect.y, rect.width, rect.height};
        const VREyeBlitRects r = FitEyeRects(eyeWidth, eyeHeight, source, targetWidth, targetHeight, region, fit);
        ImageFilters::BlitRect(texture, r.sourceMin, r.sourceMax, target, r.destinationMin, r.destinationMax, material,
                               sourceSlice, 0);
    };
    if (mode == 3 || mode == 4)
    {
        // Regions are x, y, width and height, so the right one starts at 0.5 and is 0.5 wide.
        // Fitting a 1000x1000 eye into half of a 1920x1080 window gives a ratio of 1 / 0.889 =
        // 1.125, so the region's height shrinks to 0.889, a 960x960 square.
        const float leftRegion[4] = {0.0f, 0.0f, 0.5f, 1.0f};
        const float rightRegion[4] = {0.5f, 0.0f, 0.5f, 1.0f};
        if (doubleWide)
        {
            blitEye(m_Current->texture[0], 0, leftRect, leftRegion);
            blitEye(m_Current->texture[0], 0, rightRect, rightRegion);
        }
        else
        {
            blitEye(m_Current->texture[0], 0, leftRect, leftRegion);
            blitEye(array ? m_Current->texture[0] : m_Current->texture[1], 1, rightRect, rightRegion);
        }
        return;
    }
    if (mode == 5)
    {
        // Always onto the screen: the lenses' view is the game window's.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, GetGlobalPassContext());
        // The screen has been cleared by now, so without a distortion block the mirror shows plain
        // black, not the previous frame.
        if (m_DistortionBlock == nullptr)
            return;
        if (doubleWide)
        {
            // Preparing comes before drawing because it supplies the shader, material and meshes
            // the draw uses.
            VRDistortion::PrepareDoubleWide(m_Distortion, *m_DistortionBlock);
            VRDistortion::DrawDoubleWide(m_Distortion, m_Current->texture[0]);
        }
        else
        {
            VRDistortion::PrepareSeparate(m_Distortion, *m_DistortionBlock);
            VRDistortion::DrawSeparate(m_Distortion, m_Current->texture[0], m_Current->texture[1], nullptr);
        }
        return;
    }
    // One eye: mode 1 the left, any other the right.
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // With a double-wide texture the eye is selected by its rectangle alone, in an array by the
    // slice passed below, and with separate textures by the texture itself.
    RenderTexture* texture = mode == 1 || doubleWide ? m_Current->texture[0]
                                                     : (array ? m_Current->texture[0] : m_Current->texture[1]);
    blitEye(texture, array && mode != 1 ? 1 : 0, mode == 1 ? leftRect : rightRect, whole);
}
