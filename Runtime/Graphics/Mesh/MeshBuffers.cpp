/*
 * Sends a mesh's vertex and index data to the graphics device and assembles the buffers and index
 * range that a draw binds. Change flags on the mesh drive the upload: a draw request first
 * converts vertex formats, then uploads what is marked, which clears the marks, and releasing the
 * device data sets them again. The handles live in a counted MeshBuffers record, copied before a
 * change when others hold it, so a recorded draw keeps the handles it captured. Recorded draws go
 * through MeshDataRefs and read the shared data and the record from there, not from the mesh.
 * Quads and strips get an additional triangle list behind the mesh's own indices, and the draw
 * picks one of the two forms.
 */
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace mesh_buffers
{
// Engine shader stages a device is asked about.
constexpr int32_t kHullStage = 3;
constexpr int32_t kDomainStage = 4;
// This bit and the next are or'ed into a buffer's target beside the vertex target. SameRequest
// compares the whole target, so a buffer created with one of them matches only a request that
// carries it too.
constexpr uint32_t kTargetBlendShapes = 4;
constexpr uint32_t kTargetComputeRead = 0x10;
constexpr uint32_t kExtraStreamChannel = 1u << kVertexChannelTexCoord4;

VertexChannelsInfo ExtraStreamChannels()
{
    VertexChannelsInfo channels = {};
    channels.channels[kVertexChannelTexCoord4] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    return channels;
}

// The previous-frame positions a draw binds behind the mesh's streams, read as TexCoord4.
StaticMeshVertexFormat s_ExtraStreamFormat(ExtraStreamChannels());

// Uses the format already held by the static object when there is one, and otherwise looks it up
// in the manager by the same channels.
MeshVertexFormat* GetExtraStreamFormat()
{
    if (MeshVertexFormat* format = s_ExtraStreamFormat.GetVertexFormat())
        return format;
    return GetMeshVertexFormatManager().GetMeshVertexFormat(s_ExtraStreamFormat.GetChannels());
}

// Decides whether an existing buffer can take new bytes in place. A single difference, such as a
// stride going from 2 to 4 when indices widen, means the buffer has to be deleted and created
// again.
bool SameRequest(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.usageFlags == b.usageFlags &&
           a.stride == b.stride && a.fenceID == b.fenceID;
}

// Takes the pointer by reference so that the caller's slot is null afterwards; FillDrawBuffers and
// the next upload read null as no buffer. A slot that is already null is accepted.
void DeleteMeshBuffer(GfxDevice& device, GfxBuffer*& buffer)
{
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    buffer = nullptr;
}

// Reads indices from data and appends to out, which must be a different array because it grows
// during the loop. The index values are copied unchanged, so the sub-mesh's base vertex applies to
// the new list as it does to the old one. count is increased, not set, so the caller has to zero
// it first. Topologies other than quads and strips append nothing.
void AppendTriangleList(const SharedMeshData& data, const SubMesh& subMesh, dynamic_array<uint8_t>& out,
                        uint32_t& count)
{
    const size_t indexSize = data.GetIndexSize();
    const bool wide = indexSize == 4;
    // firstByte is an offset in bytes, while GetIndex counts indices: byte 24 with 2-byte indices
    // is index 12.
    const size_t first = subMesh.firstByte / indexSize;
    const auto read = [&](size_t i) { return data.GetIndex(first + i); };
    const auto write = [&](uint32_t value)
    {
        const size_t at = out.size();
        out.resize_uninitialized(at + indexSize);
        if (wide)
            std::memcpy(out.data() + at, &value, 4);
        else
        {
            const uint16_t narrow = uint16_t(value);
            std::memcpy(out.data() + at, &narrow, 2);
        }
        ++count;
    };
    const size_t n = subMesh.indexCount;
    if (subMesh.topology == kPrimitiveQuads && n >= 4)
    {
        // Each quad is split along its a-c diagonal, so indices 0 1 2 3 become 0 1 2 and 0 2 3
        // with the winding kept. One to three indices left over at the end are dropped: 10 indices
        // give two quads, hence 12 indices.
        for (size_t q = 0; q + 3 < n; q += 4)
        {
            const uint32_t a = read(q), b = read(q + 1), c = read(q + 2), d = read(q + 3);
            for (uint32_t v : {a, b, c, a, c, d})
                write(v);
        }
    }
    else if (subMesh.topology == kPrimitiveTriangleStrip && n >= 3)
    {
        for (size_t j = 0; j + 2 < n; ++j)
        {
            uint32_t a = read(j), b = read(j + 1);
            const uint32_t c = read(j + 2);
            // Strips repeat an index to join separate runs, and the triangles this produces have
            // no area. They are skipped, but j still advances, so the parity test below stays in
            // step with the strip.
            if (a == b || b == c || a == c)
                continue;
            // Winding alternates along a strip, so odd triangles swap their first two corners to
            // face the same way as the even ones. Strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
            if (j & 1)
                std::swap(a, b);
            write(a);
            write(b);
            write(c);
        }
    }
}
// Builds the draw range from one sub-mesh and switches to its triangle list when the topology is
// the one to be converted. The vertex fields stay the same in both cases, since the list refers to
// the same vertices.
MeshDrawRange RangeOf(const SubMesh& subMesh, bool stripsAsTriangles)
{
    MeshDrawRange range;
    range.topology = subMesh.topology;
    range.firstByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    // Exactly one topology is converted per call. With the flag set, strips become triangles and
    // quads stay quads; without it, quads become triangles and strips stay strips. A quad sub-mesh
    // of 8 indices is therefore drawn as 12 triangle indices in the second case and as its own 8
    // in the first.
    const int32_t converted = stripsAsTriangles ? kPrimitiveTriangleStrip : kPrimitiveQuads;
    if (subMesh.topology == converted)
    {
        range.topology = kPrimitiveTriangles;
        range.firstByte = subMesh.triangleFirstByte;
        range.indexCount = subMesh.triangleIndexCount;
    }
    return range;
}
} // namespace mesh_buffers
} // namespace

