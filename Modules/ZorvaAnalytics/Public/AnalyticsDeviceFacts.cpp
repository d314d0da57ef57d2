#include "Modules/ZorvaAnalytics/Public/AnalyticsDeviceFacts.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerUtilities.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

#include <xxhash.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr uint32_t kFingerprintSeed = 0x8f37154b;

struct FormatBit
{
    uint32_t bit;
    uint32_t format;
    uint32_t usage;
};

// Texture formats sampled, and render-target formats rendered to.
const FormatBit kTextureBits[] = {{2, 101, 0}, {4, 113, 0}, {8, 118, 0},  {32, 124, 0},
                                  {64, 136, 0}, {128, 52, 0}, {256, 48, 0}, {512, 49, 0}};
const FormatBit kRenderTargetBits[] = {{2, 142, 4},  {4, 143, 4},  {8, 48, 4},  {16, 52, 4},
                                       {32, 75, 4}, {64, 49, 4}, {128, 46, 4}};

uint32_t FormatMask(const GraphicsCaps& caps, const FormatBit* bits, size_t count)
{
    uint32_t mask = 0;
    for (size_t i = 0; i < count; ++i)
        if (caps.IsFormatSupported(bits[i].format, bits[i].usage, kFormatSupportExact))
            mask |= bits[i].bit;
    return mask;
}

uint32_t Bit(int index, bool on)
{
    return on ? 1u << index : 0u;
}

bool MotionVectorShaderUsable()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& pass = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    Shader* shader = pass.m_Shader;
    return pass.m_Mode != 0 && shader != nullptr && shader->IsSupported();
}

uint32_t GraphicsFlags(const GraphicsCaps& caps, const BuildSettings* build)
{
    uint32_t flags = Bit(0, true) | Bit(4, true) | Bit(11, true) | Bit(14, true) | Bit(18, true);
    flags |= Bit(1, caps.hasAnisoFilter) | Bit(2, caps.hasMipLevelBias) | Bit(3, caps.hasMipMaxLevel);
    flags |= Bit(5, caps.hasMultiSample) | Bit(6, caps.has3DTextures) | Bit(7, caps.hasDepthTextures);
    flags |= Bit(8, caps.hasNativeShadowMap) | Bit(9, caps.hasSRGBReadWrite) | Bit(10, caps.has2DArrayTextures);
    flags |= Bit(12, caps.hasIndependentBlend) | Bit(13, caps.hasBlendMinMax);
    flags |= Bit(15, GetGfxThreadingMode() == kGfxThreadingModeThreaded);
    flags |= Bit(16, caps.hasRenderToDepthCubemap) | Bit(17, caps.hasMultiSampleAutoResolve);
    flags |= Bit(19, MotionVectorShaderUsable() && caps.IsFormatSupported(46, 4, kFormatSupportExact));
    flags |= Bit(20, caps.has32BitIndexBuffer) | Bit(21, caps.hasRenderTo3D);
    flags |= Bit(22, caps.hasShadows && caps.hasNativeShadowMap && build != nullptr && build->hasShadows);
    return flags;
}

uint32_t SensorFlags(const ShellDeviceDescription& platform, const char* model)
{
    uint32_t sensors = 2 | 4 | 128;
    sensors |= platform.gyroscope ? 1 : 0;
    sensors |= platform.multiTouch ? 16 : 0;
    sensors |= model != nullptr && std::strncmp(model, "iPhone", 6) == 0 ? 32 : 0;
    sensors |= platform.stylus ? 64 : 0;
    return sensors;
}

ShellDeviceDescription PlatformDescription()
{
    ShellDeviceDescription description;
    ShellFillDeviceDescription(description);
    return description;
}

uint32_t PlayerFlags(const GraphicsCaps& caps, const BuildSettings* build)
{
    uint32_t flags = 64u | 2048u | 1073741824u | 2147483648u;
    if (build != nullptr)
        flags |= Bit(0, build->isDebugBuild) | Bit(1, build->usesOnMouseEvents) | Bit(3, build->enableDynamicBatching);
    flags |= Bit(24, caps.hasTiledGPU) | Bit(25, caps.isMobileGraphicsAPI);
    return flags;
}

core::string Text(const char* text)
{
    return core::string(text != nullptr ? text : "", kMemString);
}
} // namespace

const char* AnalyticsEngineVersion()
{
    return SerializedFile::GetEngineVersionString();
}

core::string AnalyticsApplicationVersion()
{
    return ShellApplicationVersion();
}

core::string AnalyticsBundleBuildNumber()
{
    return PlatformDescription().bundleVersion;
}

const char* AnalyticsInstallModeText(int mode)
{
    static const char* const kModes[] = {"store", "dev_release", "adhoc", "enterprise", "editor"};
    return mode >= 1 && mode <= 5 ? kModes[mode - 1] : "";
}

const char* AnalyticsInstallStoreText(int mode)
{
    return mode == 1 ? "Apple Store" : "";
}

uint32_t AnalyticsGraphicsDeviceType()
{
    return HasGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0;
}

