/*
 * Probes a Metal device and records what it can do in a GraphicsCaps record. InitMetalGraphicsCaps
 * runs the whole sequence: it asks for four feature sets, reads the system version and device
 * name, and derives limits and flags from them. Midway it calls InitMetalFormatUsage, which reads
 * a flag stored earlier in the same record, so the order of assignments matters. The buffer option
 * mask lives outside the record in a file-level variable, written at the end and read through
 * GetMetalResourceOptionMask.
 */
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"

#include "Metal/MTLDevice.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
uint32_t s_ResourceOptionMask = 0;

constexpr uint32_t kShaderCapsBase = 0x0010CEEB;
constexpr uint32_t kShaderCapsEightTargets = 1u << 4;
constexpr uint32_t kShaderCapsTessellation = (1u << 16) | (1u << 17);
// Version 10.0.0 in the encoding of MetalOSVersionNumber: 10 × 10,000.
constexpr uint32_t kOSVersion10 = 100000;
// Includes the 16x bit although InitMetalFormatUsage probes just 2, 4 and 8 samples, so clearing
// with this mask leaves no multisample bit behind.
constexpr uint32_t kMSAAUsageBits =
    (1u << kUsageMSAA2x) | (1u << kUsageMSAA4x) | (1u << kUsageMSAA8x) | (1u << kUsageMSAA16x);

// The system version ("major.minor.patch") as major × 10,000 + minor × 100 + patch.
uint32_t MetalOSVersionNumber()
{
    int major = 0, minor = 0, patch = 0;
    // Parts that are missing keep their zero: "11.2" gives 110200. A string that does not parse
    // gives 0, which turns off the flags that depend on the version.
    std::sscanf(ios::GetDeviceFacts().systemVersion.c_str(), "%d.%d.%d", &major, &minor, &patch);
    return uint32_t(std::max(0, major * 10000 + minor * 100 + patch));
}

// An estimate: physical memory rounded up to a power of two, then a quarter of it. 3000 MB rounds
// to 4096 and yields 1024; an unknown size (zero or negative) yields 0.
uint32_t MetalVideoMemoryMB()
{
    const int physical = GetPhysicalMemoryMB();
    if (physical <= 0)
        return 0;
    uint32_t rounded = 1;
    while (rounded < uint32_t(physical) && rounded < (1u << 30))
        rounded <<= 1;
    return rounded / 4;
}

// A case-sensitive search, so the caller passes a name already in lower case and a vendor in lower
// case.
bool NameContains(const std::string& lowerName, const char* vendor)
{
    return lowerName.find(vendor) != std::string::npos;
}

// Asks the Objective-C runtime whether the protocol declares the selector as a required instance
// method (the two true arguments). An unknown protocol or an optional method gives false.
bool ProtocolRequires(const char* protocol, const char* selector)
{
    return protocol_getMethodDescription(objc_getProtocol(protocol), selector, true, true).name != nullptr;
}

// Both ends are inclusive, hence the + 1 for the end pointer; last must stay below the array's
// size.
void MarkRange(bool* supported, int first, int last)
{
    std::fill(supported + first, supported + last + 1, true);
}