using namespace mesh_buffers;

// ---- Records

MeshBuffers::MeshBuffers(MemLabelId label, const MeshBuffers& other) : ThreadSharedObject<MeshBuffers>(label)
{
    // Only handles are copied, so both records name the same device buffers until one of them is
    // changed. The reference count is not carried over.
    indexBuffer = other.indexBuffer;
    std::copy(std::begin(other.vertexStreams), std::end(other.vertexStreams), std::begin(vertexStreams));
    vertexFormat = other.vertexFormat;
}

MeshBuffers* MeshBuffers::Create(MemLabelId label)
{
    return SharedObjectFactory<MeshBuffers>::Create(label);
}

MeshBuffers* MeshBuffers::Create(MemLabelId label, const MeshBuffers& other)
{
    return SharedObjectFactory<MeshBuffers>::Create(label, other);
}

MeshDataRefs::MeshDataRefs(Mesh& mesh, Mesh* additionalMesh, GfxBuffer* stream0, GfxBuffer* extra)
    : sharedData(mesh.AcquireSharedMeshData()),
      additionalSharedData(additionalMesh != nullptr ? additionalMesh->AcquireSharedMeshData() : nullptr),
      buffers(&mesh.GetMeshBuffersRecord()),
      additionalBuffers(additionalMesh != nullptr ? &additionalMesh->GetMeshBuffersRecord() : nullptr),
      stream0Replacement(stream0), extraStream(extra)
{
    // GetMeshBuffersRecord hands out a plain reference to the record, so the count is raised here.
    // Together with the acquired shared data, this makes the one reference per object that m_Held
    // starts with.
    buffers->AddRef();
    if (additionalBuffers != nullptr)
        additionalBuffers->AddRef();
}

