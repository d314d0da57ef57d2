// The mesh asset: a new mesh, copy on write, bounds with blend shapes, sub-mesh vertex ranges, primitive
// counts and triangles, bone data, private copies for components, the readable rule of the upload and the
// order of the destruction.

#include "Runtime/Graphics/Mesh/AssetUser.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace meshtest;

class MeshAssetTest : public MeshTest
{
};

// Cases that look at uploaded buffers or count deleted ones, which needs the memory-buffer device.
class MeshAssetDeviceTest : public MeshDeviceTest
{
};

// The extent is half the size: a box over x 0..1 has centre 0.5 and extent 0.5.
void ExpectBox(const AABB& box, const Vector3f& centre, const Vector3f& extent)
{
    EXPECT_FLOAT_EQ(centre.x, box.m_Center.x);
    EXPECT_FLOAT_EQ(centre.y, box.m_Center.y);
    EXPECT_FLOAT_EQ(centre.z, box.m_Center.z);
    EXPECT_FLOAT_EQ(extent.x, box.m_Extent.x);
    EXPECT_FLOAT_EQ(extent.y, box.m_Extent.y);
    EXPECT_FLOAT_EQ(extent.z, box.m_Extent.z);
}

// Counts the direct callbacks, which reach an asset user through its list node and not through
// component messages.
struct RecordingAssetUser : AssetUser
{
    void OnAssetDeleted() override { ++deleted; }
    void OnAssetBoundsChanged() override { ++boundsChanged; }
    int deleted = 0;
    int boundsChanged = 0;
};
} // namespace

