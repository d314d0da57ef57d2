#include "Metal/MTLResource.h"

#include "Metal/MTLCommandBuffer.h"
#include "Metal/MTLDescriptors.h"
#include "Metal/MTLPixelFormatLayout.h"
#include "Metal/MTLValidation.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr NSUInteger kMaxTextureEdge = 16384;
constexpr NSUInteger kMaxArrayLength = 2048;

NSUInteger LevelEdge(NSUInteger edge, NSUInteger level)
{
    return std::max<NSUInteger>(1, level < 64 ? edge >> level : 0);
}

NSUInteger RoundUp(NSUInteger value, NSUInteger alignment)
{
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// The storage a descriptor asks for, or false with the reason Metal would refuse it.
bool DescribeStorage(const MTLDevice* device, const MTLTextureDescriptor& descriptor, MTLTextureStorage& storage)
{
    const MTLTextureType type = descriptor.textureType();
    const NSUInteger width = descriptor.width(), height = descriptor.height(), depth = descriptor.depth();
    if (width == 0 || height == 0 || depth == 0 || width > kMaxTextureEdge || height > kMaxTextureEdge ||
        depth > kMaxTextureEdge)
        return false;
    if (type != MTLTextureType3D && depth != 1)
        return false;
    if ((type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray) && width != height)
        return false;
    const NSUInteger arrayLength = descriptor.arrayLength();
    if (arrayLength == 0 || arrayLength > kMaxArrayLength)
        return false;
    const bool arrayed =
        type == MTLTextureType1DArray || type == MTLTextureType2DArray || type == MTLTextureTypeCubeArray;
    if (!arrayed && arrayLength != 1)
        return false;
    NSUInteger maxLevels = 1;
    for (NSUInteger edge = std::max({width, height, type == MTLTextureType3D ? depth : 1}); edge > 1; edge >>= 1)
        ++maxLevels;
    const NSUInteger levels = descriptor.mipmapLevelCount();
    if (levels == 0 || levels > maxLevels)
        return false;
    const NSUInteger samples = descriptor.sampleCount();
    if (samples == 0 || !device->supportsTextureSampleCount(samples) || (samples > 1 && levels != 1))
        return false;
    storage.pixelFormat = descriptor.pixelFormat();
    storage.width = width;
    storage.height = height;
    storage.depth = type == MTLTextureType3D ? depth : 1;
    storage.levels = levels;
    storage.slices = arrayLength * (type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray ? 6 : 1);
    storage.samples = samples;
    storage.memoryless = descriptor.storageMode() == MTLStorageModeMemoryless;
    return true;
}

NSUInteger OptionsWithStorage(NSUInteger options, MTLStorageMode storage, MTLCPUCacheMode cache)
{
    return (options & ~(kMTLResourceStorageModeMask | kMTLResourceCPUCacheModeMask)) |
           (NSUInteger(storage) << kMTLResourceStorageModeShift) | NSUInteger(cache);
}
} // namespace

// Resources.

MTLResource::MTLResource(const ObjCClass& cls, MTLDevice* device, NSUInteger options, MTLHeap* heap, uint64_t memory)
    : NSObject(cls), m_Device(device), m_Options(options), m_Heap(Retain(heap)), m_Memory(memory)
{
}

MTLResource::~MTLResource()
{
    if (m_Heap != nullptr)
    {
        if (!isAliasable())
            m_Heap->GiveBack(m_Memory);
        m_Heap->release();
    }
    else if (m_Device)
        m_Device->GiveBackMemory(m_Memory);
}

MTLHeap* MTLResource::heap() const
{
    return m_Heap;
}

void MTLResource::makeAliasable()
{
    Message("makeAliasable");
    if (m_Heap != nullptr && !m_Aliasable.exchange(true, std::memory_order_acq_rel))
        m_Heap->GiveBack(m_Memory);
}

// Buffers.

