/*
 * Sizes, fills, checks, uploads and describes draws of sprite geometry kept in a SharedMeshData.
 * Data flows one way: the resize functions lay out vertices and indices, callers or
 * SetSpriteChannelData fill them, UploadSpriteMeshBuffers copies the result into a MeshBuffers
 * record, and GetSpriteMeshDrawBuffers turns that record into streams, a declaration and a range.
 * Checking and drawing read only the first sub-mesh. The record's null pointers carry state
 * between the steps: a missing vertex format or index buffer makes the draw query return false.
 */
#include "Runtime/2D/Common/SpriteDataAccess.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace sprite_data_access
{
// Gives the bytes per vertex that a caller supplies for a channel, not the channel's stored size.
// Zero marks a channel that cannot be written. Blend indices get zero as well, because they arrive
// inside the 32-byte blend weight record.
uint32_t ChannelRecordSize(int32_t channel)
{
    if (channel == kVertexChannelPosition || channel == kVertexChannelNormal)
        return 12;
    if (channel == kVertexChannelTangent)
        return 16;
    if (channel == kVertexChannelColor)
        return 4;
    if (channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7)
        return 8;
    if (channel == kVertexChannelBlendWeights)
        return 32;
    return 0;
}

// Takes the pointer by reference so the owner's field ends up null even when there is no device to
// delete the buffer with.
void DeleteBuffer(GfxDevice* device, GfxBuffer*& buffer)
{
    if (buffer != nullptr && device != nullptr)
        device->DeleteBuffer(buffer);
    buffer = nullptr;
}

// The division drops a trailing partial index: 7 bytes of 2-byte indices count as 3.
uint32_t IndexCountOf(const SharedMeshData& data)
{
    return uint32_t(data.m_IndexBuffer.size() / data.GetIndexSize());
}
} // namespace sprite_data_access
} // namespace

using namespace sprite_data_access;

// A missing channel counts as a mismatch, so callers may write 12 and 8 raw bytes per vertex once
// this returns true.
bool HasSpriteChannelFormats(const VertexData& vertices)
{
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    const ChannelInfo& uv = vertices.GetChannel(kVertexChannelTexCoord0);
    return vertices.HasChannel(kVertexChannelPosition) && vertices.HasChannel(kVertexChannelTexCoord0) &&
           position.format == kVertexFormatFloat32 && position.GetDimension() == 3 &&
           uv.format == kVertexFormatFloat32 && uv.GetDimension() == 2;
}

void ResizeSpriteGeometryVertices(SharedMeshData& data, uint32_t count)
{
    VertexData& vertices = data.m_VertexData;
    // The sprite mask is 1 + 16 = 17, so a mesh with mask 19 has bit 1 marked for removal here.
    uint32_t remove = vertices.GetChannelMask() & ~kSpriteVertexChannels;
    // A loaded position or texture coordinate of another format is laid out again in the sprite's.
    if (!HasSpriteChannelFormats(vertices))
        remove |= vertices.GetChannelMask() & kSpriteVertexChannels;
    // Channels are removed in a call of their own, at the old vertex count, so that the next call
    // finds position and texture coordinate absent and adds them in the default formats. If either
    // one mismatches, both are dropped.
    if (remove != 0)
        vertices.Resize(vertices.GetVertexCount(), 0, remove, SingleStreamLayout, DefaultChannelFormats);
    vertices.Resize(count, kSpriteVertexChannels, 0, SingleStreamLayout, DefaultChannelFormats);
}

void ResizeSpriteGeometryIndices(SharedMeshData& data, uint32_t count)
{
    // Widened before multiplying so that a large count cannot wrap in 32 bits. Six indices take 12
    // bytes.
    const size_t bytes = size_t(count) * 2;
    if (bytes > data.m_IndexBuffer.capacity())
        data.m_IndexBuffer.reserve(bytes);
    // The new bytes hold no defined indices until the caller writes them; sub-meshes are not
    // adjusted here either.
    data.m_IndexBuffer.resize_uninitialized(bytes);
    // GetIndexSize feeds every index count and range check, so the format has to agree with the 2
    // bytes per index used above.
    data.m_IndexFormat = kMeshIndexFormat16;
}

