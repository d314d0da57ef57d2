#pragma once
// The 2D texture array: equally sized slices of one graphics format that shaders sample by slice index. It owns
// its pixels as one block (slice after slice, each with its whole mip chain, slice i at i x slice size), kept on
// the CPU only while readable, checked against the device when made and uploaded in one call.

#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class Texture2DArray : public Texture
{
    ZORVA_DECLARE_OBJECT(Texture2DArray, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Texture2DArray(MemLabelId label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostRead() override;
    void Reset() override;

    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetElementCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return kTexDim2DArray; }
    void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip) override;
    bool IsReadable() const override { return m_Pixels.readable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // Slice 0, level 0 into the image.
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // False after an error message (none when the memory cannot be had). New pixels are all 0xFF.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, uint32_t graphicsFormat, bool mipChain);
    void Apply(bool rebuildMipMaps);
    void RebuildMipMaps();

    int32_t GetDepth() const { return m_Depth; }
    uint32_t GetGraphicsFormat() const { return m_Format; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    uint32_t GetDataSize() const { return m_Pixels.size; }
    uint32_t GetSliceSize() const { return m_SliceSize; }
    bool IsUploaded() const { return m_Pixels.uploaded; }
    void SetIsReadable(bool readable) { m_Pixels.readable = readable; }

private:
    void UploadNow();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint32_t m_Format = 0;
    uint32_t m_SliceSize = 0;
    OwnedPixels m_Pixels;
};
