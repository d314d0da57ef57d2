// Editing meshes: whole channels set and read, vertex counts that grow and shrink, index writes with their
// checks, sub-mesh counts and index formats, triangles of quads and strips, normals, clearing and the dynamic
// hint.

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace meshtest;

// The two helpers copy an engine array into a std::vector, so a test can compare a whole index
// list with a literal in one EXPECT_EQ. The temporary array ends with the helper and the returned
// copy stays valid.
class MeshEditingTest : public MeshTest
{
protected:
    // Reads through GetTriangles, so quads and strips arrive converted to a triangle list. A
    // sub-mesh index out of bounds, or one holding lines, gives an empty vector and a logged
    // message.
    std::vector<uint32_t> Triangles(const Mesh& mesh, int subMesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetTriangles(out, subMesh);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    // Reads through GetIndices and widens to 32 bits whatever the buffer's format, so one expected
    // list serves for 16-bit and 32-bit meshes.
    std::vector<uint32_t> Indices(const Mesh& mesh, int subMesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetIndices(out, subMesh);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
};

// A right triangle in the z = 0 plane. Its x runs from 0 to 1, which gives a bounds extent of 0.5,
// and its order 0, 1, 2 gives a normal along +z.
const Vector3f kTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
} // namespace

TEST_F(MeshEditingTest, PositionsMakeTheMeshAndOnlyANewCountRecomputesTheBounds)
{
    Mesh* mesh = NewMesh();
    mesh->SetVertices(kTriangle, 3);
    EXPECT_EQ(3u, mesh->GetVertexCount());
    const ChannelInfo& position = mesh->GetVertexData().GetChannel(kVertexChannelPosition);
    EXPECT_EQ(kVertexFormatFloat32, position.format);
    EXPECT_EQ(3, position.GetDimension());
    // The extent is half the size: x from 0 to 1 gives 0.5. The mesh had no vertices before, so
    // the count changed from 0 to 3 and the bounds were computed.
    EXPECT_FLOAT_EQ(0.5f, mesh->GetLocalAABB().m_Extent.x);
    EXPECT_EQ(1, mesh->GetChangeFlags() & 1);

    // These positions span x from 10 to 20, so recomputed bounds would have an extent of 5.
    // Reading 0.5 afterwards therefore proves that the old bounds were kept, while the read-back
    // proves that the positions themselves were replaced.
    const Vector3f far[3] = {{10, 0, 0}, {20, 0, 0}, {10, 5, 0}};
    mesh->SetVertices(far, 3);
    EXPECT_FLOAT_EQ(0.5f, mesh->GetLocalAABB().m_Extent.x) << "same count: the bounds stay";
    dynamic_array<Vector3f> read(kMemTempAlloc);
    mesh->GetVertices(read);
    EXPECT_FLOAT_EQ(20.0f, read[1].x);
}

TEST_F(MeshEditingTest, PositionsFewerThanTheIndicesNeedAreRefused)
{
    Mesh* mesh = NewQuad();
    const Vector3f two[2] = {{0, 0, 0}, {1, 0, 0}};
    // The quad's indices need four vertices, so two would leave some of them pointing past the
    // end. The call is refused as a whole: it logs the message and the count stays at 4.
    mesh->SetVertices(two, 2);
    EXPECT_EQ(1, m_Log->Count("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                              "referenced by the triangles array."));
    EXPECT_EQ(4u, mesh->GetVertexCount());
}

TEST_F(MeshEditingTest, GrownVerticesAreWhiteAndZeroInTheOtherChannels)
{
    Mesh* mesh = NewMesh();
    const Vector3f two[2] = {{1, 1, 1}, {2, 2, 2}};
    mesh->SetVertices(two, 2);
    const ColorRGBA32 colors[2] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    mesh->SetColors32(colors, 2);
    const Vector3f normals[2] = {{0, 0, 1}, {0, 1, 0}};
    mesh->SetNormals(normals, 2);
    const Vector3f four[4] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    // Growing from 2 to 4 vertices has to keep the colours and normals of vertices 0 and 1 and
    // give vertices 2 and 3 defaults, because this call supplies positions alone.
    mesh->SetVertices(four, 4);

    dynamic_array<ColorRGBA32> readColors(kMemTempAlloc);
    mesh->GetColors32(readColors);
    ASSERT_EQ(4u, readColors.size());
    EXPECT_EQ(20, readColors[0].g);
    // Colours differ from the other channels: a new vertex gets 0xFF in its components instead of
    // zero, so it doesn't turn black or transparent when drawn with vertex colours.
    for (int v = 2; v < 4; ++v)
    {
        EXPECT_EQ(0xFF, readColors[v].r);
        EXPECT_EQ(0xFF, readColors[v].a);
    }
    // The array starts at 9 so that a zero read later must have been written by the extraction. It
    // is sized to the four vertices beforehand, since ExtractVertexChannel gets just a bare
    // pointer to write through.
    dynamic_array<Vector3f> readNormals(4, Vector3f(9, 9, 9), kMemTempAlloc), readPositions(kMemTempAlloc);
    ExtractVertexChannel(mesh->GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3, readNormals.data());
    EXPECT_FLOAT_EQ(1.0f, readNormals[0].z);
    EXPECT_FLOAT_EQ(0.0f, readNormals[3].x);
    EXPECT_FLOAT_EQ(0.0f, readNormals[3].z);
    mesh->GetVertices(readPositions);
    EXPECT_FLOAT_EQ(4.0f, readPositions[3].y);
    // Float colours read back divided by 255.
    dynamic_array<ColorRGBAf> floats(kMemTempAlloc);
    mesh->GetColors(floats);
    EXPECT_FLOAT_EQ(10 / 255.0f, floats[0].r);
}

TEST_F(MeshEditingTest, ChannelArraysMustMatchTheVertexCountAndNoneRemovesTheChannel)
{
    // One setter under test. The name completes the expected message, and set passes a null array
    // when the count is 0, which is the way to remove a channel.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&, uint32_t)> set;
        int channel;
    };
    const Vector4f tangents[4] = {};
    const ColorRGBAf colors[4] = {};
    // Twelve floats are four vertices of three components, the largest read the accepted calls
    // below make from this array.
    const float uvs[12] = {};
    const Vector3f normals[4] = {};
    const Case cases[] = {
        {"normals", [&](Mesh& m, uint32_t n) { m.SetNormals(n ? normals : nullptr, n); }, kVertexChannelNormal},
        {"tangents", [&](Mesh& m, uint32_t n) { m.SetTangents(n ? tangents : nullptr, n); }, kVertexChannelTangent},
        {"colors", [&](Mesh& m, uint32_t n) { m.SetColors(n ? colors : nullptr, n); }, kVertexChannelColor},
        {"uv3", [&](Mesh& m, uint32_t n) { m.SetUVs(2, n ? uvs : nullptr, 3, n); }, kVertexChannelTexCoord2},
    };
    // A new quad and user for each setter keep the channels and the "modified" counts of one case
    // out of the next. The log is cleared at the end of the pass for the same reason, as exactly
    // one message is expected.
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        MeshUserComponent* user = NewUser(*mesh);
        // Three elements for four vertices are refused before anything changes: no channel appears
        // and the user hears nothing. A matching count of 4 then adds the channel with one
        // notification, and a count of 0 takes it away again.
        c.set(*mesh, 3);
        EXPECT_EQ(1, m_Log->Count(std::string("Mesh.") + c.name +
                                  " is out of bounds. The supplied array needs to be the same size as the "
                                  "Mesh.vertices array."))
            << c.name;
        EXPECT_FALSE(mesh->GetVertexData().HasChannel(c.channel)) << c.name;
        EXPECT_EQ(0, user->Count("modified")) << c.name;
        c.set(*mesh, 4);
        EXPECT_TRUE(mesh->GetVertexData().HasChannel(c.channel)) << c.name;
        EXPECT_EQ(1, user->Count("modified")) << c.name;
        c.set(*mesh, 0);
        EXPECT_FALSE(mesh->GetVertexData().HasChannel(c.channel)) << c.name;
        m_Log->Clear();
    }
    // Float colours are stored as floats, texture coordinates in their own dimension.
    Mesh* mesh = NewQuad();
    mesh->SetColors(colors, 4);
    EXPECT_EQ(kVertexFormatFloat32, mesh->GetVertexData().GetChannel(kVertexChannelColor).format);
    mesh->SetUVs(1, uvs, 3, 4);
    // The dimension passed to SetUVs is what gets stored: 3 gives a three-component channel, not
    // one widened to 4 or cut to 2.
    EXPECT_EQ(3, mesh->GetVertexData().GetChannel(kVertexChannelTexCoord1).GetDimension());
    // An index or dimension outside the range changes nothing.
    mesh->SetUVs(8, uvs, 2, 4);
    mesh->SetUVs(0, uvs, 5, 4);
    // Channel 0 is the one the call with dimension 5 names, so its absence shows that the write
    // was dropped and not clamped to a smaller dimension.
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelTexCoord0));
}

