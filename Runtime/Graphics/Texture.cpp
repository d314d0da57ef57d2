#include "Runtime/Graphics/Texture.h"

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
