/*
 * Turns a texture's stored filter, wrap and anisotropy settings into values the device can use.
 * MakeSamplerDesc applies the clamps and fall-backs to a separate description, which Apply then
 * sends to the device, so the stored settings survive unchanged. The two ApplyFilterFallback
 * functions do the opposite and write into the settings they are given. The anisotropy limits are
 * shared by the whole file: SetAnisoLimits stores them and MakeSamplerDesc reads them.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
namespace texture_sampler_rules
{
const char* const kSource = "Runtime/Graphics/TextureSettings";

// Shared by every texture: set by the anisotropic filtering mode, read when settings reach the device.
int32_t s_MinAniso = 1;
int32_t s_MaxAniso = 16;

// Out-of-range modes go to the nearest end of the enum: -1 becomes repeat and 7 becomes mirror
// once.
int32_t ClampWrap(int32_t wrap)
{
    return std::clamp(wrap, int32_t(kTexWrapRepeat), int32_t(kTexWrapMirrorOnce));
}

// Whether the format the device samples in place of this one (itself or one along its fall-back chain) has
// linear filtering; formats the device samples through none keep their mode.
bool SampledFormatLacksLinear(uint32_t format, uint32_t searchUsage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t sampled = caps.FindSupportedFallbackFormat(format, searchUsage);
    return sampled != kFormatNone && !caps.IsFormatSupported(sampled, kUsageLinear, kFormatSupportExact);
}
} // namespace texture_sampler_rules
} // namespace

void GLTextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapU = m_WrapV = m_WrapW = kTexWrapRepeat;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, int32_t(kTexFilterNearest), int32_t(kTexFilterTrilinear));
    m_WrapU = texture_sampler_rules::ClampWrap(m_WrapU);
    m_WrapV = texture_sampler_rules::ClampWrap(m_WrapV);
    m_WrapW = texture_sampler_rules::ClampWrap(m_WrapW);
}

// Computes what the device gets. With limits 1 and 16, a stored anisotropy of 4 stays 4 and 32
// becomes 16; with a minimum of 9, the same 4 is raised to 9. A stored 0, or nearest filtering,
// gives 1 whatever the minimum is.
GLTextureSamplerDesc GLTextureSettings::MakeSamplerDesc(int32_t dimension, bool hasMipMaps, int32_t colorSpace,
                                                        int32_t samplerMode, bool isNonPowerOfTwo) const
{
    using namespace texture_sampler_rules;
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLTextureSamplerDesc desc;
    desc.dimension = dimension;
    int32_t* wraps[3] = {&desc.wrapU, &desc.wrapV, &desc.wrapW};
    const int32_t stored[3] = {m_WrapU, m_WrapV, m_WrapW};
    // Clamped again here because CheckConsistency may not have run on these settings, and this
    // method is const and cannot correct the stored fields.
    for (int i = 0; i < 3; ++i)
        *wraps[i] = ClampWrap(stored[i]);
    // Restricted non-power-of-two support samples 2D textures of such sizes only with clamped edges.
    if (isNonPowerOfTwo && caps.npotSupport == 1 && dimension == kTexDim2D)
        for (int32_t* wrap : wraps)
            *wrap = kTexWrapClamp;
    // Comes after the non-power-of-two step, so a texture already forced to clamp raises no
    // warning about mirror once.
    if (!caps.hasMirrorOnce)
    {
        // One flag for the three axes, so a call logs the warning once even when all of them are
        // replaced.
        bool replaced = false;
        for (int32_t* wrap : wraps)
            if (*wrap == kTexWrapMirrorOnce)
            {
                *wrap = kTexWrapMirror;
                replaced = true;
            }
        if (replaced)
            DebugStringToFile("Using mirror once texture wrap mode which is not supported by the platform. Using "
                              "mirror wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before "
                              "using.\n",
                              kSource, __LINE__, kLogModeScriptingWarning);
    }
    // Trilinear filtering blends between mip levels; without a mip chain there is nothing to
    // blend, so bilinear is sent instead.
    desc.filter = (m_FilterMode == kTexFilterTrilinear && !hasMipMaps) ? int32_t(kTexFilterBilinear) : m_FilterMode;
    // The stored mode decides, before the trilinear fall-back above.
    if (m_FilterMode == kTexFilterNearest || m_Aniso == 0)
        desc.anisotropy = 1;
    else if (m_Aniso < s_MinAniso)
        desc.anisotropy = s_MinAniso;
    else
        desc.anisotropy = std::min(m_Aniso, s_MaxAniso);
    desc.mipBias = m_MipBias;
    desc.hasMipMaps = hasMipMaps;
    desc.colorSpace = colorSpace;
    desc.samplerMode = samplerMode;
    return desc;
}

void GLTextureSettings::Apply(GfxDevice& device, TextureID textureID, int32_t dimension, bool hasMipMaps,
                              int32_t colorSpace, int32_t samplerMode, bool isNonPowerOfTwo) const
{
    const GLTextureSamplerDesc desc = MakeSamplerDesc(dimension, hasMipMaps, colorSpace, samplerMode, isNonPowerOfTwo);
    // The device's texture record knows its own mip count; colour space and sampler mode are not its concern.
    device.SetTextureParams(textureID, desc.dimension, desc.filter, desc.wrapU, desc.wrapV, desc.wrapW,
                            desc.anisotropy, desc.mipBias);
}

void GLTextureSettings::Apply(TextureID textureID, int32_t dimension, bool hasMipMaps, int32_t colorSpace,
                              int32_t samplerMode, bool isNonPowerOfTwo) const
{
    // With no current device the call does nothing; the settings stay stored and can be applied
    // later.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        Apply(*device, textureID, dimension, hasMipMaps, colorSpace, samplerMode, isNonPowerOfTwo);
}

void SetAnisoLimits(int32_t minimum, int32_t maximum)
{
    using namespace texture_sampler_rules;
    if (minimum < 1)
        DebugStringToFile("gUserMinAniso < 1", kSource, __LINE__, kLogModeError);
    if (maximum > 16)
        DebugStringToFile("gUserMaxAniso > 16", kSource, __LINE__, kLogModeError);
    // Only the limits change here. A texture picks them up the next time a description is built
    // for it.
    s_MinAniso = minimum;
    s_MaxAniso = maximum;
}

void GetAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = texture_sampler_rules::s_MinAniso;
    maximum = texture_sampler_rules::s_MaxAniso;
}

void ApplyFilterFallbackForTextureFormat(GLTextureSettings& settings, TextureFormat format)
{
    // The filter is only ever lowered to nearest. When linear filtering is available the mode
    // stays as it is, so a later call with a better format does not bring back an earlier mode.
    if (texture_sampler_rules::SampledFormatLacksLinear(TextureFormatToGraphicsFormat(format, false), kUsageSample))
        settings.m_FilterMode = kTexFilterNearest;
}

void ApplyFilterFallbackForRenderFormat(GLTextureSettings& settings, uint32_t graphicsFormat)
{
    // The check uses what GetLinearFormat returns, not the format as passed in, and looks for a
    // substitute by render usage instead of sample usage.
    if (texture_sampler_rules::SampledFormatLacksLinear(GetLinearFormat(graphicsFormat), kUsageRender))
        settings.m_FilterMode = kTexFilterNearest;
}