TEST_F(MeshAssetTest, ANewMeshHasOneEmptySubMeshZeroBoundsPendingDataAndIsReadable)
{
    // Produced rather than created from code, so the state before any Reset or upload can be seen,
    // with the mesh ID still 0.
    Mesh* mesh = ProduceMesh();
    ASSERT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
    ExpectBox(mesh->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Both low change bits are set, the same two that the non-readable test expects to be clear
    // after an upload.
    EXPECT_EQ(3, mesh->GetChangeFlags());
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(kMeshIndexFormat16, mesh->GetIndexFormat());
    EXPECT_FLOAT_EQ(1.0f, mesh->GetMeshMetric(0));
    EXPECT_FLOAT_EQ(1.0f, mesh->GetMeshMetric(1));
    // Index 2 is outside the UV sets that have a metric: the call still answers 1 but logs the
    // message counted below.
    EXPECT_FLOAT_EQ(1.0f, mesh->GetMeshMetric(2));
    EXPECT_EQ(1, m_Log->Count("Invalid uvSetIndex 2 for GetMeshMetric on "));

    // Bounds of a mesh without vertices are zero, as are those of a sub-mesh without indices.
    mesh->RecalculateBounds();
    ExpectBox(mesh->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ExpectBox(mesh->GetSubMesh(0).localAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Created from code it takes a mesh ID.
    EXPECT_EQ(0u, mesh->GetMeshID());
    EXPECT_NE(0u, NewMesh()->GetMeshID());
}

TEST_F(MeshAssetTest, ABlendShapeFrameWidensTheBoundsAtFullWeight)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[2] = {{0, 0, 0}, {1, 0, 0}};
    mesh->SetVertices(positions, 2);
    ExpectBox(mesh->GetLocalAABB(), Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0));
    // Writing to the blend shape data does not refresh the bounds by itself here, so the test
    // calls RecalculateBounds once the deltas are in.
    BlendShapeData& shapes = mesh->GetWriteBlendShapeData();
    BlendShapeVertex moved;
    moved.index = 0;
    moved.vertex = Vector3f(0, 10, 0);
    shapes.vertices.push_back(moved);
    // A delta naming a vertex the mesh does not have is passed over.
    moved.index = 7;
    // If this delta were applied to some vertex, the box would reach down to y -50 and the check
    // below would fail.
    moved.vertex = Vector3f(0, -50, 0);
    shapes.vertices.push_back(moved);
    mesh->RecalculateBounds();
    // Vertex 0 moves from y 0 to y 10 at full weight. The box covers both positions, so y 0..10
    // gives centre 5 and extent 5, while x stays 0..1.
    ExpectBox(mesh->GetLocalAABB(), Vector3f(0.5f, 5, 0), Vector3f(0.5f, 5, 0));
}

TEST_F(MeshAssetTest, DataHeldByAnotherHolderIsCopiedBeforeAChange)
{
    Mesh* mesh = NewQuad();
    // Takes a second reference to the data, which makes it shared and forces the next write to
    // work on a copy.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const Vector3f moved[4] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {6, 1, 0}};
    mesh->SetVertices(moved, 4);
    EXPECT_NE(held, &mesh->GetSharedMeshData());
    float x = 0;
    // Four bytes are the x of the first position. The held data must still show the quad's old 0,
    // not the new 5.
    std::memcpy(&x, held->m_VertexData.GetChannelPointer(kVertexChannelPosition).data, 4);
    EXPECT_FLOAT_EQ(0.0f, x);
    dynamic_array<Vector3f> now(kMemTempAlloc);
    mesh->GetVertices(now);
    EXPECT_FLOAT_EQ(5.0f, now[0].x);
    // Changing the vertices leaves the indices alone, so the copy must carry over the same index
    // content.
    EXPECT_EQ(held->m_IndexBuffer, mesh->GetIndexBuffer());
    // Gives back the reference taken above. While it is held, the in-place check below could not
    // succeed.
    held->Release();

    // Alone with its data, the mesh changes it in place.
    const SharedMeshData* own = &mesh->GetSharedMeshData();
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(own, &mesh->GetSharedMeshData());
}

TEST_F(MeshAssetTest, UsersHearOfChangesAndBoundsAndAssetUsersOfBounds)
{
    Mesh* mesh = NewMesh();
    MeshUserComponent* user = NewUser(*mesh);
    RecordingAssetUser assetUser;
    IntrusiveListNode<AssetUser> node(&assetUser);
    mesh->AddAssetUser(node);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    // Going from no vertices to three changes the count, so this one call brings both a change and
    // new bounds.
    EXPECT_EQ(1, user->Count("modified"));
    EXPECT_EQ(1, user->Count("bounds"));
    EXPECT_EQ(1, assetUser.boundsChanged);
    // The same count again: a change, no new bounds.
    mesh->SetVertices(positions, 3);
    EXPECT_EQ(2, user->Count("modified"));
    EXPECT_EQ(1, user->Count("bounds"));
    mesh->SetBounds(AABB{Vector3f(1, 2, 3), Vector3f(1, 1, 1)});
    EXPECT_EQ(2, user->Count("bounds"));
    EXPECT_EQ(2, assetUser.boundsChanged);
    ExpectBox(mesh->GetLocalAABB(), Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    // A user that went away hears nothing more.
    node.RemoveFromList();
    mesh->RecalculateBounds();
    EXPECT_EQ(2, assetUser.boundsChanged);
}

TEST_F(MeshAssetTest, SubMeshVertexRangesFollowTheirIndices)
{
    Mesh* mesh = NewMesh();
    Vector3f positions[10];
    for (int i = 0; i < 10; ++i)
        positions[i] = Vector3f(float(i), float(i % 3), 0);
    mesh->SetVertices(positions, 10);
    const uint32_t indices[3] = {5, 9, 7};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(5u, mesh->GetSubMesh(0).firstVertex);
    // The range spans the lowest to the highest index: 5, 9 and 7 give 9 - 5 + 1 = 5 vertices from
    // vertex 5, counting 6 and 8 although no index names them.
    EXPECT_EQ(5u, mesh->GetSubMesh(0).vertexCount);
    // Sub-mesh bounds cover only the vertices it names: x 5..9, y 0..2.
    ExpectBox(mesh->GetSubMesh(0).localAABB, Vector3f(7, 1, 0), Vector3f(2, 1, 0));

    // Without indices the range and base vertex are zero.
    ASSERT_TRUE(mesh->SetIndices(indices, 0, 0, kPrimitiveTriangles, 2));
    // A base vertex of 2 was passed in, yet it is dropped because there are no indices to apply it
    // to.
    EXPECT_EQ(0u, mesh->GetSubMesh(0).baseVertex);
    EXPECT_EQ(0u, mesh->GetSubMesh(0).firstVertex);
    EXPECT_EQ(0u, mesh->GetSubMesh(0).vertexCount);
}

TEST_F(MeshAssetTest, PrimitiveCountsByTopology)
{
    struct Case
    {
        int32_t topology;
        uint32_t indices;
        int primitives;
    };
    // Incomplete primitives are rounded away: 6 quad indices hold one whole quad, so 2 triangles,
    // and 5 line indices hold 2 lines. A triangle strip gives n - 2 and a line strip n - 1, and
    // inputs too short for one primitive give 0 instead of wrapping below zero.
    const Case cases[] = {
        {kPrimitiveTriangles, 6, 2},     {kPrimitiveQuads, 6, 2},         {kPrimitiveQuads, 8, 4},
        {kPrimitiveTriangleStrip, 4, 2}, {kPrimitiveTriangleStrip, 1, 0}, {kPrimitiveLines, 5, 2},
        {kPrimitiveLineStrip, 3, 2},     {kPrimitiveLineStrip, 0, 0},     {kPrimitivePoints, 4, 4},
    };
    Mesh* mesh = NewMesh();
    Vector3f positions[8] = {};
    mesh->SetVertices(positions, 8);
    const uint32_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const Case& c : cases)
    {
        // Each case replaces the indices of the single sub-mesh, so the total counts the current
        // case alone.
        ASSERT_TRUE(mesh->SetIndices(indices, c.indices, 0, c.topology)) << c.topology;
        EXPECT_EQ(c.primitives, mesh->GetPrimitiveCount()) << "topology " << c.topology << ", " << c.indices;
    }
}

TEST_F(MeshAssetTest, TrianglesByGlobalIndexSkipRepeatedStripIndicesAndLines)
{
    Mesh* mesh = NewMesh();
    Vector3f positions[8] = {};
    mesh->SetVertices(positions, 8);
    mesh->SetSubMeshCount(3, false);
    // The windows of the strip are (0,0,1), (0,1,2) and (1,2,3). The first repeats an index and is
    // skipped.
    const uint32_t strip[5] = {0, 0, 1, 2, 3};
    const uint32_t lines[2] = {4, 5};
    const uint32_t quad[4] = {4, 5, 6, 7};
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 0, kPrimitiveTriangleStrip));
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 1, kPrimitiveLines));
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 2, kPrimitiveQuads));
    // Winding follows the position in the strip, not the number of triangles kept: (0,1,2) sits at
    // odd position 1 and comes out as 1,0,2, while (1,2,3) at position 2 stays as it is. The lines
    // add nothing, and the quad splits into 4,5,6 and 4,6,7.
    const uint32_t expected[4][3] = {{1, 0, 2}, {1, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    for (uint32_t t = 0; t < 4; ++t)
    {
        uint32_t out[3] = {};
        ASSERT_TRUE(mesh->GetTriangle(t, out)) << t;
        EXPECT_EQ(expected[t][0], out[0]) << t;
        EXPECT_EQ(expected[t][1], out[1]) << t;
        EXPECT_EQ(expected[t][2], out[2]) << t;
    }
    uint32_t out[3] = {};
    // The four triangles have global indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(mesh->GetTriangle(4, out));
}

TEST_F(MeshAssetTest, VariableBoneWeightsFollowTheVertexCount)
{
    Mesh* mesh = NewMesh();
    Vector3f positions[3] = {};
    mesh->SetVertices(positions, 2);
    // Vertex 0: bones 1 and 2 at half weight each; vertex 1: bone 3 fully.
    const uint32_t weights[] = {3, 5, 6, (0x7FFFu << 16) | 1, (0x8000u << 16) | 2, (0xFFFFu << 16) | 3};
    // The first three values are offsets into this same array, one per vertex plus an end: vertex
    // 0 owns entries 3 and 4, vertex 1 owns entry 5, and 6 closes the table. Each influence holds
    // its weight in the upper 16 bits and its bone in the lower 16.
    mesh->SetVariableBoneCountWeights(weights, 6);
    // Weights of variable count report 255 here, although the longest run has two influences.
    EXPECT_EQ(255, mesh->GetBonesPerVertex());
    EXPECT_EQ(3, mesh->GetMaxBoneIndex());

    // A new vertex binds fully to bone 0 behind the longer run table.
    mesh->SetVertices(positions, 3);
    dynamic_array<BoneWeights4> four(kMemTempAlloc);
    mesh->GetBoneWeights(four);
    ASSERT_EQ(3u, four.size());
    // Influences keep their stored order: bone 1 comes first although its weight 0x7FFF is
    // slightly below the 0x8000 of bone 2.
    EXPECT_EQ(1, four[0].boneIndex[0]);
    EXPECT_NEAR(0.5f, four[0].weight[0], 1e-4f);
    EXPECT_EQ(3, four[1].boneIndex[0]);
    EXPECT_FLOAT_EQ(1.0f, four[1].weight[0]);
    EXPECT_EQ(0, four[2].boneIndex[0]);
    EXPECT_FLOAT_EQ(1.0f, four[2].weight[0]);

    // Shrinking keeps the first vertex's influences.
    mesh->SetVertices(positions, 1);
    mesh->GetBoneWeights(four);
    ASSERT_EQ(1u, four.size());
    EXPECT_EQ(1, four[0].boneIndex[0]);
    EXPECT_EQ(2, four[0].boneIndex[1]);
    const dynamic_array<BoneWeights2>& two = mesh->GetTwoBoneWeights();
    ASSERT_EQ(1u, two.size());
    // The two weights are scaled by their sum: 32767 / 65535 is about 0.49999, not exactly one
    // half.
    EXPECT_NEAR(0x7FFF / double(0x7FFF + 0x8000), two[0].weight[0], 1e-6);
    // The one-bone form takes the first influence, bone 1, even though bone 2 weighs a little
    // more.
    EXPECT_EQ(1, mesh->GetOneBoneWeights()[0]);
}

TEST_F(MeshAssetTest, BoneBoxesCoverTheirVerticesInBindSpaceAndANegativeBoneIsRefused)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    mesh->SetVertices(positions, 3);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    // Bone 1's bind pose shifts by 10 in x, so vertex 2 at (0,2,0) lands at (10,2,0) in that
    // bone's space.
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh->SetBindPoses(poses, 2);
    BoneWeights4 weights[3] = {};
    weights[0].weight[0] = 1.0f;
    weights[1].weight[0] = 1.0f;
    weights[2].weight[0] = 1.0f;
    weights[2].boneIndex[0] = 1;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    EXPECT_EQ(4, mesh->GetBonesPerVertex());
    EXPECT_TRUE(mesh->IsMaxBoneIndexBelow(2));
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesAABB();
    ASSERT_EQ(2u, boxes.size());
    // Vertices 0 and 1 keep the zeroed bone index, so bone 0's box spans x 0..1 and has no height.
    EXPECT_FLOAT_EQ(1.0f, boxes[0].m_Max.x);
    EXPECT_FLOAT_EQ(0.0f, boxes[0].m_Max.y);
    EXPECT_FLOAT_EQ(10.0f, boxes[1].m_Min.x);
    EXPECT_FLOAT_EQ(2.0f, boxes[1].m_Min.y);

    // The setter accepts the negative index. It shows up afterwards as a maximum of -2, an empty
    // box list and one logged message, and the two boxes cached before must not come back.
    weights[1].boneIndex[0] = -1;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    EXPECT_EQ(-2, mesh->GetMaxBoneIndex());
    EXPECT_TRUE(mesh->GetCachedBonesAABB().empty());
    EXPECT_EQ(1, m_Log->Count("Bone index is not within the number of bones."));
    // Weights with the wrong count are refused.
    EXPECT_FALSE(mesh->SetBoneWeights(weights, 2));
    EXPECT_EQ(1, m_Log->Count("Mesh.boneWeights is out of bounds."));
}

