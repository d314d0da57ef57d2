/*
 * Keeps the device's textures by ID: creates and fills them, binds them with samplers per shader
 * stage, and holds stable pointers for code that asked for the native texture. An upload travels
 * in one request through creation, data, optimisation and registration, and each step reads what
 * the one before wrote into it. SetTexture records bindings in CPU-side slots and marks dirty
 * ranges; BindStage later sends those ranges to an encoder. Reference counts are kept by hand, so
 * each slot, entry, handed-out pointer and queued copy owns a reference that must be dropped
 * exactly once. When a handed-out texture is replaced by one of the same shape, the new contents
 * are queued and later blitted into the old object.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Metal/Metal.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Puts a texture into an owning slot; null empties it. The new texture is retained before the old
// one is released, because both may be the same object, and releasing first could destroy it while
// it is being stored again.
void Replace(MTLTexture*& slot, MTLTexture* texture)
{
    Retain(texture);
    Release(slot);
    slot = texture;
}

// Heaps, fences and memoryless storage come with OS version 10; the caps' fence flag says whether it runs.
bool TexturesHaveOS10()
{
    return GetGraphicsCaps().metal.hasFences;
}

bool IsPVRTC(TextureFormat format)
{
    return format >= 30 && format <= 33;
}

// YUV 4:2:2, two texels to a four-byte block.
constexpr TextureFormat kTexFormatYUV2 = 21;

bool IsASTC(TextureFormat format)
{
    return (format >= 48 && format <= 53) || (format >= 66 && format <= 71);
}

// The shift halves the size once per level and the minimum stops it from getting too small: 16 at
// level 3 gives 2, which a minimum of 4 raises to 4.
NSUInteger MipExtent(NSUInteger size, NSUInteger level, NSUInteger minimum)
{
    return std::max<NSUInteger>(minimum, size >> level);
}

// Equality here is what lets a queued copy run slice by slice and level by level into the older
// texture without stepping outside it.
bool SameShape(const MTLTexture* a, const MTLTexture* b)
{
    return a->textureType() == b->textureType() && a->mipmapLevelCount() == b->mipmapLevelCount() &&
           GetMetalTextureSliceCount(a) == GetMetalTextureSliceCount(b) && a->width() == b->width() &&
           a->height() == b->height() && a->depth() == b->depth();
}

// Every slice and level of source into destination, level sizes kept at least the format's minimum edge.
void CopySlicesAndLevels(MTLBlitCommandEncoder* encoder, MTLTexture* source, MTLTexture* destination)
{
    // The loops count the source's slices and levels, so the destination must have at least as
    // many. Block formats cannot be copied in less than a block, hence the edge; depth has no such
    // minimum and stops at 1.
    const NSUInteger edge = std::max<uint32_t>(1, GetMetalFormatMinimumEdge(source->pixelFormat()));
    const NSUInteger slices = GetMetalTextureSliceCount(source);
    for (NSUInteger slice = 0; slice < slices; ++slice)
        for (NSUInteger level = 0; level < source->mipmapLevelCount(); ++level)
        {
            const MTLSize size = {MipExtent(source->width(), level, edge), MipExtent(source->height(), level, edge),
                                  MipExtent(source->depth(), level, 1)};
            encoder->copyFromTexture(source, slice, level, MTLOrigin{0, 0, 0}, size, destination, slice, level,
                                     MTLOrigin{0, 0, 0});
        }
}

constexpr const char* kReformatMessage =
    "You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\nThe texture will be "
    "updated by creating new Native Texture, and texture returned to you before will never be updated.\n";
} // namespace

// ---- Free helpers

bool MetalSamplerKey::operator<(const MetalSamplerKey& other) const
{
    // Compares raw bytes, which gives the sampler cache a consistent order but no meaningful
    // ranking. Every byte of the key takes part, so a field added to it has to be initialised or
    // equal samplers will miss each other in the cache.
    return std::memcmp(this, &other, sizeof(*this)) < 0;
}

bool MetalSamplerKey::operator==(const MetalSamplerKey& other) const
{
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}

// Counts what Metal addresses by slice index. The layers of a 3D texture are not slices: it
// answers 1, and its depth is walked separately. Null answers 0, so loops over it do nothing.
NSUInteger GetMetalTextureSliceCount(const MTLTexture* texture)
{
    if (texture == nullptr)
        return 0;
    switch (texture->textureType())
    {
    case MTLTextureType1DArray:
    case MTLTextureType2DArray:
        return texture->arrayLength();
    case MTLTextureTypeCube:
        return 6;
    default:
        return 1;
    }
}

// The caller owns the returned descriptor and must release it. Sizes and mip count below 1 are
// raised to 1, so a request with zeros still describes a texture.
MTLTextureDescriptor* NewMetalTextureDescriptor(MTLDevice* device, int32_t dimension, MTLPixelFormat format,
                                                int32_t width, int32_t height, int32_t depth, int32_t samples,
                                                int32_t mipCount, MTLTextureUsage usage)
{
    MTLTextureDescriptor* descriptor = MetalNew<MTLTextureDescriptor>(GetMetalClassTable().textureDescriptor);
    if (descriptor == nullptr)
        return nullptr;
    // Requests are held to 1 to 4 samples, and a count the device refuses becomes 4: 8 is clamped
    // to 4, and 3 becomes 4 where the device lacks it. Without a device the clamped count is used
    // unchecked.
    NSUInteger sampleCount = NSUInteger(std::clamp(samples, 1, 4));
    if (device != nullptr && !device->supportsTextureSampleCount(sampleCount))
        sampleCount = 4;
    MTLTextureType type = MTLTextureType2D;
    // The depth argument carries either a 3D depth or a layer count. For a 2D array of 6 layers it
    // moves to the array length, leaving depth 1 and length 6; a 3D texture keeps it as depth.
    NSUInteger descDepth = NSUInteger(std::max(depth, 1)), arrayLength = 1;
    switch (dimension)
    {
    case kMetalTexDim2D:
        type = sampleCount > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        break;
    case kMetalTexDim3D:
        type = MTLTextureType3D;
        break;
    case kMetalTexDimCube:
        type = MTLTextureTypeCube;
        break;
    case kMetalTexDim2DArray:
        type = MTLTextureType2DArray;
        arrayLength = descDepth;
        descDepth = 1;
        break;
    case kMetalTexDimCubeArray:
        arrayLength = descDepth;
        descDepth = 1;
        break;
    default:
        break;
    }
    descriptor->setTextureType(type);
    descriptor->setDepth(descDepth);
    descriptor->setArrayLength(arrayLength);
    descriptor->setWidth(NSUInteger(std::max(width, 1)));
    descriptor->setHeight(NSUInteger(std::max(height, 1)));
    descriptor->setPixelFormat(format);
    descriptor->setSampleCount(sampleCount);
    descriptor->setMipmapLevelCount(NSUInteger(std::max(mipCount, 1)));
    descriptor->setUsage(usage);
    return descriptor;
}

// Tries the heap pool first when asked, and falls back to a plain device allocation when the pool
// is absent or has nothing to give. Null comes back without a descriptor or a current device.
MTLTexture* NewMetalTexture(const MTLTextureDescriptor* descriptor, bool fromPool)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (descriptor == nullptr || device == nullptr || device->GetMTLDevice() == nullptr)
        return nullptr;
    if (fromPool && TexturesHaveOS10() && device->GetHeapPool() != nullptr)
        if (MTLTexture* texture =
                device->GetHeapPool()->AllocateTexture(const_cast<MTLTextureDescriptor*>(descriptor), false))
            return texture;
    return device->GetMTLDevice()->newTextureWithDescriptor(descriptor);
}

// Makes an empty texture of the same description with more usage bits. The contents are not
// copied: CopyWholeTexture does that in a separate blit. The caller owns the result, and the
// original is left as it is.
MTLTexture* CreateTextureWithExtraUsage(MTLTexture* texture, MTLTextureUsage usage, int64_t options)
{
    if (texture == nullptr)
        return nullptr;
    MTLTextureDescriptor* descriptor = MetalNew<MTLTextureDescriptor>(GetMetalClassTable().textureDescriptor);
    if (descriptor == nullptr)
        return nullptr;
    descriptor->setTextureType(texture->textureType());
    descriptor->setPixelFormat(texture->pixelFormat());
    descriptor->setWidth(texture->width());
    descriptor->setHeight(texture->height());
    descriptor->setDepth(texture->depth());
    descriptor->setMipmapLevelCount(texture->mipmapLevelCount());
    descriptor->setSampleCount(texture->sampleCount());
    descriptor->setArrayLength(texture->arrayLength());
    // With -1 the options are rebuilt from the texture itself: the CPU cache mode sits in the low
    // four bits and the storage mode above them. Default cache mode 0 with private storage 2 gives
    // 0 | (2 << 4) = 32.
    if (options == -1)
        descriptor->setResourceOptions(NSUInteger(texture->cpuCacheMode()) | (NSUInteger(texture->storageMode()) << 4));
    else
        descriptor->setResourceOptions(NSUInteger(options));
    descriptor->setUsage(MTLTextureUsage(texture->usage() | usage));
    // The copy comes from the pool only if the original lives in a heap. The version test stands
    // first because the heap property must not be queried on a system that lacks it.
    MTLTexture* copy = NewMetalTexture(descriptor, TexturesHaveOS10() && texture->heap() != nullptr);
    Release(descriptor);
    return copy;
}

// Leaves the encoder open for its owner to end. Any null argument makes this a no-op.
void CopyWholeTexture(MTLBlitCommandEncoder* encoder, MTLTexture* source, MTLTexture* destination)
{
    if (encoder != nullptr && source != nullptr && destination != nullptr)
        CopySlicesAndLevels(encoder, source, destination);
}

// ---- Copy pairs

MetalTextureCopyPair::MetalTextureCopyPair(MTLTexture* source_, MTLTexture* destination_, uint32_t copyFlags)
{
    // A pair with a missing side stays empty, and Compute, which reads both textures without
    // checking, is not reached.
    if (source_ == nullptr || destination_ == nullptr)
        return;
    Replace(source, source_);
    Replace(destination, destination_);
    Compute(copyFlags);
}

MetalTextureCopyPair::MetalTextureCopyPair(TextureID sourceID, TextureID destinationID_, uint32_t copyFlags)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device == nullptr)
        return;
    // Both are looked up, so that an out-of-range ID is reported whatever the other one is.
    const MetalTextureEntry* from = device->GetTextures().GetEntry(sourceID);
    const MetalTextureEntry* to = device->GetTextures().GetEntry(destinationID_);
    if (from == nullptr || to == nullptr)
        return;
    // Reads from the resolved texture when one was set through SetResolvedTexture, but writes go
    // to the destination's main texture in any case.
    MTLTexture* sourceTexture = from->secondTexture != nullptr ? from->secondTexture : from->texture;
    if (sourceTexture == nullptr || to->texture == nullptr)
        return;
    Replace(source, sourceTexture);
    Replace(destination, to->texture);
    // The IDs are stored only after both textures were found, so a pair that failed the lookup
    // does not carry them.
    destinationID = destinationID_;
    this->sourceID = sourceID;
    Compute(copyFlags);
}

MetalTextureCopyPair::~MetalTextureCopyPair()
{
    Release(source);
    Release(destination);
}

// Works out how much both textures have in common. A cube with 6 slices and 9 levels copied to a
// 2D texture with 5 levels gives 1 layer and 5 levels. Both textures must be set.
void MetalTextureCopyPair::Compute(uint32_t copyFlags)
{
    const int32_t sourceLayers = int32_t(GetMetalTextureSliceCount(source));
    const int32_t sourceMips = int32_t(source->mipmapLevelCount());
    layers = sourceLayers < 0 ? 0 : std::min(sourceLayers, int32_t(GetMetalTextureSliceCount(destination)));
    mipLevels = sourceMips < 0 ? 0 : std::min(sourceMips, int32_t(destination->mipmapLevelCount()));
    // The pair stops being a plain copy only if the formats differ, the destination can be
    // rendered to, and bit 0 of the flags is clear. Setting that bit keeps it plain despite
    // differing formats.
    plainCopy = 1;
    if (source->pixelFormat() != destination->pixelFormat() && IsRenderableColorFormat(destination->pixelFormat()) &&
        (copyFlags & 1u) == 0)
        plainCopy = 0;
    minimumEdge = GetMetalFormatMinimumEdge(source->pixelFormat());
}

// ---- Textures by ID

void TexturesMetal::NativeTextureRelease::Release(MTLTexture* const& texture)
{
    ::Release(texture);
}

TexturesMetal::TexturesMetal(GfxDeviceMetalBase* device)
    : m_Device(device), m_Entries(sizeof(MetalTextureEntry), MemLabelId(kMemGfxDeviceId))
{
    m_PendingCopies.reserve(4);
}

// The entries go first, as Clear finds them through the map and releases what they hold. The
// default entry borrows its pointer from m_DefaultTexture, so it is only nulled, not released. The
// last call drops handed-out references still in the table.
TexturesMetal::~TexturesMetal()
{
    Clear();
    ClearSamplerCache();
    ResetStages(0, 2);
    Release(m_DefaultTexture);
    m_DefaultTexture = nullptr;
    m_DefaultEntry.texture = nullptr;
    m_NativeTextures.Free(&NativeTextureRelease::Release);
}

MetalTextureEntry* TexturesMetal::FindEntry(TextureID id) const
{
    return static_cast<MetalTextureEntry*>(m_Map.GetResource(id));
}

// Does not look for an existing entry: callers check first, since a second entry under the same ID
// would lose the first one and its references. The entry takes its own reference to the texture.
MetalTextureEntry* TexturesMetal::NewEntry(TextureID id, MTLTexture* texture)
{
    // An ID past the limit is passed on with null just to have it reported, before anything is
    // allocated.
    if (id > GfxResourceIDMap::kMaxID)
    {
        m_Map.SetResource(id, nullptr); // reported: "SetResource"
        return nullptr;
    }
    MetalTextureEntry* entry = static_cast<MetalTextureEntry*>(m_Entries.Allocate());
    // The allocation is raw memory. Without the clearing, Replace would release whatever value
    // happened to lie in the texture slot.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    Replace(entry->texture, texture);
    m_Map.SetResource(id, entry);
    return entry;
}

// The entry stays owned by the table; the pointer must not be kept across DeleteTexture or Clear,
// which free it.
const MetalTextureEntry* TexturesMetal::GetEntry(TextureID id) const
{
    return FindEntry(id);
}

MTLTexture* TexturesMetal::GetTexture(TextureID id) const
{
    const MetalTextureEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

// Swaps the texture under a known ID while its sampler settings and flags survive. The second
// texture is dropped, so that copies do not go on reading from the earlier surface. An unknown ID
// gets a fresh entry.
void TexturesMetal::RegisterNativeTexture(TextureID id, MTLTexture* texture)
{
    if (MetalTextureEntry* entry = FindEntry(id))
    {
        Replace(entry->texture, texture);
        Replace(entry->secondTexture, nullptr);
        return;
    }
    NewEntry(id, texture);
}

void TexturesMetal::SetResolvedTexture(TextureID id, MTLTexture* texture)
{
    if (MetalTextureEntry* entry = FindEntry(id))
        Replace(entry->secondTexture, texture);
}

// Changes whichever of the two slots holds the old texture, the main one first. A null old texture
// is refused, because it would match an empty slot and fill it by mistake.
void TexturesMetal::ReplaceTexture(TextureID id, MTLTexture* oldTexture, MTLTexture* newTexture)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr || oldTexture == nullptr)
        return;
    if (entry->texture == oldTexture)
        Replace(entry->texture, newTexture);
    else if (entry->secondTexture == oldTexture)
        Replace(entry->secondTexture, newTexture);
}

// Gives back the reference taken in GetNativeTexturePointer. After this the outside holder's
// pointer is no longer kept alive from here.
void TexturesMetal::ForgetHandedOut(TextureID id)
{
    MTLTexture* handedOut = nullptr;
    if (m_NativeTextures.Erase(id, &handedOut))
        Release(handedOut);
}

// A copy still queued for this ID needs no clean-up here: it owns its texture, and
// CopyReformattedTextures skips it because the ID no longer resolves to that texture.
void TexturesMetal::DeleteTexture(TextureID id)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return;
    if ((entry->flags & kMetalTextureHandedOut) != 0)
        ForgetHandedOut(id);
    for (MTLTexture** slot : {&entry->texture, &entry->secondTexture})
    {
        if (*slot == nullptr)
            continue;
        // The pool is told while the entry still holds its reference, so the pointer it receives
        // is valid. Replace drops that reference afterwards.
        if (TexturesHaveOS10() && m_Device != nullptr && m_Device->GetHeapPool() != nullptr)
            m_Device->GetHeapPool()->ReleaseTexture(*slot);
        Replace(*slot, nullptr);
    }
    // Freeing hands back the memory alone, so both texture references must be gone by now.
    // Clearing the map slot keeps later lookups from finding the freed entry.
    m_Entries.Free(entry);
    m_Map.SetResource(id, nullptr);
}

// Walks the ID pages that exist and rebuilds each ID from page and index: page 2, index 5 is (2 <<
// kPageBits) | 5. IDs without an entry pass through DeleteTexture untouched, and the walk ends
// early once no entries are left.
void TexturesMetal::Clear()
{
    for (uint32_t page = 0; page < GfxResourceIDMap::kPageCount && m_Entries.GetTakenCount() > 0; ++page)
    {
        if (!m_Map.HasPage(page))
            continue;
        for (uint32_t i = 0; i < GfxResourceIDMap::kPageSize; ++i)
            DeleteTexture((page << GfxResourceIDMap::kPageBits) | i);
    }
    // Queued copies own a reference of their own, apart from the entries deleted above, so they
    // are released here.
    for (auto& pending : m_PendingCopies)
        Release(pending.first);
    m_PendingCopies.clear();
    m_Map.Clear();
}

// ---- Uploads

void TexturesMetal::UploadTexture(TextureID id, const MetalTextureUpload& upload)
{
    if (upload.width <= 0 || upload.height <= 0)
        return;
    TextureCreateRequest request;
    request.id = id;
    request.data = static_cast<const uint8_t*>(upload.data);
    request.sliceDataSize = upload.sliceDataSize;
    request.width = upload.width;
    request.height = upload.height;
    request.depth = std::max(upload.depth, 1);
    request.mipCount = upload.mipCount;
    request.dimension = upload.dimension;
    request.sourceFormat = upload.format;
    request.uploadFlags = upload.uploadFlags;
    // 3D textures are made with the linear pixel format whatever was asked.
    request.sRGB = upload.sRGB && upload.dimension != kMetalTexDim3D ? 1 : 0;
    // The order matters: creation settles the final mip count, upload format and texture that the
    // next two steps read. On failure nothing is uploaded or registered, and the ID no longer has
    // an entry.
    if (CreateTexture(request))
    {
        UploadTextureData(request);
        OptimizeUploadedTexture(request);
        RegisterCreatedTexture(request);
    }
    ReleaseRequest(request);
}

// Creates the Metal texture and writes the settled mip count, upload format and texture into the
// request. For an existing ID the entry is switched to the new texture here; for a new one only a
// mark is left for RegisterCreatedTexture.
bool TexturesMetal::CreateTexture(TextureCreateRequest& request)
{
    GfxDeviceMetalBase* device = m_Device;
    MTLDevice* mtlDevice = device != nullptr ? device->GetMTLDevice() : nullptr;
    const uint32_t graphicsFormat = TextureFormatToGraphicsFormat(request.sourceFormat, request.sRGB != 0);
    TextureFormat uploadFormat = request.sourceFormat;
    // A compressed format the GPU cannot sample is replaced by its decompressed one. The source
    // format in the request stays as it was, and UploadTextureData converts because the two
    // differ.
    if (IsCompressedFormat(graphicsFormat) &&
        !GetGraphicsCaps().IsFormatSupported(graphicsFormat, kUsageSample, kFormatSupportExact))
    {
        WarnDecompressingUnsupportedFormat(graphicsFormat);
        uploadFormat = GetDecompressedTextureFormat(request.sourceFormat);
    }
    // The pixel format lookup can name another format as the one to upload in, so its answer, not
    // the requested format, decides the layout of the bytes sent.
    TextureFormat normalised = uploadFormat;
    const MTLPixelFormat pixelFormat = GetMetalPixelFormatForTextureFormat(uploadFormat, request.sRGB != 0, normalised);
    uploadFormat = normalised;

    const bool cube = request.dimension == kMetalTexDimCube || request.dimension == kMetalTexDimCubeArray;
    const int32_t edge = cube && (uploadFormat == 32 || uploadFormat == 33) ? 16 : GetMinimumTextureSize(uploadFormat);
    const int32_t edgeLevels = CalculateMipMapCount3D(edge, edge, 1);
    // Leaves off the levels below the format's minimum edge. With an edge of 4 there are 3 levels
    // from 4 down to 1, so a 256-texel chain of 9 becomes 9 - 2 = 7 and ends at 4 x 4. At least
    // one level remains.
    int32_t mipCount = request.mipCount > edgeLevels - 1 ? request.mipCount - (edgeLevels - 1) : 1;
    // Only a 3D texture's depth shrinks from level to level, so array layers must not lengthen the
    // chain. The result is capped at the full chain for the size.
    const int32_t layers = request.dimension == kMetalTexDim3D ? request.depth : 1;
    mipCount = std::min(mipCount, CalculateMipMapCount3D(request.width, request.height, layers));

    MTLTextureDescriptor* descriptor =
        NewMetalTextureDescriptor(mtlDevice, request.dimension, pixelFormat, request.width, request.height,
                                  request.depth, 1, mipCount, MTLTextureUsageShaderRead);
    MTLTexture* texture =
        descriptor != nullptr && mtlDevice != nullptr ? mtlDevice->newTextureWithDescriptor(descriptor) : nullptr;
    Release(descriptor);
    if (texture == nullptr)
    {
        // A failed re-creation removes the ID entirely, so that it does not go on showing the
        // previous contents.
        DeleteTexture(request.id);
        return false;
    }

    MetalTextureEntry* entry = FindEntry(request.id);
    if (entry == nullptr)
        request.newEntry = 1;
    else
    {
        if ((entry->flags & kMetalTextureHandedOut) != 0)
        {
            // With an equal shape the pointer outside can be kept current: the new texture is
            // queued, with its own reference, for a blit into the handed-out one. With another
            // shape that is impossible, so the pointer is given up and the cleared flag lets the
            // next request hand out the new texture.
            if (entry->texture != nullptr && SameShape(texture, entry->texture))
            {
                Retain(texture);
                m_PendingCopies.emplace_back(texture, request.id);
            }
            else
            {
                ErrorString(kReformatMessage);
                ForgetHandedOut(request.id);
                entry->flags &= uint8_t(~kMetalTextureHandedOut);
            }
        }
        if (TexturesHaveOS10() && entry->texture != nullptr && device->GetHeapPool() != nullptr)
            device->GetHeapPool()->ReleaseTexture(entry->texture);
        Replace(entry->texture, texture);
    }
    request.mipCount = mipCount;
    request.uploadFormat = uploadFormat;
    request.texture = texture; // the one reference newTextureWithDescriptor gave
    return true;
}

// The data holds one slice after another, sliceDataSize apart; within a slice the levels run from
// the largest down, each with its depth layers in turn. Null data leaves the new texture
// unwritten.
void TexturesMetal::UploadTextureData(const TextureCreateRequest& request)
{
    MTLTexture* texture = request.texture;
    if (texture == nullptr || request.data == nullptr)
        return;
    const TextureFormat source = request.sourceFormat, upload = request.uploadFormat;
    const bool convert = source != upload;
    const bool pvrtc = IsPVRTC(upload);
    const NSUInteger slices = GetMetalTextureSliceCount(texture);
    const bool arrays = request.dimension == kMetalTexDim2DArray || request.dimension == kMetalTexDimCubeArray;
    // In array textures the depth is the layer count, which the slice loop already covers.
    // Counting it again as depth would read past each layer's data.
    const int32_t layersAtZero = arrays ? 1 : request.depth;
    std::vector<uint8_t> padded;
    for (NSUInteger slice = 0; slice < slices; ++slice)
    {
        const uint8_t* p = request.data + slice * request.sliceDataSize;
        uint8_t* staging = nullptr;
        // Sized for one depth layer of level 0, the largest, so that one buffer serves every
        // smaller level of the slice.
        if (convert)
            staging = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(
                kMemTempAlloc, size_t(GetTextureLevelSize(request.width, request.height, upload)), 16));
        for (int32_t level = 0; level < request.mipCount; ++level)
        {
            const int32_t w = std::max(1, request.width >> level), h = std::max(1, request.height >> level);
            // Depth halves with the level like the other extents: 8 layers at level 0 are 2 at
            // level 2.
            const int32_t layers = std::max(1, layersAtZero >> level);
            const uint64_t sourceSize = GetTextureLevelSize(w, h, source);
            // A 4:2:2 row is whole two-texel blocks: an odd width's rows end half a block short of them.
            const bool halfBlockRows = upload == kTexFormatYUV2 && (w & 1) != 0;
            const NSUInteger levelRow = NSUInteger(GetTextureLevelSize(w, 1, upload));
            // Metal takes PVRTC with row and image sizes of 0. For 4:2:2 at width 5, a row of 10
            // bytes grows by 2 to 12, which is three whole blocks.
            const NSUInteger rowBytes = pvrtc ? 0 : halfBlockRows ? levelRow + 2 : levelRow;
            const NSUInteger imageBytes = pvrtc           ? 0
                                          : halfBlockRows ? rowBytes * NSUInteger(h)
                                                          : NSUInteger(GetTextureLevelSize(w, h, upload));
            for (int32_t z = 0; z < layers; ++z)
            {
                const uint8_t* bytes = p;
                if (convert)
                {
                    if (IsCompressedTextureFormat(source))
                    {
                        // A source no decoder reads leaves a transparent black texture, not stale memory.
                        if (!DecompressNativeTextureFormat(source, upload, w, h, p, w, h, staging))
                            std::memset(staging, 0, size_t(GetTextureLevelSize(w, h, upload)));
                    }
                    else
                    {
                        // Uncompressed sources are converted by an image blit, with each side's
                        // row size taken from its own format.
                        ImageReference to(w, h, int32_t(GetTextureLevelSize(w, 1, upload)), upload, staging);
                        to.BlitImage(ImageReference(w, h, int32_t(GetTextureLevelSize(w, 1, source)), source,
                                                    const_cast<uint8_t*>(p)));
                    }
                    bytes = staging;
                }
                if (halfBlockRows)
                {
                    // The rows padded to their last block, its second texel's pair zero.
                    padded.assign(size_t(imageBytes), 0);
                    for (int32_t y = 0; y < h; ++y)
                        std::memcpy(&padded[size_t(y) * rowBytes], bytes + size_t(y) * levelRow, levelRow);
                    bytes = padded.data();
                }
                // A depth layer is addressed through the region's z origin, a cube face or array
                // layer through the slice argument.
                texture->replaceRegion(MTLRegionMake3D(0, 0, NSUInteger(z), NSUInteger(w), NSUInteger(h), 1),
                                       NSUInteger(level), slice, bytes, rowBytes, imageBytes);
                // Steps by the size in the source format, even after a conversion, because the
                // incoming data is still laid out that way.
                p += sourceSize;
            }
        }
        ZORVA_FREE(kMemTempAlloc, staging);
    }
}

// Asks the GPU driver to rearrange a finished texture for faster access. It has to follow the data
// upload, and is left out for PVRTC and ASTC.
void TexturesMetal::OptimizeUploadedTexture(const TextureCreateRequest& request)
{
    if (request.texture == nullptr || IsPVRTC(request.uploadFormat) || IsASTC(request.uploadFormat) ||
        !GetGraphicsCaps().metal.hasOptimizeContentsForGPUAccess || m_Device == nullptr)
        return;
    MetalCommandContext& context = m_Device->GetCommandContext();
    // A command buffer has one encoder open at a time, so the render pass must end before a blit
    // encoder can start.
    context.EndCurrentRenderPass(true);
    if (MTLBlitCommandEncoder* blit = context.OpenBlitEncoder())
    {
        // The capability flag alone is not relied on: sending a selector the encoder does not
        // implement would raise an exception.
        if (blit->respondsToSelector("optimizeContentsForGPUAccess:"))
            blit->optimizeContentsForGPUAccess(request.texture);
        context.EndBlitEncoder();
    }
}

// The new entry takes its own reference, so the one held by the request can be dropped by
// ReleaseRequest right after. Existing entries were already switched in CreateTexture.
void TexturesMetal::RegisterCreatedTexture(TextureCreateRequest& request)
{
    if (request.newEntry != 0)
        NewEntry(request.id, request.texture);
}

void TexturesMetal::ReleaseRequest(TextureCreateRequest& request)
{
    Release(request.texture);
    request.texture = nullptr;
}

void TexturesMetal::UploadTextureSubData2D(TextureID id, const uint8_t* data, int32_t mipLevel, int32_t x, int32_t y,
                                           int32_t width, int32_t height, TextureFormat format, bool sRGB)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr || entry->texture == nullptr || data == nullptr)
        return;
    MTLTexture* texture = entry->texture;
    // Replacing the whole of a single-level texture goes through UploadTexture, which makes a new
    // object, so draws already encoded keep the old one. A negative size turns into a huge
    // unsigned value here and cannot match.
    if (x == 0 && y == 0 && mipLevel == 0 && NSUInteger(width) == texture->width() &&
        NSUInteger(height) == texture->height() && texture->mipmapLevelCount() == 1)
    {
        MetalTextureUpload upload;
        upload.data = data;
        upload.width = width;
        upload.height = height;
        upload.format = format;
        upload.sRGB = sRGB;
        UploadTexture(id, upload);
        return;
    }
    // The rectangle must lie inside the level: shader data and plug-ins pass it unchecked.
    const bool levelOk = mipLevel >= 0 && NSUInteger(mipLevel) < texture->mipmapLevelCount();
    // The level is checked before it is used as a shift count; a bad one gives a size of 0 x 0,
    // which the message then shows. Sums are made in 64 bits because x + width can exceed 32, as
    // with x = 2147483647 and width 1.
    const int64_t levelWidth = levelOk ? int64_t(std::max<NSUInteger>(1, texture->width() >> mipLevel)) : 0;
    const int64_t levelHeight = levelOk ? int64_t(std::max<NSUInteger>(1, texture->height() >> mipLevel)) : 0;
    if (!levelOk || x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > levelWidth ||
        int64_t(y) + height > levelHeight)
    {
        ErrorStringMsg("Metal: texture region (%d, %d, %d x %d) lies outside mip level %d (%lld x %lld)", x, y, width,
                       height, mipLevel, (long long)levelWidth, (long long)levelHeight);
        return;
    }
    // No conversion happens from here on: the bytes are copied as they stand, so the format has to
    // match the texture's own layout.
    const NSUInteger rowBytes = NSUInteger(GetRowBytesFromWidthAndFormat(width, format));
    // Draws already encoded may still read the texture: the region is copied on the GPU after them, from scratch
    // memory, so they see what they were encoded with. Block formats keep the direct write.
    MetalScratchBuffer* scratch = m_Device != nullptr ? m_Device->GetMainScratchBuffer() : nullptr;
    const uint64_t bytes = uint64_t(rowBytes) * uint64_t(height);
    ScratchAllocation staging;
    // The size is compared with the scratch block in 64 bits first, and only then narrowed for the
    // allocation.
    void* into = scratch != nullptr && !IsCompressedTextureFormat(format) && bytes <= scratch->GetBlockSize()
                     ? scratch->Allocate(uint32_t(bytes), &staging, 16)
                     : nullptr;
    if (into != nullptr && staging.buffer)
    {
        std::memcpy(into, data, size_t(bytes));
        MetalCommandContext& context = m_Device->GetCommandContext();
        context.EndCurrentRenderPass(true);
        if (MTLBlitCommandEncoder* blit = context.OpenBlitEncoder())
        {
            blit->copyFromBuffer(staging.buffer.get(), staging.offset, rowBytes, NSUInteger(bytes),
                                 MTLSize{NSUInteger(width), NSUInteger(height), 1}, texture, 0, NSUInteger(mipLevel),
                                 MTLOrigin{NSUInteger(x), NSUInteger(y), 0});
            context.EndBlitEncoder();
            return;
        }
    }
    // Also reached when the region does not fit the scratch memory or no blit encoder could be
    // opened.
    texture->replaceRegion(MTLRegionMake2D(NSUInteger(x), NSUInteger(y), NSUInteger(width), NSUInteger(height)),
                           NSUInteger(mipLevel), data, rowBytes);
}

// ---- Handed-out textures

MTLTexture* TexturesMetal::GetHandedOutTexture(TextureID id) const
{
    MTLTexture* texture = nullptr;
    return m_NativeTextures.Find(id, texture) ? texture : nullptr;
}

// The first call records the current texture with a reference of its own. Later calls return that
// same object even after uploads have given the entry a new one, so the caller's pointer stays
// stable until a change of shape or a deletion.
MTLTexture* TexturesMetal::GetNativeTexturePointer(TextureID id)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return nullptr;
    if ((entry->flags & kMetalTextureHandedOut) != 0)
        return GetHandedOutTexture(id);
    entry->flags |= kMetalTextureHandedOut;
    // The extra reference is taken only if the table really gained an entry, so that it matches
    // the single release in ForgetHandedOut.
    if (entry->texture != nullptr && m_NativeTextures.Insert(id, entry->texture).second)
        Retain(entry->texture);
    return entry->texture;
}

void TexturesMetal::CopyReformattedTextures(void* self, MetalCommandContext& context)
{
    TexturesMetal& textures = *static_cast<TexturesMetal*>(self);
    if (textures.m_PendingCopies.empty())
        return;
    // Taken first: the blit encoder's end does not come back here, but a copy must never run twice.
    std::vector<std::pair<MTLTexture*, TextureID>> pending;
    pending.swap(textures.m_PendingCopies);
    if (MTLBlitCommandEncoder* blit = context.OpenBlitEncoder())
    {
        for (const auto& [texture, id] : pending)
        {
            MTLTexture* current = textures.GetTexture(id);
            MTLTexture* handedOut = textures.GetHandedOutTexture(id);
            // Only the upload that is still current is copied. If A was handed out and B and then
            // C were uploaded, B is skipped and C goes into A. A deleted or forgotten ID fails the
            // test as well.
            if (current == texture && handedOut != nullptr && handedOut != current)
                CopySlicesAndLevels(blit, current, handedOut);
        }
        context.EndBlitEncoder();
    }
    // The queue's references are dropped whether or not a copy was made, even if no encoder could
    // be opened.
    for (auto& entry : pending)
        Release(entry.first);
    pending.clear();
    // The swap left the member with the capacity of the new, empty vector, so the constructor's
    // reserve is made again.
    if (textures.m_PendingCopies.capacity() < 4)
        textures.m_PendingCopies.reserve(4);
}

// ---- Bindings

void TexturesMetal::DirtyRanges::Mark(int32_t index)
{
    // Widens both ranges to include the slot; -1 means empty. Marking 5 and then 2 gives 2 to 5,
    // so the slots between are bound again too. BindStage empties range B, while range A grows
    // until ResetStages and thus covers all that was set since.
    firstA = firstA < 0 ? index : std::min(firstA, index);
    lastA = std::max(lastA, index);
    firstB = firstB < 0 ? index : std::min(firstB, index);
    lastB = std::max(lastB, index);
}

// Makes a zero-filled 4 x 4 texture on first use, to stand in for IDs without an entry. The
// descriptor comes from a convenience constructor and is autoreleased, so it is not released here.
MTLTexture* TexturesMetal::GetDefaultTexture()
{
    if (m_DefaultTexture == nullptr && m_Device != nullptr && m_Device->GetMTLDevice() != nullptr)
    {
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
        m_DefaultTexture = m_Device->GetMTLDevice()->newTextureWithDescriptor(descriptor);
        if (m_DefaultTexture != nullptr)
        {
            static const uint8_t kZero[64] = {};
            // Four texels of 4 bytes make the 16-byte row, and four rows the 64 bytes of the zero
            // array.
            m_DefaultTexture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, 0, kZero, 16, 64);
        }
    }
    m_DefaultEntry.texture = m_DefaultTexture;
    m_DefaultEntry.sampler = MetalSamplerKey();
    // Wrap value 1 is clamp to edge, as GetSamplerState reads it.
    m_DefaultEntry.sampler.wrapU = m_DefaultEntry.sampler.wrapV = m_DefaultEntry.sampler.wrapW = 1;
    return m_DefaultTexture;
}

// Records a binding without touching an encoder. False means ID 0 has no entry or an index is
// beyond the tables; an unknown non-zero ID gets the default texture instead. A negative texture
// or sampler index leaves that half alone, and a stage outside the range is ignored with true.
bool TexturesMetal::SetTexture(int32_t stage, int32_t textureIndex, int32_t samplerIndex, int32_t mipLevel,
                               TextureID id)
{
    const MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
    {
        if (id == 0)
            return false;
        GetDefaultTexture();
        entry = &m_DefaultEntry;
    }
    if (stage < 0 || stage >= kStageCount)
        return true;
    // Indices come from shader data: past the tables they are refused.
    if (textureIndex >= kTextureSlots || samplerIndex >= kSamplerSlots)
    {
        ErrorStringMsg("Metal: texture binding out of range (texture index %d of %d, sampler index %d of %d)",
                       textureIndex, kTextureSlots, samplerIndex, kSamplerSlots);
        return false;
    }
    if (textureIndex >= 0)
    {
        MTLTexture* texture = entry->texture;
        MTLTexture* view = nullptr;
        // A chosen level is honoured only for textures that shaders may write: they get a view of
        // that one level over all slices. Others are bound whole.
        if (texture != nullptr && mipLevel >= 0 && (texture->usage() & MTLTextureUsageShaderWrite) != 0)
        {
            view = texture->newTextureViewWithPixelFormat(texture->pixelFormat(), texture->textureType(),
                                                          NSMakeRange(NSUInteger(mipLevel), 1),
                                                          NSMakeRange(0, GetMetalTextureSliceCount(texture)));
            texture = view;
        }
        MTLTexture*& slot = m_BoundTextures[stage][textureIndex];
        if (slot != texture)
        {
            Replace(slot, texture);
            m_TextureRanges[stage].Mark(textureIndex);
        }
        // The slot has taken its own reference to the view, so the creation reference is dropped.
        // A view is a new object on each call, so its slot is marked again even for the same
        // level.
        Release(view);
    }
    if (samplerIndex < 0)
        return true;
    // The null test is needed because a key can match without a sampler: ResetStages releases the
    // samplers but leaves the keys.
    if (m_BoundKeys[stage][samplerIndex] == entry->sampler && m_BoundSamplers[stage][samplerIndex] != nullptr)
        return true;
    m_BoundKeys[stage][samplerIndex] = entry->sampler;
    MTLSamplerState* sampler = GetSamplerState(entry->sampler);
    // The cache owns the sampler it returns. The slot's own reference keeps a bound sampler alive
    // through ClearSamplerCache.
    Retain(sampler);
    Release(m_BoundSamplers[stage][samplerIndex]);
    m_BoundSamplers[stage][samplerIndex] = sampler;
    m_SamplerRanges[stage].Mark(samplerIndex);
    return true;
}

// Changes the entry alone; a binding already recorded keeps its sampler until SetTexture is called
// again for it. Of the flags only bit 0 is rewritten.
void TexturesMetal::SetTextureParams(TextureID id, int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW,
                                     int32_t aniso, bool hasMips)
{
    MetalTextureEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return;
    entry->sampler.filter = uint8_t(filter);
    entry->sampler.wrapU = uint8_t(wrapU);
    entry->sampler.wrapV = uint8_t(wrapV);
    entry->sampler.wrapW = uint8_t(wrapW);
    entry->sampler.aniso = uint8_t(aniso);
    entry->sampler.flags = uint8_t((entry->sampler.flags & ~1u) | (hasMips ? 1u : 0u));
}

// The result belongs to the cache, so a caller that keeps it must retain it. All key bytes count,
// so textures that differ only in their mip flag get separate states.
MTLSamplerState* TexturesMetal::GetSamplerState(const MetalSamplerKey& key)
{
    const auto found = m_SamplerCache.find(key);
    if (found != m_SamplerCache.end())
        return found->second;
    MTLSamplerState* state = nullptr;
    MTLSamplerDescriptor* descriptor = MetalNew<MTLSamplerDescriptor>(GetMetalClassTable().samplerDescriptor);
    if (descriptor != nullptr && m_Device != nullptr && m_Device->GetMTLDevice() != nullptr)
    {
        // Filter 0 is nearest throughout, 1 is linear within a level with nearest mips, and 2 is
        // linear between levels too.
        const MTLSamplerMinMagFilter minMag =
            key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
        descriptor->setMinFilter(minMag);
        descriptor->setMagFilter(minMag);
        descriptor->setMipFilter(key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest);
        // Zero leaves the descriptor's default. Metal accepts 1 to 16, hence the cap.
        if (key.aniso != 0)
            descriptor->setMaxAnisotropy(std::min<NSUInteger>(key.aniso, 16));
        auto address = [](uint8_t wrap)
        {
            return wrap == 0   ? MTLSamplerAddressModeRepeat
                   : wrap == 1 ? MTLSamplerAddressModeClampToEdge
                               : MTLSamplerAddressModeMirrorRepeat;
        };
        descriptor->setSAddressMode(address(key.wrapU));
        descriptor->setTAddressMode(address(key.wrapV));
        descriptor->setRAddressMode(address(key.wrapW));
        char label[64];
        std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", int(key.filter), int(key.wrapU), int(key.wrapV),
                      int(key.wrapW));
        descriptor->setLabel(label);
        state = m_Device->GetMTLDevice()->newSamplerStateWithDescriptor(descriptor);
    }
    Release(descriptor);
    // A null state is stored as well, so a key whose creation failed keeps answering null until
    // ClearSamplerCache.
    m_SamplerCache.emplace(key, state);
    return state;
}

// Sends one stage's dirty slots to the encoder. Range A resends everything set since the last
// reset, as a new encoder without any bindings needs; range B sends only what changed since it was
// last emptied.
void TexturesMetal::BindStage(int32_t stage, EncoderKind kind, MTLCommandEncoder* encoder, bool useRangeA)
{
    if (stage < 0 || stage >= kStageCount || encoder == nullptr)
        return;
    DirtyRanges& textures = m_TextureRanges[stage];
    DirtyRanges& samplers = m_SamplerRanges[stage];
    const int32_t textureFirst = useRangeA ? textures.firstA : textures.firstB;
    const int32_t textureLast = useRangeA ? textures.lastA : textures.lastB;
    const int32_t samplerFirst = useRangeA ? samplers.firstA : samplers.firstB;
    const int32_t samplerLast = useRangeA ? samplers.lastA : samplers.lastB;
    // Both ends are inclusive, so 2 to 5 is four slots.
    const int32_t textureCount = textureFirst < 0 ? 0 : textureLast - textureFirst + 1;
    const int32_t samplerCount = samplerFirst < 0 ? 0 : samplerLast - samplerFirst + 1;
    if (textureCount == 0 && samplerCount == 0)
        return;
    MTLRenderCommandEncoder* render =
        kind != kEncoderCompute ? static_cast<MTLRenderCommandEncoder*>(encoder) : nullptr;
    MTLComputeCommandEncoder* compute =
        kind == kEncoderCompute ? static_cast<MTLComputeCommandEncoder*>(encoder) : nullptr;
    if (textureCount == 1)
    {
        MTLTexture* texture = m_BoundTextures[stage][textureFirst];
        const NSUInteger index = NSUInteger(textureFirst);
        if (kind == kEncoderFragment)
            render->setFragmentTexture(texture, index);
        else if (kind == kEncoderVertex)
            render->setVertexTexture(texture, index);
        else
            compute->setTexture(texture, index);
    }
    else if (textureCount > 1)
    {
        // The slots lie next to each other in the table, so a pointer to the first one serves as
        // the array. Empty slots inside the range are sent as null.
        MTLTexture* const* from = &m_BoundTextures[stage][textureFirst];
        const NSRange range = NSMakeRange(NSUInteger(textureFirst), NSUInteger(textureCount));
        if (kind == kEncoderFragment)
            render->setFragmentTextures(from, range);
        else if (kind == kEncoderVertex)
            render->setVertexTextures(from, range);
        else
            compute->setTextures(from, range);
    }
    // On NVIDIA the samplers are set one at a time even when there are several; elsewhere they go
    // in a single call.
    if (samplerCount == 1 || (samplerCount > 1 && GetGraphicsCaps().metal.isNVIDIA))
    {
        for (int32_t i = samplerFirst; i <= samplerLast; ++i)
        {
            MTLSamplerState* sampler = m_BoundSamplers[stage][i];
            if (kind == kEncoderFragment)
                render->setFragmentSamplerState(sampler, NSUInteger(i));
            else if (kind == kEncoderVertex)
                render->setVertexSamplerState(sampler, NSUInteger(i));
            else
                compute->setSamplerState(sampler, NSUInteger(i));
        }
    }
    else if (samplerCount > 1)
    {
        MTLSamplerState* const* from = &m_BoundSamplers[stage][samplerFirst];
        const NSRange range = NSMakeRange(NSUInteger(samplerFirst), NSUInteger(samplerCount));
        if (kind == kEncoderFragment)
            render->setFragmentSamplerStates(from, range);
        else if (kind == kEncoderVertex)
            render->setVertexSamplerStates(from, range);
        else
            compute->setSamplerStates(from, range);
    }
    // Changes count as delivered only when the stage went to the encoder kind of its own number.
    // Otherwise range B is kept, so its own encoder still receives them. Range A is not touched in
    // either case.
    if (int32_t(kind) == stage)
    {
        textures.firstB = textures.lastB = -1;
        samplers.firstB = samplers.lastB = -1;
    }
}

// Stage 1 feeds the vertex function and stage 2 the fragment function, both through the same
// render encoder.
void TexturesMetal::BindRenderStages(MTLRenderCommandEncoder* encoder, bool useRangeA)
{
    BindStage(1, kEncoderVertex, encoder, useRangeA);
    BindStage(2, kEncoderFragment, encoder, useRangeA);
}

// Both ends are included and clamped to the existing stages. Emptying the ranges means the next
// BindStage sends nothing until SetTexture marks a slot again; an encoder already open keeps what
// it was given.
void TexturesMetal::ResetStages(int32_t first, int32_t last)
{
    for (int32_t stage = std::max(first, 0); stage <= last && stage < kStageCount; ++stage)
    {
        for (MTLTexture*& texture : m_BoundTextures[stage])
            Replace(texture, nullptr);
        for (MTLSamplerState*& sampler : m_BoundSamplers[stage])
        {
            Release(sampler);
            sampler = nullptr;
        }
        m_TextureRanges[stage].Empty();
        m_SamplerRanges[stage].Empty();
    }
}

// Drops only the cache's references. Samplers still in binding slots live on, and a later lookup
// of the same key builds a new state.
void TexturesMetal::ClearSamplerCache()
{
    for (auto& entry : m_SamplerCache)
        Release(entry.second);
    m_SamplerCache.clear();
}