const ObjCClass& MTLBuffer::Class()
{
    static const ObjCClass s_Class("MTLBuffer", nullptr, {"setLabel:", "makeAliasable", "contents", "length"});
    return s_Class;
}

MTLBuffer::MTLBuffer(MTLDevice* device, NSUInteger length, NSUInteger options, MTLHeap* heap, uint64_t memory)
    : MTLResource(Class(), device, options, heap, memory), m_Bytes(length, 0)
{
}

MTLBuffer* MTLBuffer::Make(MTLDevice* device, NSUInteger length, NSUInteger options, MTLHeap* heap)
{
    if (device == nullptr || length == 0 || length > device->recommendedMaxWorkingSetSize())
        return nullptr;
    if (heap != nullptr)
    {
        const MTLSizeAndAlign room = MTLHeap::BufferSizeAndAlign(length);
        if (!heap->Take(room.size, room.align))
            return nullptr;
        return new MTLBuffer(device, length, OptionsWithStorage(options, heap->storageMode(), heap->cpuCacheMode()),
                             heap, room.size);
    }
    if (!device->TakeMemory(length))
        return nullptr;
    return new MTLBuffer(device, length, options, nullptr, length);
}

void* MTLBuffer::contents()
{
    if (storageMode() == MTLStorageModePrivate)
    {
        MTLValidation::Report(MTLValidationRule::kPrivateStorageWrite, objectNumber(),
                              description() + " asked for contents of private storage");
        if (m_PrivateScratch.size() != m_Bytes.size())
            m_PrivateScratch.assign(m_Bytes.size(), 0);
        return m_PrivateScratch.data();
    }
    return m_Bytes.data();
}

uint64_t MTLBuffer::Digest(NSUInteger offset, NSUInteger length) const
{
    std::lock_guard<std::mutex> lock(m_BytesMutex);
    if (offset >= m_Bytes.size())
        return MTLExecution::DigestBytes(nullptr, 0);
    return MTLExecution::DigestBytes(m_Bytes.data() + offset, std::min<NSUInteger>(length, m_Bytes.size() - offset));
}

// Texture storage.

MTLSize MTLTextureStorage::LevelSize(NSUInteger level) const
{
    return MTLSize{LevelEdge(width, level), LevelEdge(height, level), LevelEdge(depth, level)};
}

size_t MTLTextureStorage::BytesPerRow(NSUInteger level) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(pixelFormat);
    if (layout.bytesPerBlock == 0)
        return 0;
    const MTLSize size = LevelSize(level);
    return (size.width + layout.blockWidth - 1) / layout.blockWidth * layout.bytesPerBlock * samples;
}

size_t MTLTextureStorage::PlaneSize(NSUInteger level) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(pixelFormat);
    if (layout.bytesPerBlock == 0)
        return 0;
    const MTLSize size = LevelSize(level);
    return BytesPerRow(level) * ((size.height + layout.blockHeight - 1) / layout.blockHeight) * size.depth;
}

uint64_t MTLTextureStorage::TotalSize() const
{
    uint64_t total = 0;
    for (NSUInteger level = 0; level < levels; ++level)
        total += PlaneSize(level);
    return total * slices;
}

void MTLTextureStorage::Allocate()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!planes.empty() || MTLGetPixelFormatLayout(pixelFormat).bytesPerBlock == 0)
        return;
    planes.resize(slices * levels);
    for (NSUInteger slice = 0; slice < slices; ++slice)
        for (NSUInteger level = 0; level < levels; ++level)
            planes[slice * levels + level].assign(PlaneSize(level), 0);
}

void MTLTextureStorage::Discard()
{
    std::lock_guard<std::mutex> lock(mutex);
    planes.clear();
}

// Textures.

