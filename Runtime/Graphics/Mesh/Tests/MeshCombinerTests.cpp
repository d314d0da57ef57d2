// Combining meshes: placement by matrices, mirrored inputs, index formats, texture-coordinate dimensions
// and lightmap offsets, colours and skins of mixed inputs, and the inputs that are refused.

#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace meshtest;

// Checks that combining appends its inputs' vertices, indices, colours, texture coordinates and
// skins in input order, and that refused inputs leave a message in the log. The fixture wraps
// meshes as instances, and the tests set any further instance fields before handing the list to
// CombineMeshes. Expected positions in the result follow from the vertex counts of the inputs
// before: with triangles, vertex v of the second input is vertex 3 + v of the destination.
class MeshCombinerTest : public MeshTest
{
protected:
    CombineInstance Input(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f().SetIdentity())
    {
        CombineInstance instance;
        instance.mesh = mesh;
        instance.transform = transform;
        return instance;
    }
    std::vector<uint32_t> AllTriangles(const Mesh& mesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetAllTriangles(out);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    Mesh* NewTriangle()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        return mesh;
    }
};
} // namespace

TEST_F(MeshCombinerTest, InputsArePlacedOneAfterAnotherAndAMirroredOneTurnsItsWinding)
{
    Mesh* quad = NewQuad();
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    quad->SetNormals(normals, 4);
    Mesh* destination = NewMesh();
    Matrix4x4f moved, mirrored;
    moved.SetTranslate(Vector3f(10, 0, 0));
    // A negative scale on one axis mirrors the quad, which is what makes the combiner turn its
    // winding.
    mirrored.SetScale(Vector3f(-2, 2, 2));
    dynamic_array<CombineInstance> inputs(kMemTempAlloc);
    inputs.push_back(Input(quad, moved));
    inputs.push_back(Input(quad, mirrored));
    CombineMeshes(inputs, *destination, true, true);

    ASSERT_EQ(8u, destination->GetVertexCount());
    ASSERT_EQ(1, destination->GetSubMeshCount());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    destination->GetVertices(positions);
    // Vertex 1 of the moved quad goes from x 1 to 11. Vertices 5 and 6 are vertices 1 and 2 of the
    // mirrored quad: x 1 times -2, and y 1 times 2.
    EXPECT_FLOAT_EQ(11.0f, positions[1].x);
    EXPECT_FLOAT_EQ(-2.0f, positions[5].x);
    EXPECT_FLOAT_EQ(2.0f, positions[6].y);
    // The second input's list is reversed and raised by the first input's four vertices.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 7, 5, 6, 6, 5, 4}), AllTriangles(*destination));
    // Normals of the uniformly scaled, mirrored input are rotated, not scaled.
    dynamic_array<Vector3f> normalsOut(8, Vector3f(0, 0, 0), kMemTempAlloc);
    ExtractVertexChannel(destination->GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3,
                         normalsOut.data());
    // Multiplying by the matrix alone would give a z of 2.
    EXPECT_FLOAT_EQ(1.0f, normalsOut[5].z);
    // The bounds run from the mirrored quad's -2 to the moved one's 11.
    EXPECT_FLOAT_EQ(4.5f, destination->GetLocalAABB().m_Center.x);
    // The range from -2 to 11 is 13 wide; the extent is half of that, measured from the centre.
    EXPECT_FLOAT_EQ(6.5f, destination->GetLocalAABB().m_Extent.x);

    // Kept apart, each input is a sub-mesh of its own.
    Mesh* separate = NewMesh();
    CombineMeshes(inputs, *separate, false, false);
    ASSERT_EQ(2, separate->GetSubMeshCount());
    dynamic_array<uint32_t> second(kMemTempAlloc);
    separate->GetTriangles(second, 1);
    // The mirror test turns the winding whether or not the matrices are applied.
    EXPECT_EQ(7u, second[0]);
    dynamic_array<Vector3f> untouched(kMemTempAlloc);
    separate->GetVertices(untouched);
    EXPECT_FLOAT_EQ(1.0f, untouched[5].x) << "without matrices the positions are copied";
}

