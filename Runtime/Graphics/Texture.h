#pragma once
// The base of every texture asset and texture-like object: its sampler settings, its ID on the graphics
// device, usage mode and colour space, the fall-backs used when a format cannot be uploaded, texel size and
// mip count, where streamed pixels lie in a resource file, and the texture's side of the asynchronous upload.
// It also keeps what every texture shares: the map from texture IDs to textures, the master texture limit
// (top levels every upload drops), the anisotropic filtering mode, and the preparation of pixel data for the
// device (crunch decompression, dropped levels, the placeholder for textures too large for the device).
//
// Shader property sheets read a texture through the binding queries: the ID a texture binds as
// (GetCurrentTextureID; a 2D texture with an unscaled copy binds that one), its sizes and dimension.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <atomic>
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

class GfxDevice;
class ImageReference;
class SharedTextureData;
struct AsyncTextureUploadRequest;

// The usage mode of a texture whose image is placed into a larger power-of-two texture instead of scaled.
constexpr int32_t kTexUsagePadded = 6;

// A texture's colour space as it is kept: 1 (sRGB) for any positive value, else 0 (linear).
constexpr int32_t NormalizeColorSpace(int32_t colorSpace)
{
    return colorSpace > 0 ? 1 : 0;
}

class Texture : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Texture, NamedObject)
public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // Leaves the texture-ID map and the global property sheet, frees the ID on the device.
    void PrepareDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    void SetName(const char* name) override;

    // Hands the sampler settings to the device for the texture's ID.
    virtual void ApplySettings();

    // The texture's own ID.
    TextureID GetTextureID() const { return m_TexID; }
    // The ID to bind; a 2D texture with an unscaled copy binds that one.
    virtual TextureID GetCurrentTextureID() const { return m_TexID; }
    // Size of the texture on the device.
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual float GetTexelSizeX() const { return m_TexelSizeX; }
    virtual float GetTexelSizeY() const { return m_TexelSizeY; }
    bool HasMipMap() const { return m_MipCount > 1; }
    int32_t CountMipmaps() const { return m_MipCount; }
    virtual int32_t GetSamplerMode() const { return 2; }
    // Whether the image may keep a size that is not a power of two.
    virtual bool IsNPOTUsable() const { return false; }
    // Whether the texture can be rebuilt on the device after an unload.
    virtual bool IsReloadable() const { return true; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetDimension() const = 0;
    // Images the texture holds: faces of cubes, slices of volumes; 1 for a 2D texture.
    virtual int32_t GetElementCount() const { return 1; }
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    // One mip level of the image, blitted into `image`; false when the texture has no pixels to give.
    virtual bool ExtractImage(ImageReference& image, int32_t mip) const = 0;

    // Binding queries of the property sheets.
    virtual bool IsBoundAsNone() const { return false; }
    virtual bool IsMultisampled() const { return false; }
    virtual int32_t GetCurrentWidth() const { return GetDataWidth(); }
    virtual int32_t GetCurrentHeight() const { return GetDataHeight(); }
    // Passed through to binding; 0 for ordinary textures.
    virtual int32_t GetAuxiliaryValue() const { return 0; }
    // 0 when the texture owns no second GPU texture.
    virtual TextureID GetSecondaryTextureID() const { return 0; }
    virtual bool IsSecondaryMultisampled() const { return false; }

    // Setters re-apply the settings only when the value changes.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipMapBias(float bias);
    // U, V and W take one value.
    void SetWrapMode(int32_t mode);
    void SetUsageMode(int32_t mode);
    void SetColorSpace(int32_t colorSpace);
    // Stores the colour space without re-applying (while a texture is being created).
    void SetStoredColorSpaceNoDirty(int32_t colorSpace) { m_ColorSpace = NormalizeColorSpace(colorSpace); }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int32_t GetUsageMode() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space when the player renders in linear colour space, else 0.
    int32_t GetActiveTextureColorSpace() const;
    int32_t GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    StreamingInfo& GetStreamData() { return m_StreamData; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    const AsyncUploadFence& GetUploadHandle() const { return m_UploadHandle; }
    int32_t GetUpdateCount() const { return m_UpdateCount; }
    // For writers that change the GPU contents only (render-texture copies).
    void IncrementUpdateCount() { ++m_UpdateCount; }

    void* GetNativeTexturePtr() const;
    // False unless the object is persistent and its file can still be read.
    bool IsAssetFileAvailable() const;
    // For textures without CPU data: reads the object again from its file, keeping the sampler settings
    // scripts may have changed since. False when the texture has CPU data or is readable.
    bool ReloadFromDisk();

    // The texture's side of the asynchronous upload from its stream data.
    // Loading thread: queues the read and keeps the handle; false without a stream path.
    bool BeginAsyncUploadFromStreamData(int32_t mipsToSkip, bool keepLink);
    // Writes what every texture puts into a request, then the class's own part.
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipsToSkip, bool keepLink);
    // The class's part: the image geometry.
    virtual void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip);
    // Main thread: finishes (or forces) the pending upload; false without a stream path or without a request.
    virtual bool AsyncUploadFromStreamData();
    // The upload path's notice that the request reached the device (any thread).
    void OnAsyncUploadComplete();

    static Texture* FindTextureByID(TextureID id);
    // First insertion wins.
    static void InsertTextureID(TextureID id, Texture* texture);
    static void EraseTextureID(TextureID id);
    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures = true);
    static int32_t GetMasterTextureLimit();
    static void SetAnisotropicFilteringMode(int32_t mode, bool force = false);
    static int32_t GetAnisotropicFilteringMode();
    static void ReloadAllTextures(bool unload, bool reload, bool forceUnloadAll);
    static void ReportSetPixels32Format(uint32_t graphicsFormat, const Texture* texture);
    // True without mip maps or with full non-power-of-two support.
    static bool IsNPOTAllowed(bool mipMapped);
    static int32_t ChooseMipLevelForSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

    static void InitializeClass();
    static void CleanupClass();

    // A stored graphics format made the sRGB twin when the player renders in linear colour space and the
    // texture is stored as sRGB, else the linear twin.
    static uint32_t ApplyColorSpaceToFormat(uint32_t graphicsFormat, int32_t storedColorSpace);
    // The graphics format of a legacy format code stored by older data, in the stored colour space's column
    // (falling back to the linear one).
    static uint32_t GraphicsFormatFromStoredTextureFormat(uint32_t textureFormat, int32_t storedColorSpace);

