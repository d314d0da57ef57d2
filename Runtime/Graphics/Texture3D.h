#pragma once
// The volume texture: width x height x depth texels of one uncompressed graphics format, with an optional
// mip chain whose every level halves all three extents. It owns its pixels (level after level, each level
// its slices of rows, one format block more than the data), kept on the CPU only while readable, uploaded
// in one call and rebuilt on the CPU.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class Texture3D : public Texture
{
    ZORVA_DECLARE_OBJECT(Texture3D, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int32_t kMaxSize = 2048;

    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostRead() override;
    void Reset() override;

    void ApplySettings() override;
    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetElementCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return kTexDim3D; }
    void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip) override;
    bool IsReadable() const override { return m_Pixels.readable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // The first slice of level 0 into the image.
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // False after an error message (none when the memory cannot be had), the texture unchanged. New pixels
    // are all 0xCD.
    bool InitTexture3D(int32_t width, int32_t height, int32_t depth, uint32_t graphicsFormat, bool mipChain);
    void Upload(bool updateMipMaps);
    void RebuildMipMaps();
    // Level mip as float colours: its slices' rows one after another.
    bool GetPixels(ColorRGBAf* output, int32_t mip) const;

    int32_t GetDepth() const { return m_Depth; }
    uint32_t GetGraphicsFormat() const { return m_Format; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    uint32_t GetDataSize() const { return m_Pixels.size; }
    bool IsUploaded() const { return m_Pixels.uploaded; }
    void SetIsReadable(bool readable) { m_Pixels.readable = readable; }

private:
    void UploadNow();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint32_t m_Format = 0;
    OwnedPixels m_Pixels;
};
