#pragma once
// The Metal device's textures by ID and its texture bindings. Each live TextureID has one MetalTextureEntry
// (a cell of a fixed-size pool) in a resource-ID map: the texture sampled under the ID, the resolved texture of
// a multisampled surface, the ID's sampler settings and whether its texture was handed out to native code.
// Uploads create the texture from data (decompressing formats the GPU cannot sample), a handed-out texture is
// kept current across same-shape re-uploads by a copy after the next render encoder, and the binding tables of
// the three stages (0 compute, 1 vertex, 2 fragment) keep what is bound so that only changes reach encoders,
// in ranges. Device thread only, except the asynchronous creation, which touches only its request.

#include "Metal/MTLTypes.h"
#include "Runtime/Allocator/FixedSizeAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class GfxDeviceMetalBase;
class MTLBlitCommandEncoder;
class MTLCommandEncoder;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLSamplerState;
class MTLTexture;
class MTLTextureDescriptor;
class MetalCommandContext;

// Filter (0 point, 1 bilinear, 2 trilinear), wrap U, V, W (0 repeat, 1 clamp, 2 mirror, 3 mirror once),
// anisotropy (0 not set), flags (bit 0 has mip maps). Compared byte for byte.
struct MetalSamplerKey
{
    uint8_t filter = 0;
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
    uint8_t wrapW = 0;
    uint8_t aniso = 0;
    uint8_t flags = 0;

    bool operator<(const MetalSamplerKey& other) const;
    bool operator==(const MetalSamplerKey& other) const;
};
static_assert(sizeof(MetalSamplerKey) == 6);

// Entry flag bit 0: the texture was handed out by GetNativeTexturePointer.
constexpr uint8_t kMetalTextureHandedOut = 1;

struct MetalTextureEntry
{
    MTLTexture* texture;       // retained
    MTLTexture* secondTexture; // retained: the resolved texture of a multisampled surface
    MetalSamplerKey sampler;
    uint8_t flags;
};

// Dimension codes.
enum : int32_t
{
    kMetalTexDim2D = 2,
    kMetalTexDim3D = 3,
    kMetalTexDimCube = 4,
    kMetalTexDim2DArray = 5,
    kMetalTexDimCubeArray = 6,
};

// One creation and upload: on the stack for the synchronous uploads, on the heap for the asynchronous ones.
struct TextureCreateRequest
{
    TextureID id = 0;
    const uint8_t* data = nullptr;
    // Bytes from one face or slice to the next; 0 for one slice.
    uint64_t sliceDataSize = 0;
    int32_t width = 0, height = 0, depth = 1;
    int32_t mipCount = 1;
    int32_t dimension = kMetalTexDim2D;
    TextureFormat sourceFormat = 0;
    TextureFormat uploadFormat = 0;
    MTLTexture* texture = nullptr; // retained
    // The ID had no entry: the entry is made when the texture is finished.
    uint8_t newEntry = 0;
    uint32_t uploadFlags = 0;
    uint32_t sRGB = 0;
};

// What an upload asks for, as the device operations pass it.
struct MetalTextureUpload
{
    const void* data = nullptr;
    uint64_t sliceDataSize = 0;
    int32_t width = 0, height = 0, depth = 1;
    int32_t dimension = kMetalTexDim2D;
    TextureFormat format = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    bool sRGB = false;
};

// The texture-descriptor builder (dimension code to texture type, depth and array length), here and for render
// surfaces: samples clamped to 1..4 and to what the device supports. One reference, or nil.
MTLTextureDescriptor* NewMetalTextureDescriptor(MTLDevice* device, int32_t dimension, MTLPixelFormat format,
                                                int32_t width, int32_t height, int32_t depth, int32_t samples,
                                                int32_t mipCount, MTLTextureUsage usage);
// From the device's heap pool when asked and possible, else from the device. One reference, or nil.
MTLTexture* NewMetalTexture(const MTLTextureDescriptor* descriptor, bool fromPool);
// A texture like this one with more usage bits; options -1 copies its storage and CPU cache modes.
MTLTexture* CreateTextureWithExtraUsage(MTLTexture* texture, MTLTextureUsage usage, int64_t options);
// Every slice and level of the source into the destination.
void CopyWholeTexture(MTLBlitCommandEncoder* encoder, MTLTexture* source, MTLTexture* destination);
// Slices of a texture: array length for 1D and 2D arrays, 6 for cubes, else 1.
NSUInteger GetMetalTextureSliceCount(const MTLTexture* texture);

// The textures of a texture-to-texture copy and what they have in common.
struct MetalTextureCopyPair
{
    MTLTexture* source = nullptr;      // retained
    MTLTexture* destination = nullptr; // retained
    TextureID sourceID = 0;
    TextureID destinationID = 0;
    int32_t layers = 0;
    int32_t mipLevels = 0;
    uint32_t minimumEdge = 0;
    uint8_t plainCopy = 0;

    MetalTextureCopyPair() = default;
    MetalTextureCopyPair(MTLTexture* source, MTLTexture* destination, uint32_t copyFlags);
    // Through the device's texture map: the source's resolved texture when it has one.
    MetalTextureCopyPair(TextureID source, TextureID destination, uint32_t copyFlags);
    ~MetalTextureCopyPair();
    MetalTextureCopyPair(const MetalTextureCopyPair&) = delete;
    MetalTextureCopyPair& operator=(const MetalTextureCopyPair&) = delete;

private:
    void Compute(uint32_t copyFlags);
};

