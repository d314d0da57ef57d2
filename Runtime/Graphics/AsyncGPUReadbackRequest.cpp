/*
 * Runs a single GPU readback from start to finish: it owns the destination memory, the device's
 * data object and the description of the region. Init must come first, as it sets the capacity and
 * creates the data object; a buffer or texture request then checks its arguments and submits the
 * region to the graphics device. Update advances the status, and Reset waits for a pending
 * readback and gives everything back. Initialised requests are chained through their own pointers
 * into one global list, which they leave on Reset.
 */
#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureGraphicsFormat.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Head of the list of initialised requests, newest first.
AsyncGPUReadbackRequest* s_FirstRequest = nullptr;

bool IsReadbackTextureFormat(uint32_t textureFormat)
{
    // An allow list for source and destination alike: a number between the ranges, such as 10 or
    // 24, is refused.
    return (textureFormat >= 1 && textureFormat <= 9) || (textureFormat >= 13 && textureFormat <= 23) ||
           textureFormat == 62 || textureFormat == 63 || textureFormat == 1000 || textureFormat == 1002;
}

// A volume's depth at mip 0, else its layer count.
uint32_t SourceDepthOf(const Texture& texture)
{
    // The type check protects the cast; a texture of dimension 3 that is not a Texture3D is
    // measured by its element count.
    if (texture.GetDimension() == 3 && texture.Is<Texture3D>())
        return uint32_t(std::max(static_cast<const Texture3D&>(texture).GetDepth(), 1));
    return uint32_t(std::max(texture.GetElementCount(), 1));
}

uint32_t PackExtent(uint32_t depth, uint32_t mips)
{
    // Depth takes the low 24 bits and the mip count the high 8, each clamped so that it cannot
    // spill into the other. Depth 6 with 3 mips gives 0x03000006.
    return (std::min(depth, 0xFFFFFFu)) | (std::min(mips, 0xFFu) << 24);
}
} // namespace

AsyncGPUReadbackRequest::AsyncGPUReadbackRequest()
{
    Reset();
}

AsyncGPUReadbackRequest::~AsyncGPUReadbackRequest()
{
    Reset();
}

AsyncGPUReadbackRequest* AsyncGPUReadbackRequest::GetFirst()
{
    return s_FirstRequest;
}

// The request must not be in the list already; Init makes sure of that by calling Reset first.
void AsyncGPUReadbackRequest::Link()
{
    m_Previous = nullptr;
    m_Next = s_FirstRequest;
    if (s_FirstRequest != nullptr)
        s_FirstRequest->m_Previous = this;
    s_FirstRequest = this;
}

void AsyncGPUReadbackRequest::Unlink()
{
    // A request outside the list has no predecessor either. Without the comparison with the head,
    // resetting such a request would empty the whole list.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else if (s_FirstRequest == this)
        s_FirstRequest = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Next = m_Previous = nullptr;
}

void AsyncGPUReadbackRequest::Init(uint32_t capacity, bool backgroundLabel)
{
    // Makes Init usable on a request that served before: its pending readback is finished and its
    // memory freed first.
    Reset();
    m_Capacity = capacity;
    // Remembered because Reset has to free the block under the same label.
    m_Label = backgroundLabel ? kMemTempBackgroundJobAlloc : kMemDefault;
    // Small results go into the object itself, so the object must stay at its address while a
    // readback is using it.
    m_Destination =
        capacity <= sizeof(m_Inline) ? static_cast<void*>(m_Inline) : ZORVA_MALLOC_ALIGNED(m_Label, capacity, 16);
    // Without a device m_Data stays null, and later requests return the invalid status.
    if (HasGfxDevice())
        m_Data = GetGfxDevice().CreateAsyncReadbackData();
    Link();
}

