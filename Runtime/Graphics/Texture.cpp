#include "Runtime/Graphics/Texture.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/Word.h"

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"};
    if (dimension < 0 || dimension >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "any";
    return kNames[dimension];
}

Texture::Texture(int32_t instanceID, TextureID textureID, int32_t width, int32_t height, int32_t dimension)
    : m_InstanceID(instanceID), m_TextureID(textureID), m_Width(width), m_Height(height), m_Dimension(dimension),
      m_TexelSizeX(width > 0 ? 1.0f / float(width) : 1.0f), m_TexelSizeY(height > 0 ? 1.0f / float(height) : 1.0f)
{
}

void GetTextureDecodeValues(int32_t usageMode, int32_t colorSpace, float out[4])
{
    (void)colorSpace;
    if (usageMode != 0)
    {
        const core::string message =
            Format("Decode values of texture usage %d are not known; decoding as plain", int(usageMode));
        LogStringOnce(message.c_str(), kLogModeScriptingWarning);
    }
    out[0] = 1.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
}