TEST_F(MeshAssetTest, AComponentGetsOnePrivateCopyNamedAsAnInstance)
{
    Mesh* shared = NewQuad();
    shared->SetName("Board");
    MeshUserComponent* owner = NewUser(*shared);
    Mesh* copy = Mesh::InstantiateForOwner(shared, *owner);
    ASSERT_NE(nullptr, copy);
    // The copy was not made through NewMesh, so it has to be listed here to be destroyed after the
    // test.
    Track(copy);
    EXPECT_NE(shared, copy);
    EXPECT_STREQ("Board Instance", copy->GetName());
    EXPECT_EQ(owner->GetInstanceID(), copy->GetOwnerInstanceID());
    EXPECT_EQ(4u, copy->GetVertexCount());
    EXPECT_EQ(shared->GetIndexBuffer(), copy->GetIndexBuffer());
    // A mesh that already belongs to this owner is returned as it is, so repeated calls do not
    // pile up copies.
    EXPECT_EQ(copy, Mesh::InstantiateForOwner(copy, *owner));

    // Outside play mode the copy is still made, with a warning about the leak.
    SetIsWorldPlaying(false);
    // A null source still yields a mesh that belongs to the owner.
    Mesh* edited = Mesh::InstantiateForOwner(nullptr, *owner);
    // Play mode is restored before the assertion, since a failing ASSERT leaves the test at once
    // and would keep the changed state for later tests.
    SetIsWorldPlaying(true);
    ASSERT_NE(nullptr, edited);
    Track(edited);
    EXPECT_EQ(1, m_Log->Count("Instantiating mesh due to calling MeshFilter.mesh during edit mode."));
    EXPECT_EQ(owner->GetInstanceID(), edited->GetOwnerInstanceID());
}