void AsyncGPUReadbackRequest::Reset()
{
    if (m_Data != nullptr && HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The device may still write to m_Destination, so the readback is waited for before its
        // data and the memory are released.
        if (m_Data->GetStatus() == kAsyncReadbackInFlight)
            device.UpdateAsyncReadbackData(m_Data, true);
        device.DeleteAsyncReadbackData(m_Data);
    }
    m_Data = nullptr;
    // The inline storage is part of this object and must not be passed to the allocator.
    if (m_Destination != nullptr && m_Destination != m_Inline)
        ZORVA_FREE(m_Label, m_Destination);
    m_Destination = nullptr;
    std::memset(&m_Description, 0, sizeof(m_Description));
    m_LayerDataSize = 0;
    m_Capacity = 0;
    Unlink();
}

int32_t AsyncGPUReadbackRequest::GetStatus() const
{
    return m_Data != nullptr ? m_Data->GetStatus() : kAsyncReadbackInvalid;
}

int32_t AsyncGPUReadbackRequest::Update(bool wait)
{
    // Nothing to advance before Init or after Reset.
    if (m_Data == nullptr)
        return kAsyncReadbackInvalid;
    if (HasGfxDevice())
        GetGfxDevice().UpdateAsyncReadbackData(m_Data, wait);
    return GetStatus();
}

int32_t AsyncGPUReadbackRequest::RequestBuffer(const ComputeBuffer* buffer)
{
    const uint64_t bytes = buffer != nullptr ? buffer->GetCount() * buffer->GetStride() : 0;
    // A null buffer is passed on with size 0, so that the overload reports it. Sizes beyond 32
    // bits are clamped instead of wrapping to a small number.
    return RequestBuffer(buffer, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)), 0);
}

int32_t AsyncGPUReadbackRequest::RequestBuffer(const ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    // Cleared before the checks, so a refused request does not leave the previous region behind.
    std::memset(&m_Description, 0, sizeof(m_Description));
    if (buffer == nullptr)
    {
        ErrorString("AsyncGPUReadback - ComputeBuffer is NULL");
        return kAsyncReadbackInvalid;
    }
    if (buffer->GetID() == 0 || buffer->GetBuffer() == nullptr)
    {
        ErrorString("AsyncGPUReadback - ComputeBufferID is invalid");
        return kAsyncReadbackInvalid;
    }
    const uint64_t bytes = buffer->GetCount() * buffer->GetStride();
    // The sum is made in 64 bits: size 0xFFFFFFFF with offset 1 would wrap to 0 in 32 bits and
    // pass.
    if (size == 0 || bytes < uint64_t(size) + offset)
    {
        ErrorStringMsg("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u", offset,
                       size, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)));
        return kAsyncReadbackInvalid;
    }
    // Null before Init, after Reset, or when Init found no device.
    if (m_Data == nullptr)
    {
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
        return kAsyncReadbackInvalid;
    }
    if (m_Capacity < size)
    {
        ErrorStringMsg("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", size, m_Capacity);
        return kAsyncReadbackInvalid;
    }
    AsyncReadbackDescription description = {};
    description.source = buffer->GetID();
    description.destination = m_Destination;
    // A buffer is described as a single row: x is the byte offset and width the byte count, with
    // height and depth 1.
    description.x = offset;
    description.width = size;
    description.height = 1;
    description.depth = 1;
    description.sourceExtent = PackExtent(1, 1);
    if (!IsValidReadbackRegion(description, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)), 1, 1, 1))
        return kAsyncReadbackInvalid;
    m_Description = description;
    // The whole range counts as one layer.
    m_LayerDataSize = size;
    GfxAsyncReadbackRequest request;
    // Copied byte for byte, so the description and the device's request structure must keep the
    // same field layout; a change to one needs the same change in the other.
    std::memcpy(&request, &m_Description, sizeof(request));
    GetGfxDevice().RequestAsyncReadback(m_Data, request);
    return GetStatus();
}