// Builds tables of supported legacy formats, lets the record translate them into usage bits per
// graphics format, then corrects single entries. The corrections edit bits the translation has
// written, so they have to follow it.
void InitMetalFormatUsage(GraphicsCaps& caps, MTLDevice* device, bool gpuFamily2)
{
    uint32_t sampleCountBits = 0;
    if (device->supportsTextureSampleCount(2))
        sampleCountBits |= 1u << kUsageMSAA2x;
    if (device->supportsTextureSampleCount(4))
        sampleCountBits |= 1u << kUsageMSAA4x;
    if (device->supportsTextureSampleCount(8))
        sampleCountBits |= 1u << kUsageMSAA8x;

    bool textures[kTextureFormatCount] = {};
    MarkRange(textures, 1, 9);
    MarkRange(textures, 13, 22);
    MarkRange(textures, 30, 34);
    MarkRange(textures, 41, 47);
    MarkRange(textures, 62, 63);
    if (gpuFamily2)
        MarkRange(textures, 48, 53);
    bool renderTextures[kRenderTextureFormatCount] = {};
    MarkRange(renderTextures, 0, 6);
    renderTextures[8] = true;
    MarkRange(renderTextures, 10, 19);
    MarkRange(renderTextures, 22, 25);
    renderTextures[28] = true;
    // Reads the record rather than the device: the caller must have set hasWideColorFormats before
    // this call.
    if (caps.hasWideColorFormats)
        MarkRange(renderTextures, 26, 27);
    caps.InitFormatUsageFromLegacyFormats(0x220 | sampleCountBits, textures, renderTextures);

    // Integer and 32-bit float targets do not blend.
    for (uint32_t renderTexture : {19u, 18u, 17u, 24u, 11u})
        caps.formatUsage[RenderTextureFormatToGraphicsFormat(renderTexture, false)] &= ~(1u << kUsageBlend);
    // Format 11 loses its multisample bits in both the linear and the sRGB variant, since the two
    // may map to different graphics formats.
    for (bool sRGB : {false, true})
        caps.formatUsage[RenderTextureFormatToGraphicsFormat(11, sRGB)] &= ~kMSAAUsageBits;
    // These entries are assigned outright, replacing whatever the translation left, while the
    // depth formats below gain bits on top of theirs.
    for (uint32_t format : {uint32_t(kFormatNone), uint32_t(kFormatDepthAuto), uint32_t(kFormatShadowAuto)})
        caps.formatUsage[format] = sampleCountBits | 0x231;
    for (uint32_t format :
         {uint32_t(kFormatD24_UNorm_S8_UInt), uint32_t(kFormatD32_SFloat), uint32_t(kFormatD32_SFloat_S8_UInt)})
        caps.formatUsage[format] |= (1u << kUsageSample) | (1u << kUsageRender);
    const uint32_t renderAndBlend = (1u << kUsageRender) | (1u << kUsageBlend);
    // The ARGB8 entries are derived from RGBA8 but keep no more than render and blend, so sampling
    // and multisample bits do not carry over. If RGBA8 cannot be rendered to, neither can ARGB8.
    caps.formatUsage[kFormatARGB8_SRGB] = caps.formatUsage[kFormatRGBA8_SRGB] & renderAndBlend;
    caps.formatUsage[kFormatARGB8_UNorm] = caps.formatUsage[kFormatRGBA8_UNorm] & renderAndBlend;
}
} // namespace

uint32_t GetMetalResourceOptionMask()
{
    return s_ResourceOptionMask;
}

