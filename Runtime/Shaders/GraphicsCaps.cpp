/*
 * Holds the record of what the graphics device can do, derives parts of it and answers format
 * questions from it. The shared state behind those answers is formatUsage, one bit mask per
 * graphics format: InitFormatUsageFromLegacyFormats fills it from legacy support flags, and the
 * fallback and compatibility searches read it. Order matters during start-up: InitDefaultFormats
 * tests the finished masks, and FinishInitialization reads limits and flags that must be final
 * before it notifies its listeners. GetUnsupportedGPUMessage then turns a missing capability into
 * text for the user, or into an empty string.
 */
#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <iterator>

namespace
{
RuntimeStatic<GraphicsCaps> s_GraphicsCaps(kMemGfxDevice, alignof(GraphicsCaps), "Rendering", "GraphicsCaps");

// Bits 1, 5 and 9, so 0x222. Each format starts with these, so a set blend or linear bit alone
// does not show that a format can be rendered to or sampled; IsFormatUsable checks the render or
// sample bit as well.
constexpr uint32_t kDefaultFormatUsage = (1u << kUsageLinear) | (1u << kUsageBlend) | (1u << kUsageRandomWrite);

// Membership here gives a sampled format its SetPixels bit and, together with the compressed
// formats, its GetPixels bit.
const uint32_t kCPUWritableFormats[] = {
    kFormatR8_SRGB,       kFormatRG8_SRGB,      kFormatRGB8_SRGB,   kFormatRGBA8_SRGB,   kFormatR8_UNorm,
    kFormatRG8_UNorm,     kFormatRGB8_UNorm,    kFormatRGBA8_UNorm, kFormatR16_UNorm,    kFormatAlpha8_UNorm,
    kFormatARGB8_SRGB,    kFormatARGB8_UNorm,   kFormatRGBA4_UNorm, kFormatB5G6B5_UNorm, kFormatR16_SFloat,
    kFormatRG16_SFloat,   kFormatRGBA16_SFloat, kFormatR32_SFloat,  kFormatRG32_SFloat,  kFormatRGBA32_SFloat,
    kFormatARGB32_SFloat, kFormatRGB9E5_UFloat,
};

// Narrower than the CPU-writable list: the 8-bit single-channel formats are absent, for example.
// B5G6B5 is left out because IsReadPixelsFormat accepts it only on mobile APIs.
const uint32_t kReadPixelsFormats[] = {
    kFormatRG8_SRGB,      kFormatRGB8_SRGB,     kFormatRGBA8_SRGB,    kFormatRG8_UNorm,  kFormatRGB8_UNorm,
    kFormatRGBA8_UNorm,   kFormatARGB8_SRGB,    kFormatARGB8_UNorm,   kFormatR16_SFloat, kFormatR16_UNorm,
    kFormatRGBA16_SFloat, kFormatRGBA32_SFloat, kFormatARGB32_SFloat,
};

template <size_t N> bool Contains(const uint32_t (&list)[N], uint32_t format)
{
    return std::find(std::begin(list), std::end(list), format) != std::end(list);
}

// Usages 4, 5 and 8 to 13. The gap is 6 and 7, reading and writing pixels on the CPU, which need
// no render target.
bool IsRenderTypeUsage(uint32_t usage)
{
    return (usage >= kUsageRender && usage <= kUsageBlend) || (usage >= kUsageReadPixels && usage <= kUsageMSAA16x);
}

// Usages 0 to 2: sample, linear and sparse.
bool IsSampleTypeUsage(uint32_t usage)
{
    return usage <= kUsageSparse;
}

// Whether a candidate can stand in for a format: same block size and component counts, and the same kind
// of components (depth, float, stencil, alpha test, normalised or integer, signed or unsigned).
bool HasCompatibleLayout(const GraphicsFormatDesc& wanted, uint32_t wantedFormat, const GraphicsFormatDesc& candidate,
                         uint32_t candidateFormat)
{
    if (wanted.colorComponents != candidate.colorComponents || wanted.alphaComponents != candidate.alphaComponents ||
        wanted.blockSize != candidate.blockSize)
        return false;
    // These properties are single bits of the description's flags and must agree one by one.
    const uint32_t singleBits[] = {kFormatPropertyDepthBit, kFormatPropertyIEEE754Bit, kFormatPropertyStencilBit,
                                   kFormatPropertyAlphaTestBit};
    for (uint32_t bit : singleBits)
    {
        if ((wanted.flags & bit) != (candidate.flags & bit))
            return false;
    }
    // These properties are tested on the format value, and a pair counts only when both of its
    // bits are present. A format with one bit of a pair therefore compares like a format with
    // neither.
    const uint32_t bitPairs[] = {
        kFormatPropertyNormBit | kFormatPropertyUnsignedBit, kFormatPropertyNormBit | kFormatPropertySignedBit,
        kFormatPropertyUnsignedBit | kFormatPropertyIntegerBit, kFormatPropertySignedBit | kFormatPropertyIntegerBit};
    for (uint32_t pair : bitPairs)
    {
        if (HasAllFlags(wantedFormat, pair) != HasAllFlags(candidateFormat, pair))
            return false;
    }
    return !IsSRGBFormat(wantedFormat) || IsSRGBFormat(candidateFormat);
}
} // namespace