void ReadAnalyticsDeviceIdentity(AnalyticsDeviceFacts& facts)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    facts.os_ver = ShellOperatingSystemText();
    facts.app_ver = AnalyticsApplicationVersion();
    facts.engine_ver = AnalyticsEngineVersion();
    // The platform gives no sound answer to this; the description never claims it.
    facts.rooted_jailbroken = false;
    facts.debug_build = build != nullptr && build->isDebugBuild;
    // The engine's VR device names no device or model.
    facts.vr_device_name.clear();
    facts.vr_device_model.clear();
    facts.ar_plugin_loaded = PlatformDescription().arFrameworkLoaded;
}

void ReadAnalyticsDeviceDetails(AnalyticsDeviceFacts& facts)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const ShellDeviceDescription platform = PlatformDescription();
    facts.vr_devices.clear();
    facts.build_tags.clear();
    if (build != nullptr)
    {
        facts.vr_devices = build->enabledVRDevices;
        facts.build_tags = build->buildTags;
    }
    facts.model = Text(ShellDeviceModel());
    facts.device_name = Text(ShellDeviceName());
    facts.cpu = platform.processorArchitecture.empty() ? core::string("UNKNOWN") : platform.processorArchitecture;
    facts.cpu_count = static_cast<uint32_t>(platform.processorCount);
    facts.cpu_freq = 0;
    facts.ram = static_cast<uint32_t>(ShellPhysicalMemoryMB());
    facts.vram = static_cast<uint32_t>(caps.videoMemoryMB);

    const ScreenManager* screen = GetScreenManagerPtr();
    char size[64];
    std::snprintf(size, sizeof(size), "%u x %u", screen != nullptr ? static_cast<unsigned>(screen->GetWidth()) : 0u,
                  screen != nullptr ? static_cast<unsigned>(screen->GetHeight()) : 0u);
    facts.screen = size;
    facts.app_resolution = size;
    facts.dpi = screen != nullptr ? static_cast<uint32_t>(screen->GetDPI()) : 0;
    facts.lang = GetSystemLanguageCode(platform.systemLanguage);
    facts.sensors = SensorFlags(platform, facts.model.c_str());
    facts.flags = PlayerFlags(caps, build);

    facts.app_name = ShellApplicationIdentifier();
    if (facts.app_name.empty())
        facts.app_name = ShellApplicationIdentifier();
    const int installMode = platform.installMode;
    facts.app_install_mode = AnalyticsInstallModeText(installMode);
    facts.app_install_store = AnalyticsInstallStoreText(installMode);
    facts.app_build_ver = build != nullptr ? build->m_Version : core::string();
    // The engine has one edition.
    facts.license_type = "personal";

    facts.gfx_device_id = static_cast<int32_t>(caps.rendererID);
    facts.gfx_device_vendor_id = static_cast<int32_t>(caps.vendorID);
    facts.gfx_name = caps.rendererString;
    facts.gfx_vendor = caps.vendorString;
    facts.gfx_driver = caps.driverVersionString;
    facts.gfx_ver = AnalyticsGraphicsVersionWithoutDriver(caps.versionString, caps.driverVersionString);
    facts.gfx_shader = static_cast<uint32_t>(ShaderLevelFromCapabilityBits(caps.shaderCaps));
    facts.gfx_api = AnalyticsGraphicsDeviceType();
    facts.gfx_tex = 1 | 16 | FormatMask(caps, kTextureBits, sizeof(kTextureBits) / sizeof(kTextureBits[0]));
    facts.gfx_rt = 1 | FormatMask(caps, kRenderTargetBits, sizeof(kRenderTargetBits) / sizeof(kRenderTargetBits[0]));
    facts.gfx_rt |= caps.renderableBeyondLegacyFormats ? 256 : 0;
    facts.gfx_flags = GraphicsFlags(caps, build);
    facts.max_texture_size = caps.maxTextureSize;
    facts.copy_texture_support = static_cast<uint32_t>(caps.copyTextureSupport);
    facts.max_cubemap_size = caps.maxCubeMapSize;
    facts.render_target_count = caps.maxMRTs;
}

uint32_t AnalyticsDeviceFingerprint(const AnalyticsDeviceFacts& facts)
{
    core::string text(kMemString);
    text += facts.os_ver;
    text += facts.app_ver;
    text += facts.engine_ver;
    text += facts.rooted_jailbroken ? "1" : "0";
    text += facts.debug_build ? "1" : "0";
    text += facts.vr_device_name;
    text += facts.vr_device_model;
    return XXH32(text.data(), text.size(), kFingerprintSeed);
}

core::string AnalyticsGraphicsVersionWithoutDriver(const core::string& version, const core::string& driver)
{
    const size_t at = driver.empty() ? core::string::npos : version.find(driver);
    if (at == core::string::npos || at < 2)
        return version;
    core::string result(version.c_str(), at - 1, kMemString);
    result += version.c_str() + at + driver.size();
    return result;
}
