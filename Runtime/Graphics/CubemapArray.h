#pragma once
// The cube-map array: a run of cubes of one square face size and graphics format, sampled as one array
// texture. It owns its pixels: cube after cube, six faces a cube, each face with its whole mip chain (image
// i at i x face size), kept on the CPU only while readable, uploaded in one call and rebuilt on the CPU.

#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class CubemapArray : public Texture
{
    ZORVA_DECLARE_OBJECT(CubemapArray, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CubemapArray(MemLabelId label, ObjectCreationMode mode);
    ~CubemapArray() override;

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostRead() override;
    void Reset() override;

    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetElementCount() const override { return 6 * m_CubemapCount; }
    int32_t GetDimension() const override { return kTexDimCubeArray; }
    void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip) override;
    bool IsReadable() const override { return m_Pixels.readable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // Face 0 of cube 0 (level 0) into the image.
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // False after an error message (none when the memory cannot be had), the texture unchanged. New pixels
    // are all 0xFF.
    bool InitCubemapArray(int32_t width, int32_t height, int32_t cubemapCount, uint32_t graphicsFormat, bool mipChain);
    void Upload(bool updateMipMaps);
    void RebuildMipMaps();

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint32_t GetGraphicsFormat() const { return m_Format; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    uint32_t GetDataSize() const { return m_Pixels.size; }
    uint32_t GetFaceSize() const { return m_FaceSize; }
    bool IsUploaded() const { return m_Pixels.uploaded; }
    void SetIsReadable(bool readable) { m_Pixels.readable = readable; }

private:
    void UploadNow();

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    uint32_t m_Format = 0;
    uint32_t m_FaceSize = 0;
    OwnedPixels m_Pixels;
};
