// The stored form of a mesh (transfer version 10): sub-meshes, blend shapes, bones, settings, then either the
// plain index bytes and vertex block or the compressed form, bounds, collision cooking and streaming. The
// tolerant reader converts older versions: per-channel arrays (5 and older) and a separate skin (8 and older).

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
namespace mesh_transfer
{
// The variable bone weights travel inside a record of their own.
struct VariableBoneCountWeightsField
{
    // Points at the mesh's own array, so a read fills the mesh directly and nothing has to be
    // copied back afterwards.
    dynamic_array<uint32_t>* data;

    static const char* GetTypeString() { return "VariableBoneCountWeights"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(*data, "m_Data"); }
};

// Transfers a flag kept as a byte under the stored type name "bool". After a read the value is
// normalised, so a stored 7 becomes 1 and later code meets only 0 or 1.
template <class TransferFunction> void TransferFlagByte(TransferFunction& transfer, uint8_t& value, const char* name)
{
    transfer.TransferWithTypeString(value, name, "bool");
    if (transfer.IsReading())
        value = value != 0 ? 1 : 0;
}

// Scatters a tightly packed array into one channel of the vertex data, stepping by the channel's
// stride. The byte count is what gets written per vertex, so it must fit both one array element
// and the channel's format; the mesh has to be resized first.
template <class Element>
void CopyIntoChannel(const VertexData& data, int channel, const dynamic_array<Element>& values, size_t bytes)
{
    const VertexChannelPointer pointer = data.GetChannelPointer(channel);
    if (pointer.data == nullptr)
        return;
    // The arrays are stored separately and may differ in length. With 100 vertices and 80 normals,
    // 80 are copied and the last 20 vertices keep what the resize left there; surplus elements are
    // ignored.
    const size_t count = std::min<size_t>(values.size(), data.GetVertexCount());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(pointer.data + i * pointer.stride, &values[i], bytes);
}
} // namespace mesh_transfer
} // namespace

using namespace mesh_transfer;

// Reads the separate per-channel arrays and builds the vertex data from them. Transfer calls it
// only while reading version 5 or older. The order of the transfers below is the stored order and
// must stay as it is.
template <class TransferFunction> void Mesh::TransferLegacyChannels(TransferFunction& transfer)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    // An array with at least one element counts as a present channel; an empty one gets no space
    // in the new layout.
    uint32_t channels = 0;
    const auto add = [&channels](bool present, int channel)
    {
        if (present)
            channels |= 1u << channel;
    };
    add(!vertices.empty(), kVertexChannelPosition);
    add(!normals.empty(), kVertexChannelNormal);
    add(!tangents.empty(), kVertexChannelTangent);
    add(!uv.empty(), kVertexChannelTexCoord0);
    add(!uv1.empty(), kVertexChannelTexCoord1);
    add(!colors.empty(), kVertexChannelColor);
    // Channels kept in other formats are laid out again in the defaults the copies below write.
    uint32_t convert = 0;
    const VertexData& current = GetVertexData();
    // Visits only channels that the mesh already has and the stored data also supplies. Clearing
    // the lowest set bit moves on to the next channel: 0b1010 gives channel 1, then channel 3.
    for (uint32_t mask = channels & current.GetChannelMask(); mask != 0; mask &= mask - 1)
    {
        const int channel = __builtin_ctz(mask);
        const ChannelInfo& info = current.GetChannel(channel);
        if (info.format != DefaultChannelFormats.channels[channel].format ||
            info.GetDimension() != DefaultChannelFormats.channels[channel].dimension)
            convert |= 1u << channel;
    }
    // The position array alone sets the vertex count, so without positions the count is zero and
    // the copies below write nothing. The resize has to come before the copies, which fetch their
    // pointers from the new layout.
    ResizeVertices(uint32_t(vertices.size()), channels, convert, GetStreamsLayout(channels), DefaultChannelFormats);
    const VertexData& data = GetVertexData();
    // The sizes match the source elements: three floats make 12 bytes, four floats 16, two floats
    // 8 and a colour 4.
    CopyIntoChannel(data, kVertexChannelPosition, vertices, 12);
    CopyIntoChannel(data, kVertexChannelNormal, normals, 12);
    CopyIntoChannel(data, kVertexChannelTangent, tangents, 16);
    CopyIntoChannel(data, kVertexChannelTexCoord0, uv, 8);
    CopyIntoChannel(data, kVertexChannelTexCoord1, uv1, 8);
    CopyIntoChannel(data, kVertexChannelColor, colors, 4);
}