void SetSpriteChannelData(SharedMeshData& data, int32_t channel, const void* values, size_t valueCount)
{
    // The range test comes first because the channel number is later used as a shift count and to
    // look up the channel.
    const uint32_t recordSize = channel >= 0 && channel < kVertexChannelCount ? ChannelRecordSize(channel) : 0;
    if (recordSize == 0)
    {
        ErrorString("Trying to write to an invalid channel from Sprite");
        return;
    }
    VertexData& vertices = data.m_VertexData;
    if (!vertices.HasChannel(channel))
    {
        // Weights and bone indices are added together, since one source record fills both.
        uint32_t add = 1u << channel;
        if (channel == kVertexChannelBlendWeights)
            add |= 1u << kVertexChannelBlendIndices;
        vertices.Resize(vertices.GetVertexCount(), add, 0, SingleStreamLayout, DefaultChannelFormats);
    }
    const uint8_t* source = static_cast<const uint8_t*>(values);
    // Surplus values are ignored and surplus vertices are not written: 10 values for 4 vertices
    // write 4.
    const size_t count = std::min<size_t>(valueCount, vertices.GetVertexCount());
    if (channel == kVertexChannelBlendWeights)
    {
        // Pointers are taken after the Resize above, so they describe the layout that includes the
        // added channels.
        const VertexChannelPointer weights = vertices.GetChannelPointer(kVertexChannelBlendWeights);
        const VertexChannelPointer indices = vertices.GetChannelPointer(kVertexChannelBlendIndices);
        const uint32_t weightBytes = vertices.GetChannel(kVertexChannelBlendWeights).GetSize();
        const uint32_t indexBytes = vertices.GetChannel(kVertexChannelBlendIndices).GetSize();
        for (size_t i = 0; i < count; ++i)
        {
            // Copying into a local record lets the source bytes have any alignment.
            BoneWeights4 record;
            std::memcpy(&record, source + i * sizeof(BoneWeights4), sizeof(record));
            if (weights.data != nullptr)
                std::memcpy(weights.data + i * weights.stride, record.weight, std::min<uint32_t>(weightBytes, 16));
            if (indices.data != nullptr)
            {
                // The default layout stores the four bone indices in what the channel's format holds.
                const VertexFormat format = VertexFormat(vertices.GetChannel(kVertexChannelBlendIndices).format);
                uint8_t* out = indices.data + i * indices.stride;
                // Stops at the channel's own size so the next channel in the vertex is not
                // overwritten. A 4-byte channel of 2-byte components takes two indices, one of
                // 1-byte components takes all four.
                for (int k = 0; k < 4 && uint32_t(k) * GetVertexFormatSize(format) < indexBytes; ++k)
                {
                    const uint32_t size = GetVertexFormatSize(format);
                    const uint32_t value = uint32_t(record.boneIndex[k]);
                    // Copies the leading bytes of the integer, which are its low ones on a
                    // little-endian machine: index 5 becomes 05 in one byte and 05 00 in two.
                    std::memcpy(out + k * size, &value, size);
                }
            }
        }
        return;
    }
    const VertexChannelPointer pointer = vertices.GetChannelPointer(channel);
    if (pointer.data == nullptr)
        return;
    // The smaller size wins, so neither the source record nor the stored channel is overrun.
    const uint32_t size = std::min<uint32_t>(recordSize, vertices.GetChannel(channel).GetSize());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(pointer.data + i * pointer.stride, source + i * recordSize, size);
}