TEST_F(MeshEditingTest, IndexWritesAreCheckedInOrder)
{
    struct Case
    {
        const char* message;
        std::vector<uint32_t> indices;
        int subMesh;
        int32_t topology;
        // Swaps the data pointer for null while the count still comes from the list, so the null
        // check is reached with an otherwise valid call.
        bool null;
    };
    // Each case breaks a single rule, so the message found belongs to that check. Seven indices
    // are all in range but not a multiple of 3; in the last case index 4 is the first one past the
    // quad's vertices 0 to 3.
    const Case cases[] = {
        {"failed setting triangles. triangles is NULL", {0, 1, 2}, 0, kPrimitiveTriangles, true},
        {"Failed setting triangles. Submesh index is out of bounds.", {0, 1, 2}, 1, kPrimitiveTriangles, false},
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
         {0, 1, 2, 3, 0, 1, 2},
         0,
         kPrimitiveTriangles,
         false},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4",
         {0, 1, 4},
         0,
         kPrimitiveTriangles,
         false},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        // A copy of the raw index bytes. A refused write must leave them identical, so the checks
        // have to come before the buffer is resized or moved.
        const std::vector<uint8_t> before(mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end());
        EXPECT_FALSE(
            mesh->SetIndices(c.null ? nullptr : c.indices.data(), uint32_t(c.indices.size()), c.subMesh, c.topology))
            << c.message;
        EXPECT_EQ(1, m_Log->Count(c.message)) << c.message;
        EXPECT_EQ(before, std::vector<uint8_t>(mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end()));
        m_Log->Clear();
    }
    // Seven line-strip indices are fine.
    Mesh* mesh = NewQuad();
    // The same seven indices failed as triangles above. The multiple-of-3 rule depends on the
    // topology, and a line strip takes them.
    const uint32_t strip[7] = {0, 1, 2, 3, 0, 1, 2};
    EXPECT_TRUE(mesh->SetIndices(strip, 7, 0, kPrimitiveLineStrip));
    EXPECT_EQ(7u, mesh->GetSubMesh(0).indexCount);
}

