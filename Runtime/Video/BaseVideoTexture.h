#pragma once
// A texture whose pixels come from a moving-picture source: a CPU buffer of 32-bit pixels uploaded to its GPU
// texture, played, paused and stopped as a whole. Every live video texture is in the registry that the audio
// module's interface walks each frame (VideoTextureRegistry.h).

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class BaseVideoTexture : public Texture
{
    ZORVA_DECLARE_OBJECT(BaseVideoTexture, Texture)
public:
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    // Deletes the GPU texture and leaves the registry.
    void PrepareDestroy() override;
    // Joins the registry.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetGPUWidth() const override { return m_Width; }
    int32_t GetGPUHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return kTexDim2D; }
    // The next frame brings the pixels back.
    void UnloadFromGfxDevice(bool forceUnloadAll) override { (void)forceUnloadAll; }
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // The pixel buffer blitted into the image; false without one.
    virtual bool GetImageData(ImageReference& image) const;
    // Sizes the texture and, when it keeps its own buffer, gives it width x height pixels of opaque black
    // (errors on sizes whose byte count overflows: nothing is allocated then), then uploads.
    virtual void InitVideoMemory(int32_t width, int32_t height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetPixelBufferForWriting() { return m_ImageBuffer; }
    virtual TextureFormat GetBufferTextureFormat() const { return 5; }
    // The pixel buffer into the GPU texture as a sub-image.
    virtual void UpdateFrame();
    virtual void Update() {}
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int32_t GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // With its own buffer, the GPU texture made again from it; the sampler state in every case.
    virtual void UploadToGPU();

    const uint32_t* GetPixelBuffer() const { return m_ImageBuffer; }
    bool WasUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }
    bool KeepsOwnBuffer() const { return m_KeepsOwnBuffer; }

protected:
    void SetSize(int32_t width, int32_t height);
    // `size` bytes under the texture's label, 16-byte aligned; the buffer starts `offsetPixels` in.
    void AllocatePixels(uint64_t size, uint64_t offsetPixels);

    int32_t m_Width = 16;
    int32_t m_Height = 16;
    uint32_t* m_ImageBuffer = nullptr;
    void* m_Allocation = nullptr;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;
    bool m_KeepsOwnBuffer = true;
};