TEST_F(MeshCombinerTest, OneThirtyTwoBitInputMakesTheResultThirtyTwoBit)
{
    for (bool wide : {false, true})
    {
        Mesh* first = NewTriangle();
        Mesh* second = NewTriangle();
        if (wide)
        {
            second->SetIndexFormat(kMeshIndexFormat32);
            const uint32_t indices[3] = {0, 2, 1};
            second->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        }
        Mesh* destination = NewMesh();
        dynamic_array<CombineInstance> inputs(kMemTempAlloc);
        inputs.push_back(Input(first));
        inputs.push_back(Input(second));
        CombineMeshes(inputs, *destination, true, true);
        // Six vertices would fit 16-bit indices, so the wider format can only come from the second
        // input.
        EXPECT_EQ(wide ? kMeshIndexFormat32 : kMeshIndexFormat16, destination->GetIndexFormat());
        EXPECT_EQ(6u, destination->GetSubMesh(0).indexCount);
    }
}

TEST_F(MeshCombinerTest, TextureCoordinatesTakeTheLargestDimensionAndLightmapsTheirOffsets)
{
    Mesh* threeD = NewTriangle();
    const float uvw[9] = {0, 0, 1, 1, 0, 2, 0, 1, 3};
    threeD->SetUVs(0, uvw, 3, 3);
    Mesh* flat = NewTriangle();
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    flat->SetUVs(0, uv, 2, 3);
    Mesh* destination = NewMesh();
    dynamic_array<CombineInstance> inputs(kMemTempAlloc);
    inputs.push_back(Input(threeD));
    CombineInstance lightmapped = Input(flat);
    // The first two numbers scale u and v, the last two are added to them.
    lightmapped.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    inputs.push_back(lightmapped);
    CombineMeshes(inputs, *destination, true, true);

    const VertexData& data = destination->GetVertexData();
    ASSERT_TRUE(data.HasChannel(kVertexChannelTexCoord1));
    EXPECT_EQ(3, data.GetChannel(kVertexChannelTexCoord0).GetDimension());
    // Neither input has a set 1. It is made because one of them carries a lightmap offset, and it
    // takes its dimension from set 0.
    EXPECT_EQ(3, data.GetChannel(kVertexChannelTexCoord1).GetDimension());
    dynamic_array<float> set0(kMemTempAlloc), set1(kMemTempAlloc);
    // Both sets are read as three floats a vertex, so component c of vertex v lies at v * 3 + c.
    destination->GetUVs(0, set0, 3);
    destination->GetUVs(1, set1, 3);
    EXPECT_FLOAT_EQ(3.0f, set0[8]);
    EXPECT_FLOAT_EQ(0.0f, set0[3 * 3 + 2]) << "the flat input's third component";
    // Set 1 of the lightmapped input: its set 0 scaled by a half and moved a quarter in u.
    EXPECT_FLOAT_EQ(0.75f, set1[(3 + 1) * 3 + 0]);
    EXPECT_FLOAT_EQ(0.0f, set1[(3 + 1) * 3 + 1]);
    EXPECT_FLOAT_EQ(0.5f, set1[(3 + 2) * 3 + 1]);
    // The first input had no lightmap offset: its set 1 is its set 0.
    EXPECT_FLOAT_EQ(1.0f, set1[1 * 3 + 0]);
}