const ObjCClass& MTLTexture::Class()
{
    static const ObjCClass s_Class(
        "MTLTexture", nullptr,
        {"setLabel:", "makeAliasable", "replaceRegion:mipmapLevel:withBytes:bytesPerRow:",
         "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:",
         "getBytes:bytesPerRow:fromRegion:mipmapLevel:",
         "getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:", "newTextureViewWithPixelFormat:",
         "newTextureViewWithPixelFormat:textureType:levels:slices:"});
    return s_Class;
}

MTLTexture::MTLTexture(MTLDevice* device, NSUInteger options, MTLHeap* heap, uint64_t memory)
    : MTLResource(Class(), device, options, heap, memory)
{
}

MTLTexture* MTLTexture::Make(MTLDevice* device, const MTLTextureDescriptor* descriptor, MTLHeap* heap)
{
    if (device == nullptr || descriptor == nullptr)
        return nullptr;
    auto storage = std::make_shared<MTLTextureStorage>();
    if (!DescribeStorage(device, *descriptor, *storage))
        return nullptr;
    NSUInteger options = descriptor->resourceOptions();
    const uint64_t bytes = storage->TotalSize();
    if (bytes > device->recommendedMaxWorkingSetSize())
        return nullptr;
    uint64_t memory = 0;
    if (heap != nullptr)
    {
        const MTLSizeAndAlign room = MTLHeap::TextureSizeAndAlign(bytes);
        if (!heap->Take(room.size, room.align))
            return nullptr;
        memory = room.size;
        options = OptionsWithStorage(options, heap->storageMode(), heap->cpuCacheMode());
        storage->memoryless = false;
    }
    else if (!storage->memoryless)
    {
        if (!device->TakeMemory(bytes))
            return nullptr;
        memory = bytes;
    }
    MTLTexture* texture = new MTLTexture(device, options, heap, memory);
    texture->m_Storage = storage;
    texture->m_Type = descriptor->textureType();
    texture->m_Format = descriptor->pixelFormat();
    texture->m_Width = storage->width;
    texture->m_Height = storage->height;
    texture->m_Depth = storage->depth;
    texture->m_LevelCount = storage->levels;
    texture->m_ArrayLength = descriptor->arrayLength();
    texture->m_SliceCount = storage->slices;
    texture->m_Usage = descriptor->usage();
    if (!storage->memoryless)
        storage->Allocate();
    return texture;
}

size_t MTLTexture::PlaneIndex(NSUInteger level, NSUInteger slice) const
{
    return (m_BaseSlice + slice) * m_Storage->levels + m_BaseLevel + level;
}

bool MTLTexture::ContainsRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice) const
{
    if (level >= m_LevelCount || slice >= m_SliceCount)
        return false;
    const MTLSize size = LevelSize(level);
    const auto inside = [](NSUInteger origin, NSUInteger extent, NSUInteger limit)
    { return origin <= limit && extent <= limit - origin; };
    return inside(region.origin.x, region.size.width, size.width) &&
           inside(region.origin.y, region.size.height, size.height) &&
           inside(region.origin.z, region.size.depth, size.depth);
}

