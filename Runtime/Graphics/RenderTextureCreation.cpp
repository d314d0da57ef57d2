// A render texture's surfaces come into being here: the colour format creation uses (with its fallbacks), the
// checks of the descriptor in their fixed order (the first failing one reports), the sample count both the
// colour and the depth format support, which surface carries which texture ID with which device flags, and
// their registration; and they go again at release.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
namespace rendertexture_creation
{
// Device flags of the colour surface.
constexpr uint32_t kColorMipMaps = 0x2;
constexpr uint32_t kColorSRGB = 0x4;
constexpr uint32_t kColorRandomWrite = 0x10;
constexpr uint32_t kColorNoTexture = 0x40;
constexpr uint32_t kColorGenerateMips = 0x80;
constexpr uint32_t kColorDynamicScale = 0x100;
constexpr uint32_t kColorVRUsage = 0x200;
constexpr uint32_t kColorVRDevice = 0x400;
constexpr uint32_t kColorMemoryless = 0x2000;
constexpr uint32_t kColorBindMS = 0x4000;
constexpr uint32_t kColorNoVerticalFlip = 0x8000;

// Device flags of the depth surface.
constexpr uint32_t kDepthShadowMap = 0x8;
constexpr uint32_t kDepthHint = 0x20;
// CreateWithSurfaces looks for this bit, and for its colour twin of the same value, in the flags
// of the surfaces it is given. The value therefore has to match what RenderSurfaceBase holds.
constexpr uint32_t kDepthNoTexture = 0x40;
constexpr uint32_t kDepthDynamicScale = 0x100;
constexpr uint32_t kDepthVRUsage = 0x200;
constexpr uint32_t kDepthVRDevice = 0x400;
constexpr uint32_t kDepthNoBuffer = 0x1000;
constexpr uint32_t kDepthMemoryless = 0x2000;
constexpr uint32_t kDepthBindMS = 0x4000;
constexpr uint32_t kDepthNoVerticalFlip = 0x8000;

bool IsPowerOfTwo(int32_t value)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test, hence the comparison before it.
    return value > 0 && (value & (value - 1)) == 0;
}

// Formats into a fixed buffer, so text beyond 511 characters is cut off. Without a texture the
// message is posted for instance 0.
void PostMessage(LogMode mode, const RenderTexture* texture, const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    DebugStringToFile(message, __FILE__, __LINE__, mode, texture != nullptr ? texture->GetInstanceID() : 0);
}

// Gamma colour space is an active colour space of 0; without player settings rendering counts as linear.
bool IsGammaColorSpace()
{
    return GetActiveColorSpace() == 0;
}

// Shared by the format choice and the descriptor checks, so that both mean the same by a
// renderable format.
bool IsRenderable(const GraphicsCaps& caps, uint32_t format)
{
    return caps.IsFormatUsable(format, kUsageRender);
}

bool IsAutoDepthFormat(uint32_t format)
{
    return format == kFormatDepthAuto || format == kFormatShadowAuto;
}

// The capability usage of rendering with that many samples; false for a count no usage stands for.
bool UsageForSamples(int32_t samples, uint32_t& usage)
{
    // A count of 1 is refused even if the table lists it, because a single sample needs no
    // multisampling usage.
    for (const SampleCountUsage& entry : kSampleCountUsageTable)
        if (int32_t(entry.samples) == samples && samples >= 2)
        {
            usage = entry.usage;
            return true;
        }
    if (samples == 16)
    {
        usage = kUsageMSAA16x;
        return true;
    }
    return false;
}

bool SupportsSamples(const GraphicsCaps& caps, uint32_t format, int32_t samples)
{
    uint32_t usage = 0;
    // The caps are asked only when a usage was found, so the initial 0 never reaches them.
    return UsageForSamples(samples, usage) && caps.IsFormatSupported(format, usage, kFormatSupportExact);
}

