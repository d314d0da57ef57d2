// The stored form of meshes: plain and compressed round trips, the placeholders of the compressed form,
// older versions (per-channel arrays, a separate skin, tri-strip sub-meshes), and stored data whose ranges
// or compressed vectors do not hold together.

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace meshtest;

// The running layout's tree of a mesh, for reads through the tolerant reader.
void BuildMeshTree(Mesh& mesh, TypeTree& tree)
{
    // The root opened here must carry the names that ReadPlaceholders passes to BeginTransfer. The
    // mesh adds its own fields between the begin and end calls, so they become children of the
    // root.
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", "Mesh", nullptr, kNoTransferFlags);
    mesh.TransferTypeTree(builder);
    builder.EndTransfer();
}

void ReadTolerant(Mesh& mesh, dynamic_array<uint8_t>& bytes)
{
    // The tree comes from the mesh being read into, so it describes the layout of the running
    // code. That suits only bytes written in that same layout; older layouts go through
    // ReadFromStoredLayout instead.
    TypeTree tree;
    BuildMeshTree(mesh, tree);
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(mesh, cache, 0, bytes.size(), tree.Root(), kNoTransferInstructionFlags);
}

// By the tolerant reader over the running layout's tree, or by the fast one.
void ReadBack(Mesh& mesh, dynamic_array<uint8_t>& bytes, bool tolerant)
{
    // Both readers take the same bytes, so a test can loop over the flag and expect equal results.
    if (tolerant)
        ReadTolerant(mesh, bytes);
    else
        ReadObjectFromVector(mesh, bytes, kNoTransferInstructionFlags);
}

// What the stored form carries beside the mesh's own data.
struct StoredPlaceholders
{
    // -1 is not an index format, so a field that the read did not find stays recognisable.
    int32_t indexFormat = -1;
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    VertexData vertexData;
    CompressedMesh compressed;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The names have to be those the mesh stores under, because the tolerant reader looks
        // fields up in the tree by name. That is also why the mesh's other fields can be left out
        // here.
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(vertexData, "m_VertexData");
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
};

void ReadPlaceholders(Mesh& mesh, dynamic_array<uint8_t>& bytes, StoredPlaceholders& out)
{
    // The mesh serves only to describe the layout and is not read into. The reader is driven by
    // hand so that the fields arrive as stored, without the decompression that reading a whole
    // mesh would bring.
    TypeTree tree;
    BuildMeshTree(mesh, tree);
    MemoryCacheReader cache(bytes);
    SafeBinaryRead read;
    read.InitSafeRead(cache, 0, bytes.size(), tree.Root());
    // A failed ASSERT leaves this helper but not the calling test, which then sees the defaults in
    // out.
    ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "Mesh", nullptr, AcceptAnyType));
    out.Transfer(read);
    read.EndTransfer();
}

// A quad with normals, tangents, two texture-coordinate sets and colours.
Mesh* FillRich(Mesh* mesh)
{
    // The positions come first because they set the vertex count that the other four-element
    // arrays have to match. In x and y they span 2, which sets the error allowed after
    // compression.
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0.5f}, {1, 1, 0.25f}};
    mesh->SetVertices(positions, 4);
    // The second normal points along negative z and the third is tilted, so both a lost sign and a
    // coarse direction can be noticed after compression.
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, -1}, {0.6f, 0, 0.8f}, {0, 1, 0}};
    mesh->SetNormals(normals, 4);
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 0.6f, 0.8f, 1}, {0, 0, -1, 1}};
    mesh->SetTangents(tangents, 4);
    const float uv0[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    mesh->SetUVs(0, uv0, 2, 4);
    // Three components a vertex with values from 0 to 4. The 4 appears as vertex 0's third
    // component and as vertex 3's first, the two places the compressed test looks at.
    const float uv1[12] = {0, 0, 4, 1, 2, 0, 3, 1, 1, 4, 0, 2};
    mesh->SetUVs(1, uv1, 3, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};
    mesh->SetColors32(colors, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    return mesh;
}

// Imitates a sub-mesh record of version 1. One switch decides whether the strip flag or a topology
// field is stored, so a test can show which of them the mesh's reader listens to.
struct StoredSubMeshVersion1
{
    // For every element: the type-tree pass describes a default one.
    static inline bool withTriStrip = true;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    // Stored under the current name, which a version-1 sub-mesh does not read.
    int32_t topology = kPrimitiveTriangleStrip;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version stored with each record is what sends the mesh's reader down its path for
        // old sub-meshes.
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        if (withTriStrip)
            transfer.Transfer(isTriStrip, "isTriStrip");
        else
            transfer.Transfer(topology, "topology");
        transfer.Transfer(vertexCount, "vertexCount");
    }
};