bool MTLTexture::CopyRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* cpu,
                            NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture)
{
    if (!ContainsRegion(region, level, slice))
    {
        MTLValidation::Report(MTLValidationRule::kCopyRegion, objectNumber(),
                              description() + ": region outside mip level " + std::to_string(level) + " slice " +
                                  std::to_string(slice));
        return false;
    }
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Format);
    MTLTextureStorage& storage = *m_Storage;
    if (layout.bytesPerBlock == 0 || storage.samples != 1 || cpu == nullptr)
        return false;
    const NSUInteger bw = layout.blockWidth, bh = layout.blockHeight;
    const MTLSize levelSize = LevelSize(level);
    // Compressed regions start on a block and end on one or at the level's edge.
    const auto blockAligned = [](NSUInteger origin, NSUInteger extent, NSUInteger block, NSUInteger limit)
    { return origin % block == 0 && (extent % block == 0 || origin + extent == limit); };
    if (!blockAligned(region.origin.x, region.size.width, bw, levelSize.width) ||
        !blockAligned(region.origin.y, region.size.height, bh, levelSize.height))
    {
        MTLValidation::Report(MTLValidationRule::kCopyRegion, objectNumber(),
                              description() + ": region not on whole blocks");
        return false;
    }
    const size_t rowBytes = (region.size.width + bw - 1) / bw * layout.bytesPerBlock;
    const size_t rows = (region.size.height + bh - 1) / bh;
    // PVRTC bytes are never laid out in rows: Metal takes 0 for both strides and reads the blocks packed.
    if (MTLIsPVRTCPixelFormat(m_Format))
    {
        if (bytesPerRow != 0 || bytesPerImage != 0)
        {
            MTLValidation::Report(MTLValidationRule::kCopyRegion, objectNumber(),
                                  description() + ": PVRTC takes bytesPerRow and bytesPerImage 0");
            return false;
        }
        bytesPerRow = rowBytes;
        bytesPerImage = rowBytes * rows;
    }
    if (rows > 0 && bytesPerRow < rowBytes)
    {
        MTLValidation::Report(MTLValidationRule::kCopyRegion, objectNumber(),
                              description() + ": bytesPerRow " + std::to_string(bytesPerRow) + " below a row's " +
                                  std::to_string(rowBytes));
        return false;
    }
    std::lock_guard<std::mutex> lock(storage.mutex);
    if (storage.planes.empty())
        return false;
    std::vector<uint8_t>& plane = storage.planes[PlaneIndex(level, slice)];
    const size_t planeRow = storage.BytesPerRow(m_BaseLevel + level);
    const size_t planeImage = planeRow * ((levelSize.height + bh - 1) / bh);
    for (NSUInteger z = 0; z < region.size.depth; ++z)
        for (size_t row = 0; row < rows; ++row)
        {
            uint8_t* texel = plane.data() + (region.origin.z + z) * planeImage +
                             (region.origin.y / bh + row) * planeRow + region.origin.x / bw * layout.bytesPerBlock;
            uint8_t* memory = cpu + z * bytesPerImage + row * bytesPerRow;
            if (toTexture)
                std::memcpy(texel, memory, rowBytes);
            else
                std::memcpy(memory, texel, rowBytes);
        }
    return true;
}

NSUInteger MTLTexture::RegionRowBytes(NSUInteger width) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Format);
    return (width + layout.blockWidth - 1) / layout.blockWidth * layout.bytesPerBlock;
}

NSUInteger MTLTexture::RegionRows(NSUInteger height) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Format);
    return (height + layout.blockHeight - 1) / layout.blockHeight;
}

bool MTLTexture::WriteRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const uint8_t* bytes,
                             NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    return CopyRegion(region, level, slice, const_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, true);
}

bool MTLTexture::ReadRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, uint8_t* bytes,
                            NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    return CopyRegion(region, level, slice, bytes, bytesPerRow, bytesPerImage, false);
}

void MTLTexture::replaceRegion(const MTLRegion& region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow)
{
    Message("replaceRegion:mipmapLevel:withBytes:bytesPerRow:", {region, level, bytes, bytesPerRow});
    if (storageMode() == MTLStorageModePrivate)
    {
        MTLValidation::Report(MTLValidationRule::kPrivateStorageWrite, objectNumber(),
                              description() + ": replaceRegion: on private storage");
        return;
    }
    CopyRegion(region, level, 0, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, 0, true);
}

