#pragma once
// A texture of fixed ID, size and dimension for tests of what reads textures (binding, property sheets),
// made on the stack without the object registry. Header-only.

#include "Runtime/Graphics/Texture.h"

class FixedTexture : public Texture
{
public:
    FixedTexture(TextureID id, int32_t width, int32_t height, int32_t dimension)
        : Texture(kMemTexture, kCreateObjectDefault), m_Width(width), m_Height(height), m_Dimension(dimension)
    {
        ReleaseTextureID(m_TexID);
        m_TexID = id;
        m_TexelSizeX = 1.0f / float(width);
        m_TexelSizeY = 1.0f / float(height);
    }
    ~FixedTexture() override { m_TexID = 0; }
    void SetStoredColorSpace(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return m_Dimension; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int32_t) const override { return false; }

private:
    int32_t m_Width, m_Height, m_Dimension;
};