// Guards the index upload. Without sub-meshes, geometry is complete only if it has no indices,
// since nothing would describe how to draw them.
bool IsSpriteGeometryComplete(const SharedMeshData& data)
{
    if (data.m_SubMeshes.empty())
        return IndexCountOf(data) == 0;
    const SubMesh& subMesh = data.m_SubMeshes[0];
    const size_t indexSize = data.GetIndexSize();
    // Computed in 64 bits so that a huge loaded count cannot wrap round and appear to fit.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize;
    // The start must fall on an index boundary because it is divided by the index size below to
    // get the first index.
    if (subMesh.firstByte % indexSize != 0 || end > data.m_IndexBuffer.size())
        return false;
    const uint32_t vertexCount = data.GetVertexCount();
    // An empty range passes without scanning. Otherwise, with 4 vertices, a largest index of 3
    // passes at base vertex 0 (3 < 4) and fails at base vertex 1 (4 < 4).
    return subMesh.indexCount == 0 ||
           uint64_t(data.GetLargestIndex(subMesh.firstByte / indexSize, subMesh.indexCount)) + subMesh.baseVertex <
               vertexCount;
}

void DeleteSpriteMeshBuffers(MeshBuffers& buffers)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    DeleteBuffer(device, buffers.indexBuffer);
    for (MeshBuffers::Stream& stream : buffers.vertexStreams)
    {
        DeleteBuffer(device, stream.buffer);
        stream.stride = 0;
    }
    // The format is only forgotten, not deleted, as it comes from the shared vertex format
    // manager. Null here makes GetSpriteMeshDrawBuffers refuse the record.
    buffers.vertexFormat = nullptr;
}

// Updates buffers in place where size and stride still match and recreates them otherwise. Without
// a device the record is left as it was.
void UploadSpriteMeshBuffers(const SharedMeshData& data, MeshBuffers& buffers)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const VertexData& vertices = data.m_VertexData;
    const uint32_t vertexCount = vertices.GetVertexCount();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        MeshBuffers::Stream& slot = buffers.vertexStreams[s];
        const VertexStream& stream = vertices.GetStream(s);
        // A stream with no data gives up its old buffer, so a slot never keeps vertices from an
        // earlier upload.
        if (vertexCount == 0 || stream.channelMask == 0 || vertices.GetData() == nullptr)
        {
            DeleteBuffer(device, slot.buffer);
            slot.stride = 0;
            continue;
        }
        const uint32_t size = uint32_t(uint64_t(vertexCount) * stream.stride);
        const uint8_t* bytes = vertices.GetData() + stream.offset;
        // Both values must match: 4 vertices of 20 bytes and 5 of 16 both need 80 bytes but are
        // laid out differently.
        if (slot.buffer != nullptr && slot.buffer->GetDesc().size == size && slot.stride == stream.stride)
        {
            device->UpdateBuffer(slot.buffer, bytes, 0);
            continue;
        }
        DeleteBuffer(device, slot.buffer);
        GfxBufferDesc request;
        request.size = size;
        request.target = kGfxBufferTargetVertex;
        request.usage = kGfxBufferUsageDynamic;
        request.stride = stream.stride;
        slot.buffer = device->CreateBuffer(request);
        device->InitializeBuffer(slot.buffer, bytes, 0);
        device->SetBufferName(slot.buffer, "Sprite-Mesh-VB");
        slot.stride = stream.stride;
    }
    buffers.vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetChannels());

    // Indices that leave the vertices or a range past the index bytes would reach the device: incomplete
    // geometry keeps no index buffer and so draws nothing.
    const uint32_t indexCount = IndexCountOf(data);
    if (indexCount == 0 || !IsSpriteGeometryComplete(data))
    {
        DeleteBuffer(device, buffers.indexBuffer);
        return;
    }
    GfxBufferDesc request;
    // Built from whole indices, so 13 bytes of 16-bit indices upload 12.
    request.size = indexCount * data.GetIndexSize();
    request.target = kGfxBufferTargetIndex;
    request.usage = kGfxBufferUsageDynamic;
    request.stride = data.GetIndexSize();
    // A reference, so that deleting and creating below change the record itself.
    GfxBuffer*& indexBuffer = buffers.indexBuffer;
    // A buffer created with static usage is replaced instead of updated, even if its size and
    // stride match.
    if (indexBuffer != nullptr && indexBuffer->GetDesc().size == request.size &&
        indexBuffer->GetDesc().stride == request.stride && indexBuffer->GetDesc().usage != kGfxBufferUsageStatic)
        device->UpdateBuffer(indexBuffer, data.m_IndexBuffer.data(), 0);
    else
    {
        DeleteBuffer(device, indexBuffer);
        indexBuffer = device->CreateBuffer(request);
        device->InitializeBuffer(indexBuffer, data.m_IndexBuffer.data(), 0);
    }
    device->SetBufferName(indexBuffer, "Sprite-Mesh-IB");
}