// The colour format of the surface beside a depth-only texture's depth surface.
uint32_t ChooseDepthOnlyColorFormat(const GraphicsCaps& caps)
{
    // The 16-bit formats come first, since they take half the memory of RGBA8 for a surface that
    // only accompanies the depth. The last one is returned without a check.
    if (IsRenderable(caps, kFormatRGBA4_UNorm))
        return kFormatRGBA4_UNorm;
    if (IsRenderable(caps, kFormatBGRA4_UNorm))
        return kFormatBGRA4_UNorm;
    return kFormatRGBA8_UNorm;
}
} // namespace rendertexture_creation
} // namespace

// Logs its warnings or errors on every call. Code that needs the format again without messages
// uses ChooseCreationColorFormat(false).
uint32_t RenderTexture::GetCreationColorFormat() const
{
    return ChooseCreationColorFormat(true);
}

// The report argument changes only the logging, never the result. With fallbacks allowed the
// answer is the compatible format; with them disabled it is the requested format, supported or
// not, and the caller has to check it.
uint32_t RenderTexture::ChooseCreationColorFormat(bool report) const
{
    using namespace rendertexture_creation;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t format = m_Desc.colorFormat;
    const bool allowCompatible = (m_Desc.flags & kRenderTextureDisableCompatibleFormat) == 0;
    // Looked up even when fallbacks are disabled: finding nothing ends the choice for both cases,
    // and otherwise the error message can name the alternative.
    const uint32_t compatible = caps.FindCompatibleFormatForUsage(format, kUsageRender);
    if (compatible == kFormatNone)
    {
        if (report)
            PostMessage(kLogModeError, this,
                        "Failed to create RenderTexture with %s (%d) format. The platform doesn't support that format, "
                        "and it doesn't have a compatible format.",
                        GetFormatString(format).c_str(), int(format));
        return kFormatNone;
    }
    // Tested on the requested format, not on the compatible one.
    const bool gammaSRGB = IsGammaColorSpace() && IsSRGBFormat(format);
    if (allowCompatible)
    {
        if (gammaSRGB)
        {
            if (report)
                PostMessage(kLogModeScriptingWarning, this,
                            "Requested RenderTexture with sRGB format. sRGB formats are not supported in gamma mode, "
                            "fallback to a UNorm format.");
            // What the message promises: the UNorm form of the compatible format.
            return GetLinearFormat(compatible);
        }
        if (compatible != format && report)
        {
            const core::string requested = GetFormatString(format), fallback = GetFormatString(compatible);
            PostMessage(kLogModeScriptingWarning, this,
                        "Requested RenderTexture format %s (%d) is not supported on this platform, using %s (%d) "
                        "fallback format",
                        requested.c_str(), int(format), fallback.c_str(), int(compatible));
        }
        return compatible;
    }
    // From here on only messages are left to decide, because the requested format is returned in
    // each case.
    if (!report)
        return format;
    if (gammaSRGB)
        PostMessage(
            kLogModeError, this,
            "Failed to create RenderTexture with an sRGB format. sRGB formats are not supported in gamma mode.");
    else if (!IsRenderable(caps, format))
    {
        const core::string requested = GetFormatString(format), instead = GetFormatString(compatible);
        PostMessage(kLogModeError, this,
                    "Failed to create RenderTexture with %s (%d) format. That format isn't supported. You can use %s "
                    "(%d) format instead.",
                    requested.c_str(), int(format), instead.c_str(), int(compatible));
    }
    return format;
}