// Version 5: positions and texture coordinates in arrays of their own; version 8: a skin beside the block.
struct StoredOldMesh
{
    // Set this before the object is transferred: it is both the version number written out and the
    // choice of which vertex fields follow.
    int version = 5;
    core::string name;
    dynamic_array<StoredSubMeshVersion1> subMeshes{kMemTempAlloc};
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    VertexData vertexData;
    dynamic_array<BoneWeights4> skin{kMemTempAlloc};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        // The type tree and the data are both produced by this function, so the branch must give
        // the same fields in both passes. It does as long as the version is not changed between
        // them.
        if (version <= 5)
        {
            transfer.Transfer(vertices, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
        }
        else
            transfer.Transfer(vertexData, "m_VertexData");
    }
};

class MeshStoredFormTest : public MeshTest
{
protected:
    dynamic_array<uint8_t> Write(Mesh& mesh, TransferInstructionFlags flags = kNoTransferInstructionFlags)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(mesh, bytes, flags);
        return bytes;
    }
};
} // namespace

TEST_F(MeshStoredFormTest, ThePlainFormReadsBackExactly)
{
    Mesh* source = FillRich(NewMesh());
    source->SetName("Rich");
    source->SetMeshMetric(1, 2.5f);
    source->GetBoneNameHashes().push_back(77);
    source->SetRootBoneNameHash(88);
    dynamic_array<uint8_t> bytes = Write(*source);
    // One set of bytes feeds both readers, each into a fresh mesh, so neither can profit from what
    // the other left behind.
    for (bool tolerant : {false, true})
    {
        Mesh* copy = ProduceMesh();
        ReadBack(*copy, bytes, tolerant);
        EXPECT_STREQ("Rich", copy->GetName());
        // The layouts must be equal before the raw bytes are compared, since the comparison takes
        // its length from the source and would run past a smaller copy.
        ASSERT_TRUE(copy->GetVertexData().LayoutEquals(source->GetVertexData()));
        EXPECT_EQ(0, std::memcmp(copy->GetVertexData().GetData(), source->GetVertexData().GetData(),
                                 source->GetVertexData().GetDataSize()));
        EXPECT_EQ(source->GetIndexBuffer(), copy->GetIndexBuffer());
        EXPECT_EQ(6u, copy->GetSubMesh(0).indexCount);
        EXPECT_FLOAT_EQ(2.5f, copy->GetMeshMetric(1));
        EXPECT_EQ(77u, copy->GetBoneNameHashes()[0]);
        EXPECT_EQ(88u, copy->GetRootBoneNameHash());
        EXPECT_FLOAT_EQ(source->GetLocalAABB().m_Extent.x, copy->GetLocalAABB().m_Extent.x);
    }
}