class TexturesMetal
{
public:
    static constexpr int32_t kStageCount = 3;
    static constexpr int32_t kTextureSlots = 64;
    static constexpr int32_t kSamplerSlots = 32;
    // Encoder kinds of BindStage.
    enum EncoderKind : int32_t
    {
        kEncoderCompute = 0,
        kEncoderVertex = 1,
        kEncoderFragment = 2,
    };

    explicit TexturesMetal(GfxDeviceMetalBase* device);
    // Every entry's textures go.
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;

    // Textures by ID.
    void RegisterNativeTexture(TextureID id, MTLTexture* texture);
    // Nothing for an ID without an entry.
    void SetResolvedTexture(TextureID id, MTLTexture* texture);
    void ReplaceTexture(TextureID id, MTLTexture* oldTexture, MTLTexture* newTexture);
    // Null for an ID without an entry (and, reported, for one out of range).
    const MetalTextureEntry* GetEntry(TextureID id) const;
    MTLTexture* GetTexture(TextureID id) const;
    void DeleteTexture(TextureID id);
    void Clear();
    size_t GetEntryCount() const { return m_Entries.GetTakenCount(); }

    // Uploads.
    void UploadTexture(TextureID id, const MetalTextureUpload& upload);
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int32_t mipLevel, int32_t x, int32_t y,
                                int32_t width, int32_t height, TextureFormat format, bool sRGB);
    bool CreateTexture(TextureCreateRequest& request);
    void UploadTextureData(const TextureCreateRequest& request);
    void OptimizeUploadedTexture(const TextureCreateRequest& request);
    void RegisterCreatedTexture(TextureCreateRequest& request);
    static void ReleaseRequest(TextureCreateRequest& request);

    // Native pointers: the object handed out stays the ID's while its shape stays.
    MTLTexture* GetNativeTexturePointer(TextureID id);
    MTLTexture* GetHandedOutTexture(TextureID id) const;
    size_t GetHandedOutCount() const { return m_NativeTextures.size(); }
    // After every render encoder: same-shape re-creations are copied into the handed-out objects.
    static void CopyReformattedTextures(void* self, MetalCommandContext& context);
    size_t GetPendingCopyCount() const { return m_PendingCopies.size(); }

    // Bindings.
    bool SetTexture(int32_t stage, int32_t textureIndex, int32_t samplerIndex, int32_t mipLevel, TextureID id);
    void SetTextureParams(TextureID id, int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW, int32_t aniso,
                          bool hasMips);
    MTLSamplerState* GetSamplerState(const MetalSamplerKey& key);
    void BindStage(int32_t stage, EncoderKind kind, MTLCommandEncoder* encoder, bool useRangeA);
    void BindRenderStages(MTLRenderCommandEncoder* encoder, bool useRangeA);
    void ResetStages(int32_t first, int32_t last);
    void ClearSamplerCache();
    size_t GetSamplerCacheSize() const { return m_SamplerCache.size(); }
    MTLTexture* GetBoundTexture(int32_t stage, int32_t index) const { return m_BoundTextures[stage][index]; }
    MTLSamplerState* GetBoundSampler(int32_t stage, int32_t index) const { return m_BoundSamplers[stage][index]; }
    MTLTexture* GetDefaultTexture();

private:
    struct DirtyRanges
    {
        int32_t firstA = -1, firstB = -1, lastA = -1, lastB = -1;
        void Mark(int32_t index);
        void Empty() { firstA = firstB = lastA = lastB = -1; }
    };
    struct NativeTextureRelease
    {
        static void Release(MTLTexture* const& texture);
    };
    typedef GfxDoubleCache<TextureID, MTLTexture*, GfxGenericHash<TextureID>, GfxGenericEqual<TextureID>,
                           GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                           GfxDoubleCacheDefaultEmptyDeletedGenerator<TextureID>, kMemGfxDeviceId>
        NativeTextureCache;

    MetalTextureEntry* FindEntry(TextureID id) const;
    MetalTextureEntry* NewEntry(TextureID id, MTLTexture* texture);
    void ForgetHandedOut(TextureID id);

    GfxDeviceMetalBase* m_Device;
    FixedSizeAllocator m_Entries;
    GfxResourceIDMap m_Map;
    NativeTextureCache m_NativeTextures;
    std::vector<std::pair<MTLTexture*, TextureID>> m_PendingCopies; // textures retained

    std::map<MetalSamplerKey, MTLSamplerState*> m_SamplerCache; // retained
    MTLTexture* m_BoundTextures[kStageCount][kTextureSlots] = {};
    DirtyRanges m_TextureRanges[kStageCount];
    MTLSamplerState* m_BoundSamplers[kStageCount][kSamplerSlots] = {};
    MetalSamplerKey m_BoundKeys[kStageCount][kSamplerSlots];
    DirtyRanges m_SamplerRanges[kStageCount];
    MTLTexture* m_DefaultTexture = nullptr; // retained
    MetalTextureEntry m_DefaultEntry = {};
};