// m_Held is still 1 here although nothing is counted, so the caller must add one reference to each
// non-null object before this record is destroyed. Otherwise the destructor gives back references
// that were not taken.
MeshDataRefs::MeshDataRefs(Mesh& mesh, Mesh* additionalMesh, CallerAddsReferences)
    : sharedData(&mesh.GetSharedMeshData()),
      additionalSharedData(additionalMesh != nullptr ? &additionalMesh->GetSharedMeshData() : nullptr),
      buffers(&mesh.GetMeshBuffersRecord()),
      additionalBuffers(additionalMesh != nullptr ? &additionalMesh->GetMeshBuffersRecord() : nullptr),
      stream0Replacement(nullptr), extraStream(nullptr)
{
}

namespace
{
// count references at once. All but one leave the count above zero, so they need no ordering; the last
// release orders this thread's use before a destruction, as a single release does.
template <class T> void ReleaseReferences(T* object, int32_t count)
{
    // The additional mesh's objects may be null, and the count is zero once PassReferencesTo has
    // handed the references on.
    if (object == nullptr || count == 0)
        return;
    // With a count of 5 this subtracts 4 in one step, and the Release below gives back the fifth
    // and destroys the object if that was the last one.
    if (count > 1)
        object->AddRefs(1 - count);
    object->Release();
}
} // namespace

MeshDataRefs::~MeshDataRefs()
{
    ReleaseReferences(sharedData, m_Held);
    ReleaseReferences(additionalSharedData, m_Held);
    ReleaseReferences(buffers, m_Held);
    ReleaseReferences(additionalBuffers, m_Held);
}

bool MeshDataRefs::PassReferencesTo(MeshDataRefs& next)
{
    // Passing to itself has to be refused: m_Held would be doubled and then set to zero, and the
    // references would not be given back. The stream-0 replacement and the extra stream are not
    // compared, because they carry no count.
    if (&next == this || next.sharedData != sharedData || next.buffers != buffers ||
        next.additionalSharedData != additionalSharedData || next.additionalBuffers != additionalBuffers)
        return false;
    // Counts add up along a chain. Three records that each hold one reference and pass it on leave
    // 3 in the last, whose destructor then changes each object's count in one go.
    next.m_Held += m_Held;
    m_Held = 0;
    return true;
}

// ---- Upload

void Mesh::ConvertToSupportedFormats()
{
    // The selection fills formats and sets changed to the channels whose format has to differ on
    // this device. With none set, the mesh returns before its data is unshared.
    ChannelFormats formats;
    uint32_t changed = 0;
    SelectDeviceVertexFormats(GetGraphicsCaps(), GetVertexData(), formats, changed);
    if (changed == 0)
        return;
    // Unsharing comes before the vertex data is fetched, because it can put a different object
    // behind m_SharedData. A reference taken earlier could still point at the data of the other
    // holders.
    UnshareMeshData();
    const VertexData& data = GetVertexData();
    m_SharedData->m_VertexData.Resize(data.GetVertexCount(), changed, 0, GetStreamsLayout(data.GetChannelMask()),
                                      formats);
    // Marks the converted vertices for sending, so this has to run before UploadBuffers, as it
    // does in GetMeshBuffers.
    m_ChangeFlags |= kVertexDataChanged;
}

