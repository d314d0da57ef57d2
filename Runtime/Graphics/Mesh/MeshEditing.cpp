// Filling and reading a mesh at run time: whole channels, one sub-mesh's indices, the sub-mesh count and index
// format, bounds, normals, clearing and the dynamic hint. Every change makes the shared data private first,
// sets the change flags and tells the users; the device copy follows at the next upload.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriangleStrips.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace mesh_editing
{
// Overrides one channel and leaves the others at their defaults; the caller adds just that channel
// with the result.
ChannelFormats FormatsWith(int channel, FormatAndDimension format)
{
    ChannelFormats formats = DefaultChannelFormats;
    formats.channels[channel] = format;
    return formats;
}

// The largest of the caller's indices, read in their own width.
uint32_t LargestSourceIndex(const void* source, uint32_t count, bool source16)
{
    // The argument's value is unused; its type alone selects the width in which the source is
    // read.
    const auto largest = [&](auto width)
    {
        using Index = decltype(width);
        // Zero is also the answer for an empty list, so SetIndices skips its range test when the
        // count is zero.
        uint32_t result = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            Index value;
            // Copying bytes puts no alignment demand on the caller's pointer.
            std::memcpy(&value, static_cast<const uint8_t*>(source) + size_t(i) * sizeof(Index), sizeof(Index));
            result = std::max<uint32_t>(result, value);
        }
        return result;
    };
    return source16 ? largest(uint16_t()) : largest(uint32_t());
}

// Converts the caller's indices into the buffer's width (values already checked to fit).
template <class From, class To> void ConvertIndices(uint8_t* destination, const void* source, uint32_t count)
{
    // Source and destination must not overlap, since the two widths advance at different speeds.
    for (uint32_t i = 0; i < count; ++i)
    {
        From value;
        std::memcpy(&value, static_cast<const uint8_t*>(source) + size_t(i) * sizeof(From), sizeof(From));
        const To converted = To(value);
        std::memcpy(destination + size_t(i) * sizeof(To), &converted, sizeof(To));
    }
}
} // namespace mesh_editing
} // namespace

using namespace mesh_editing;

// ---- Channels

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is allowed only if the remaining vertices still cover what the indices reference.
    // The test precedes the unsharing, so a refusal leaves the mesh as it was.
    if (oldCount > count && !ValidateVertexCount(count))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                          "referenced by the triangles array.",
                          GetInstanceID());
        return;
    }
    UnshareMeshData();
    if (count != oldCount)
    {
        // Channels already present are kept through the resize, and position is added in case the
        // mesh had none.
        const uint32_t channels = GetAvailableChannels() | (1u << kVertexChannelPosition);
        ResizeVertices(count, channels, 0, GetStreamsLayout(channels), DefaultChannelFormats);
        const uint32_t others = GetAvailableChannels() & ~(1u << kVertexChannelPosition);
        // Growing from 4 to 6 vertices gives vertices 4 and 5 initial values in the other
        // channels. Positions are left out because the copy below supplies them.
        if (count > oldCount && oldCount != 0 && others != 0)
            m_SharedData->m_VertexData.InitChannelValues(oldCount, count - oldCount, others);
    }
    // Needed when the count did not change, as the resize above was then skipped. The pointer is
    // fetched afterwards because adding a channel can move the vertex data.
    AddChannels(1u << kVertexChannelPosition);
    const VertexChannelPointer pointer = GetChannelPointer(kVertexChannelPosition);
    // A null array still sets the vertex count; it just copies no positions.
    if (positions != nullptr && pointer.data != nullptr)
    {
        CopyStrided(pointer.data, pointer.stride, reinterpret_cast<const uint8_t*>(positions), 12, 12,
                    std::min(count, GetVertexCount()));
    }
    SetChannelsDirty(1u << kVertexChannelPosition, false);
    // Moving vertices without changing their number leaves the bounds as they were, so such a
    // caller has to refresh them itself.
    if (count != oldCount)
        RecalculateBounds();
}