TEST_F(MeshStoredFormTest, TheCompressedFormStoresPlaceholdersAndReadsBackDecompressed)
{
    Mesh* source = FillRich(NewMesh());
    source->SetMeshCompression(2);
    dynamic_array<uint8_t> bytes = Write(*source);
    StoredPlaceholders stored;
    ReadPlaceholders(*source, bytes, stored);
    EXPECT_EQ(kMeshIndexFormat16, stored.indexFormat);
    // The indices and vertices live only in the compressed block, so their plain fields are
    // written empty to keep the layout unchanged.
    EXPECT_TRUE(stored.indexBuffer.empty());
    EXPECT_EQ(0u, stored.vertexData.GetVertexCount());
    EXPECT_EQ(0u, stored.vertexData.GetChannelMask());
    // Four vertices with three components make 12 values, each packed into 16 bits as the next
    // check shows.
    EXPECT_EQ(12u, stored.compressed.m_Vertices.GetItemCount());
    EXPECT_EQ(16u, stored.compressed.m_Vertices.GetBitSize());
    // Texture coordinates of set 1 span 0..4: 10 bits plus two for the range.
    EXPECT_EQ(12u, stored.compressed.m_UV.GetBitSize());
    EXPECT_EQ(0x65u, stored.compressed.m_UVInfo);

    for (bool tolerant : {false, true})
    {
        Mesh* copy = ProduceMesh();
        ReadBack(*copy, bytes, tolerant);
        ASSERT_EQ(4u, copy->GetVertexCount());
        EXPECT_EQ(source->GetIndexBuffer(), copy->GetIndexBuffer());
        dynamic_array<Vector3f> a(kMemTempAlloc), b(kMemTempAlloc);
        source->GetVertices(a);
        copy->GetVertices(b);
        for (int v = 0; v < 4; ++v)
        {
            // Sixteen bits divide a range into 65535 steps and the positions span 2, so an error
            // of one step is 2 / 65535. The same margin is ample for z, which only spans 0.5.
            EXPECT_NEAR(a[v].x, b[v].x, 2.0 / 65535);
            EXPECT_NEAR(a[v].z, b[v].z, 2.0 / 65535);
        }
        dynamic_array<float> uv(kMemTempAlloc);
        copy->GetUVs(1, uv, 3);
        // Set 1 has three floats a vertex, so index 2 is the third component of vertex 0 and index
        // 9 the first of vertex 3. Both were 4, and 12 bits over a range of 4 give steps of 4 /
        // 4095.
        EXPECT_NEAR(4.0f, uv[2], 4.0 / 4095);
        EXPECT_NEAR(4.0f, uv[9], 4.0 / 4095);
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        copy->GetColors32(colors);
        EXPECT_EQ(255, colors[0].r);
        // Colours are packed with fewer bits than they had, so 128 returns only approximately
        // while 255, at the end of the range, is exact.
        EXPECT_NEAR(128, colors[1].a, 3);
        EXPECT_EQ(kVertexFormatUNorm8, copy->GetVertexData().GetChannel(kVertexChannelColor).format);
        // The array gets its four elements up front because the extraction writes through a bare
        // pointer and can't grow it.
        dynamic_array<Vector3f> normals(4, Vector3f(0, 0, 0), kMemTempAlloc);
        ExtractVertexChannel(copy->GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data());
        // This normal was (0, 0, -1). Were its sign lost, z would come back near +1.
        EXPECT_LT(normals[1].z, -0.99f);
        EXPECT_NEAR(0.8f, normals[2].z, 0.02f);
        dynamic_array<Vector4f> tangents(4, Vector4f(0, 0, 0, 0), kMemTempAlloc);
        ExtractVertexChannel(copy->GetVertexData(), kVertexChannelTangent, kVertexFormatFloat32, 4, tangents.data());
        // The w of a tangent is only ever 1 or -1 here and must survive exactly, unlike the
        // rounded direction.
        EXPECT_FLOAT_EQ(-1.0f, tangents[1].w);
        EXPECT_LT(tangents[3].z, -0.99f);
    }
    // A copy in memory keeps the plain form.
    Mesh* copy = NewMesh();
    // The source still has compression 2 set, yet the copy's bytes are identical; a trip through
    // the compressed form would have rounded them.
    CopySerialized(*source, *copy);
    EXPECT_EQ(0, std::memcmp(copy->GetVertexData().GetData(), source->GetVertexData().GetData(),
                             source->GetVertexData().GetDataSize()));
}

TEST_F(MeshStoredFormTest, AStoredIndexFormatThatIsNeitherIsTakenAs16Bit)
{
    Mesh* source = FillRich(NewMesh());
    source->SetMeshCompression(1);
    dynamic_array<uint8_t> narrow = Write(*source);
    // The indices are set again after the change of format, so both stored forms describe the same
    // six indices.
    source->SetIndexFormat(kMeshIndexFormat32);
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    source->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    dynamic_array<uint8_t> wide = Write(*source);
    // Equal sizes are possible because the compressed form leaves the index buffer out. In the
    // plain form six indices would take 12 bytes in one format and 24 in the other.
    ASSERT_EQ(narrow.size(), wide.size());
    // The two forms differ only in the stored index format.
    size_t at = 0, differences = 0;
    // Comparing the two forms finds the position of the format field without a fixed offset that
    // would break when a field is added before it.
    for (size_t i = 0; i < narrow.size(); ++i)
        if (narrow[i] != wide[i])
        {
            at = i;
            ++differences;
        }
    ASSERT_EQ(1u, differences);
    // 5 is neither of the two formats.
    narrow[at] = 5;
    Mesh* copy = ProduceMesh();
    ReadTolerant(*copy, narrow);
    EXPECT_EQ(kMeshIndexFormat16, copy->GetIndexFormat());
    // Twelve bytes for six indices confirm that they were unpacked at 2 bytes each, not just
    // labelled as 16-bit.
    ASSERT_EQ(12u, copy->GetIndexBuffer().size());
    std::vector<uint16_t> read(6);
    std::memcpy(read.data(), copy->GetIndexBuffer().data(), 12);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), read);
}