TEST_F(MeshCombinerTest, MissingColoursAreWhiteAndSkinsAreMergedWithTheirBones)
{
    Mesh* colored = NewTriangle();
    const ColorRGBA32 colors[3] = {{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}};
    colored->SetColors32(colors, 3);
    Matrix4x4f pose;
    pose.SetIdentity();
    colored->SetBindPoses(&pose, 1);
    BoneWeights4 weights[3] = {};
    for (BoneWeights4& w : weights)
        w.weight[0] = 1.0f;
    colored->SetBoneWeights(weights, 3);
    Mesh* skinned = NewTriangle();
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    skinned->SetBindPoses(poses, 2);
    // The array is changed after the first mesh has been given it, so only the second mesh has its
    // last vertex on bone 1.
    weights[2].boneIndex[0] = 1;
    skinned->SetBoneWeights(weights, 3);
    // Only the second mesh names its bones. The first one's single bone still needs an entry, or
    // the hashes would no longer line up with the bind poses; it becomes the 0 in 0, 5, 6.
    skinned->GetBoneNameHashes().push_back(5);
    skinned->GetBoneNameHashes().push_back(6);
    colored->SetRootBoneNameHash(99);

    Mesh* destination = NewMesh();
    dynamic_array<CombineInstance> inputs(kMemTempAlloc);
    inputs.push_back(Input(colored));
    inputs.push_back(Input(skinned));
    CombineMeshes(inputs, *destination, true, true);
    dynamic_array<ColorRGBA32> out(kMemTempAlloc);
    destination->GetColors32(out);
    EXPECT_EQ(40, out[0].a);
    // Vertex 4 is the second vertex of the mesh without colours.
    EXPECT_EQ(255, out[4].r);
    EXPECT_EQ(255, out[4].a);
    ASSERT_EQ(3u, destination->GetBindPoses().size());
    // The first input has one pose, so the second input's pose 1 lands at index 2; its translation
    // in y is 2.
    EXPECT_FLOAT_EQ(2.0f, destination->GetBindPoses()[2].Get(1, 3));
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 6}),
              std::vector<uint32_t>(destination->GetBoneNameHashes().begin(), destination->GetBoneNameHashes().end()));
    EXPECT_EQ(99u, destination->GetRootBoneNameHash());
    dynamic_array<BoneWeights4> merged(kMemTempAlloc);
    destination->GetBoneWeights(merged);
    ASSERT_EQ(6u, merged.size());
    // Bone indices are raised by the number of poses of the inputs before. The first input keeps
    // bone 0, while the second input's bones 0 and 1 become 1 and 2.
    EXPECT_EQ(0, merged[2].boneIndex[0]);
    EXPECT_EQ(1, merged[3].boneIndex[0]);
    EXPECT_EQ(2, merged[5].boneIndex[0]);
}

TEST_F(MeshCombinerTest, RefusedInputsAreSkippedAndTheDestinationAmongThemStopsEverything)
{
    Mesh* good = NewTriangle();
    good->SetName("Good");
    Mesh* locked = NewTriangle();
    locked->SetName("Locked");
    locked->SetIsReadable(false);
    Mesh* other = NewTriangle();
    other->SetName("Other");
    Mesh* longer = NewQuad();
    Mesh* destination = NewMesh();
    destination->SetName("Target");

    dynamic_array<CombineInstance> inputs(kMemTempAlloc);
    // A default instance has no mesh, and the message names it by its place in the list, 0.
    inputs.push_back(CombineInstance());
    CombineInstance badSubMesh = Input(good);
    badSubMesh.subMeshIndex = 3;
    inputs.push_back(badSubMesh);
    inputs.push_back(Input(locked));
    CombineInstance streams = Input(other);
    // The additional mesh has four vertices and the triangle three, so their streams cannot be
    // paired.
    streams.additionalStreamsMesh = longer;
    inputs.push_back(streams);
    // A mesh without vertices adds nothing to the result.
    inputs.push_back(Input(NewMesh()));
    inputs.push_back(Input(good));
    CombineMeshes(inputs, *destination, true, true);
    EXPECT_EQ(1, m_Log->Count("Combine mesh instance 0 is null."));
    EXPECT_EQ(1, m_Log->Count("Submesh index 3 is invalid for mesh Good."));
    EXPECT_EQ(1, m_Log->Count("Cannot combine mesh that does not allow access: Locked"));
    EXPECT_EQ(1, m_Log->Count("Cannot combine mesh: Other"));
    // Only the last input is accepted. Its three vertices show that the refusals before it do not
    // end the run.
    EXPECT_EQ(3u, destination->GetVertexCount());

    inputs.push_back(Input(destination));
    CombineMeshes(inputs, *destination, true, true);
    EXPECT_EQ(1, m_Log->Count("Cannot combine into a mesh that is also in the CombineInstances input: Target"));
    // The earlier result stays as it was: the combiner stops before it clears or fills the
    // destination.
    EXPECT_EQ(3u, destination->GetVertexCount());

    destination->SetIsReadable(false);
    CombineMeshes(inputs, *destination, true, true);
    EXPECT_EQ(1, m_Log->Count("Cannot combine into mesh that does not allow access: Target"));

    // With nothing accepted the destination is empty.
    Mesh* empty = NewQuad();
    dynamic_array<CombineInstance> none(kMemTempAlloc);
    none.push_back(Input(locked));
    CombineMeshes(none, *empty, true, true);
    EXPECT_EQ(0u, empty->GetVertexCount());
    EXPECT_TRUE(empty->GetIndexBuffer().empty());
}