bool Mesh::SetChannelFromFloats(int channel, const void* values, uint32_t count, FormatAndDimension format,
                                bool viaDefaults, const char* name)
{
    // Shared by the setters of normals, tangents, colours and texture coordinates. The values are
    // tightly packed in the given format, and a null or empty array removes the channel. Change
    // flags and messages are left to the caller, which acts when this returns true, for removal as
    // well.
    UnshareMeshData();
    const uint32_t bit = 1u << channel;
    if (values != nullptr && count != 0)
    {
        // A partial channel cannot exist, as the channels share one vertex count. SetVertices
        // therefore comes first when the number changes.
        if (count != GetVertexCount())
        {
            ErrorStringObject(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                     "Mesh.vertices array.",
                                     name)
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
        // The first branch lets the mesh choose the channel's format; the second asks for the
        // given one, which float colours and texture coordinates of varying dimension need.
        if (viaDefaults)
            AddChannels(bit);
        else
            AddChannelsWithFormats(bit, FormatsWith(channel, format));
        const VertexChannelPointer pointer = GetChannelPointer(channel);
        // Three 32-bit floats make 12 bytes, four 8-bit values make 4. The source stride equals
        // this size; the destination stride is that of the whole vertex stream.
        const size_t size = size_t(GetVertexFormatSize(format.format)) * format.dimension;
        if (pointer.data != nullptr)
            CopyStrided(pointer.data, pointer.stride, static_cast<const uint8_t*>(values), uint32_t(size),
                        uint32_t(size), count);
    }
    else
        RemoveChannels(bit);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    // A rejected array returns before the change flag is set, so users hear nothing about a failed
    // call.
    if (!SetChannelFromFloats(kVertexChannelNormal, normals, count, {kVertexFormatFloat32, 3}, true, "normals"))
        return;
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (!SetChannelFromFloats(kVertexChannelTangent, tangents, count, {kVertexFormatFloat32, 4}, true, "tangents"))
        return;
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    // Asks for four bytes per vertex, against sixteen for SetColors, whose floats can also hold
    // values outside 0 to 1.
    if (!SetChannelFromFloats(kVertexChannelColor, colors, count, {kVertexFormatUNorm8, 4}, true, "colors"))
        return;
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    // Passes false for the defaults, because the packed four-byte form would lose the range and
    // precision of floats.
    if (!SetChannelFromFloats(kVertexChannelColor, colors, count, {kVertexFormatFloat32, 4}, false, "colors"))
        return;
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
}

void Mesh::SetUVs(int uvIndex, const float* values, int dimension, uint32_t count)
{
    // Names for the error message, counted from one: set 0 is "uv" and set 1 is "uv2".
    static const char* const kNames[8] = {"uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8"};
    // Rejected without a message. The check also guards the name table and the shift by channel
    // number further down.
    if (uvIndex < 0 || uvIndex > 7 || dimension < 1 || dimension > 4)
        return;
    const int channel = kVertexChannelTexCoord0 + uvIndex;
    // The dimension becomes part of the stored format, so passing three components gives a
    // three-component set.
    if (SetChannelFromFloats(channel, values, count, {kVertexFormatFloat32, uint8_t(dimension)}, false,
                             kNames[uvIndex]))
        SetChannelsDirty(1u << channel, false);
}

bool Mesh::SetBoneWeights(const BoneWeights4* weights, uint32_t count)
{
    UnshareMeshData();
    // An empty list means no skin, and both skin channels go together.
    if (count == 0)
    {
        RemoveChannels(kVertexChannelMaskSkin);
        return true;
    }
    if (count != GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          GetInstanceID());
        return false;
    }
    // Cached skin data and weights with a variable number of bones per vertex describe the old
    // skin, so they are dropped before the new records arrive.
    ClearSkinCache();
    m_SharedData->m_VariableBoneCountWeights.clear_dealloc();
    SetBoneWeightsUnchecked(weights, count);
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
    return true;
}

void Mesh::SetBoneWeightsUnchecked(const BoneWeights4* weights, uint32_t count)
{
    // Clamps the count but reports no mismatch and sends no message; SetBoneWeights does both
    // around it. Null weights still create the channels.
    UnshareMeshData();
    m_SharedData->m_FourBoneWeights.clear_dealloc();
    // Has to precede the pointers below, which would otherwise be missing or point into the old
    // layout.
    AddChannels(kVertexChannelMaskSkin);
    const VertexData& data = GetVertexData();
    const VertexChannelPointer weightPointer = data.GetChannelPointer(kVertexChannelBlendWeights);
    const VertexChannelPointer indexPointer = data.GetChannelPointer(kVertexChannelBlendIndices);
    if (weights == nullptr || weightPointer.data == nullptr || indexPointer.data == nullptr)
        return;
    const uint32_t copied = std::min(count, data.GetVertexCount());
    // The mask keeps the stream number within 0 to 3.
    const VertexStream& stream = data.GetStream(data.GetChannel(kVertexChannelBlendIndices).stream & 3);
    // Alone in their stream the records go in one block; any other placement channel by channel.
    if (stream.stride == sizeof(BoneWeights4) && weightPointer.data == data.GetData() + stream.offset &&
        indexPointer.data == weightPointer.data + 16)
    {
        std::memcpy(weightPointer.data, weights, size_t(copied) * sizeof(BoneWeights4));
        return;
    }
    for (uint32_t v = 0; v < copied; ++v)
    {
        // Four weights and four bone indices take 16 bytes each, copied separately because their
        // distance in the stream may differ from that in the record.
        std::memcpy(weightPointer.data + size_t(v) * weightPointer.stride, weights[v].weight, 16);
        std::memcpy(indexPointer.data + size_t(v) * indexPointer.stride, weights[v].boneIndex, 16);
    }
}