TEST_F(MeshStoredFormTest, AVersion5MeshReadsItsChannelArrays)
{
    StoredOldMesh stored;
    stored.version = 5;
    // Four positions but only three texture coordinates are stored, to see what the vertex without
    // one receives.
    for (int i = 0; i < 4; ++i)
        stored.vertices.push_back(Vector3f(float(i), 1, 2));
    for (int i = 0; i < 3; ++i)
        stored.uv.push_back(Vector2f(0.5f, float(i)));
    Mesh* mesh = ProduceMesh();
    ReadFromStoredLayout(stored, *mesh, "Mesh");
    ASSERT_EQ(4u, mesh->GetVertexCount());
    EXPECT_EQ(Bit(kVertexChannelPosition) | Bit(kVertexChannelTexCoord0), mesh->GetAvailableChannels());
    dynamic_array<float> uv(kMemTempAlloc);
    mesh->GetUVs(0, uv, 2);
    // Two floats a vertex: index 5 is the second component of vertex 2, stored as 2. Indices 6 and
    // 7 belong to vertex 3, which had nothing stored and reads as zero.
    EXPECT_FLOAT_EQ(2.0f, uv[5]);
    EXPECT_FLOAT_EQ(0.0f, uv[6]);
    EXPECT_FLOAT_EQ(0.0f, uv[7]);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    mesh->GetVertices(positions);
    EXPECT_FLOAT_EQ(3.0f, positions[3].x);
}

TEST_F(MeshStoredFormTest, AVersion8SkinOfTheVertexCountBecomesTheBoneWeights)
{
    // The matching count has to run first. The log is not cleared between the rounds, so the round
    // with 2 records would spoil the check for no message in the round with 3.
    for (int count : {3, 2})
    {
        StoredOldMesh stored;
        stored.version = 8;
        // The vertex block has positions only; the skin is stored beside it and has to be merged
        // in while reading.
        stored.vertexData.Resize(3, Bit(kVertexChannelPosition), 0, SingleStreamLayout, DefaultChannelFormats);
        for (int v = 0; v < count; ++v)
        {
            BoneWeights4 record = {{0.75f, 0.25f, 0, 0}, {v, v + 1, 0, 0}};
            stored.skin.push_back(record);
        }
        Mesh* mesh = ProduceMesh();
        ReadFromStoredLayout(stored, *mesh, "Mesh");
        ASSERT_EQ(3u, mesh->GetVertexCount());
        if (count == 3)
        {
            const VertexData& data = mesh->GetVertexData();
            ASSERT_TRUE(data.HasChannel(kVertexChannelBlendIndices));
            // Comparing whole records from the weights pointer shows more than the values: the
            // weights and indices of each vertex must lie together, without gaps, just as in
            // BoneWeights4.
            const uint8_t* first = data.GetChannelPointer(kVertexChannelBlendWeights).data;
            EXPECT_EQ(0, std::memcmp(first, stored.skin.data(), 3 * sizeof(BoneWeights4)));
            EXPECT_EQ(0, m_Log->Count("Serialized bone weights have unexpected size"));
        }
        else
        {
            // Two records can't serve three vertices. The skin is dropped as a whole with one
            // message, and the vertices stay.
            EXPECT_FALSE(mesh->HasBoneWeights());
            EXPECT_EQ(1, m_Log->Count("Serialized bone weights have unexpected size"));
        }
    }
}

TEST_F(MeshStoredFormTest, AVersion1SubMeshTakesItsTopologyFromTheTriStripFlagOnly)
{
    struct Case
    {
        bool withTriStrip;
        uint32_t isTriStrip;
        int32_t topology;
    };
    // The third case leaves out the flag and stores a strip under the name topology. Triangles are
    // expected, which shows that the stored topology was ignored.
    const Case cases[] = {
        {true, 1, kPrimitiveTriangleStrip}, {true, 0, kPrimitiveTriangles}, {false, 0, kPrimitiveTriangles}};
    for (const Case& c : cases)
    {
        StoredOldMesh stored;
        // Any version above 5 stores the vertex block instead of the old arrays. It stays empty
        // here, as the sub-mesh has no indices and needs no vertices.
        stored.version = 9;
        StoredSubMeshVersion1 subMesh;
        StoredSubMeshVersion1::withTriStrip = c.withTriStrip;
        subMesh.isTriStrip = c.isTriStrip;
        stored.subMeshes.push_back(subMesh);
        Mesh* mesh = ProduceMesh();
        ReadFromStoredLayout(stored, *mesh, "Mesh");
        ASSERT_EQ(1, mesh->GetSubMeshCount());
        EXPECT_EQ(c.topology, mesh->GetSubMesh(0).topology) << c.withTriStrip << c.isTriStrip;
    }
    // The switch is static and outlives the test, so the default is restored for later users of
    // the struct.
    StoredSubMeshVersion1::withTriStrip = true;
}