TEST_F(MeshAssetDeviceTest, ANonReadableMeshLetsGoOfItsCopyUnlessSkinningOrKeepFlagsNeedIt)
{
    struct Case
    {
        bool keepVertices;
        bool keepIndices;
        bool skinned;
        bool vertexBytesLeft;
        bool indicesLeft;
    };
    // The keep flags work separately, each saving its own half of the data, while skinning alone
    // keeps both halves.
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, false, true, false},
        {false, true, false, false, true},
        {false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        if (c.skinned)
        {
            // Zeroed weights are enough: having bone weights at all makes the mesh count as
            // skinned.
            BoneWeights4 weights[4] = {};
            mesh->SetBoneWeights(weights, 4);
        }
        mesh->SetIsReadable(false);
        mesh->SetKeepVertices(c.keepVertices);
        mesh->SetKeepIndices(c.keepIndices);
        // The flags must be set before this call, which uploads the data and then lets go of what
        // they do not protect.
        mesh->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(mesh->IsReadable());
        EXPECT_EQ(c.vertexBytesLeft, mesh->HasVertexData());
        EXPECT_EQ(c.indicesLeft, !mesh->GetIndexBuffer().empty());
        // The layout and the sub-meshes stay; the device has the data.
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_EQ(6u, mesh->GetSubMesh(0).indexCount);
        // The indices may be gone from the mesh, but the device buffer made from them remains.
        EXPECT_NE(nullptr, mesh->GetMeshBuffersRecord().indexBuffer);
        EXPECT_EQ(0, mesh->GetChangeFlags() & 3);
    }
}