// Checks the sub-meshes against the final index and vertex data and stops at the first bad one. A
// single failure clears the whole mesh, so it must run after everything else has been read.
void Mesh::ValidateLoadedData()
{
    const uint32_t vertexCount = GetVertexCount();
    bool valid = true;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
    {
        // Draws and combining read the vertex range even of a sub-mesh without indices.
        size_t first = 0, count = 0;
        // The sums are made in 64 bits so that large stored values cannot wrap round to a small
        // one. With 30 vertices, base 10 and vertex count 24 give 34 and fail; base 10 and a
        // largest index of 19 give 29 and pass. The index range is resolved first because
        // GetLargestIndex relies on the first and count it fills in.
        valid = uint64_t(subMesh.baseVertex) + subMesh.firstVertex + subMesh.vertexCount <= vertexCount &&
                (subMesh.indexCount == 0 ||
                 (GetSubMeshIndexRange(subMesh, first, count) &&
                  uint64_t(m_SharedData->GetLargestIndex(first, count)) + subMesh.baseVertex < vertexCount));
        if (!valid)
            break;
    }
    if (valid)
        return;
    // Bounds, draws and skinning would read past the index or vertex data.
    ErrorStringObject(Format("Mesh '%s' has sub-mesh index ranges or indices outside its index and vertex data; the "
                             "mesh is cleared",
                             GetName())
                          .c_str(),
                      GetInstanceID());
    Clear(false);
}