TEST_F(MeshStoredFormTest, StoredRangesOutsideTheDataClearTheMesh)
{
    Mesh* source = FillRich(NewMesh());
    const dynamic_array<uint8_t> valid = Write(*source);
    // After the empty name: the sub-mesh count, then firstByte, indexCount, topology, baseVertex, firstVertex
    // and vertexCount of sub-mesh 0.
    uint32_t word = 0;
    // The empty name takes only its 4-byte length, which puts the sub-mesh count at 4 and the
    // fields of sub-mesh 0 at 8, 12, 16, 20, 24 and 28. The count of 1 and the 6 indices are
    // checked first, so a changed layout stops the test before the patches hit the wrong fields.
    std::memcpy(&word, valid.data() + 4, 4);
    ASSERT_EQ(1u, word);
    std::memcpy(&word, valid.data() + 12, 4);
    ASSERT_EQ(6u, word);
    size_t indicesAt = 0;
    const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
    // The index data is found by its content. Zero can mean "not found" because offset 0 belongs
    // to the name's length.
    for (size_t i = 0; i + 12 <= valid.size() && indicesAt == 0; ++i)
        if (std::memcmp(valid.data() + i, pattern, 12) == 0)
            indicesAt = i;
    ASSERT_NE(0u, indicesAt);

    struct Patch
    {
        // The offset counts from the start of the stored bytes. Only the first bytes of the value
        // are copied, which on a little-endian machine are the low ones, so a 2-byte patch can
        // replace a single 16-bit index.
        size_t offset;
        uint32_t value;
        int bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<Patch> patches;
    };
    // The numbers are measured against 4 vertices and 12 bytes of indices. Sixty indices would
    // need 120 bytes, a base vertex of 3 turns index 3 into 6, and the patch at indicesAt + 10
    // changes the last index from 3 to 4, one past the end.
    const Case cases[] = {
        {"index count past the buffer", {{12, 60, 4}}},
        {"unaligned first byte", {{8, 1, 4}}},
        {"base vertex past the vertices", {{20, 3, 4}}},
        {"vertex range past the vertices", {{28, 9, 4}}},
        {"index past the vertices", {{indicesAt + 10, 4, 2}}},
        // Draws and combining read the vertex range of a sub-mesh without indices too.
        {"vertex range of an empty sub-mesh", {{12, 0, 4}, {28, 0x7FFFFFF0u, 4}}},
    };
    for (const Case& c : cases)
    {
        for (bool tolerant : {false, true})
        {
            // Each round patches its own copy, so the damage of one case does not carry over to
            // the next.
            dynamic_array<uint8_t> bytes = valid;
            for (const Patch& patch : c.patches)
                std::memcpy(bytes.data() + patch.offset, &patch.value, size_t(patch.bytes));
            Mesh* mesh = ProduceMesh();
            ReadBack(*mesh, bytes, tolerant);
            EXPECT_EQ(1, m_Log->Count("has sub-mesh index ranges or indices outside its index and vertex data"))
                << c.what;
            // The mesh is emptied completely rather than left with the parts that were still in
            // order.
            EXPECT_EQ(0u, mesh->GetVertexCount()) << c.what;
            EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << c.what;
            m_Log->Clear();
        }
    }
}