void Mesh::UploadBuffers()
{
    // Returning here leaves the change flags set, so the data is still pending when a device
    // exists.
    if (!HasGfxDevice())
        return;
    // One test covers all three components, since a NaN or an infinity in any of them makes the
    // squared length non-finite.
    const float centreLength = SqrMagnitude(m_LocalAABB.m_Center);
    if (!std::isfinite(centreLength))
    {
        const Vector3f min = m_LocalAABB.m_Center - m_LocalAABB.m_Extent;
        const Vector3f max = m_LocalAABB.m_Center + m_LocalAABB.m_Extent;
        ErrorStringMsg("Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or "
                       "NANs) due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). "
                       "Please make sure the mesh is exported without any errors.",
                       GetName(), min.x, min.y, min.z, max.x, max.y, max.z);
        m_LocalAABB = AABB{};
        Clear(true);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();

    // Quads and strips also upload as triangle lists, after all of the mesh's own indices.
    dynamic_array<uint8_t> extended(kMemTempAlloc);
    bool hasExtended = false;
    if ((m_ChangeFlags & kIndexDataChanged) != 0 && !m_SharedData->m_IndexBuffer.empty() &&
        !m_SharedData->m_SubMeshes.empty())
    {
        bool needed = false;
        for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
            needed |= subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
        // The data is unshared only when there is something to convert, because the triangle
        // fields written below are part of the shared data that others may be reading.
        if (needed)
        {
            UnshareMeshData();
            // The mesh's own indices come first, so each sub-mesh's firstByte stays valid in the
            // longer buffer. For example, 12 quad indices of 2 bytes take bytes 0 to 23; their
            // list of 18 indices starts at byte 24 and the buffer ends up 60 bytes long.
            extended.assign(m_SharedData->m_IndexBuffer.begin(), m_SharedData->m_IndexBuffer.end());
            for (int i = 0; i < GetSubMeshCount(); ++i)
            {
                SubMesh& subMesh = m_SharedData->m_SubMeshes[i];
                // Both fields are reset before the checks, so a sub-mesh that is skipped does not
                // keep a list position from an earlier upload. Its converted range then has zero
                // indices.
                subMesh.triangleFirstByte = 0;
                subMesh.triangleIndexCount = 0;
                if ((subMesh.topology != kPrimitiveQuads && subMesh.topology != kPrimitiveTriangleStrip) ||
                    !IsSubMeshRangeValid(i))
                    continue;
                subMesh.triangleFirstByte = uint32_t(extended.size());
                AppendTriangleList(*m_SharedData, subMesh, extended, subMesh.triangleIndexCount);
            }
            hasExtended = true;
        }
    }

    // This reference keeps the bytes handed over below alive until the device is done with them.
    SharedMeshData* handed = AcquireSharedMeshData();
    // Another holder, such as a recorded draw, still reads this record. The mesh swaps in a copy
    // of its own before any slot changes; the copied handles let streams that are not uploaded
    // this time carry on.
    if (m_MeshBuffers->GetRefCount() != 1)
    {
        MeshBuffers* copy = MeshBuffers::Create(GetMemoryLabel(), *m_MeshBuffers);
        m_MeshBuffers->Release();
        m_MeshBuffers = copy;
    }
    const uint32_t usage = (m_ChangeFlags & kDynamicMesh) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    const uint32_t usageFlags = (m_ChangeFlags & kSecondUsageFlag) != 0 ? 1u : 0u;
    const VertexData& data = handed->m_VertexData;

    // Released or streamed vertex bytes have nothing to send: the device keeps what it has.
    if ((m_ChangeFlags & kVertexDataChanged) != 0 && (data.GetData() != nullptr || data.GetVertexCount() == 0))
    {
        const uint32_t vertexCount = data.GetVertexCount();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            MeshBuffers::Stream& slot = m_MeshBuffers->vertexStreams[s];
            const VertexStream& stream = data.GetStream(s);
            // A stream without channels or vertices loses its buffer. The null slot matters to
            // FillDrawBuffers, which stops at the first one.
            if (stream.channelMask == 0 || vertexCount == 0)
            {
                DeleteMeshBuffer(device, slot.buffer);
                slot.stride = 0;
                continue;
            }
            GfxBufferDesc request;
            request.size = uint32_t(uint64_t(vertexCount) * stream.stride);
            request.target = kGfxBufferTargetVertex;
            request.usage = usage;
            request.usageFlags = usageFlags;
            request.stride = stream.stride;
            // A fence from an earlier creation is carried over together with its target bit. The
            // new request can then match the existing buffer, and the creation path below does not
            // ask for a second fence.
            if (slot.buffer != nullptr && slot.buffer->GetDesc().fenceID != 0)
            {
                request.fenceID = slot.buffer->GetDesc().fenceID;
                request.target |= kTargetComputeRead;
            }
            const uint8_t* bytes = data.GetData() + stream.offset;
            // Only dynamic meshes are updated in place. A static mesh, or a request that differs
            // in size, stride or target, goes on to delete the buffer and create a new one.
            if (slot.buffer != nullptr && usage == kGfxBufferUsageDynamic &&
                SameRequest(slot.buffer->GetDesc(), request))
            {
                device.UpdateBuffer(slot.buffer, bytes, 1);
                continue;
            }
            DeleteMeshBuffer(device, slot.buffer);
            const uint32_t skinned = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                     (1u << kVertexChannelTangent) | kVertexChannelMaskSkin;
            const uint32_t shaped =
                (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
            // Compute access is requested only for a mesh with bone weights, on a device reporting
            // one of the tested capabilities, and for a stream that holds positions, normals,
            // tangents or skin channels. Other streams, such as one with texture coordinates
            // alone, stay plain vertex buffers.
            if (request.fenceID == 0 && handed->HasBoneWeights() && (caps.skinningCaps & 0x60) != 0 &&
                (stream.channelMask & skinned) != 0)
            {
                request.target |= kTargetComputeRead;
                request.fenceID = GetRealGfxDevice().CreateAsyncFence();
            }
            if (!m_Shapes.channels.empty() && !m_Shapes.vertices.empty() && (caps.skinningCaps & 0x80) != 0 &&
                (stream.channelMask & shaped) != 0)
                request.target |= kTargetBlendShapes;
            slot.buffer = device.CreateBuffer(request);
            device.InitializeBuffer(slot.buffer, bytes, 1);
            slot.stride = stream.stride;
            device.SetBufferName(slot.buffer, GetName());
        }
        // The format is set even when there are no vertices, so a non-null format alone does not
        // mean the mesh can be drawn; FillDrawBuffers tests the vertex count as well.
        m_MeshBuffers->vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(data.GetChannels());
    }

    if ((m_ChangeFlags & kIndexDataChanged) != 0)
    {
        const dynamic_array<uint8_t>& source = hasExtended ? extended : handed->m_IndexBuffer;
        GfxBuffer*& indexBuffer = m_MeshBuffers->indexBuffer;
        if (source.empty())
            DeleteMeshBuffer(device, indexBuffer);
        else
        {
            const uint32_t indexSize = handed->GetIndexSize();
            GfxBufferDesc request;
            // Rounds down to whole indices: 7 bytes of 2-byte indices give a 6-byte buffer.
            request.size = uint32_t(source.size() / indexSize * indexSize);
            request.target = kGfxBufferTargetIndex;
            request.usage = usage;
            request.usageFlags = usageFlags;
            request.stride = indexSize;
            // Temporary bytes are copied by the device at once; the mesh's own stay with the handed reference.
            const uint32_t mode = hasExtended ? 0 : 1;
            if (indexBuffer != nullptr && usage != kGfxBufferUsageStatic &&
                SameRequest(indexBuffer->GetDesc(), request))
                device.UpdateBuffer(indexBuffer, source.data(), mode);
            else
            {
                DeleteMeshBuffer(device, indexBuffer);
                indexBuffer = device.CreateBuffer(request);
                device.InitializeBuffer(indexBuffer, source.data(), mode);
            }
            device.SetBufferName(indexBuffer, GetName());
        }
    }

    // The reference is given back through the device, after the uploads above were issued, instead
    // of being released directly. Static and dynamic vertex bytes were passed without asking for
    // an immediate copy, so they must outlive this call.
    device.ReleaseSharedMeshData(handed);
    // Clears just the two pending marks; the usage bits in the same byte are settings of the mesh
    // and have to survive.
    m_ChangeFlags &= uint8_t(~(kVertexDataChanged | kIndexDataChanged));
    DeleteSkinBuffers();
}

void Mesh::ReleaseDeviceData()
{
    // As in UploadBuffers, the handles are cleared in a record that belongs to this mesh alone, so
    // other holders do not see their slots turn null.
    if (m_MeshBuffers->GetRefCount() != 1)
    {
        MeshBuffers* copy = MeshBuffers::Create(GetMemoryLabel(), *m_MeshBuffers);
        m_MeshBuffers->Release();
        m_MeshBuffers = copy;
    }
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        DeleteMeshBuffer(device, m_MeshBuffers->indexBuffer);
        for (MeshBuffers::Stream& stream : m_MeshBuffers->vertexStreams)
        {
            DeleteMeshBuffer(device, stream.buffer);
            stream.stride = 0;
        }
    }
    m_MeshBuffers->vertexFormat = nullptr;
    DeleteSkinBuffers();
    // Everything counts as pending again, so the next GetMeshBuffers uploads the mesh anew,
    // provided its data is still readable or kept.
    m_ChangeFlags |= kVertexDataChanged | kIndexDataChanged;
}