// Both validates the region and measures it: each refusal logs its reason and returns 0. It needs
// no initialised request, so the manager can call it before it takes a node.
uint64_t AsyncGPUReadbackRequest::ComputeReadbackSize(const Texture* texture, uint32_t mip, uint32_t x, uint32_t width,
                                                      uint32_t y, uint32_t height, uint32_t z, uint32_t depth,
                                                      uint32_t destinationFormat)
{
    if (texture == nullptr)
    {
        ErrorString("AsyncGPUReadback - Texture is NULL");
        return 0;
    }
    if (texture->GetTextureID() == 0)
    {
        ErrorString("AsyncGPUReadback - TextureID is invalid");
        return 0;
    }
    const uint32_t source = GetTextureGraphicsFormat(*texture);
    if (IsCompressedFormat(source))
    {
        ErrorStringMsg("AsyncGPUReadback - The source format %s (%d) is a compressed format which is not supported "
                       "by async read back",
                       GetFormatString(source).c_str(), int(source));
        return 0;
    }
    if (IsCompressedFormat(destinationFormat))
    {
        ErrorStringMsg("AsyncGPUReadback - The destination format %s (%d) is a compressed format which is not "
                       "supported by async read back",
                       GetFormatString(destinationFormat).c_str(), int(destinationFormat));
        return 0;
    }
    if (!IsReadbackTextureFormat(GetTextureFormatFromGraphicsFormat(source)))
    {
        ErrorStringMsg("AsyncGPUReadback - %s (%d) graphics format is not supported as source for async read back",
                       GetFormatString(source).c_str(), int(source));
        return 0;
    }
    if (!IsReadbackTextureFormat(GetTextureFormatFromGraphicsFormat(destinationFormat)))
    {
        ErrorStringMsg("AsyncGPUReadback - %s (%d) graphics format is not supported as destination for async read "
                       "back",
                       GetFormatString(destinationFormat).c_str(), int(destinationFormat));
        return 0;
    }
    // Has to precede the shifts by mip below. A texture reporting no mips still counts as having
    // level 0.
    if (mip >= uint32_t(std::max(texture->CountMipmaps(), 1)))
    {
        ErrorStringMsg("AsyncGPUReadback - Invalid mipIndex: %u", mip);
        return 0;
    }
    // A zero extent would pass the bounds check below, and RequestTexture later divides by depth.
    if (width == 0 || height == 0 || depth == 0)
    {
        ErrorString("AsyncGPUReadback - width, height and depth cannot be 0");
        return 0;
    }
    // Each level halves the extent and stops at 1: a width of 100 is 12 at mip 3, and a width of 4
    // is 1 there.
    const uint32_t levelWidth = std::max(uint32_t(texture->GetGPUWidth()) >> mip, 1u);
    const uint32_t levelHeight = std::max(uint32_t(texture->GetGPUHeight()) >> mip, 1u);
    const uint32_t sourceDepth = SourceDepthOf(*texture);
    // Just volumes lose depth with each mip: depth 8 is 2 at mip 2, while an array of 8 layers
    // keeps all 8.
    const uint32_t levelDepth = texture->GetDimension() == 3 ? std::max(sourceDepth >> mip, 1u) : sourceDepth;
    // Added in 64 bits so that a huge offset cannot wrap. On a level 16 wide, x = 8 with width 8
    // fits and width 9 does not.
    if (uint64_t(levelWidth) < uint64_t(x) + width || uint64_t(levelHeight) < uint64_t(y) + height ||
        uint64_t(levelDepth) < uint64_t(z) + depth)
    {
        ErrorStringMsg("AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src "
                       "dim:(%u,%u,%u)",
                       x, y, z, width, height, depth, levelWidth, levelHeight, levelDepth);
        return 0;
    }
    return ComputeTextureSizeForSlices(int32_t(width), int32_t(height), int32_t(depth), destinationFormat);
}

int32_t AsyncGPUReadbackRequest::RequestTexture(const Texture* texture, uint32_t mip)
{
    // Reads the data back in the texture's own format. For a null texture the 0 is a filler, since
    // the null check comes before any use of the format.
    return RequestTexture(texture, mip, texture != nullptr ? GetTextureGraphicsFormat(*texture) : 0);
}