GraphicsCaps::GraphicsCaps()
{
    // The array has no initialiser in the class, so without this fill a query made before the
    // device is set up would read indeterminate values.
    std::fill(std::begin(formatUsage), std::end(formatUsage), kDefaultFormatUsage);
}

GraphicsCaps& GetGraphicsCaps()
{
    return *s_GraphicsCaps;
}

void GraphicsCaps::ResetStrings()
{
    core::string* strings[] = {&rendererString, &vendorString, &versionString, &fixedVersionString,
                               &driverVersionString};
    for (core::string* s : strings)
    {
        // Moving a fresh string of the same label in frees the old storage instead of keeping its capacity.
        core::string empty(s->get_memory_label());
        *s = std::move(empty);
    }
}

// Tries the format itself, then follows the fallbackFormat links. With links A to B to C and C to
// itself, and only C supported, the answer is C; with none of them supported it is kFormatNone.
uint32_t GraphicsCaps::FindSupportedFallbackFormat(uint32_t format, uint32_t usage) const
{
    if (format == kFormatNone)
        return kFormatNone;
    if (HasUsage(format, usage))
        return format;
    uint32_t candidate = GetDesc(format).fallbackFormat;
    // A format that names itself as its fallback has no other format to try.
    if (candidate == format)
        return kFormatNone;
    // Termination rests on the fallback table: a chain must reach a supported format, return to
    // its start or end in itself.
    for (;;)
    {
        if (candidate != kFormatNone && HasUsage(candidate, usage))
            return candidate;
        // A chain that comes back to its start or ends in itself has nothing further to offer.
        uint32_t next = GetDesc(candidate).fallbackFormat;
        if (next == format || next == candidate)
            return kFormatNone;
        candidate = next;
    }
}

bool GraphicsCaps::IsFormatUsable(uint32_t format, uint32_t usage) const
{
    if (format == kFormatNone)
        return false;
    const bool plain = HasUsage(format, usage);
    // Usages from 14 up have no named bit, so nothing beyond the mask is demanded of them.
    if (usage >= 14)
        return plain;
    if (IsRenderTypeUsage(usage))
    {
        // renderableBeyondLegacyFormats lifts the demand for a legacy render-texture format. The
        // sampling branch below has no such exception.
        const bool legacy = GetRenderTextureFormatFromGraphicsFormat(format) != kRenderTextureFormatNone ||
                            renderableBeyondLegacyFormats;
        return plain && HasUsage(format, kUsageRender) && legacy;
    }
    if (IsSampleTypeUsage(usage))
        return plain && HasUsage(format, kUsageSample) && GetTextureFormatFromGraphicsFormat(format) != 0;
    // Reached by usages 3, 6 and 7, for which the mask bit is enough.
    return plain;
}

