/*
 * Turns a mesh's vertex channels, indices and bone weights into bit-packed vectors and back.
 * Compress clears the vectors, then fills those the mesh has data for. Decompress derives the
 * vertex count from the positions, has Validate check the other vectors, and only then resizes the
 * mesh and writes each channel through its stride. Normals and tangents keep x, y and sign bits,
 * and bone weights take a varying number of items per vertex, so both directions must walk the
 * data in the same order.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace compressed_mesh
{
// A vector without bits stores no bytes whatever its count: its count is bounded instead, so a few stored
// bytes cannot ask for gigabytes of vertices or indices.
constexpr uint32_t kMaxUnbackedItems = 3 * 65536;

bool IsBounded(const PackedBitVector& vector)
{
    // The limit of 196608 items for a vector without bits is enough for 65536 positions of three
    // floats.
    return vector.IsValid() && (vector.GetBitSize() != 0 || vector.GetItemCount() <= kMaxUnbackedItems);
}

uint32_t UVDimension(uint32_t info, int channel)
{
    // Each channel has four bits: the low two hold the dimension less one, the third says it is
    // present. 0x65 means channel 0 with two components (5 = 4 + 1) and channel 1 with three (6 =
    // 4 + 2).
    return ((info >> (4 * channel)) & 3u) + 1;
}

bool UVPresent(uint32_t info, int channel)
{
    return ((info >> (4 * channel)) & 4u) != 0;
}

// Texture coordinates the stored vectors hold: channel bit and dimension for each.
struct UVLayout
{
    uint32_t channels = 0;
    uint8_t dimensions[8] = {};
    uint64_t items = 0;
};

// Only computes what m_UV ought to hold; whether it does is for Validate to check. Validate and
// Decompress both call this, so they agree on which channels there are.
UVLayout GetUVLayout(const CompressedMesh& mesh, uint32_t vertexCount)
{
    UVLayout layout;
    if (mesh.m_UVInfo != 0)
    {
        for (int i = 0; i < 8; ++i)
            if (UVPresent(mesh.m_UVInfo, i))
            {
                layout.channels |= 1u << (kVertexChannelTexCoord0 + i);
                layout.dimensions[i] = uint8_t(UVDimension(mesh.m_UVInfo, i));
                layout.items += uint64_t(vertexCount) * layout.dimensions[i];
            }
        return layout;
    }
    if (mesh.m_UV.GetItemCount() == 0)
        return layout;
    // Without channel info there are one or two sets of two components: 100 vertices with 400
    // items have both, any other count above zero just the first.
    layout.channels = 1u << kVertexChannelTexCoord0;
    layout.dimensions[0] = 2;
    layout.items = uint64_t(vertexCount) * 2;
    if (uint64_t(mesh.m_UV.GetItemCount()) == uint64_t(vertexCount) * 4)
    {
        layout.channels |= 1u << kVertexChannelTexCoord1;
        layout.dimensions[1] = 2;
        layout.items += uint64_t(vertexCount) * 2;
    }
    return layout;
}

// z from x and y of a unit vector; (x, y, 0) normalised when x and y are already too long.
void CompleteUnitVector(float x, float y, bool positive, float out[3])
{
    // x = 0.6 and y = 0 leave 0.64, so z is 0.8. Packing can round x and y to a length above 1,
    // and the root of a negative rest would be NaN; the other branch then divides by a length that
    // exceeds 1.
    const float rest = 1.0f - x * x - y * y;
    if (rest >= 0.0f)
    {
        out[0] = x;
        out[1] = y;
        out[2] = std::sqrt(rest);
    }
    else
    {
        const float length = std::sqrt(x * x + y * y);
        out[0] = x / length;
        out[1] = y / length;
        out[2] = 0.0f;
    }
    if (!positive)
        out[2] = -out[2];
}
} // namespace compressed_mesh
} // namespace

using namespace compressed_mesh;

bool GetMeshCompressionSettings(int level, MeshCompressionSettings& out)
{
    // Level 1 keeps the most bits, level 3 the fewest. Any other level leaves the output
    // untouched.
    static constexpr MeshCompressionSettings kLevels[3] = {{20, 10, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    if (level < 1 || level > 3)
        return false;
    out = kLevels[level - 1];
    return true;
}

CompressedMesh::CompressedMesh()
    : m_NormalSigns(PackedBitVector::kIntegers), m_TangentSigns(PackedBitVector::kIntegers),
      m_Weights(PackedBitVector::kIntegers), m_BoneIndices(PackedBitVector::kIntegers),
      m_Triangles(PackedBitVector::kIntegers)
{
}

bool CompressedMesh::IsEmpty() const
{
    for (const PackedBitVector* vector : {&m_Vertices, &m_UV, &m_Normals, &m_NormalSigns, &m_Tangents, &m_TangentSigns,
                                          &m_FloatColors, &m_Weights, &m_BoneIndices, &m_Triangles})
        if (vector->GetItemCount() != 0)
            return false;
    return m_UVInfo == 0;
}

void CompressedMesh::Compress(Mesh& mesh, const MeshCompressionSettings& settings)
{
    // The channel sections below run only when their channel exists, so vectors left from an
    // earlier call would otherwise pass for this mesh's data.
    for (PackedBitVector* vector : {&m_Vertices, &m_UV, &m_Normals, &m_NormalSigns, &m_Tangents, &m_TangentSigns,
                                    &m_FloatColors, &m_Weights, &m_BoneIndices, &m_Triangles})
        vector->Clear();
    m_UVInfo = 0;
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();
    const int count = int(n);

    if (data.HasChannel(kVertexChannelPosition))
    {
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        mesh.GetVertices(positions);
        m_Vertices.PackFloats(reinterpret_cast<const float*>(positions.data()), 3, sizeof(Vector3f), count,
                              settings.positionBits, false);
    }

    const dynamic_array<uint8_t>& indices = mesh.GetIndexBuffer();
    // The format isn't stored with the packed indices; Decompress takes it from the target mesh,
    // where it must be set beforehand.
    const int32_t indexFormat = mesh.GetIndexFormat();
    if (indexFormat == kMeshIndexFormat16)
    {
        dynamic_array<uint16_t> values(indices.size() / 2, kMemTempAlloc);
        if (!values.empty())
            std::memcpy(values.data(), indices.data(), values.size() * 2);
        m_Triangles.PackInts(values.data(), values.size());
    }
    else if (indexFormat == kMeshIndexFormat32)
    {
        dynamic_array<uint32_t> values(indices.size() / 4, kMemTempAlloc);
        if (!values.empty())
            std::memcpy(values.data(), indices.data(), values.size() * 4);
        m_Triangles.PackInts(values.data(), values.size());
    }
    else
        ErrorStringMsg("Unknown mesh index format %i\n", int(indexFormat));

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int i = 0; i < 8; ++i)
    {
        const int channel = kVertexChannelTexCoord0 + i;
        if (!data.HasChannel(channel))
            continue;
        // The clamp keeps dimension - 1 within its two bits; a 2D set in channel 1 adds 0x50 to
        // m_UVInfo.
        const int dimension = std::clamp(int(data.GetChannel(channel).GetDimension()), 1, 4);
        m_UVInfo |= (4u | uint32_t(dimension - 1)) << (4 * i);
        dynamic_array<float> values(kMemTempAlloc);
        mesh.GetUVs(i, values, dimension);
        const size_t at = uvs.size();
        uvs.resize_uninitialized(at + values.size());
        std::copy(values.begin(), values.end(), uvs.begin() + at);
    }
    // The channels lie one after another, not interleaved, and share a single value range.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), int(uvs.size()), 0, 1, settings.uvBits, true);

    if (data.HasChannel(kVertexChannelNormal))
    {
        dynamic_array<Vector3f> normals(n, kMemTempAlloc);
        ExtractVertexChannel(data, kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data());
        // Two floats per vertex with the stride of three skip z, of which only the sign is kept,
        // in its own vector.
        m_Normals.PackFloats(reinterpret_cast<const float*>(normals.data()), 2, sizeof(Vector3f), count,
                             settings.normalBits, false);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        m_NormalSigns.PackInts(signs.data(), signs.size());
    }
    if (data.HasChannel(kVertexChannelTangent))
    {
        dynamic_array<Vector4f> tangents(n, kMemTempAlloc);
        ExtractVertexChannel(data, kVertexChannelTangent, kVertexFormatFloat32, 4, tangents.data());
        m_Tangents.PackFloats(reinterpret_cast<const float*>(tangents.data()), 2, sizeof(Vector4f), count,
                              settings.normalBits, false);
        dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Two signs per vertex, z then w. Decompress reads them in that order and gives w back
            // as 1 or -1, so its magnitude is lost.
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), signs.size());
    }
    if (data.HasChannel(kVertexChannelColor))
    {
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        mesh.GetColors(colors);
        m_FloatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, sizeof(ColorRGBAf), count,
                                 settings.colorBits, false);
    }

    if (mesh.HasBoneWeights())
    {
        dynamic_array<BoneWeights4> weights(kMemTempAlloc);
        mesh.GetBoneWeights(weights);
        dynamic_array<uint32_t> quantised(kMemTempAlloc), bones(kMemTempAlloc);
        for (const BoneWeights4& vertex : weights)
        {
            int last = 0;
            for (int k = 3; k >= 1 && last == 0; --k)
                if (vertex.weight[k] != 0.0f)
                    last = k;
            uint32_t total = 0;
            // Weights become parts of 31, rounded down, and end once the total reaches 31, which
            // is also how the decoder finds a vertex's end. 0.5, 0.3, 0.2 give 15, 9, 6; the
            // missing 1 goes to the last, so 15, 9, 7 are stored. 0.4, 0.3, 0.2, 0.1 give 12, 9, 6
            // and a fourth bone index without a weight. A vertex whose weights are all zero stores
            // 31 for its first bone.
            for (int m = 0; m < 3 && m <= last && total <= 30; ++m)
            {
                const float scaled = vertex.weight[m] * 31.0f;
                const uint32_t q = scaled >= 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0;
                quantised.push_back(q);
                bones.push_back(uint32_t(vertex.boneIndex[m]));
                total += q;
            }
            // The last weight is implied by the total of 31: a fourth bone goes alone, a lighter vertex's
            // last weight takes the rest.
            if (last == 3 && total <= 30)
                bones.push_back(uint32_t(vertex.boneIndex[3]));
            else if (last <= 2 && total <= 30 && !quantised.empty())
                quantised.back() += 31 - total;
        }
        m_Weights.PackInts(quantised.data(), quantised.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
}

// Runs before the mesh is changed. The sign counts must match exactly, as UnpackInts is given no
// size and Decompress sizes those buffers by n; a normal, tangent or colour vector without items
// just means an absent channel.
bool CompressedMesh::Validate(uint32_t n) const
{
    // The caller's n is this count divided by three, so a remainder would mean an incomplete
    // position.
    if (m_Vertices.GetItemCount() % 3 != 0 || !IsBounded(m_Vertices))
        return false;
    if (m_Normals.GetItemCount() != 0 &&
        (uint64_t(m_Normals.GetItemCount()) != uint64_t(n) * 2 || m_NormalSigns.GetItemCount() != n ||
         !m_Normals.IsValid() || !m_NormalSigns.IsValid()))
        return false;
    if (m_Tangents.GetItemCount() != 0 && (uint64_t(m_Tangents.GetItemCount()) != uint64_t(n) * 2 ||
                                           uint64_t(m_TangentSigns.GetItemCount()) != uint64_t(n) * 2 ||
                                           !m_Tangents.IsValid() || !m_TangentSigns.IsValid()))
        return false;
    if (m_FloatColors.GetItemCount() != 0 &&
        (uint64_t(m_FloatColors.GetItemCount()) != uint64_t(n) * 4 || !m_FloatColors.IsValid()))
        return false;
    const UVLayout uvs = GetUVLayout(*this, n);
    if (uvs.items != 0 && !m_UV.CoversItems(0, uvs.items))
        return false;
    // Index and skin counts have no fixed relation to n, so only their size is bounded; the weight
    // loop in Decompress looks for the end of its data itself.
    return IsBounded(m_Triangles) && IsBounded(m_Weights) && IsBounded(m_BoneIndices);
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.GetItemCount() / 3;
    if (!Validate(n))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    // Unshared before the reference is taken, so the writes below go to data this mesh has to
    // itself.
    mesh.UnshareMeshData();
    SharedMeshData& shared = *mesh.m_SharedData;
    const int32_t indexFormat = shared.m_IndexFormat;
    if (indexFormat == kMeshIndexFormat16)
    {
        shared.m_IndexBuffer.resize_uninitialized(size_t(m_Triangles.GetItemCount()) * 2);
        m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(shared.m_IndexBuffer.data()));
    }
    else if (indexFormat == kMeshIndexFormat32)
    {
        shared.m_IndexBuffer.resize_uninitialized(size_t(m_Triangles.GetItemCount()) * 4);
        m_Triangles.UnpackInts(reinterpret_cast<uint32_t*>(shared.m_IndexBuffer.data()));
    }
    else
        ErrorStringMsg("Unknown mesh index format %i\n", int(indexFormat));

    const UVLayout uvs = GetUVLayout(*this, n);
    ChannelFormats formats = DefaultChannelFormats;
    uint32_t channels = uvs.channels;
    // Texture coordinates are written as 32-bit floats at their stored dimension, so the target
    // format must say the same; the other channels start from the defaults.
    for (int i = 0; i < 8; ++i)
        if (uvs.channels & (1u << (kVertexChannelTexCoord0 + i)))
            formats.channels[kVertexChannelTexCoord0 + i] = {kVertexFormatFloat32, uvs.dimensions[i]};
    if (m_Vertices.GetItemCount() != 0)
        channels |= 1u << kVertexChannelPosition;
    if (m_Normals.GetItemCount() != 0)
        channels |= 1u << kVertexChannelNormal;
    if (m_Tangents.GetItemCount() != 0)
        channels |= 1u << kVertexChannelTangent;
    if (m_FloatColors.GetItemCount() != 0)
    {
        channels |= 1u << kVertexChannelColor;
        // Colours within 0 to 1 keep the default format; a range from 0 to 4 ends above 1 and gets
        // floats.
        const bool outsideUnit =
            m_FloatColors.GetStart() < 0.0f || m_FloatColors.GetStart() + m_FloatColors.GetRange() > 1.0f;
        if (outsideUnit)
            formats.channels[kVertexChannelColor] = {kVertexFormatFloat32, 4};
    }
    if (m_Weights.GetItemCount() != 0)
        channels |= kVertexChannelMaskSkin;
    // This lays out the vertex buffer, so the channel pointers are taken after it.
    mesh.ResizeVertices(n, channels, channels, mesh.GetStreamsLayout(channels), formats);

    const VertexData& data = mesh.GetVertexData();
    if (channels & (1u << kVertexChannelPosition))
    {
        const VertexChannelPointer positions = data.GetChannelPointer(kVertexChannelPosition);
        if (positions.data != nullptr)
            m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.data), 3, int(positions.stride), 0, int(n));
    }
    uint64_t uvStart = 0;
    for (int i = 0; i < 8; ++i)
    {
        const int channel = kVertexChannelTexCoord0 + i;
        if ((uvs.channels & (1u << channel)) == 0)
            continue;
        const VertexChannelPointer pointer = data.GetChannelPointer(channel);
        if (pointer.data != nullptr)
            m_UV.UnpackFloats(reinterpret_cast<float*>(pointer.data), uvs.dimensions[i], int(pointer.stride),
                              int(uvStart), int(n));
        // Moves on even when the pointer was null, so that later channels keep their place: with
        // 100 vertices and a 2D channel 0, the next present channel starts at item 200.
        uvStart += uint64_t(n) * uvs.dimensions[i];
    }
    if (n >= 1 && (channels & (1u << kVertexChannelNormal)))
    {
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        m_Normals.UnpackFloats(xy.data(), 2, 8, 0, int(n));
        m_NormalSigns.UnpackInts(signs.data());
        const VertexChannelPointer normals = data.GetChannelPointer(kVertexChannelNormal);
        for (uint32_t v = 0; v < n && normals.data != nullptr; ++v)
        {
            float normal[3];
            CompleteUnitVector(xy[2 * v], xy[2 * v + 1], signs[v] != 0, normal);
            // Twelve bytes are written without a look at the channel's format, so this relies on
            // the default for normals being three floats; the 16 bytes of a tangent rely likewise
            // on four.
            std::memcpy(normals.data + size_t(v) * normals.stride, normal, 12);
        }
    }
    if (n >= 1 && (channels & (1u << kVertexChannelTangent)))
    {
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
        m_Tangents.UnpackFloats(xy.data(), 2, 8, 0, int(n));
        m_TangentSigns.UnpackInts(signs.data());
        const VertexChannelPointer tangents = data.GetChannelPointer(kVertexChannelTangent);
        for (uint32_t v = 0; v < n && tangents.data != nullptr; ++v)
        {
            float tangent[4];
            CompleteUnitVector(xy[2 * v], xy[2 * v + 1], signs[2 * v] != 0, tangent);
            tangent[3] = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(tangents.data + size_t(v) * tangents.stride, tangent, 16);
        }
    }
    if (channels & (1u << kVertexChannelColor))
    {
        dynamic_array<ColorRGBAf> colors(n, kMemTempAlloc);
        m_FloatColors.UnpackFloats(reinterpret_cast<float*>(colors.data()), 4, sizeof(ColorRGBAf), 0, int(n));
        const VertexChannelPointer pointer = data.GetChannelPointer(kVertexChannelColor);
        // The format is read back from the mesh, so the write fits its layout: 4 bytes packed or
        // 16 as floats.
        const bool bytes = data.GetChannel(kVertexChannelColor).format == kVertexFormatUNorm8;
        for (uint32_t v = 0; v < n && pointer.data != nullptr; ++v)
        {
            uint8_t* at = pointer.data + size_t(v) * pointer.stride;
            if (bytes)
            {
                const ColorRGBA32 packed = colors[v].ToRGBA32();
                std::memcpy(at, &packed, 4);
            }
            else
                std::memcpy(at, &colors[v], 16);
        }
    }
    if (m_Weights.GetItemCount() != 0)
    {
        dynamic_array<uint32_t> quantised(m_Weights.GetItemCount(), kMemTempAlloc);
        dynamic_array<uint32_t> bones(m_BoneIndices.GetItemCount(), kMemTempAlloc);
        m_Weights.UnpackInts(quantised.data());
        m_BoneIndices.UnpackInts(bones.data());
        // Zeroed first, as vertices after an early end of the data keep these empty records.
        dynamic_array<BoneWeights4> records(n, BoneWeights4{}, kMemTempAlloc);
        size_t w = 0, b = 0;
        for (uint32_t v = 0; v < n; ++v)
        {
            BoneWeights4 record = {};
            bool complete = false;
            uint32_t total = 0;
            // Reads one vertex until its weights add up to 31: 15, 9, 7 end after three. With 12,
            // 9, 6 the sum is 27, so the next bone index gets the remaining 4/31 with no weight
            // item of its own. That is why w and b advance separately.
            for (int c = 0; c < 4 && !complete; ++c)
            {
                if (w >= quantised.size() || b >= bones.size())
                    break;
                const uint32_t q = quantised[w++];
                record.weight[c] = float(double(q) / 31.0);
                record.boneIndex[c] = int32_t(bones[b++]);
                total += q;
                if (total >= 31)
                    complete = true;
                else if (c == 2)
                {
                    if (b >= bones.size())
                        break;
                    record.weight[3] = float(double(31 - total) / 31.0);
                    record.boneIndex[3] = int32_t(bones[b++]);
                    complete = true;
                }
            }
            // Once the data runs short, the place of later vertices is unknown, so this one and
            // the rest stay zero.
            if (!complete)
                break;
            records[v] = record;
        }
        mesh.SetBoneWeightsUnchecked(records.data(), n);
    }
    // Vertices and indices were written straight into the buffers, so the change flags are set by
    // hand.
    mesh.m_ChangeFlags |= Mesh::kVertexDataChanged | Mesh::kIndexDataChanged;
    return true;
}