// Returns false with `out` cleared when there is nothing to draw; `range` is written only on
// success.
bool GetSpriteMeshDrawBuffers(const SharedMeshData& data, const MeshBuffers& buffers, uint32_t channels,
                              MeshDrawBuffers& out, MeshDrawRange& range, bool separateNormalsDefault)
{
    out.Clear();
    if (buffers.vertexFormat == nullptr || data.GetVertexCount() == 0 || buffers.indexBuffer == nullptr ||
        data.m_SubMeshes.empty())
        return false;
    const SubMesh& subMesh = data.m_SubMeshes[0];
    // The record may have been uploaded from other data than the one given: the range must fit both.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * data.GetIndexSize();
    if (end > data.m_IndexBuffer.size() || end > buffers.indexBuffer->GetDesc().size)
        return false;
    out.indexBuffer = buffers.indexBuffer;
    const MeshVertexFormat& format = *buffers.vertexFormat;
    // Counts the mesh's own streams needed for the requested channels. It is kept apart from
    // list.count, which the default stream calls below may change.
    const int32_t copied = format.GetStreamCountFor(channels);
    VertexStreamList list;
    for (int32_t s = 0; s < copied && s < kMaxVertexStreams; ++s)
    {
        list.buffers[s] = buffers.vertexStreams[s].buffer;
        list.strides[s] = buffers.vertexStreams[s].stride;
    }
    list.count = copied;
    const uint32_t available = format.GetChannelMask();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        out.Clear();
        return false;
    }
    // The same flag picks the streams here and the declaration below; the two must agree, or the
    // declaration would describe other streams than those bound.
    if (separateNormalsDefault)
        AddDefaultStreams(*device, list, data.GetVertexCount(), channels, available, true);
    else
        AddDefaultStream(*device, list, data.GetVertexCount(), channels, available);
    if (list.count == 0)
    {
        out.Clear();
        return false;
    }
    out.streamCount = uint32_t(list.count);
    std::copy(list.buffers, list.buffers + list.count, out.streams);
    std::copy(list.strides, list.strides + list.count, out.strides);
    out.declaration = separateNormalsDefault
                          ? GetDeclarationWithDefaults(format.GetChannels(), *device, channels, copied, true)
                          : const_cast<MeshVertexFormat&>(format).GetVertexDeclaration(*device, channels);

    range = MeshDrawRange();
    range.topology = subMesh.topology;
    range.firstByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    // Quads are drawn through the triangle range that the sub-mesh keeps beside its quad indices.
    if (subMesh.topology == kPrimitiveQuads)
    {
        range.topology = kPrimitiveTriangles;
        range.firstByte = subMesh.triangleFirstByte;
        range.indexCount = subMesh.triangleIndexCount;
    }
    range.baseVertex = subMesh.baseVertex;
    // The stored vertex window is kept within the vertices: it binds them where there are no base vertices and
    // counts them in the frame's statistics, and a loaded record may claim any number.
    const uint32_t vertices = data.GetVertexCount();
    // Clamping the start first keeps the subtraction below from wrapping. With 4 vertices, a
    // stored window of 3 and 10 becomes 3 and 1, and a start of 9 becomes 4 with a count of 0.
    range.firstVertex = std::min(subMesh.firstVertex, vertices);
    range.vertexCount = std::min(subMesh.vertexCount, vertices - range.firstVertex);
    return true;
}