void MTLTexture::replaceRegion(const MTLRegion& region, NSUInteger level, NSUInteger slice, const void* bytes,
                               NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    Message("replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:",
            {region, level, slice, bytes, bytesPerRow, bytesPerImage});
    if (storageMode() == MTLStorageModePrivate)
    {
        MTLValidation::Report(MTLValidationRule::kPrivateStorageWrite, objectNumber(),
                              description() + ": replaceRegion: on private storage");
        return;
    }
    CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true);
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, const MTLRegion& region, NSUInteger level)
{
    Message("getBytes:bytesPerRow:fromRegion:mipmapLevel:",
            {static_cast<const void*>(bytes), bytesPerRow, region, level});
    ReadBytes(bytes, bytesPerRow, 0, region, level, 0);
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                          NSUInteger level, NSUInteger slice)
{
    Message("getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:",
            {static_cast<const void*>(bytes), bytesPerRow, bytesPerImage, region, level, slice});
    ReadBytes(bytes, bytesPerRow, bytesPerImage, region, level, slice);
}

void MTLTexture::ReadBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, const MTLRegion& region,
                           NSUInteger level, NSUInteger slice)
{
    if (m_FramebufferOnly)
    {
        MTLValidation::Report(MTLValidationRule::kFramebufferOnlyRead, objectNumber(),
                              description() + ": getBytes: of a framebuffer-only texture");
        return;
    }
    CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format)
{
    Message("newTextureViewWithPixelFormat:", {format});
    return MakeView(format, m_Type, NSMakeRange(0, m_LevelCount), NSMakeRange(0, m_SliceCount));
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, NSRange levels,
                                                      NSRange slices)
{
    Message("newTextureViewWithPixelFormat:textureType:levels:slices:", {format, type, levels, slices});
    return MakeView(format, type, levels, slices);
}

MTLTexture* MTLTexture::MakeView(MTLPixelFormat format, MTLTextureType type, NSRange levels, NSRange slices)
{
    if (format != m_Format && (m_Usage & MTLTextureUsagePixelFormatView) == 0)
        MTLValidation::Report(MTLValidationRule::kViewFormat, objectNumber(),
                              description() + ": a view of another pixel format without pixel-format-view usage");
    const MTLPixelFormatLayout mine = MTLGetPixelFormatLayout(m_Format), theirs = MTLGetPixelFormatLayout(format);
    if (mine.bytesPerBlock != theirs.bytesPerBlock || mine.blockWidth != theirs.blockWidth ||
        mine.blockHeight != theirs.blockHeight || levels.length == 0 || slices.length == 0 ||
        levels.location > m_LevelCount || levels.length > m_LevelCount - levels.location ||
        slices.location > m_SliceCount || slices.length > m_SliceCount - slices.location)
        return nullptr;
    MTLTexture* view = new MTLTexture(device(), resourceOptions(), nullptr, 0);
    view->m_Storage = m_Storage;
    view->m_Parent = this;
    view->m_WriteCounter = m_WriteCounter;
    view->m_Type = type;
    view->m_Format = format;
    view->m_BaseLevel = m_BaseLevel + levels.location;
    view->m_BaseSlice = m_BaseSlice + slices.location;
    const MTLSize base = m_Storage->LevelSize(view->m_BaseLevel);
    view->m_Width = base.width;
    view->m_Height = base.height;
    view->m_Depth = base.depth;
    view->m_LevelCount = levels.length;
    view->m_SliceCount = slices.length;
    view->m_ArrayLength =
        type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray ? slices.length / 6 : slices.length;
    view->m_Usage = m_Usage;
    view->m_FramebufferOnly = m_FramebufferOnly;
    return view;
}

uint64_t MTLTexture::Digest(NSUInteger, NSUInteger) const
{
    MTLTextureStorage& storage = *m_Storage;
    std::lock_guard<std::mutex> lock(storage.mutex);
    std::vector<uint8_t> joined;
    if (!storage.planes.empty())
        for (NSUInteger slice = 0; slice < m_SliceCount; ++slice)
            for (NSUInteger level = 0; level < m_LevelCount; ++level)
            {
                const std::vector<uint8_t>& plane = storage.planes[PlaneIndex(level, slice)];
                joined.insert(joined.end(), plane.begin(), plane.end());
            }
    return MTLExecution::DigestBytes(joined.data(), joined.size());
}

// Heaps.