// Searches in order of closeness: the format itself, then an uncompressed format of the same
// layout, then the fallback chain.
uint32_t GraphicsCaps::FindCompatibleFormatForUsage(uint32_t format, uint32_t usage) const
{
    if (IsFormatUsable(format, usage))
        return format;
    if (!IsCompressedFormat(format))
    {
        const GraphicsFormatDesc& wanted = GetDesc(format);
        // The first match wins, so the order of the format enumeration decides between equal
        // candidates. Candidate 0 is kFormatNone, which IsFormatUsable rejects.
        for (uint32_t candidate = 0; candidate < kGraphicsFormatCount; ++candidate)
        {
            if (IsFormatUsable(candidate, usage) && HasCompatibleLayout(wanted, format, GetDesc(candidate), candidate))
                return candidate;
        }
    }
    uint32_t fallback = FindSupportedFallbackFormat(format, usage);
    // The walk tests only the mask bit, so its answer must pass the stricter test too. If it
    // fails, the walk is not resumed and the result is kFormatNone.
    return IsFormatUsable(fallback, usage) ? fallback : kFormatNone;
}

bool GraphicsCaps::IsCPUWritableFormat(uint32_t format)
{
    return Contains(kCPUWritableFormats, format);
}

bool GraphicsCaps::IsCPUReadableFormat(uint32_t format)
{
    return IsCPUWritableFormat(format) || IsCompressedFormat(format);
}

bool GraphicsCaps::IsReadPixelsFormat(uint32_t format) const
{
    if (format == kFormatB5G6B5_UNorm && isMobileGraphicsAPI)
        return true;
    return Contains(kReadPixelsFormats, format);
}

// Only adds bits, so marking a format twice is harmless. The format indexes the array directly and
// must be below kGraphicsFormatCount.
void GraphicsCaps::MarkTextureFormatUsage(uint32_t format)
{
    formatUsage[format] |= 1u << kUsageSample;
    if (IsCPUReadableFormat(format))
        formatUsage[format] |= 1u << kUsageGetPixels;
    if (IsCPUWritableFormat(format))
        formatUsage[format] |= 1u << kUsageSetPixels;
}

void GraphicsCaps::InitFormatUsageFromLegacyFormats(uint32_t extraUsage,
                                                    const bool textureFormatSupported[kTextureFormatCount],
                                                    const bool renderTextureFormatSupported[kRenderTextureFormatCount])
{
    // hasSparseTextures must be set before this point. The fill replaces whole masks, so bits set
    // earlier are lost; bits wanted on all formats go in extraUsage.
    const uint32_t base = kDefaultFormatUsage | (hasSparseTextures != 0 ? 1u << kUsageSparse : 0u) | extraUsage;
    std::fill(std::begin(formatUsage), std::end(formatUsage), base);

    for (uint32_t t = 0; t < (uint32_t)kTextureFormatCount; ++t)
    {
        if (!textureFormatSupported[t])
            continue;
        // A legacy format without a linear equivalent would mark entry 0. That has no effect on
        // answers, because the queries reject kFormatNone before they look at the masks.
        MarkTextureFormatUsage(TextureFormatToGraphicsFormat(t, false));
        uint32_t srgb = TextureFormatToGraphicsFormat(t, true);
        if (srgb != kFormatNone)
            MarkTextureFormatUsage(srgb);
    }

    for (uint32_t r = 0; r < (uint32_t)kRenderTextureFormatCount; ++r)
    {
        if (!renderTextureFormatSupported[r])
            continue;
        const uint32_t forms[] = {RenderTextureFormatToGraphicsFormat(r, false),
                                  RenderTextureFormatToGraphicsFormat(r, true)};
        for (int i = 0; i < 2; ++i)
        {
            uint32_t g = forms[i];
            if (i == 1 && g == kFormatNone)
                continue;
            formatUsage[g] |= 1u << kUsageRender;
            // IsReadPixelsFormat reads isMobileGraphicsAPI, so that flag must be final before the
            // masks are built.
            if (IsReadPixelsFormat(g))
                formatUsage[g] |= 1u << kUsageReadPixels;
        }
    }
}