TEST_F(MeshEditingTest, AnIndexA16BitBufferCannotHoldIsRefused)
{
    Mesh* mesh = NewMesh();
    dynamic_array<Vector3f> positions(70001, Vector3f(0, 0, 0), kMemTempAlloc);
    mesh->SetVertices(positions.data(), 70001);
    // 70000 is a valid vertex of 70001 but exceeds 65535, the largest 16-bit value. Cut to 16 bits
    // it would become 70000 - 65536 = 4464 and silently name another vertex, so the write is
    // refused.
    const uint32_t indices[3] = {0, 1, 70000};
    EXPECT_FALSE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(1,
              m_Log->Count("Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 70001"));
    EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
    // In 32-bit indices the same write stands.
    mesh->SetIndexFormat(kMeshIndexFormat32);
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 70000}), Indices(*mesh, 0));
}

TEST_F(MeshEditingTest, RewritingOneSubMeshMovesTheFollowingOnesAndKeepsTheirIndices)
{
    Mesh* mesh = NewQuad();
    mesh->SetSubMeshCount(2, false);
    const uint32_t second[3] = {1, 3, 2};
    ASSERT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles));
    // The quad's six 16-bit indices take 12 bytes, so the second sub-mesh starts at byte 12.
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    const uint32_t first[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kPrimitiveTriangles));
    // The first sub-mesh shrank from six indices to three, 12 bytes to 6. The second moved down
    // from byte 12 to 6 with its values intact, and the buffer went from 18 bytes to 12.
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2}), Indices(*mesh, 1));
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size());
    // 16-bit sources widen into a 32-bit buffer.
    mesh->SetIndexFormat(kMeshIndexFormat32);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    const uint16_t narrow[3] = {3, 2, 1};
    // The flag tells SetIndices how wide the source elements are, which the pointer alone doesn't
    // say once it is passed on. Three indices then take 3 * 4 = 12 bytes in the 32-bit buffer.
    ASSERT_TRUE(mesh->SetIndices(narrow, 3, 0, kPrimitiveTriangles, 0, Mesh::kIndicesSource16Bit));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1}), Indices(*mesh, 0));
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size());
}

TEST_F(MeshEditingTest, SubMeshCountsGrowAtTheEndOfTheIndicesAndShrinkWithThem)
{
    Mesh* mesh = NewQuad();
    mesh->SetSubMeshCount(3, true);
    ASSERT_EQ(3, mesh->GetSubMeshCount());
    // New sub-meshes are empty and start where the existing indices end, at 6 * 2 = 12 bytes.
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(12u, mesh->GetSubMesh(2).firstByte);
    EXPECT_EQ(0u, mesh->GetSubMesh(2).indexCount);
    const uint32_t second[3] = {1, 3, 2};
    ASSERT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles));
    // Dropping sub-mesh 1 also drops its three indices: the buffer goes from 18 bytes back to the
    // 12 of sub-mesh 0. A count of 0 then empties it entirely.
    mesh->SetSubMeshCount(1, false);
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size());
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(0, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    // Changing the index format leaves one empty sub-mesh.
    mesh->SetIndexFormat(kMeshIndexFormat32);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    mesh->SetIndexCount(5);
    // Five indices of four bytes each, which also shows that the new format is in force.
    EXPECT_EQ(20u, mesh->GetIndexBuffer().size());
}

