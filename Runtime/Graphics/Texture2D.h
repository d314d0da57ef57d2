#pragma once
// The 2D texture asset: an image of one or more mip levels held as CPU pixels in a shared, copy-on-write
// block and uploaded under the texture's ID. Made from code (InitTexture) or loaded, its pixels stored inline
// or streamed from a resource file through the asynchronous upload. Non-readable textures drop their CPU
// pixels after the upload. On devices that cannot sample the image at its own size (a non-power-of-two size
// with mip maps on restricted support, or a size that is not a whole number of blocks) the upload scales the
// image to the device size and keeps the unscaled image in a second device texture, placed top-left; a padded
// texture (usage mode 6) places it into the device size instead of scaling.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class Texture2D : public Texture
{
    ZORVA_DECLARE_OBJECT(Texture2D, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Creation flag bits.
    enum : int32_t
    {
        kMipmapFlag = 1 << 0,
        kDontInitializePixels = 1 << 2,
        kKeepDeviceTextures = 1 << 3,
        kExternalTexture = 1 << 4,
        kPassUploadFlag8 = 1 << 5,
        kCrunchedFlag = 1 << 6,
    };
    static constexpr int32_t kMaxTextureSize = 16384;

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The loading thread's step after the fields were read: starts the streamed upload.
    void PostRead() override;
    void Reset() override;

    void ApplySettings() override;
    TextureID GetCurrentTextureID() const override { return m_HasUnscaledTexture ? m_UnscaledTexID : m_TexID; }
    int32_t GetGPUWidth() const override { return m_GLWidth; }
    int32_t GetGPUHeight() const override { return m_GLHeight; }
    float GetTexelSizeX() const override;
    float GetTexelSizeY() const override;
    bool IsNPOTUsable() const override;
    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return m_TextureDimension; }
    void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip) override;
    bool AsyncUploadFromStreamData() override;
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& image, int32_t mip) const override;

    // Uploads the pixel block (the argument is the resident streaming level, unused).
    virtual void UploadTexture(int32_t residentLevel = 0);
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    // False after an error message; the texture is then unchanged.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags = kMipmapFlag,
                             int32_t imageCount = 1, int32_t mipCount = -1, void* nativeTexture = nullptr,
                             int32_t nativeDimension = kTexDim2D);
    bool InitTextureFromGraphicsFormat(int32_t width, int32_t height, uint32_t graphicsFormat, int32_t flags,
                                       int32_t imageCount = 1, int32_t mipCount = -1);
    // For a texture without CPU pixels: the pixels of mip 0, of the texture's own size and format.
    virtual bool UpdateFromExternalPixels(const ImageReference& pixels, uint32_t uploadFlags);
    virtual void RebuildMipMapAndUpload()
    {
        RebuildMipMap();
        UploadTexture();
    }
    virtual void UploadTextureNoMips() { UploadTexture(); }
    virtual void RebuildMipMap();

    int32_t GetFullMipCount() const;
    // Copy on write: a shared block is copied before the texture changes it.
    void UnshareTextureData();
    // A reference to the pixel block (null without one); the caller releases it.
    SharedTextureData* AcquireSharedTextureData();
    const SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    // The block for writing after UnshareTextureData; the update count is the caller's business.
    SharedTextureData* GetUnsharedTextureData() { return m_TexData; }
    // Refused (false) when a block exists and `block` has another layout.
    bool SetSharedTextureData(SharedTextureData* block);
    // Unshares and counts an update; false without pixels, for compressed formats and empty blocks.
    bool GetWritableImageData(ImageReference& image, int32_t imageIndex = 0, int32_t mip = 0);
    // Unshares and counts an update: the block for writers of whole levels, compressed ones included (null
    // without one).
    SharedTextureData* GetWritableTextureData()
    {
        UnshareTextureData();
        ++m_UpdateCount;
        return m_TexData;
    }
    // Drops the CPU pixels (a streamed texture's).
    void ReleaseTextureData();

    // Mip streaming.
    bool BeginAsyncUploadForStreamedMip(int32_t mipsToSkip);
    bool IsAsyncUploadDone() const;
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    void SetStreamingMipmaps(bool streaming) { m_StreamingMipmaps = streaming; }
    int32_t GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    int32_t GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int32_t index) { m_StreamingIndex = index; }

    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetCreationFlags() const { return m_InitFlags; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool HasUnscaledTexture() const { return m_HasUnscaledTexture; }
    TextureID GetUnscaledTextureID() const { return m_UnscaledTexID; }
    bool IsMadeNonReadable() const { return m_MadeNonReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // For image loading: not readable from now on, and never rebuilt.
    void MarkNonReadable()
    {
        m_IsReadable = false;
        m_MadeNonReadable = true;
    }

    // Pixel access of scripts and engine code. Each checks that the texture is readable and that image and
    // mip indices are in range, and reports misuse with its message; writes unshare the pixel block first and
    // count an update. Coordinates wrap or clamp by the texture's U and V wrap modes.
    // False (after its message, posted once per text) when the texture has no pixels scripts may touch.
    bool CheckAccessible(int32_t image) const;
    void SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color);
    bool SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int64_t colorCount,
                   const ColorRGBAf* colors, int32_t mip = 0, int32_t image = 0);
    // White on every failure.
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v) const;
    bool GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mip, ColorRGBAf* output,
                   int32_t image = 0) const;
    bool GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mip, ColorRGBA32* output,
                   int32_t image = 0) const;
    // A whole level as 32-bit colours, for engine code (no access check); compressed levels are decoded.
    bool GetPixels32(int32_t mip, ColorRGBA32* buffer, int64_t bufferPixelCount) const;
    // Only for the 8-bit formats 1, 3, 4, 5, 8, 14 and 63.
    void SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t pixelCount);
    // Copies a rectangle of the active render target into the image at (destX, destY); option bits 0-7 flip
    // it vertically, bits 8-15 rebuild the mip chain afterwards.
    void ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX, int32_t destY,
                    uint32_t options);
    // New pixels (each byte 205) of an uncompressed format; false and unchanged on failure.
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipMaps);
    // Uploads the changes; makeNoLongerReadable drops the CPU pixels after the upload.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    static void InitializeClass();
    static void CleanupClass();