void InitMetalGraphicsCaps(GraphicsCaps& caps, MTLDevice* device)
{
    const std::string& name = device->name();
    PrintConsole("Initializing Metal device caps: %s\n", name.c_str());

    // The digits in these names are the raw values of the MTLFeatureSet constants, not GPU family
    // numbers: 5 is GPUFamily1_v3, 1 is GPUFamily2_v1, 4 is GPUFamily3_v1 and 7 is GPUFamily3_v2.
    const bool featureSet5 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3);
    const bool featureSet1 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool featureSet4 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool featureSet7 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2);
    std::string lowerName = name;
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const uint32_t osVersion = MetalOSVersionNumber();
    const bool os10 = osVersion >= kOSVersion10;

    caps.rendererString = name.c_str();
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.versionString = "Metal";

    caps.vendorID = 0;
    caps.isMobileGraphicsAPI = true;
    // With both feature sets the result is 0x0010CEEB | 0x10 | 0x30000 = 0x0013CEFB.
    caps.shaderCaps =
        kShaderCapsBase | (featureSet1 ? kShaderCapsEightTargets : 0u) | (featureSet7 ? kShaderCapsTessellation : 0u);
    caps.activeTier = 1;
    caps.videoMemoryMB = float(MetalVideoMemoryMB());
    caps.usesReverseZ = true;
    caps.maxAnisoLevel = 16;
    caps.maxTexUnits = 31;
    caps.maxConstantBufferSize = 65536;
    // Only Intel devices on desktop systems up to 10.13.3 lack 32-bit indices; this player runs on iOS.
    caps.has32BitIndexBuffer = true;
    const int32_t maxTexture = featureSet4 ? 16384 : featureSet5 ? 8192 : 16384;
    caps.maxTextureSize = maxTexture;
    caps.maxCubeMapSize = maxTexture;
    caps.maxRenderTextureSize = maxTexture;
    caps.maxTextureArraySlices = 2048;
    // Rests on the same feature set as the eight-target bit in shaderCaps; the two must change
    // together.
    caps.maxMRTs = featureSet1 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;

    caps.hasAnisoFilter = true;
    caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.hasIndependentBlend = true;
    caps.hasTimerQuery = false;
    // Has to be set before InitMetalFormatUsage, which enables render texture formats 26 and 27
    // from it.
    caps.hasWideColorFormats = featureSet7;
    // The active gamut is the first of the player's gamuts the display can show: Display P3 counts only with
    // wide-colour formats.
    caps.hasWideColorDisplay = caps.hasWideColorFormats && GetActiveColorGamut() == kColorGamutDisplayP3;
    caps.hasNativeRenderPass = true;

    InitMetalFormatUsage(caps, device, featureSet1);
    caps.InitDefaultFormats();

    caps.hasMirrorOnce = false;
    caps.has3DTextures = true;
    caps.hasRenderToDepthCubemap = true;
    caps.npotSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.has2DArrayTextures = true;
    caps.hasDepthTextures = true;
    caps.hasDepthStencilTextures = true;
    caps.hasSetConstantBufferOffset = true;
    caps.minConstantBufferOffsetAlignment = 16;
    // Indexed by vertex format. If the enumeration grows, the new tail entries are silently zero;
    // if it shrinks, this no longer compiles.
    const uint32_t dimensionMasks[kVertexFormatCount] = {0xF, 0xA, 0x8, 0x8, 0xA, 0xA, 0x8,
                                                         0x8, 0xA, 0xA, 0xF, 0xF, 0x7};
    std::copy(std::begin(dimensionMasks), std::end(dimensionMasks), caps.vertexFormatDimensionMasks);
    caps.copyTextureSupport = 31;
    caps.isES2Class = false;
    caps.singlePassStereoSupport = 1;
    caps.hasDynamicResolution = true;
    caps.hasMemorylessRenderTargets = os10;
    caps.hasMipStreaming = true;

    GraphicsCapsMetal& metal = caps.metal;
    metal.hasStoreAndMultisampleResolve = featureSet7;
    metal.hasDeferredStoreActions = featureSet7;
    metal.hasDepthResolve = featureSet4;
    metal.clearsMultisampleFlagsOnTargetChange =
        !(metal.hasStoreAndMultisampleResolve || metal.hasDeferredStoreActions || metal.hasDepthResolve);
    metal.hasIndirectDraws = featureSet4;
    metal.hasComputePipelineDescriptors = true;
    metal.hasTessellation = featureSet7;
    metal.hasObjectLabels = ProtocolRequires("MTLFunction", "setLabel:");
    metal.hasFences = os10;
    metal.hasDepthClipMode = osVersion >= 110000;
    // Reads hasFences from the record, so it must come after that assignment.
    metal.hasHeaps = metal.hasFences && featureSet5;
    metal.isAMD = NameContains(lowerName, "amd");
    metal.isApple = NameContains(lowerName, "apple");
    metal.isIntel = NameContains(lowerName, "intel");
    metal.isNVIDIA = NameContains(lowerName, "nvidia");
    metal.isGPUFamily2 = featureSet1;
    metal.hasOptimizeContentsForGPUAccess = ProtocolRequires("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:");

    // The CPU cache mode and the storage bits new buffers may keep (the managed bit only from 10, and buffer
    // creation removes it again), and untracked hazards with fences.
    s_ResourceOptionMask = os10 ? 0x31 : 0x21;
    // From version 10 the mask ends up as 0x31 | 0x100 = 0x131; below that it stays 0x21.
    if (os10 && metal.hasFences)
        s_ResourceOptionMask |= 0x100;

    // Reset first, so that filling the record again without the environment variable turns
    // splitting off.
    metal.splitCommandBuffers = false;
    if (const char* splitting = std::getenv("ZORVA_METAL_SPLITTING_CB_COMMITS"))
    {
        // Text that is not a number counts as 0, so it leaves splitting off but still prints the
        // line below.
        metal.splitCommandBuffers = std::atoi(splitting) != 0;
        PrintConsole("Metal command buffer splitting enabled: %d\n", metal.splitCommandBuffers ? 1 : 0);
    }
}