protected:
    // Pixel buffers of the textures that own theirs: 32-byte aligned, under "Texture". Null for size 0 or
    // when the memory cannot be had.
    static uint8_t* AllocateTexturePixels(uint64_t size);
    static void FreeTexturePixels(uint8_t*& pixels);

    // What the textures that own their pixels (volumes and cube-map arrays) share: the CPU copy, kept only
    // while readable, and whether the device texture exists.
    struct OwnedPixels
    {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        bool uploaded = false;
        bool readable = true;
    };
    // Deletes the device texture once; the CPU copy too when asked (destruction).
    void DeleteOwnedDeviceTexture(OwnedPixels& pixels, bool freePixels = false);
    // Loading and creation: with pixels, or any mode but creation by code, the streamed upload is tried
    // first; true when the caller uploads its pixels itself.
    bool AwakeOwnedPixels(AwakeFromLoadMode mode, const OwnedPixels& pixels);
    // Rebuilding on the device: true when the texture was read again from its file instead.
    bool ReloadOwnedPixels(const OwnedPixels& pixels);
    // After the device call: listed by ID, settings applied, named, and the CPU copy dropped unless readable.
    void FinishOwnedUpload(GfxDevice& device, OwnedPixels& pixels);
    // The first width x height image of the pixels into the destination; false without pixels or for a
    // compressed format.
    static bool ExtractOwnedImage(const OwnedPixels& pixels, int32_t width, int32_t height, uint32_t graphicsFormat,
                                  ImageReference& destination);
    // The stream source of a request: formats, resource file and offset.
    void FillAsyncUploadRequestSource(AsyncTextureUploadRequest& request, TextureFormat format) const;
    // The end of a stored read of owned pixels. A layout the stored bytes do not hold is refused with the
    // message: no pixels and no size, the stream path cleared, false (the caller then forgets its sizes, which a
    // later streamed upload would size its read from). Otherwise a block of `allocation` bytes (none for 0) takes
    // the stored bytes.
    template <class TransferFunction>
    bool ReadOwnedPixelBlock(TransferFunction& transfer, OwnedPixels& pixels, uint32_t length, bool layoutValid,
                             uint64_t allocation, const char* refusal)
    {
        if (!layoutValid)
        {
            ReportRefusedPixelLayout(refusal);
            pixels.size = 0;
            transfer.TransferTypelessData(length, nullptr);
            transfer.Transfer(GetStreamData(), "m_StreamData");
            GetStreamData().path.clear();
            return false;
        }
        pixels.size = length;
        if (allocation != 0)
            pixels.data = AllocateTexturePixels(allocation);
        transfer.TransferTypelessData(length, pixels.data);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        return true;
    }
    void ReportRefusedPixelLayout(const char* message) const;

    // A texture ID from the real device (the process-wide allocator without one), and its release.
    static TextureID AllocateTextureID();
    static void ReleaseTextureID(TextureID id);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    SharedTextureData* m_TexData = nullptr;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    AsyncUploadFence m_UploadHandle;
    std::atomic<int32_t> m_UploadComplete{0};
    int32_t m_UpdateCount = 0;
};

// Prepares an upload: crunch data decompressed, top levels dropped, the placeholder for a top level the
// device cannot hold. False when crunch data cannot be decompressed (the owned buffers are then freed).
bool PrepareTextureUpload(const TextureUploadDesc& desc, PreparedTextureUpload& prepared);
void FreePreparedTextureUpload(PreparedTextureUpload& prepared);
// Prepares and hands the result to the device's 2D upload. False when the preparation fails.
bool UploadTexture2DData(GfxDevice& device, const TextureUploadDesc& desc);
