#pragma once
// A texture of the removed procedural-material format: an empty 2D texture with no GPU side, stored exactly as a
// texture, that reports once loaded that the feature is gone. Its queries answer as an empty video texture's do.

#include "Runtime/Graphics/Texture.h"

class ProceduralTexture : public Texture
{
    ZORVA_DECLARE_OBJECT(ProceduralTexture, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ProceduralTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    // Only the removal error: a texture's own after-load has nothing to upload here.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t GetDataWidth() const override { return 0; }
    int32_t GetDataHeight() const override { return 0; }
    int32_t GetGPUWidth() const override { return 0; }
    int32_t GetGPUHeight() const override { return 0; }
    int32_t GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override { (void)forceUnloadAll; }
    void UploadToGfxDevice() override {}
    // No pixels to give.
    bool ExtractImage(ImageReference& image, int32_t mip) const override
    {
        (void)image;
        (void)mip;
        return false;
    }
};