// ---- Indices and sub-meshes

bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, int32_t topology, uint32_t baseVertex,
                      uint32_t flags)
{
    // The arguments are checked before the buffer or a sub-mesh record changes, so a refused call
    // keeps the old indices. Data is expected as 32-bit values unless a flag says 16-bit.
    UnshareMeshData();
    // In this mode a null pointer is accepted, since no values are read.
    const bool onlyMakeRoom = (flags & kIndicesOnlyMakeRoom) != 0;
    if (indices == nullptr && count != 0 && !onlyMakeRoom)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // Other topologies pass with whatever count they have.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    const bool source16 = (flags & kIndicesSource16Bit) != 0;
    const bool wide = GetIndexFormat() == kMeshIndexFormat32;
    if (!onlyMakeRoom)
    {
        const bool checkRange = (flags & kIndicesDontCheckRange) == 0;
        // The 64-bit sum cannot wrap: largest index 0xFFFFFFFF with base vertex 1 would come out
        // as 0 in 32 bits and pass. With 100 vertices and base vertex 95, index 5 is refused
        // because 100 is one past the end.
        const uint64_t vertexCount = GetVertexCount();
        if (count != 0)
        {
            const uint32_t largest = LargestSourceIndex(indices, count, source16);
            // A value a 16-bit buffer cannot hold would name another vertex: refused like any bad index.
            if ((checkRange && uint64_t(largest) + baseVertex >= vertexCount) || (!wide && largest > 0xFFFFu))
            {
                ErrorStringObject(Format("Failed setting triangles. Some indices are referencing out of bounds "
                                         "vertices. IndexCount: %d, VertexCount: %d",
                                         int(count), int(vertexCount))
                                      .c_str(),
                                  GetInstanceID());
                return false;
            }
        }
    }

    // The sub-mesh's region resized in place; a region outside the buffer counts as empty at its end.
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    const size_t indexSize = GetIndexSize();
    // This reference stays valid because the list of sub-meshes keeps its size throughout; just
    // the index buffer may be reallocated.
    SubMesh& target = subMeshes[subMesh];
    const size_t start = std::min<size_t>(target.firstByte, buffer.size());
    const size_t oldLength = std::min<size_t>(size_t(target.indexCount) * indexSize, buffer.size() - start);
    const size_t newLength = size_t(count) * indexSize;
    // Bytes of the following sub-meshes, which have to move as one block whenever this region
    // changes length.
    const size_t tail = buffer.size() - start - oldLength;
    if (newLength > oldLength)
    {
        // Growing enlarges the buffer before moving the tail. With 16-bit indices, going from 6 to
        // 9 at the start of a 24-byte buffer makes it 30 bytes, moves the 12-byte tail from 12 to
        // 18 and zeroes the 6 bytes between.
        buffer.resize_initialized(buffer.size() + newLength - oldLength, 0);
        std::memmove(buffer.data() + start + newLength, buffer.data() + start + oldLength, tail);
        std::memset(buffer.data() + start + oldLength, 0, newLength - oldLength);
    }
    else if (newLength < oldLength)
    {
        // Shrinking goes the other way round: the tail moves down first, because cutting the
        // buffer first would lose its end.
        std::memmove(buffer.data() + start + newLength, buffer.data() + start + oldLength, tail);
        buffer.resize_uninitialized(buffer.size() - (oldLength - newLength));
    }
    target.firstByte = uint32_t(start);
    target.indexCount = count;
    target.topology = topology;
    // Each start follows from its predecessor's start and length, so sub-meshes lie back to back
    // in index order. SetSubMeshCount relies on that when it cuts the buffer.
    for (size_t j = size_t(subMesh) + 1; j < subMeshes.size(); ++j)
        subMeshes[j].firstByte = uint32_t(subMeshes[j - 1].firstByte + size_t(subMeshes[j - 1].indexCount) * indexSize);
    // The caller gets a region of the right size, with zeros in its added part. Base vertex,
    // vertex range, bounds and change flags are untouched.
    if (onlyMakeRoom)
        return true;

    // Taken after the resize, which may have moved the buffer.
    uint8_t* destination = buffer.data() + start;
    // Conversion is needed only where the two widths differ; equal widths are copied as they are.
    // Narrowing loses nothing because larger values were refused above.
    if (source16 && wide)
        ConvertIndices<uint16_t, uint32_t>(destination, indices, count);
    else if (!source16 && !wide)
        ConvertIndices<uint32_t, uint16_t>(destination, indices, count);
    else if (count != 0)
        std::memcpy(destination, indices, newLength);

    if ((flags & kIndicesWholeMesh) != 0)
    {
        // For a single sub-mesh spanning the mesh, the range and bounds are known without scanning
        // indices. The bounds are the mesh's current ones, so a caller that changed vertices
        // refreshes them afterwards.
        SubMesh& first = subMeshes[0];
        first.baseVertex = baseVertex;
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        // The base vertex is stored first because the indices are relative to it, and the range
        // and bounds depend on the vertices they reach.
        subMeshes[subMesh].baseVertex = baseVertex;
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kIndicesDontRecalculateBounds) == 0)
            RecalculateSubMeshBounds(subMesh, true);
    }
    // Optional, since collision data needs rebuilding only if the mesh is used for it.
    if ((flags & kIndicesMarkCollisionDirty) != 0)
        m_PhysicsData.MarkDirty();
    // No vertex channel is named, just the index data.
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetIndexFormat(int32_t format)
{
    // Setting the current format again keeps the indices; a real change throws them away and
    // leaves one empty sub-mesh. Existing indices are not converted, so set the format before
    // filling.
    if (format == GetIndexFormat())
        return;
    UnshareMeshData();
    m_SharedData->m_SubMeshes.clear();
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_SharedData->m_IndexBuffer.clear_dealloc();
    m_SharedData->m_IndexFormat = format;
}