TEST_F(MeshStoredFormTest, CompressedVectorsThatDoNotHoldTogetherAreRefused)
{
    Mesh* source = FillRich(NewMesh());
    // The weights give the compressed form a skin, so that the case which empties the weight data
    // has something to break.
    BoneWeights4 weights[4] = {};
    for (BoneWeights4& w : weights)
        w.weight[0] = 1.0f;
    source->SetBoneWeights(weights, 4);
    MeshCompressionSettings settings;
    ASSERT_TRUE(GetMeshCompressionSettings(1, settings));
    CompressedMesh valid;
    valid.Compress(*source, settings);
    {
        // The undamaged form must decompress first; otherwise the refusals below would prove
        // nothing about the damage.
        Mesh* mesh = NewMesh();
        ASSERT_TRUE(valid.Decompress(*mesh));
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_TRUE(mesh->HasBoneWeights());
    }
    // Each entry damages the vectors in one way. Four vertices need 12 position values, so 13
    // can't be right, and neither can 3 normal signs; cutting the data to 3 bytes leaves the item
    // count promising more than is there.
    const std::function<void(CompressedMesh&)> corruptions[] = {
        [](CompressedMesh& m) { m.m_Vertices.m_NumItems = 13; },
        [](CompressedMesh& m) { m.m_Vertices.m_Data.resize_uninitialized(3); },
        [](CompressedMesh& m) { m.m_Normals.m_NumItems = 6; },
        [](CompressedMesh& m) { m.m_NormalSigns.m_NumItems = 3; },
        [](CompressedMesh& m) { m.m_TangentSigns.m_NumItems = 4; },
        [](CompressedMesh& m) { m.m_FloatColors.m_NumItems = 12; },
        // Set 1 holds 3 components a vertex: 20 values in all.
        [](CompressedMesh& m) { m.m_UV.m_NumItems = 19; },
        [](CompressedMesh& m) { m.m_UVInfo |= 0x4000; },
        [](CompressedMesh& m) { m.m_Triangles.m_BitSize = 40; },
        [](CompressedMesh& m) { m.m_Weights.m_Data.clear(); },
        // A vector without bits may not ask for millions of items.
        [](CompressedMesh& m)
        {
            // At zero bits an item, any number of items needs zero bytes, so comparing the count
            // with the data size would not catch this one.
            m.m_Triangles.m_BitSize = 0;
            m.m_Triangles.m_NumItems = 0x7FFFFFFF;
        },
    };
    int index = 0;
    for (const auto& corrupt : corruptions)
    {
        CompressedMesh broken = valid;
        corrupt(broken);
        // The target has positions only. The source has 4 vertices too, so the count alone would
        // not show a partial write; the channel mask would, by gaining normals or colours.
        Mesh* mesh = NewQuad();
        EXPECT_FALSE(broken.Decompress(*mesh)) << index;
        EXPECT_EQ(1, m_Log->Count("Corrupt compressed mesh")) << index;
        EXPECT_EQ(4u, mesh->GetVertexCount()) << index;
        EXPECT_EQ(Bit(kVertexChannelPosition), mesh->GetAvailableChannels()) << index;
        m_Log->Clear();
        // The corruptions have no names, so the number in the failure message tells which one it
        // was.
        ++index;
    }
}

TEST_F(MeshStoredFormTest, StoredChannelsOutsideTheirStreamDropTheVertices)
{
    struct Case
    {
        const char* what;
        // Byte position within the stored vertex data, not within a mesh.
        size_t at;
        uint8_t value;
        const char* message;
    };
    // Count, then the channel list's count and the position entry: stream, offset, format, dimension.
    const Case cases[] = {
        {"offset past the vertex", 9, 200, "Vertex data places channel 0 past its stream's stride"},
        {"stream of another block", 8, 5, "Vertex data channels lie outside their streams"},
        {"no components", 11, 0x20, "Vertex data names channel 0 with format 0 and 0 components"},
        // A wider channel widens its stream: the stored bytes no longer cover it.
        {"fifteen components", 11, 15, "fewer than the 180 its 3 vertices need"},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.Resize(3, Bit(kVertexChannelPosition), 0, SingleStreamLayout, DefaultChannelFormats);
        std::vector<uint8_t> bytes = transfertest::WriteFast(data);
        // Two 4-byte counts come first, so the position entry has its stream at 8, offset at 9,
        // format at 10 and dimension at 11. Finding the format at 10 confirms this before a byte
        // is changed.
        ASSERT_EQ(kVertexFormatFloat32, bytes[10]);
        // One changed byte is enough for each case. Fifteen floats take 60 bytes, or 180 for 3
        // vertices, while the stored positions fill only 3 * 12 = 36. The value 0x20 is not zero
        // as a byte, yet it counts as 0 components.
        bytes[c.at] = c.value;
        VertexData read;
        transfertest::ReadFast(read, bytes);
        // The count and the data must go together: a count left without data would send later
        // readers to a null pointer.
        EXPECT_EQ(0u, read.GetVertexCount()) << c.what;
        EXPECT_EQ(nullptr, read.GetData()) << c.what;
        EXPECT_EQ(1, m_Log->Count(c.message)) << c.what;
        // Every case expects exactly one message, so the log starts empty each time.
        m_Log->Clear();
    }
}