// One body serves reading, writing and the other transfer kinds, so the sequence of calls defines
// the stored layout. Moving, adding or removing a member changes the format and needs a new
// version number.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(10);
    Super::Transfer(transfer);
    // A mesh refers to no other object.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        // The members below are changed in place, so the mesh first stops sharing its data with
        // other holders. The reference to the shared data is taken only afterwards.
        UnshareMeshData();
        const bool reading = transfer.IsReading();
        if (reading)
            ClearSkinCache();
        else if (transfer.IsWriting())
            GetCachedBonesAABB();
        SharedMeshData& shared = *m_SharedData;

        transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_Shapes, "m_Shapes");
        transfer.Transfer(shared.m_BindPose, "m_BindPose");
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(m_BonesAABB, "m_BonesAABB");
        VariableBoneCountWeightsField variable{&shared.m_VariableBoneCountWeights};
        transfer.Transfer(variable, "m_VariableBoneCountWeights");
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        TransferFlagByte(transfer, m_IsReadable, "m_IsReadable");
        TransferFlagByte(transfer, m_KeepVertices, "m_KeepVertices");
        TransferFlagByte(transfer, m_KeepIndices, "m_KeepIndices");
        // The flags are single bytes, so the position is aligned again before wider values follow.
        transfer.Align();

        // The compression level has already been transferred above, so this works for reading as
        // well as writing. In-memory copies use the plain form whatever the level, which avoids a
        // round trip through compression.
        const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & TransferCopyInMemory) == 0;
        const bool legacySkin = reading && transfer.IsVersionAtMost(8);
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        transfer.Transfer(shared.m_IndexFormat, "m_IndexFormat");
        if (compressed)
        {
            // Placeholders: the data travels in the compressed form.
            dynamic_array<uint8_t> indices(kMemTempAlloc);
            transfer.Transfer(indices, "m_IndexBuffer");
            if (legacySkin)
                transfer.Transfer(skin, "m_Skin");
            VertexData vertices;
            transfer.Transfer(vertices, "m_VertexData");
            // A skin read here only moves the reader past its bytes; the weights come with the
            // compressed form.
            skin.clear();
        }
        else
        {
            transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer");
            // The indices travel as raw bytes, so their byte order is corrected here. The index
            // format was read before them because the swap depends on the index width.
            if (reading && transfer.ConvertEndianess())
                SwapIndexEndianness();
            if (legacySkin)
                transfer.Transfer(skin, "m_Skin");
            if (reading && transfer.IsVersionAtMost(5))
                TransferLegacyChannels(transfer);
            else
            {
                transfer.Transfer(shared.m_VertexData, "m_VertexData");
                if (reading && transfer.ConvertEndianess())
                    shared.m_VertexData.SwapEndianness();
            }
            if (!skin.empty())
            {
                // The old skin holds one entry per vertex, so it can be checked only once the
                // vertex data is in place. On a mismatch the weights are left out and the rest of
                // the mesh still loads.
                if (skin.size() == GetVertexCount())
                    SetBoneWeightsUnchecked(skin.data(), uint32_t(skin.size()));
                else
                    ErrorString("Serialized bone weights have unexpected size");
            }
        }
        transfer.Align();

        // Transferred in either form to keep the stored layout constant; it stays empty when a
        // plain mesh is written.
        CompressedMesh compressedMesh;
        if (transfer.IsWriting() && compressed)
        {
            MeshCompressionSettings settings;
            // A level without settings of its own keeps the finest.
            if (!GetMeshCompressionSettings(m_MeshCompression, settings))
                GetMeshCompressionSettings(1, settings);
            compressedMesh.Compress(*this, settings);
        }
        // Asked before the transfer, so that data without this member does not lead to
        // decompressing an empty record over the mesh.
        const bool compressedStored = HasStoredMember(transfer, "m_CompressedMesh");
        transfer.Transfer(compressedMesh, "m_CompressedMesh");
        if (reading && compressed && compressedStored)
        {
            // Values other than 0 and 1 fall back to 16-bit indices before decompression runs. The
            // unsigned cast catches negative values too.
            if (transfer.IsVersionAtMost(10) && uint32_t(shared.m_IndexFormat) > 1)
                m_SharedData->m_IndexFormat = kMeshIndexFormat16;
            compressedMesh.Decompress(*this);
        }

        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.TransferWithTypeString(m_MeshUsageFlags, "m_MeshUsageFlags", "int");
        // Pre-cooked collision data goes to the physics module on reading and is never written.
        dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
        transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh");
        transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh");
        if (reading)
        {
            // The first argument tells convex data (true) from triangle data (false). Empty arrays
            // are skipped, so older cooked data is not replaced by nothing.
            if (!bakedConvex.empty())
                m_PhysicsData.CreateFromBakedBytes(true, bakedConvex.data(), bakedConvex.size());
            if (!bakedTriangles.empty())
                m_PhysicsData.CreateFromBakedBytes(false, bakedTriangles.data(), bakedTriangles.size());
        }
        transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
        transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");
        transfer.Align();
        transfer.Transfer(m_StreamData, "m_StreamData");

        if (reading)
        {
            // Both vertices and indices count as changed after a read, whichever stored form they
            // came from.
            m_ChangeFlags |= kVertexDataChanged | kIndexDataChanged;
            // Only a streamed mesh keeps a vertex layout without its bytes.
            if (m_StreamData.path.empty() && GetVertexCount() != 0 && !HasVertexData())
            {
                ErrorStringObject(Format("Mesh '%s' stores no vertex bytes for its %u vertices; the vertices are "
                                         "dropped",
                                         GetName(), GetVertexCount())
                                      .c_str(),
                                  GetInstanceID());
                VertexData empty;
                m_SharedData->m_VertexData.Swap(empty);
            }
            // Runs after the drop above on purpose: with no vertices left, a sub-mesh that claims
            // 24 fails the check (24 > 0) and the mesh is cleared.
            ValidateLoadedData();
        }
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Mesh)