// Besides checking, this corrects desc in place: size, memoryless bits, depth format and shadow
// sampling mode can change. Corrections made before a failing check remain. Without a texture the
// descriptor's own colour format is checked, with no fallback.
bool RenderTexture::ValidateDesc(RenderTextureDesc& desc, const GraphicsCaps& caps, const RenderTexture* texture)
{
    using namespace rendertexture_creation;
    // Logs and returns false, so that a check can leave in one statement. The text goes through
    // "%s" and is never read as a format string itself.
    const auto fail = [texture](const char* message)
    {
        PostMessage(kLogModeError, texture, "%s", message);
        return false;
    };
    // 1. Size.
    if (desc.width <= 0 || desc.height <= 0)
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    // 2. Cube maps.
    if (desc.dimension == kTexDimCube &&
        (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height) || desc.width != desc.height))
        return fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // 3. The device's largest size.
    const int32_t maxSize = caps.maxRenderTextureSize;
    if (desc.width > maxSize || desc.height > maxSize)
    {
        // Only sizes with both edges a power of two are reduced, as halving keeps them so; any
        // other size above the limit is an error.
        if (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height))
            return fail("RenderTexture.Create failed: requested size is too large.");
        // The loop below never takes an edge under 4, so with a smaller limit it would not end.
        if (maxSize < 4)
        {
            PostMessage(kLogModeError, texture, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                        int(maxSize));
            return false;
        }
        // Both edges are halved together until the larger one fits, with 4 as the floor. With a
        // limit of 4096, 16384x16 goes to 8192x8 and then 4096x4. Another step would halve the
        // first edge and leave the second at 4.
        while (desc.width > maxSize || desc.height > maxSize)
        {
            desc.width = desc.width / 2 < 5 ? 4 : desc.width / 2;
            desc.height = desc.height / 2 < 5 ? 4 : desc.height / 2;
        }
    }
    // 4. The format.
    const uint32_t format = texture != nullptr ? texture->GetCreationColorFormat() : desc.colorFormat;
    if (!IsRenderable(caps, format))
    {
        PostMessage(kLogModeError, texture, "RenderTexture.Create failed: format unsupported - %s (%d).",
                    GetFormatString(format).c_str(), int(desc.colorFormat));
        return false;
    }
    // 5. Random writes.
    const bool randomWrite = (desc.flags & kRenderTextureRandomWrite) != 0;
    // The linear form is what gets tested, so an sRGB format passes if its non-sRGB counterpart
    // supports random writes.
    if (randomWrite && !caps.IsFormatSupported(GetLinearFormat(format), kUsageRandomWrite, kFormatSupportExact))
    {
        PostMessage(kLogModeError, texture,
                    "RenderTexture.Create failed: format unsupported for random writes - %s (%d).",
                    GetFormatString(format).c_str(), int(desc.colorFormat));
        return false;
    }
    // 6. Dimensions.
    if (desc.dimension == kTexDimCube && !caps.hasRenderToDepthCubemap && IsDepthFormat(desc.colorFormat))
        return fail("RenderTexture.Create failed: depth cubemap not supported.");
    if (desc.dimension == kTexDimCubeArray && (caps.shaderCaps & kShaderRequireCubeArray) == 0)
        return fail("RenderTexture.Create failed: CubeArray textures are not supported.");
    if (desc.dimension == kTexDim2DArray && !caps.has2DArrayTextures)
        return fail("RenderTexture.Create failed: 2DArray textures are not supported.");
    // A volume can be filled by rendering or by random writes, so one of the two is enough: a
    // device without hasRenderTo3D still accepts a volume that has the random write flag.
    if (desc.dimension == kTexDim3D && (!caps.has3DTextures || (!caps.hasRenderTo3D && !randomWrite)))
        return fail("RenderTexture.Create failed: volume texture not supported.");
    // 7. Memoryless colour cannot be written at random.
    if (randomWrite && (desc.memoryless & kMemorylessColor) != 0)
    {
        PostMessage(kLogModeScriptingWarning, texture,
                    "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, "
                    "excluding RenderTextureMemoryles.Color.");
        // Only this bit is dropped and creation goes on; the other memoryless bits are kept.
        desc.memoryless &= ~uint32_t(kMemorylessColor);
    }
    // 8. Depth and shadow-map textures need a depth buffer; volumes have none.
    const bool autoDepth = IsAutoDepthFormat(desc.colorFormat) && IsRenderable(caps, desc.colorFormat);
    if (desc.dimension != kTexDim3D)
    {
        if (autoDepth && desc.depthFormat == kDepthFormatNone)
        {
            PostMessage(
                kLogModeScriptingWarning, texture,
                "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing "
                "to a 16 bit depth buffer.");
            // CreateWithSurfaces decides from this field whether there is a depth buffer, so the
            // correction has to be made before it gets there.
            desc.depthFormat = kDepthFormat16;
        }
    }
    else if (autoDepth || desc.depthFormat != kDepthFormatNone)
        return fail("RenderTexture.Create failed: 3D textures with depth are not supported.");
    // 9.
    if (desc.colorFormat == kFormatShadowAuto)
        desc.shadowSamplingMode = 0;
    return true;
}