void Mesh::SetIndexCount(uint32_t count)
{
    // Sizes the raw buffer: 300 indices take 600 bytes at 16 bits and 1200 at 32. Added bytes are
    // zero, and the sub-mesh records stay as they are.
    const size_t size = size_t(count) * GetIndexSize();
    if (size == m_SharedData->m_IndexBuffer.size())
        return;
    UnshareMeshData();
    m_SharedData->m_IndexBuffer.resize_initialized(size, 0);
}

void Mesh::SetSubMeshCount(int count, bool recalculateBounds)
{
    if (count < 0)
        return;
    UnshareMeshData();
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    // Leaves no sub-mesh at all, unlike Clear, which keeps an empty one. SetIndices refuses to
    // write until the count is raised again.
    if (count == 0)
    {
        buffer.clear_dealloc();
        subMeshes.clear_dealloc();
        return;
    }
    if (size_t(count) < subMeshes.size())
    {
        // Cuts at the start of the first removed sub-mesh, which works because the regions follow
        // each other in order. The start is read before the list shrinks, and the minimum keeps a
        // start beyond the end from growing the buffer.
        buffer.resize_uninitialized(std::min<size_t>(subMeshes[count].firstByte, buffer.size()));
        subMeshes.resize_uninitialized(count);
        return;
    }
    if (size_t(count) == subMeshes.size())
        return;
    while (subMeshes.size() < size_t(count))
    {
        SubMesh added;
        // New sub-meshes are empty and begin where the buffer ends, so filling them in turn
        // appends their indices.
        added.firstByte = uint32_t(buffer.size());
        subMeshes.push_back(added);
    }
    // Reached just when the count grew. CombineMeshes passes false because it computes bounds once
    // the indices are in.
    if (recalculateBounds)
        RecalculateBounds();
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // Remembered now because the mesh may have no channels left by the time they are reported as
    // dirty.
    const uint32_t oldChannels = GetAvailableChannels();
    m_SharedData->m_SubMeshes.clear();
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->m_IndexBuffer.clear_dealloc();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            const VertexData& data = GetVertexData();
            // Zero vertices, but the same channels, streams and formats, so a refill can use the
            // previous layout.
            ResizeVertices(0, data.GetChannelMask(), 0, data.GetStreamLayout(), data.GetChannelFormats());
        }
        else
        {
            VertexData empty;
            // The old storage moves into the local object and is released with it at the end of
            // this block.
            m_SharedData->m_VertexData.Swap(empty);
            m_ChangeFlags |= kVertexDataChanged;
        }
    }
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

