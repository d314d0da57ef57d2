#pragma once
// What shader property sheets read of a texture: its ids, sizes, dimension and the values that say how
// shaders decode it. The texture classes derive from it and answer the queries for their kind; the base
// answers as an ordinary texture does.

#include "Runtime/GfxDevice/TextureIDs.h"

#include <cstdint>

// Texture dimensions as shader properties declare them (1 accepts any).
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

// The name of a dimension in messages; "any" outside the table.
const char* GetTextureDimensionName(int32_t dimension);

class Texture
{
public:
    Texture(int32_t instanceID, TextureID textureID, int32_t width, int32_t height, int32_t dimension);
    virtual ~Texture() = default;

    int32_t GetInstanceID() const { return m_InstanceID; }
    TextureID GetTextureID() const { return m_TextureID; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    void SetUsageMode(int32_t mode) { m_UsageMode = mode; }
    void SetStoredColorSpace(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    // Textures that stand for "no texture" bind as none.
    virtual bool IsBoundAsNone() const { return false; }
    virtual bool IsMultisampled() const { return false; }
    // The id to bind; differs from GetTextureID for textures that keep a second GPU texture.
    virtual TextureID GetCurrentTextureID() const { return m_TextureID; }
    // Sizes of the texture's own id, then those that go with the current id.
    virtual int32_t GetDataWidth() const { return m_Width; }
    virtual int32_t GetDataHeight() const { return m_Height; }
    virtual int32_t GetCurrentWidth() const { return m_Width; }
    virtual int32_t GetCurrentHeight() const { return m_Height; }
    virtual int32_t GetDimension() const { return m_Dimension; }
    // Passed through to binding; 0 for ordinary textures.
    virtual int32_t GetAuxiliaryValue() const { return 0; }
    // 0 when the texture owns no second GPU texture.
    virtual TextureID GetSecondaryTextureID() const { return 0; }
    virtual bool IsSecondaryMultisampled() const { return false; }

protected:
    int32_t m_InstanceID;
    TextureID m_TextureID;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Dimension;
    float m_TexelSizeX;
    float m_TexelSizeY;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
};