TEST_F(MeshEditingTest, TrianglesOfQuadsAndStripsAndNoneOfLines)
{
    struct Case
    {
        int32_t topology;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> triangles;
    };
    // A quad splits along its 0-2 diagonal. Every second triangle of a strip has its first two
    // corners swapped to keep the winding, so 1, 2, 3 becomes 2, 1, 3. In the strip 0, 0, 1, 2 the
    // first triangle repeats a vertex and is dropped, but the second still counts as odd and comes
    // out as 1, 0, 2.
    const Case cases[] = {
        {kPrimitiveQuads, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        {kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {kPrimitiveTriangleStrip, {0, 0, 1, 2}, {1, 0, 2}},
        {kPrimitiveTriangles, {2, 1, 0}, {2, 1, 0}},
    };
    Mesh* mesh = NewQuad();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology));
        EXPECT_EQ(c.triangles, Triangles(*mesh, 0)) << c.topology;
    }
    const uint32_t lines[2] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 0, kPrimitiveLines));
    EXPECT_TRUE(Triangles(*mesh, 0).empty());
    EXPECT_EQ(1, m_Log->Count("Failed getting triangles. Submesh topology is lines or points."));
    EXPECT_TRUE(Triangles(*mesh, 4).empty());
    EXPECT_EQ(1, m_Log->Count("Failed getting triangles. Submesh index is out of bounds."));
    EXPECT_TRUE(Indices(*mesh, 4).empty());
    EXPECT_EQ(1, m_Log->Count("Failed getting indices. Submesh index is out of bounds."));
    // The base vertex is added when asked for.
    const uint32_t shifted[3] = {0, 1, 2};
    // The last argument is the base vertex. With 1 the stored 0, 1, 2 read back as 1, 2, 3, which
    // still fits the quad's four vertices.
    ASSERT_TRUE(mesh->SetIndices(shifted, 3, 0, kPrimitiveTriangles, 1));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), Triangles(*mesh, 0));
}

TEST_F(MeshEditingTest, NormalsOfAFlatTriangleFaceAlongZ)
{
    Mesh* mesh = NewMesh();
    mesh->SetVertices(kTriangle, 3);
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so all three corners get
    // that normal. The reversed index order would turn it to -z.
    mesh->RecalculateNormals();
    dynamic_array<Vector3f> normals(3, Vector3f(9, 9, 9), kMemTempAlloc);
    ExtractVertexChannel(mesh->GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data());
    for (const Vector3f& n : normals)
    {
        EXPECT_FLOAT_EQ(0.0f, n.x);
        EXPECT_FLOAT_EQ(0.0f, n.y);
        EXPECT_FLOAT_EQ(1.0f, n.z);
    }
}

TEST_F(MeshEditingTest, ClearingEmptiesTheMeshAndKeepsTheLayoutWhenAsked)
{
    Mesh* mesh = NewQuad();
    const ColorRGBA32 colors[4] = {};
    mesh->SetColors32(colors, 4);
    MeshUserComponent* user = NewUser(*mesh);
    // Keeping the layout drops the vertices and indices but not the channel description, so the
    // colour channel is still listed at zero vertices. One empty sub-mesh remains, and users are
    // told once for the whole call.
    mesh->Clear(true);
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelColor));
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    EXPECT_EQ(1, user->Count("modified"));
    // Filling the mesh again gives the second clear something to remove. Without the layout kept,
    // no channel is left, not even the position.
    mesh->SetVertices(kTriangle, 3);
    mesh->Clear(false);
    EXPECT_EQ(0u, mesh->GetAvailableChannels());
}

TEST_F(MeshEditingTest, MarkingDynamicMarksEverythingForUploadOnce)
{
    Mesh* mesh = NewQuad();
    MeshUserComponent* user = NewUser(*mesh);
    mesh->MarkDynamic();
    // An exact comparison: the dynamic bit and the two lowest change bits, and no others.
    EXPECT_EQ(Mesh::kDynamicMesh | 3, mesh->GetChangeFlags());
    mesh->MarkDynamic();
    // The count is still 1 after the second call, so marking a mesh that is already dynamic
    // doesn't notify its users again.
    EXPECT_EQ(1, user->Count("modified"));
}