void Mesh::SetBounds(const AABB& aabb)
{
    // Takes the caller's box without comparing it to the vertices, and leaves the bounds of the
    // sub-meshes alone.
    m_LocalAABB = aabb;
    AnnounceBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount > 0)
    {
        // Creates the normal channel if missing. Pointers are fetched after this because the
        // layout may change.
        AddChannels((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal));
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Base vertices are already applied here, so the values index the vertex arrays directly.
        // Quads and strips arrive as triangles.
        GetAllTriangles(triangles);
        const VertexChannelPointer positions = GetChannelPointer(kVertexChannelPosition);
        const VertexChannelPointer normals = GetChannelPointer(kVertexChannelNormal);
        if (positions.data != nullptr && normals.data != nullptr)
        {
            // Sums go by vertex number, so triangles sharing a vertex are smoothed together.
            // Vertices duplicated at one position, as along a texture seam, keep separate normals
            // and a hard edge.
            dynamic_array<Vector3f> sums(vertexCount, Vector3f(0, 0, 0), kMemTempAlloc);
            const auto position = [&](uint32_t v)
            {
                float xyz[3];
                std::memcpy(xyz, positions.data + size_t(v) * positions.stride, 12);
                return Vector3f(xyz[0], xyz[1], xyz[2]);
            };
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
                // One bad corner discards the triangle, since its face normal cannot be computed.
                if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                    continue;
                const Vector3f p0 = position(i0);
                // Not normalised: larger triangles weigh more.
                const Vector3f face = Cross(position(i1) - p0, position(i2) - p0);
                sums[i0] = sums[i0] + face;
                sums[i1] = sums[i1] + face;
                sums[i2] = sums[i2] + face;
            }
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                // Unused vertices and those with just degenerate triangles have a zero sum and
                // keep a zero normal, which avoids dividing by zero.
                const float squared = SqrMagnitude(sums[v]);
                const Vector3f normal = squared != 0.0f ? sums[v] * (1.0f / std::sqrt(squared)) : sums[v];
                std::memcpy(normals.data + size_t(v) * normals.stride, &normal, 12);
            }
        }
    }
    m_ChangeFlags |= kVertexDataChanged;
    SendToObjectUsers(kDidModifyMesh);
}

void Mesh::MarkDynamic()
{
    // A repeated call costs nothing; the first one marks existing channels and indices dirty so
    // that they are uploaded again under the new hint.
    if ((m_ChangeFlags & kDynamicMesh) != 0)
        return;
    m_ChangeFlags |= kDynamicMesh;
    SetChannelsDirty(GetAvailableChannels(), true);
}

// ---- Reading

void Mesh::GetVertices(dynamic_array<Vector3f>& out) const
{
    // The size equals the vertex count even without a position channel, so callers can index by
    // vertex and read zeros.
    out.resize_initialized(GetVertexCount(), Vector3f(0, 0, 0));
    if (GetVertexData().HasChannel(kVertexChannelPosition))
        ExtractVertexChannel(GetVertexData(), kVertexChannelPosition, kVertexFormatFloat32, 3, out.data());
}

void Mesh::GetColors32(dynamic_array<ColorRGBA32>& out) const
{
    const VertexData& data = GetVertexData();
    // A mesh without colours yields transparent black here, not white; CombineMeshes therefore
    // tests for the channel before using the result.
    out.resize_initialized(GetVertexCount(), ColorRGBA32{0, 0, 0, 0});
    if (!data.HasChannel(kVertexChannelColor))
        return;
    ExtractVertexChannel(data, kVertexChannelColor, kVertexFormatUNorm8, 4, out.data());
}

