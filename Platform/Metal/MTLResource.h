#pragma once
// The resources of our layer. Buffers keep their bytes; textures keep theirs per (slice, mip level) plane for
// every format with a layout (Metal/MTLPixelFormatLayout.h), except memoryless textures, whose bytes exist
// only while a render pass that uses them runs. Texture views share the bytes of their parent. Heaps hand out
// buffers and textures from their size and take space back when a resource is made aliasable or freed.
//
// Each resource counts the GPU commands that wrote it, so that the hazard check can tell a GPU write from a CPU
// write between a command's encoding and its run.

#include "Metal/MTLDevice.h"
#include "Metal/MTLProperty.h"
#include "Metal/MTLTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class MTLHeap;
class MTLTextureDescriptor;

class MTLResource : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    NSUInteger resourceOptions() const { return m_Options; }
    MTLCPUCacheMode cpuCacheMode() const { return MTLCPUCacheMode(m_Options & kMTLResourceCPUCacheModeMask); }
    MTLStorageMode storageMode() const { return MTLStorageMode((m_Options & kMTLResourceStorageModeMask) >> 4); }
    MTLHazardTrackingMode hazardTrackingMode() const
    {
        return (m_Options & MTLResourceHazardTrackingModeUntracked) != 0 ? MTLHazardTrackingModeUntracked
                                                                         : MTLHazardTrackingModeTracked;
    }
    MTLHeap* heap() const;
    // Heap resources only: the heap may give the resource's memory to later allocations.
    void makeAliasable();
    bool isAliasable() const { return m_Aliasable.load(std::memory_order_acquire); }
    MTL_LABEL_PROPERTY

public:
    // GPU commands that wrote the resource, counted when they run.
    // A texture view counts on the texture whose storage it shares, so that writes through either are seen by
    // readers of both.
    uint64_t GPUWriteCount() const { return m_WriteCounter->m_GPUWrites.load(std::memory_order_acquire); }
    void NoteGPUWrite() { m_WriteCounter->m_GPUWrites.fetch_add(1, std::memory_order_acq_rel); }
    // Digest of the bytes [offset, offset + length) a command reads (the whole resource for textures).
    virtual uint64_t Digest(NSUInteger offset, NSUInteger length) const = 0;

protected:
    // This resource, or the texture a view was made of (which the view keeps alive).
    MTLResource* m_WriteCounter = this;
    MTLResource(const ObjCClass& cls, MTLDevice* device, NSUInteger options, MTLHeap* heap, uint64_t memory);
    ~MTLResource() override;

private:
    StrongRef<MTLDevice> m_Device;
    NSUInteger m_Options;
    MTLHeap* m_Heap; // retained
    uint64_t m_Memory;
    std::atomic<bool> m_Aliasable{false};
    std::atomic<uint64_t> m_GPUWrites{0};

};

class MTLBuffer final : public MTLResource
{
public:
    static const ObjCClass& Class();
    // Null when the device or heap has no room.
    static MTLBuffer* Make(MTLDevice* device, NSUInteger length, NSUInteger options, MTLHeap* heap);

    NSUInteger length() const { return m_Bytes.size(); }
    // The CPU's view of the bytes. Private storage has none: asking is a write the GPU never sees (reported),
    // and answers a scratch copy.
    void* contents();

    // The layer's own: the bytes the GPU reads and writes, and the lock the layer's own reads and writes of them
    // take (the CPU's writes through contents take none, as on the device).
    uint8_t* Bytes() { return m_Bytes.data(); }
    const uint8_t* Bytes() const { return m_Bytes.data(); }
    std::mutex& BytesMutex() const { return m_BytesMutex; }
    uint64_t Digest(NSUInteger offset, NSUInteger length) const override;

private:
    MTLBuffer(MTLDevice* device, NSUInteger length, NSUInteger options, MTLHeap* heap, uint64_t memory);
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t> m_PrivateScratch;
    mutable std::mutex m_BytesMutex;
};

// The bytes of a texture and its views.
struct MTLTextureStorage
{
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    NSUInteger width = 1, height = 1, depth = 1;
    NSUInteger levels = 1;
    NSUInteger slices = 1; // array length × 6 for cubes
    NSUInteger samples = 1;
    bool memoryless = false;
    std::mutex mutex;
    // [slice × levels + level]; each level of a 3D texture holds all its depth images.
    std::vector<std::vector<uint8_t>> planes;

    MTLSize LevelSize(NSUInteger level) const;
    size_t PlaneSize(NSUInteger level) const;
    size_t BytesPerRow(NSUInteger level) const;
    uint64_t TotalSize() const;
    bool HasBytes() const { return !planes.empty(); }
    // Memoryless textures: bytes for one pass.
    void Allocate();
    void Discard();
};