TEST_F(MeshAssetDeviceTest, DestroyingAMeshTellsItsUsersBeforeAnyBufferGoes)
{
    Mesh* mesh = NewQuad();
    // Makes one vertex buffer and one index buffer, the two deletions expected at the end.
    mesh->UploadMeshData(false);
    ASSERT_NE(nullptr, mesh->GetMeshBuffersRecord().vertexStreams[0].buffer);
    MeshUserComponent* user = NewUser(*mesh);
    RecordingAssetUser assetUser;
    IntrusiveListNode<AssetUser> node(&assetUser);
    mesh->AddAssetUser(node);
    int deletedWhenTold = -1;
    Mesh* sender = nullptr;
    // Runs inside the deletion message, so it samples the device's counter at the moment the user
    // is told. It captures locals by reference, which holds because the mesh is destroyed within
    // this test body.
    user->onDeleted = [&]
    {
        deletedWhenTold = m_Device->deletedBuffers;
        sender = static_cast<Mesh*>(user->lastSender);
    };
    const uint32_t id = mesh->GetMeshID();
    // The test destroys the mesh itself, so the fixture must drop it first or TearDown would
    // delete it a second time.
    Forget(mesh);
    DeleteObjectAndUnregister(mesh);
    EXPECT_EQ(0, deletedWhenTold);
    EXPECT_EQ(mesh, sender);
    EXPECT_EQ(2, m_Device->deletedBuffers);
    EXPECT_EQ(1, assetUser.deleted);
    // Both nodes outlive the mesh, so its destruction has to unlink them rather than leave them in
    // a list that is gone.
    EXPECT_FALSE(node.IsInList());
    EXPECT_FALSE(user->node.IsInList());
    // The mesh ID goes back and is the next one handed out.
    EXPECT_EQ(id, NewMesh()->GetMeshID());
}