bool RenderTexture::Create(uint32_t flags)
{
    return CreateWithSurfaces(nullptr, nullptr, flags);
}

// Builds the surfaces, anew or on top of the given source surfaces, and then registers them. Bit 1
// of flags skips the descriptor checks and with them their corrections. A texture that already
// exists returns true and ignores the sources.
bool RenderTexture::CreateWithSurfaces(RenderSurfaceBase* colorSource, RenderSurfaceBase* depthSource, uint32_t flags)
{
    using namespace rendertexture_creation;
    if (IsCreated())
        return true;
    if (!HasGfxDevice())
        return false;
    // Removes what may be left of a half-built texture before its surface pointers are
    // overwritten; with no surfaces it returns at once.
    DestroySurfaces();
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    // A reference, so the corrections made by ValidateDesc are seen by everything below.
    RenderTextureDesc& d = m_Desc;
    const bool linear = !IsGammaColorSpace();
    // Conversion on write applies only in linear colour space and not to float formats. It can be
    // worked out before the checks, since they change neither the flags nor the colour format.
    const bool sRGBWrite = (d.flags & kRenderTextureSRGB) != 0 && linear && !IsFloatFormat(d.colorFormat);
    if ((flags & 1) == 0 && !ValidateDesc(d, caps, this))
        return false;

    // The checks asked for the format already, with its messages.
    const uint32_t format = ChooseCreationColorFormat((flags & 1) != 0);
    const bool depthOnly = IsAutoDepthFormat(format) && IsRenderable(caps, format);
    // Only a wish so far: a size that is not a power of two keeps it only at npotSupport 2, and
    // anti-aliasing removes it further down.
    bool mips = (d.flags & kRenderTextureMipMap) != 0;
    if (!IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height))
        mips = mips && caps.npotSupport == 2;

    // Samples: with a depth buffer, the largest count (halving) that both formats support.
    const bool hasDepth = d.depthFormat != kDepthFormatNone;
    int32_t samples = std::min(d.antiAliasing, 32);
    if (hasDepth)
    {
        const bool multisampled =
            caps.hasMultiSample &&
            (d.dimension == kTexDim2D || (d.dimension == kTexDim2DArray && caps.hasMultiSampleTextureArray));
        const uint32_t depthGraphicsFormat = GetDepthStencilGraphicsFormat(d.depthFormat);
        // Colour and depth must share one sample count. If 8 is requested and the depth format
        // supports at most 4, the test fails at 8 and the loop ends at 4. If nothing fits it
        // reaches 1.
        while (multisampled && samples >= 2 &&
               !(SupportsSamples(caps, format, samples) && SupportsSamples(caps, depthGraphicsFormat, samples)))
            samples /= 2;
        // Also catches devices and dimensions without multisampling, for which the loop above did
        // not run at all, and requested counts of 0.
        if (!multisampled || samples < 2)
            samples = 1;
    }
    else
        samples = std::max(samples, 1);
    const bool antiAliased = samples >= 2;
    const bool bindMS = (d.flags & kRenderTextureBindMS) != 0;
    bool directlySampled = false;
    if (antiAliased)
    {
        mips = false;
        // True when the multisampled surface itself can carry the texture ID. No separate resolved
        // surface is created then.
        directlySampled = bindMS || (d.dimension == kTexDim2D && caps.hasMultiSampleAutoResolve) ||
                          (d.dimension == kTexDim2DArray && caps.hasMultiviewMultiSampleAutoResolve);
    }

    // Which surface carries which texture ID.
    TextureID colorID = 0, depthID = 0;
    // Reset first, because an earlier creation with another descriptor may have left it set, and
    // the depth-only branch does not assign it.
    m_SecondaryTexIDUsed = false;
    if (depthOnly)
    {
        // For a depth-only texture the main ID belongs to the depth surface, and the colour
        // surface beside it is created without a texture.
        if (!antiAliased || bindMS || (d.flags & kRenderTextureKeepMSTextureOnDepth) != 0)
            depthID = m_TexID;
    }
    else
    {
        // Otherwise colorID stays 0 and the main ID goes to the resolved copy created below, since
        // one ID should not name two surfaces.
        if (!antiAliased || directlySampled)
            colorID = m_TexID;
        // Decides whether depth can be sampled under the second ID. A plain 2D target with a depth
        // buffer gets it without asking; the same target with 4 samples gets it only through
        // kRenderTextureSampleableDepth, and so does a cube map.
        m_SecondaryTexIDUsed =
            caps.hasDepthTextures && hasDepth &&
            ((d.flags & kRenderTextureSampleableDepth) != 0 || (d.dimension == kTexDim2D && !antiAliased) ||
             (d.dimension == kTexDim2DArray && (!antiAliased || directlySampled) && d.vrUsage != 0));
        if (m_SecondaryTexIDUsed)
            depthID = m_SecondaryTexID;
    }
    const bool noFlip = (d.flags & kRenderTextureAllowVerticalFlip) == 0;
    const bool dynamicScale = (d.flags & kRenderTextureDynamicScale) != 0 && caps.hasDynamicResolution;

    uint32_t colorFlags = 0;
    colorFlags |= mips ? kColorMipMaps : 0;
    colorFlags |= sRGBWrite ? kColorSRGB : 0;
    colorFlags |= (d.flags & kRenderTextureRandomWrite) ? kColorRandomWrite : 0;
    // An ID of 0 counts as "no texture" only without anti-aliasing; with it, the ID is missing
    // because the resolved copy holds it.
    colorFlags |= depthOnly || (colorID == 0 && !antiAliased) ? kColorNoTexture : 0;
    colorFlags |= (d.flags & kRenderTextureGenerateMips) ? kColorGenerateMips : 0;
    colorFlags |= dynamicScale ? kColorDynamicScale : 0;
    colorFlags |= d.vrUsage != 0 ? kColorVRUsage : 0;
    colorFlags |= m_AllocateColorWithVRDevice ? kColorVRDevice : 0;
    // The final sample count picks the memoryless bit that applies. If 4 samples were requested
    // but only 1 is supported, kMemorylessColor decides and kMemorylessColorMSAA has no effect.
    colorFlags |=
        ((d.memoryless & kMemorylessColor) && samples == 1) || ((d.memoryless & kMemorylessColorMSAA) && samples > 1)
            ? kColorMemoryless
            : 0;
    colorFlags |= bindMS ? kColorBindMS : 0;
    colorFlags |= noFlip ? kColorNoVerticalFlip : 0;

    // For 2D and cube textures the descriptor's volumeDepth is ignored.
    const int32_t colorDepth = d.dimension == kTexDim2D || d.dimension == kTexDimCube ? 1 : d.volumeDepth;
    // A colour surface is created for depth-only textures too, as the texture counts as created
    // only with both surfaces.
    const uint32_t surfaceFormat = depthOnly ? ChooseDepthOnlyColorFormat(caps) : format;
    // A source that was made without a texture cannot take over the ID, so a new surface is
    // created instead of reusing it.
    if (colorSource != nullptr && (colorSource->flags & kColorNoTexture) == 0)
        m_ColorSurface = device.RecreateRenderSurface(m_TexID, colorSource);
    else
        m_ColorSurface = device.CreateRenderColorSurface(colorID, d.width, d.height, samples, colorDepth, d.dimension,
                                                         surfaceFormat, colorFlags);
    if (antiAliased && !directlySampled && !bindMS && (d.flags & kRenderTextureNoResolvedColorSurface) == 0)
    {
        // The single-sample copy holds the texture; a memoryless multisampled surface still resolves into memory.
        const uint32_t resolvedFlags = colorFlags & ~uint32_t(kColorNoTexture | kColorMemoryless);
        m_ResolvedColorSurface = device.CreateRenderColorSurface(m_TexID, d.width, d.height, 1, colorDepth, d.dimension,
                                                                 surfaceFormat, resolvedFlags);
        // Links the pair so that the device can get from the multisampled surface to its copy. The
        // colour surface can still be null here, as failure is checked only after the depth
        // surface.
        if (m_ColorSurface != nullptr)
            m_ColorSurface->resolveSurface = m_ResolvedColorSurface;
    }
    if (antiAliased && !caps.hasNoProjectionFlip)
        m_Upright = true;

    uint32_t depthFlags = 0;
    depthFlags |= d.colorFormat == kFormatShadowAuto ? kDepthShadowMap : 0;
    depthFlags |= (d.flags & kRenderTextureDepthSurfaceHint) ? kDepthHint : 0;
    // A depth buffer that cannot be sampled does not get this flag, although its ID is 0 too; only
    // the absence of a depth buffer sets it.
    depthFlags |= !hasDepth && depthID == 0 ? kDepthNoTexture : 0;
    depthFlags |= dynamicScale ? kDepthDynamicScale : 0;
    depthFlags |= d.vrUsage != 0 ? kDepthVRUsage : 0;
    // Unlike the colour flag, this one also requires a VR usage in the descriptor.
    depthFlags |= m_AllocateDepthWithVRDevice && d.vrUsage != 0 ? kDepthVRDevice : 0;
    depthFlags |= !hasDepth ? kDepthNoBuffer : 0;
    depthFlags |= (d.memoryless & kMemorylessDepth) ? kDepthMemoryless : 0;
    // Only colour gets a resolved copy here, so an anti-aliased depth that is to be sampled has to
    // be bound with all its samples.
    m_DepthSurfaceBindMS = bindMS || (antiAliased && (d.flags & kRenderTextureSampleableDepth) != 0);
    depthFlags |= m_DepthSurfaceBindMS ? kDepthBindMS : 0;
    depthFlags |= noFlip ? kDepthNoVerticalFlip : 0;
    if (depthSource != nullptr && (depthSource->flags & kDepthNoTexture) == 0)
        m_DepthSurface = device.RecreateRenderSurface(depthID, depthSource);
    else
        m_DepthSurface = device.CreateRenderDepthSurface(depthID, d.width, d.height, samples, colorDepth, d.dimension,
                                                         uint32_t(d.depthFormat), depthFlags);

    // The depth surface is required even without a depth buffer; it is then created with
    // kDepthNoBuffer and stands for the missing one.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        return false;
    }
    // DestroySurfaces subtracts what GetRuntimeMemorySize returns at that time, so whatever that
    // size depends on must not change while the surfaces exist, or the statistics drift.
    device.GetFrameStats().ChangeRenderTextureBytes(int64_t(GetRuntimeMemorySize()));
    InsertTextureID(m_TexID, this);
    if (m_SecondaryTexIDUsed)
        InsertTextureID(m_SecondaryTexID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    if (RenderTextureMap* map = GetRenderTextureMap())
    {
        // GetActive finds a texture through these two entries. The resolved copy is not entered,
        // so a lookup by that surface does not lead here.
        map->Set(m_ColorSurface, this);
        map->Set(m_DepthSurface, this);
    }
    SetStoredColorSpaceNoDirty(sRGBWrite ? 1 : 0);
    // Passes the mips that were really created, not the descriptor's flag, which can still be set
    // for an anti-aliased texture.
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

// Sends the sampler settings to the device for the main ID and, if used, the depth ID. It does
// nothing before creation, which calls it at its end, so settings changed earlier still arrive.
void RenderTexture::ApplySettings()
{
    if (!IsCreated() || !HasGfxDevice())
        return;
    // Works on a copy: the adjustments below depend on the format and usage, and the stored
    // settings must stay as the user chose them.
    GLTextureSettings settings = m_TextureSettings;
    // Asks without reporting, or each change of a setting would log the format warnings again.
    ApplyFilterFallbackForRenderFormat(settings, ChooseCreationColorFormat(false));
    // Sampled depth is clamped and read without anisotropy. Since one settings object serves both
    // IDs, a colour texture with sampleable depth is clamped as well.
    if (IsDepthTexture() || m_SecondaryTexIDUsed)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
        settings.m_Aniso = 0;
    }
    if (GetEyeTexture())
        settings.m_Aniso = 0;
    const bool nonPowerOfTwo =
        !rendertexture_creation::IsPowerOfTwo(m_Desc.width) || !rendertexture_creation::IsPowerOfTwo(m_Desc.height);
    const int32_t colorSpace = GetActiveTextureColorSpace();
    settings.Apply(m_TexID, m_Desc.dimension, HasMipMap(), colorSpace, m_Desc.shadowSamplingMode, nonPowerOfTwo);
    if (m_SecondaryTexIDUsed)
        settings.Apply(m_SecondaryTexID, m_Desc.dimension, HasMipMap(), colorSpace, m_Desc.shadowSamplingMode,
                       nonPowerOfTwo);
}