int32_t AsyncGPUReadbackRequest::RequestTexture(const Texture* texture, uint32_t mip, uint32_t destinationFormat)
{
    // A null texture cannot be measured, and shifting a 32-bit value by 32 or more is undefined.
    // The 1x1x1 region carries such calls to the checks in ComputeReadbackSize.
    if (texture == nullptr || mip >= 32)
        return RequestTexture(texture, mip, 0, 1, 0, 1, 0, 1, destinationFormat);
    // The extents follow the same formulas as the bounds check in ComputeReadbackSize, so a full
    // level fits exactly; keep the two in step.
    const uint32_t width = std::max(uint32_t(texture->GetGPUWidth()) >> mip, 1u);
    const uint32_t height = std::max(uint32_t(texture->GetGPUHeight()) >> mip, 1u);
    const uint32_t sourceDepth = SourceDepthOf(*texture);
    const uint32_t depth = texture->GetDimension() == 3 ? std::max(sourceDepth >> mip, 1u) : sourceDepth;
    return RequestTexture(texture, mip, 0, width, 0, height, 0, depth, destinationFormat);
}

int32_t AsyncGPUReadbackRequest::RequestTexture(const Texture* texture, uint32_t mip, uint32_t x, uint32_t width,
                                                uint32_t y, uint32_t height, uint32_t z, uint32_t depth,
                                                uint32_t destinationFormat)
{
    std::memset(&m_Description, 0, sizeof(m_Description));
    const uint64_t size = ComputeReadbackSize(texture, mip, x, width, y, height, z, depth, destinationFormat);
    // The reason has been logged already. Past this point the texture is not null and depth is not
    // 0.
    if (size == 0)
        return kAsyncReadbackInvalid;
    if (m_Data == nullptr)
    {
        ErrorString("AsyncGPUReadback - Buffer has been disposed");
        return kAsyncReadbackInvalid;
    }
    const int32_t dimension = texture->GetDimension();
    if (dimension < 2 || dimension > 6)
    {
        ErrorStringMsg("AsyncGPUReadback - Invalid texture dimension: %d", int(dimension));
        return kAsyncReadbackInvalid;
    }
    // Passing this also proves that size fits in 32 bits, as m_Capacity does, so the narrowing
    // below loses nothing.
    if (m_Capacity < size)
    {
        ErrorStringMsg("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", uint32_t(size),
                       m_Capacity);
        return kAsyncReadbackInvalid;
    }
    const uint32_t sourceDepth = SourceDepthOf(*texture);
    const uint32_t mips = uint32_t(std::max(texture->CountMipmaps(), 1));
    AsyncReadbackDescription description = {};
    description.source = texture->GetTextureID();
    description.destination = m_Destination;
    description.format = destinationFormat;
    // Dimensions 2 to 6 are stored as 1 to 5.
    description.dimension = uint32_t(dimension - 1);
    description.x = x;
    description.y = y;
    description.z = z;
    description.width = width;
    description.height = height;
    description.depth = depth;
    description.mip = mip;
    // Holds the depth at mip 0 and the full mip count, not the extent of the requested level.
    description.sourceExtent = PackExtent(sourceDepth, mips);
    // The width and height passed here are also those of mip 0; the level travels in the
    // description.
    if (!IsValidReadbackRegion(description, uint32_t(texture->GetGPUWidth()), uint32_t(texture->GetGPUHeight()),
                               sourceDepth, mips))
        return kAsyncReadbackInvalid;
    m_Description = description;
    // Bytes of one slice: a 4x4x3 region at 4 bytes per pixel takes 192 bytes, or 64 per layer.
    m_LayerDataSize = uint32_t(size / depth);
    GfxAsyncReadbackRequest request;
    // Relies on the same matching layout as the copy in RequestBuffer.
    std::memcpy(&request, &m_Description, sizeof(request));
    GetGfxDevice().RequestAsyncReadback(m_Data, request);
    return GetStatus();
}