MTLSizeAndAlign MTLDevice::heapBufferSizeAndAlignWithLength(NSUInteger length, NSUInteger options) const
{
    Message("heapBufferSizeAndAlignWithLength:options:", {length, options});
    return MTLHeap::BufferSizeAndAlign(length);
}

MTLSizeAndAlign MTLDevice::heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor) const
{
    Message("heapTextureSizeAndAlignWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    MTLTextureStorage storage;
    if (descriptor == nullptr || !DescribeStorage(this, *descriptor, storage))
        return MTLSizeAndAlign{0, 0};
    return MTLHeap::TextureSizeAndAlign(storage.TotalSize());
}

const ObjCClass& MTLHeap::Class()
{
    static const ObjCClass s_Class("MTLHeap", nullptr,
                                   {"setLabel:", "newBufferWithLength:options:", "newTextureWithDescriptor:",
                                    "maxAvailableSizeWithAlignment:", "size", "usedSize"});
    return s_Class;
}

MTLHeap::MTLHeap(MTLDevice* device, const MTLHeapDescriptor* descriptor)
    : NSObject(Class()), m_Device(device), m_Size(descriptor->size()), m_StorageMode(descriptor->storageMode()),
      m_CacheMode(descriptor->cpuCacheMode())
{
}

MTLHeap::~MTLHeap()
{
    m_Device->GiveBackMemory(m_Size);
}

NSUInteger MTLHeap::usedSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Used;
}

NSUInteger MTLHeap::maxAvailableSizeWithAlignment(NSUInteger alignment) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const NSUInteger free = m_Size - m_Used;
    return alignment <= 1 ? free : free / alignment * alignment;
}

MTLSizeAndAlign MTLHeap::BufferSizeAndAlign(NSUInteger length)
{
    return MTLSizeAndAlign{RoundUp(std::max<NSUInteger>(length, 1), 256), 256};
}

MTLSizeAndAlign MTLHeap::TextureSizeAndAlign(uint64_t bytes)
{
    return MTLSizeAndAlign{RoundUp(std::max<uint64_t>(bytes, 1), 4096), 4096};
}

bool MTLHeap::Take(NSUInteger size, NSUInteger alignment)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const NSUInteger free = m_Size - m_Used;
    const NSUInteger available = alignment <= 1 ? free : free / alignment * alignment;
    if (size > available)
        return false;
    m_Used += size;
    return true;
}

void MTLHeap::GiveBack(NSUInteger size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Used -= std::min(size, m_Used);
}

MTLBuffer* MTLHeap::newBufferWithLength(NSUInteger length, NSUInteger options)
{
    Message("newBufferWithLength:options:", {length, options});
    const MTLSizeAndAlign room = BufferSizeAndAlign(length);
    if (room.size > maxAvailableSizeWithAlignment(room.align))
    {
        MTLValidation::Report(MTLValidationRule::kHeapAllocationSize, objectNumber(),
                              description() + ": a buffer of " + std::to_string(length) + " bytes past " +
                                  std::to_string(maxAvailableSizeWithAlignment(room.align)) + " available");
        return nullptr;
    }
    return MTLBuffer::Make(device(), length, options, this);
}

MTLTexture* MTLHeap::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    Message("newTextureWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    MTLTextureStorage storage;
    if (descriptor == nullptr || !DescribeStorage(device(), *descriptor, storage))
        return nullptr;
    const MTLSizeAndAlign room = TextureSizeAndAlign(storage.TotalSize());
    if (room.size > maxAvailableSizeWithAlignment(room.align))
    {
        MTLValidation::Report(MTLValidationRule::kHeapAllocationSize, objectNumber(),
                              description() + ": a texture of " + std::to_string(room.size) + " bytes past " +
                                  std::to_string(maxAvailableSizeWithAlignment(room.align)) + " available");
        return nullptr;
    }
    return MTLTexture::Make(device(), descriptor, this);
}