// Unbinds the texture if it is a current target, with a warning, and then frees its surfaces. The
// texture object remains and can be created again.
void RenderTexture::Release()
{
    if (HasGfxDevice() && IsCreated())
    {
        GfxDevice& device = GetGfxDevice();
        bool boundAsColor = false;
        // Looks through all colour slots, not just the first, as the texture may be bound as one
        // of several targets. The search ends at the first match.
        for (int32_t i = 0; i < kMaxColorRenderTargets && !boundAsColor; ++i)
        {
            const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
            boundAsColor = active != nullptr &&
                           (active == m_ColorSurface || active == m_ResolvedColorSurface || active == m_DepthSurface);
        }
        // The tests run from the most specific case to the least, so one warning at most is
        // logged.
        const char* warning = nullptr;
        if (GetActive(0) == this)
            warning = "Releasing render texture that is set to be RenderTexture.active!";
        else if (boundAsColor)
            warning = "Releasing render texture that has a target bound as an active color surface!";
        else if (device.GetActiveRenderDepthSurface() == m_DepthSurface)
            warning = "Releasing render texture that has a target bound as an active depth surface!";
        if (warning != nullptr)
        {
            WarningStringObject(warning, GetInstanceID());
            // Must happen before the surfaces are destroyed: SetActive may still resolve this
            // texture as it is switched away from, and the device would otherwise keep a destroyed
            // surface bound.
            SetActive(nullptr, 0, -1, 0, 0);
        }
    }
    DestroySurfaces();
}

// Also serves failed creations, so each surface may be missing on its own. Without a device the
// pointers are still cleared and the map entries removed.
void RenderTexture::DestroySurfaces()
{
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr)
        return;
    if (RenderTextureMap* map = GetRenderTextureMap())
    {
        // The map is keyed by the surface pointers, so the entries have to go while the pointers
        // still hold their values.
        map->Remove(m_ColorSurface);
        map->Remove(m_DepthSurface);
    }
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    // Measured before the loop below clears the surfaces.
    if (device != nullptr)
        device->GetFrameStats().ChangeRenderTextureBytes(-int64_t(GetRuntimeMemorySize()));
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        // Cameras may hold this surface as their target, so they have to let go of it before it is
        // destroyed.
        RemoveRenderSurfaceFromCameras(*surface);
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::ReleaseAllRenderTextures()
{
    // With the back buffer bound first, the releases below do not find their textures active and
    // do not warn.
    SetActive(nullptr, 0, -1, 0, 0);
    // Release leaves the list links alone, so the walk can go on from the texture just released.
    for (RenderTexture* texture = s_RenderTextures; texture != nullptr; texture = texture->m_NextListed)
        texture->Release();
}