void GraphicsCaps::InitDefaultFormats()
{
    // In linear colour space the sRGB forms are chosen, so that the hardware encodes on write and
    // decodes on read.
    const bool linear = GetActiveColorSpace() == 1;
    if (hasWideColorDisplay && hasWideColorFormats)
        defaultFormats[kDefaultFormatLDR] = linear ? kFormatBGR10XR_SRGB : kFormatBGR10XR_UNorm;
    else
        defaultFormats[kDefaultFormatLDR] = linear ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;

    // Needs complete masks. Half floats are preferred to full floats, and a device that can render
    // to neither gets the 8-bit format.
    if (HasUsage(kFormatRGBA16_SFloat, kUsageRender))
        defaultFormats[kDefaultFormatHDR] = kFormatRGBA16_SFloat;
    else if (HasUsage(kFormatRGBA32_SFloat, kUsageRender))
        defaultFormats[kDefaultFormatHDR] = kFormatRGBA32_SFloat;
    else
        defaultFormats[kDefaultFormatHDR] = kFormatRGBA8_UNorm;

    // Entries 2 to 4 are the same for all devices and are not checked against the masks. Entry 5
    // is not written here.
    defaultFormats[2] = kFormatD24_UNorm_S8_UInt;
    defaultFormats[3] = kFormatD16_UNorm;
    defaultFormats[4] = kFormatYUV2;
}

void GraphicsCaps::FinishInitialization()
{
    // A size of 0 counts as enough memory, so a device that reports none keeps the deferred paths.
    const int memoryMB = GetPhysicalMemoryMB();
    if ((shaderCaps & kShaderRequireDeferredPaths) && hasDepthTextures)
    {
        // Devices with less memory than this cannot hold the extra targets of the deferred paths.
        supportsDeferredLighting = memoryMB == 0 || memoryMB >= 450;
        // Shading needs four colour targets on top of what lighting needs: with 1024 MB and
        // maxMRTs of 2, lighting is supported and shading is not.
        supportsDeferredShading = supportsDeferredLighting && maxMRTs >= 4;
    }
    else
    {
        supportsDeferredLighting = false;
        supportsDeferredShading = false;
    }
    if (GetGfxDeviceRenderer() == kGfxRendererMetal)
        supportsDeferredShading = supportsDeferredShading && metal.isGPUFamily2;

    // Comes last so that listeners see the final deferred flags.
    GetModuleCallbackRecord().graphicsCapsInitialized.Invoke();
}

core::string GetUnsupportedGPUMessage(const GraphicsCaps& caps)
{
    return GetUnsupportedGPUMessage(caps, GetGfxDeviceRenderer(), GetActiveColorSpace());
}

core::string GetUnsupportedGPUMessage(const GraphicsCaps& caps, int32_t renderer, int32_t activeColorSpace)
{
    const char* renderName = caps.rendererString.c_str();
    const int major = caps.gles.majorVersion;
    const int minor = caps.gles.minorVersion;
    // Version 3.1 becomes 31, which allows plain comparisons as long as the minor version stays
    // below 10.
    const int version = 10 * major + minor;

    // Checked before the version, so a device failing both tests is told about linear rendering.
    // The null renderer is exempt.
    if (!caps.hasSRGBReadWrite && renderer != kGfxRendererNull && activeColorSpace == 1)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", renderName);

    const char* required = nullptr;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        // The level picks the minimum version: 1 needs 2.0, 2 needs 3.0, 3 and 4 need 3.1, and 5
        // needs 3.2.
        switch (caps.gles.level)
        {
        case 1:
            if (version < 20)
                required = "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
            break;
        case 2:
            // A version of 0.0 would make the general message meaningless, so this case has its
            // own text without numbers.
            if (version == 0)
                return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", renderName);
            if (version < 30)
                required = "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
            break;
        case 3:
        case 4:
            if (version < 31)
                required = "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
            break;
        case 5:
            if (version < 32)
                required = "OpenGL ES 3.2 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
            break;
        default:
            break;
        }
    }
    else if (renderer == kGfxRendererOpenGLCore && version < 32)
        required = "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i";

    if (required == nullptr)
        return core::string();
    // A text assigned to required must take exactly one string and two integers, in this order.
    return Format(required, renderName, major, minor);
}
