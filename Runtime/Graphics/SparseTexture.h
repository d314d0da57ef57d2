#pragma once
// The sparse texture: a 2D texture whose pixels live only on the graphics device, created and filled there
// tile by tile by others. It keeps the size, format, mip count and sampler settings, stores them, and owns
// the device texture's lifetime: it is deleted once, however often the texture is unloaded or cleaned up.

#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class SparseTexture : public Texture
{
    ZORVA_DECLARE_OBJECT(SparseTexture, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SparseTexture(MemLabelId label, ObjectCreationMode mode);
    ~SparseTexture() override;

    void PrepareDestroy() override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    // No CPU data: the device is never touched.
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int32_t) const override { return false; }

    uint32_t GetGraphicsFormat() const { return m_Format; }
    // Set by whoever creates the device texture under the texture's ID.
    void SetDeviceTextureCreated(bool created) { m_DeviceTextureCreated = created; }
    bool IsDeviceTextureCreated() const { return m_DeviceTextureCreated; }

private:
    void DeleteDeviceTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_Format = 0;
    bool m_DeviceTextureCreated = false;
};