class MTLTexture final : public MTLResource
{
public:
    static const ObjCClass& Class();
    // Null for a descriptor Metal refuses (sizes, sample count the device lacks) or when there is no room.
    static MTLTexture* Make(MTLDevice* device, const MTLTextureDescriptor* descriptor, MTLHeap* heap);

    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    NSUInteger width() const { return m_Width; }
    NSUInteger height() const { return m_Height; }
    NSUInteger depth() const { return m_Depth; }
    NSUInteger mipmapLevelCount() const { return m_LevelCount; }
    NSUInteger arrayLength() const { return m_ArrayLength; }
    NSUInteger sampleCount() const { return m_Storage->samples; }
    MTLTextureUsage usage() const { return m_Usage; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    MTLTexture* parentTexture() const { return m_Parent.get(); }
    NSUInteger parentRelativeLevel() const { return m_BaseLevel; }
    NSUInteger parentRelativeSlice() const { return m_BaseSlice; }

    void replaceRegion(const MTLRegion& region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow);
    void replaceRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const void* bytes,
                       NSUInteger bytesPerRow, NSUInteger bytesPerImage);
    void getBytes(void* bytes, NSUInteger bytesPerRow, const MTLRegion& region, NSUInteger level);
    void getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                  NSUInteger level, NSUInteger slice);
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format);
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, NSRange levels,
                                              NSRange slices);

    // The layer's own. Drawables of the layer stand-in are framebuffer-only when it says so.
    void SetFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    // Slices this texture sees: array length, × 6 for cubes.
    NSUInteger SliceCount() const { return m_SliceCount; }
    MTLSize LevelSize(NSUInteger level) const { return m_Storage->LevelSize(m_BaseLevel + level); }
    bool IsMemoryless() const { return m_Storage->memoryless; }
    MTLTextureStorage& Storage() const { return *m_Storage; }
    // The plane of (level, slice) of this texture in its storage.
    size_t PlaneIndex(NSUInteger level, NSUInteger slice) const;
    // Whether the region lies inside the level (and the slice inside the texture).
    bool ContainsRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice) const;
    // The bytes of a region's row and its rows (of blocks, for compressed formats); 0 for a format without bytes.
    NSUInteger RegionRowBytes(NSUInteger width) const;
    NSUInteger RegionRows(NSUInteger height) const;
    // What blits do with the bytes, on any storage: false (reported) when the region does not fit.
    bool WriteRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const uint8_t* bytes,
                     NSUInteger bytesPerRow, NSUInteger bytesPerImage);
    bool ReadRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* bytes, NSUInteger bytesPerRow,
                    NSUInteger bytesPerImage);
    uint64_t Digest(NSUInteger offset, NSUInteger length) const override;

private:
    MTLTexture(MTLDevice* device, NSUInteger options, MTLHeap* heap, uint64_t memory);
    bool CopyRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* cpu, NSUInteger bytesPerRow,
                    NSUInteger bytesPerImage, bool toTexture);
    void ReadBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                   NSUInteger level, NSUInteger slice);
    MTLTexture* MakeView(MTLPixelFormat format, MTLTextureType type, NSRange levels, NSRange slices);

    std::shared_ptr<MTLTextureStorage> m_Storage;
    StrongRef<MTLTexture> m_Parent;
    MTLTextureType m_Type = MTLTextureType2D;
    MTLPixelFormat m_Format = MTLPixelFormatInvalid;
    NSUInteger m_Width = 1, m_Height = 1, m_Depth = 1;
    NSUInteger m_LevelCount = 1, m_ArrayLength = 1, m_SliceCount = 1;
    NSUInteger m_BaseLevel = 0, m_BaseSlice = 0;
    MTLTextureUsage m_Usage = MTLTextureUsageShaderRead;
    bool m_FramebufferOnly = false;
};

class MTLHeap final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    NSUInteger size() const { return m_Size; }
    NSUInteger usedSize() const;
    MTLStorageMode storageMode() const { return m_StorageMode; }
    MTLCPUCacheMode cpuCacheMode() const { return m_CacheMode; }
    NSUInteger maxAvailableSizeWithAlignment(NSUInteger alignment) const;
    // Allocations past maxAvailableSizeWithAlignment: are refused (nil) and reported.
    MTLBuffer* newBufferWithLength(NSUInteger length, NSUInteger options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    MTL_LABEL_PROPERTY

public:
    // The layer's rule for the room a resource takes in a heap.
    static MTLSizeAndAlign BufferSizeAndAlign(NSUInteger length);
    static MTLSizeAndAlign TextureSizeAndAlign(uint64_t bytes);
    // A heap resource: takes its room (false: none left) and gives it back when made aliasable or freed.
    bool Take(NSUInteger size, NSUInteger alignment);
    void GiveBack(NSUInteger size);

private:
    friend class MTLDevice;
    MTLHeap(MTLDevice* device, const MTLHeapDescriptor* descriptor);
    ~MTLHeap() override;

    StrongRef<MTLDevice> m_Device;
    NSUInteger m_Size;
    MTLStorageMode m_StorageMode;
    MTLCPUCacheMode m_CacheMode;
    mutable std::mutex m_Mutex;
    NSUInteger m_Used = 0;
};