protected:
    // The pixels of one level of one image (null without a block), and its size.
    const uint8_t* GetLevelPixels(int32_t image, int32_t mip, int32_t& width, int32_t& height) const;
    // The highest valid image index in messages.
    int32_t GetHighestImageIndex() const;
    // The access, mip and image checks of a level request with their messages; the level or null.
    const uint8_t* CheckLevelRequest(int32_t image, int32_t mip, const char* operation, int32_t& width,
                                     int32_t& height) const;
    // The device size of one dimension: rounded to the format's block alignment, and to a power of two when
    // mip-mapped on a device without full non-power-of-two support.
    static int32_t GetDeviceSize(int32_t size, bool mipMapped, TextureFormat format);
    void DestroyDeviceTextures();
    void InitTextureInternal(int32_t width, int32_t height, TextureFormat format, uint64_t imageSize, int32_t flags,
                             int32_t imageCount, int32_t mipCount);
    // The primary and the unscaled image of an upload (references the caller releases).
    void PrepareUploadImages(SharedTextureData*& primary, SharedTextureData*& unscaled);
    SharedTextureData* CreateDeviceSizeBlock(TextureFormat format) const;
    MemLabelId GetPixelLabel() const;
    TextureFormat GetEffectiveFormat() const;
    void UploadImage(TextureID id, const SharedTextureData& image, uint32_t uploadFlags, bool paddedSourceSmaller);

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_TextureFormat = TextureFormat(-1);
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_InitFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_HasUnscaledTexture = false;
    bool m_IsReadable = false;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_MadeNonReadable = false;
    TextureID m_UnscaledTexID = 0;
    int32_t m_StreamingIndex = -1;
};
