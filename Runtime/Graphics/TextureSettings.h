#pragma once
// How a texture is filtered and wrapped when sampled: the record every texture keeps and stores, its
// consistency clamps, the anisotropy range all textures obey, the fall-back to point filtering for formats
// that cannot be filtered linearly, and the sampler description handed to the device with the device's own
// fall-backs. Applying never changes the stored record: only the description carries effective values.

#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

class GfxDevice;

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3,
};

// What the device receives for one texture.
struct GLTextureSamplerDesc
{
    int32_t dimension = 2;
    int32_t filter = kTexFilterBilinear;
    int32_t wrapU = kTexWrapRepeat;
    int32_t wrapV = kTexWrapRepeat;
    int32_t wrapW = kTexWrapRepeat;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    bool hasMipMaps = false;
    int32_t colorSpace = 0;
    int32_t samplerMode = 2;
};

struct GLTextureSettings
{
    int32_t m_FilterMode;
    int32_t m_Aniso;
    float m_MipBias;
    int32_t m_WrapU;
    int32_t m_WrapV;
    int32_t m_WrapW;

    GLTextureSettings() { Reset(); }
    void Reset();
    // Filter to 0..2, each wrap to 0..3; anisotropy and bias are left as stored.
    void CheckConsistency();

    // Builds the description with the device's fall-backs and the global anisotropy range.
    GLTextureSamplerDesc MakeSamplerDesc(int32_t dimension, bool hasMipMaps, int32_t colorSpace, int32_t samplerMode,
                                         bool isNonPowerOfTwo) const;
    // Hands the description of the texture to a device's SetTextureParams; the second form to the current device.
    void Apply(GfxDevice& device, TextureID textureID, int32_t dimension, bool hasMipMaps, int32_t colorSpace,
               int32_t samplerMode, bool isNonPowerOfTwo) const;
    void Apply(TextureID textureID, int32_t dimension, bool hasMipMaps, int32_t colorSpace, int32_t samplerMode,
               bool isNonPowerOfTwo) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Version 2; version-1 data stores one "m_WrapMode" for all three axes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        if (transfer.IsVersionAtMost(1))
        {
            int32_t wrap = m_WrapU;
            transfer.Transfer(wrap, "m_WrapMode");
            m_WrapU = m_WrapV = m_WrapW = wrap;
            return;
        }
        transfer.Transfer(m_WrapU, "m_WrapU");
        transfer.Transfer(m_WrapV, "m_WrapV");
        transfer.Transfer(m_WrapW, "m_WrapW");
    }
};

// The global anisotropy range (1..16 valid); out-of-range values are reported and stored all the same.
void SetAnisoLimits(int32_t minimum, int32_t maximum);
void GetAnisoLimits(int32_t& minimum, int32_t& maximum);

// Point filtering when the format the device samples for this texture format cannot be filtered linearly.
void ApplyFilterFallbackForTextureFormat(GLTextureSettings& settings, TextureFormat format);
// The same for a render texture's graphics format, searching for a format the device renders to.
void ApplyFilterFallbackForRenderFormat(GLTextureSettings& settings, uint32_t graphicsFormat);