// ---- Draws

bool Mesh::GetMeshBuffers(MeshDrawBuffers& out, uint32_t channels, Mesh* additionalMesh, bool appendOnly)
{
    for (Mesh* mesh : {this, additionalMesh})
    {
        if (mesh == nullptr)
            continue;
        const bool pending = (mesh->m_ChangeFlags & (kVertexDataChanged | kIndexDataChanged)) != 0;
        if (pending && (mesh->IsReadable() || mesh->GetKeepVertices()))
        {
            // Conversion goes first because it may replace the vertex data and mark it as changed;
            // the upload then sends the converted bytes in the same pass.
            mesh->ConvertToSupportedFormats();
            mesh->UploadBuffers();
        }
    }
    FillDrawBuffers(out, *m_SharedData, additionalMesh != nullptr ? additionalMesh->m_SharedData : nullptr,
                    *m_MeshBuffers, additionalMesh != nullptr ? additionalMesh->m_MeshBuffers : nullptr, channels,
                    nullptr, appendOnly);
    return true;
}

// Works from the records passed in and touches no mesh, which lets both live and recorded draws
// use it. With appendOnly the streams are added behind those already in out, and the index buffer
// and declaration are left alone.
bool Mesh::FillDrawBuffers(MeshDrawBuffers& out, const SharedMeshData& shared, const SharedMeshData* additionalShared,
                           const MeshBuffers& buffers, const MeshBuffers* additionalBuffers, uint32_t channels,
                           GfxBuffer* extraStream, bool appendOnly)
{
    if (buffers.vertexFormat == nullptr || shared.GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    if (!appendOnly)
    {
        out.indexBuffer = buffers.indexBuffer;
        out.streamCount = 0;
    }
    for (const MeshBuffers::Stream& stream : buffers.vertexStreams)
    {
        if (stream.buffer == nullptr || out.streamCount >= kMaxVertexStreams)
            break;
        out.streams[out.streamCount] = stream.buffer;
        out.strides[out.streamCount] = stream.stride;
        ++out.streamCount;
    }
    const MeshVertexFormat& format = *buffers.vertexFormat;
    uint32_t requested = channels;
    uint32_t available = format.GetChannelMask();
    const MeshVertexFormat* second = nullptr;
    if (additionalBuffers != nullptr && additionalShared != nullptr && additionalBuffers->vertexFormat != nullptr)
    {
        // The count goes back to the number of streams the format reports for the requested
        // channels, and the additional mesh's streams are written from there. If that number is 1,
        // they start at slot 1. Beyond 3 no slot is left, and nothing is appended.
        out.streamCount = uint32_t(format.GetStreamCountFor(requested));
        if (out.streamCount <= 3)
        {
            uint32_t appended = 0;
            for (const MeshBuffers::Stream& stream : additionalBuffers->vertexStreams)
            {
                if (stream.buffer == nullptr || out.streamCount >= kMaxVertexStreams)
                    break;
                out.streams[out.streamCount] = stream.buffer;
                out.strides[out.streamCount] = stream.stride;
                ++out.streamCount;
                ++appended;
            }
            if (appended != 0)
            {
                second = additionalBuffers->vertexFormat;
                available |= second->GetChannelMask();
            }
        }
    }
    if (extraStream != nullptr)
    {
        out.streamCount = uint32_t(format.GetStreamCountFor(requested));
        if (out.streamCount <= 3)
        {
            out.streams[out.streamCount] = extraStream;
            // The extra buffer is stepped with stream 0's stride, so its vertices must have the
            // same spacing as those of stream 0.
            out.strides[out.streamCount] = buffers.vertexStreams[0].stride;
            ++out.streamCount;
            // The channel is added to both masks: requested brings it into the declaration, and
            // available keeps it from being treated as missing by the default-stream check.
            requested |= kExtraStreamChannel;
            available |= kExtraStreamChannel;
            second = GetExtraStreamFormat();
        }
    }
    if (!appendOnly)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        if (NeedsDefaultStream(requested, available))
        {
            // Every slot taken: the channels that are missing have nowhere to come from.
            if (out.streamCount >= kMaxVertexStreams || device == nullptr)
            {
                out.Clear();
                return false;
            }
            // AddDefaultStream works on its own list type, so the bindings are copied into it and
            // back. The count is read again afterwards because the list may have grown.
            VertexStreamList list;
            std::copy(out.streams, out.streams + out.streamCount, list.buffers);
            std::copy(out.strides, out.strides + out.streamCount, list.strides);
            list.count = int32_t(out.streamCount);
            AddDefaultStream(*device, list, shared.GetVertexCount(), requested, available);
            std::copy(list.buffers, list.buffers + list.count, out.streams);
            std::copy(list.strides, list.strides + list.count, out.strides);
            out.streamCount = uint32_t(list.count);
        }
        out.declaration =
            device != nullptr ? buffers.vertexFormat->GetVertexDeclaration(*device, requested, second) : nullptr;
    }
    return out.indexBuffer != nullptr || out.streamCount >= 1;
}