void Mesh::GetColors(dynamic_array<ColorRGBAf>& out) const
{
    const VertexData& data = GetVertexData();
    out.resize_initialized(GetVertexCount(), ColorRGBAf(0, 0, 0, 0));
    if (!data.HasChannel(kVertexChannelColor))
        return;
    const ChannelInfo& info = data.GetChannel(kVertexChannelColor);
    // Four-byte colours are expanded directly, 0 to 255 becoming 0 to 1, so 51 reads as 0.2. Other
    // formats take the general route below.
    if (info.format == kVertexFormatUNorm8 && info.GetDimension() == 4)
    {
        const VertexChannelPointer pointer = data.GetChannelPointer(kVertexChannelColor);
        if (pointer.data == nullptr)
            return;
        for (size_t v = 0; v < out.size(); ++v)
        {
            const uint8_t* bytes = pointer.data + v * pointer.stride;
            out[v] = ColorRGBAf(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
        }
        return;
    }
    ExtractVertexChannel(data, kVertexChannelColor, kVertexFormatFloat32, 4, out.data());
}

void Mesh::GetUVs(int uvIndex, dynamic_array<float>& out, int dimension) const
{
    // Emptied first, so bad arguments give an empty list. Otherwise the floats are packed by
    // vertex: component c of vertex v is at v * dimension + c, and zero if the set is missing.
    out.clear();
    if (uvIndex < 0 || uvIndex > 7 || dimension < 1 || dimension > 4)
        return;
    out.resize_initialized(size_t(GetVertexCount()) * dimension, 0.0f);
    const int channel = kVertexChannelTexCoord0 + uvIndex;
    if (GetVertexData().HasChannel(channel))
        ExtractVertexChannel(GetVertexData(), channel, kVertexFormatFloat32, uint8_t(dimension), out.data());
}

void Mesh::AppendTriangles(dynamic_array<uint32_t>& out, const SubMesh& subMesh, bool applyBaseVertex) const
{
    // Adds to the list without clearing it, which lets GetAllTriangles gather several sub-meshes.
    // Lines and points have no triangles and are reported.
    if (subMesh.topology == kPrimitiveLines || subMesh.topology == kPrimitiveLineStrip ||
        subMesh.topology == kPrimitivePoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    size_t first = 0, count = 0;
    // An empty or misplaced region adds nothing and logs nothing.
    if (subMesh.firstByte >= m_SharedData->m_IndexBuffer.size() || !GetSubMeshIndexRange(subMesh, first, count))
        return;
    const uint32_t base = applyBaseVertex ? subMesh.baseVertex : 0;
    // Hides the index width; the range counts in indices, not bytes.
    const auto index = [&](size_t i) { return m_SharedData->GetIndex(first + i); };
    switch (subMesh.topology)
    {
    case kPrimitiveTriangles:
        for (size_t i = 0; i < count; ++i)
            out.push_back(index(i) + base);
        break;
    case kPrimitiveQuads:
        // Quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3, sharing the first corner and keeping the
        // winding. Up to three leftover indices are ignored.
        for (size_t q = 0; q + 3 < count; q += 4)
        {
            const uint32_t a = index(q), b = index(q + 1), c = index(q + 2), d = index(q + 3);
            for (uint32_t v : {a, b, c, a, c, d})
                out.push_back(v + base);
        }
        break;
    case kPrimitiveTriangleStrip:
    {
        // Marks where this strip's triangles begin, so the base vertex is added to them and not to
        // triangles already in the list.
        const size_t start = out.size();
        const size_t indexSize = m_SharedData->GetIndexSize();
        const uint8_t* strip = m_SharedData->m_IndexBuffer.data() + first * indexSize;
        // The strip is read straight from the buffer, so the pointer type has to match the stored
        // index width.
        if (indexSize == 4)
            AppendStripAsTriangles(reinterpret_cast<const uint32_t*>(strip), count, out);
        else
            AppendStripAsTriangles(reinterpret_cast<const uint16_t*>(strip), count, out);
        for (size_t i = start; i < out.size(); ++i)
            out[i] += base;
        break;
    }
    default:
        break;
    }
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, int subMesh, bool applyBaseVertex) const
{
    // Clearing comes before the checks, so a failed call returns an empty list and not the
    // previous contents. CombineMeshes reuses one list on the strength of this.
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    AppendTriangles(out, GetSubMesh(subMesh), applyBaseVertex);
}

void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    // The base vertex has to be applied, as indices from sub-meshes with different bases would
    // otherwise be mixed in one list.
    for (int i = 0; i < GetSubMeshCount(); ++i)
        AppendTriangles(out, GetSubMesh(i), true);
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, int subMesh, bool applyBaseVertex) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    // Returns the indices as stored, whatever the topology: a quad stays four values, where
    // GetTriangles would give six.
    const SubMesh& record = GetSubMesh(subMesh);
    size_t first = 0, count = 0;
    GetSubMeshIndexRange(record, first, count);
    const uint32_t base = applyBaseVertex ? record.baseVertex : 0;
    // Uninitialised storage is enough because the loop writes every element.
    out.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = m_SharedData->GetIndex(first + i) + base;
}
