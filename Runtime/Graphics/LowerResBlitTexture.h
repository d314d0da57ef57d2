#pragma once
// The hidden texture through which the shell shows a frame rendered at a lower resolution: it owns no
// surfaces and no pixels. The shell points its texture ID at the native colour buffer of that frame and gives
// it the frame's size and texel size, then blits it to the display. The screen manager makes it on first
// request and keeps it.

#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
    ZORVA_DECLARE_OBJECT(LowerResBlitTexture, Texture)
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // The device forgets the native buffer behind the ID before the texture's own clean-up.
    void PrepareDestroy() override;
    // The native buffer's sampling is the shell's.
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override { (void)forceUnloadAll; }
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // The frame's size; the texel height is negative for a frame stored upside down.
    void SetSize(int32_t width, int32_t height, bool upsideDown);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