bool Mesh::FillDrawBuffersFromRefs(MeshDrawBuffers& out, const MeshDataRefs& refs, uint32_t channels, bool appendOnly,
                                   bool withExtraStream)
{
    if (!FillDrawBuffers(out, *refs.sharedData, refs.additionalSharedData, *refs.buffers, refs.additionalBuffers,
                         channels, withExtraStream ? refs.extraStream : nullptr, appendOnly))
        return false;
    // The replacement goes in after the declaration has been chosen and leaves strides[0] as it
    // is, so its layout must match the mesh's own stream 0.
    if (refs.stream0Replacement != nullptr)
    {
        out.streams[0] = refs.stream0Replacement;
        out.streamCount = std::max(out.streamCount, 1u);
    }
    return true;
}

MeshDrawRange Mesh::GetSubMeshDrawRange(int subMesh, bool stripsAsTriangles) const
{
    // The clamp below needs at least one sub-mesh, since its upper bound would otherwise be -1. An
    // empty mesh gives a default range with zero indices.
    if (GetSubMeshCount() == 0)
        return MeshDrawRange();
    return RangeOf(GetSubMesh(std::clamp(subMesh, 0, GetSubMeshCount() - 1)), stripsAsTriangles);
}

bool Mesh::PrepareSubMeshDraw(MeshDrawBuffers& outBuffers, MeshDrawRange& outRange, GfxDevice& device,
                              const MeshDataRefs& refs, uint32_t channels, int subMesh, bool appendOnly,
                              bool withExtraStream)
{
    if (!FillDrawBuffersFromRefs(outBuffers, refs, channels, appendOnly, withExtraStream))
        return false;
    const dynamic_array<SubMesh>& subMeshes = refs.sharedData->m_SubMeshes;
    if (subMeshes.empty())
        return false;
    // An index out of range selects the nearest sub-mesh: with 3 sub-meshes, 5 becomes 2 and -1
    // becomes 0.
    const int index = std::clamp(subMesh, 0, int(subMeshes.size()) - 1);
    // An active hull or domain stage makes strips draw from their triangle list, while quads keep
    // their four-index form. Without either stage it is the other way round.
    const bool tessellated = device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
    outRange = RangeOf(subMeshes[index], tessellated);
    return true;
}
