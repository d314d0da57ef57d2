// Skinned meshes: the deformation routines of every weight class and stream (scalar and vector alike), bone
// weights taken from a mesh, blend-shape frames and their clamp, the renderer's bones per vertex, weights,
// bounds and stored form, the manager's bits and refresh, the blend-shape animation binding, and what GPU skinning
// asks of the device (output buffers by mode, pose buffers, blend shapes in place or through copies), Animator
// skeletons through a test animation module, and the cloth hooks through a test cloth module.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ICloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using meshtest::Bit;
using meshtest::MeshDeviceTest;

// The offset lands in the last column, so tests read it back as Get(0, 3), Get(1, 3) and Get(2,
// 3); the upper 3x3 stays the identity, which leaves normals and tangents as they were.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// A job record over caller-owned vertices, weights and matrices.
struct JobScope
{
    // The record is made with the numbers of bones and shapes asked for here, so what a test
    // writes into cachedPose and blendShapeWeights must stay within them: JobScope(3, 0) takes
    // three poses and no shape weight.
    JobScope(int bones, int shapes) : job(SkinMeshJob::Create(bones, shapes)) {}
    ~JobScope() { SkinMeshJob::Release(job); }
    SkinMeshJob* job;
};

// Fills the scope's record so that it reads `source` and writes `destination`. The record keeps
// raw pointers into both vectors and to the weights, so they must outlive the deform call and must
// not be resized before it; the poses are copied in. The caller sets the blend-shape fields itself
// afterwards.
SkinMeshJob& Describe(JobScope& scope, const std::vector<float>& source, std::vector<float>& destination, int stride,
                      bool normals, bool tangents, int bonesPerVertex, const void* weights, const Matrix4x4f* poses,
                      int boneCount)
{
    SkinMeshJob& job = *scope.job;
    job.source = reinterpret_cast<const uint8_t*>(source.data());
    // Words that a routine never writes keep -99, a value no expected output here contains, so a
    // skipped vertex or stream shows up in the comparison. The vector must have its final size
    // before its data pointer is taken on the next line.
    destination.assign(source.size(), -99.0f);
    job.destination = reinterpret_cast<uint8_t*>(destination.data());
    job.stride = stride;
    // Floats to bytes, then by stride: 12 floats at a stride of 24 are two vertices, 14 floats at
    // 28 are two as well.
    job.vertexCount = int32_t(source.size() * 4 / size_t(stride));
    job.hasNormals = normals;
    job.hasTangents = tangents;
    job.bonesPerVertex = bonesPerVertex;
    job.boneWeights = weights;
    job.boneCount = boneCount;
    // With a bone count of 0 the loop never touches `poses`, so a job with blend shapes alone may
    // pass null for it.
    for (int i = 0; i < boneCount; ++i)
        job.cachedPose[i] = poses[i];
    return job;
}

// The size check has to come first because the loop indexes both vectors by the expected size. A
// failing ASSERT leaves just this helper and the calling test runs on; the EXPECTs report each
// differing word rather than stopping at the first.
void ExpectNear(const std::vector<float>& expected, const std::vector<float>& actual, float tolerance)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "word " << i;
}

class MeshSkinningTest : public ::testing::Test
{
protected:
    skinnedtest::ScopedJobQueue m_Queue;
};

// Three table entries for two vertices come first: the run of vertex v goes from words[v] up to,
// not including, words[v + 1]. Vertex 0 owns words 3 to 5, and vertex 1 has the empty run 6 to 6.
// In an influence the upper 16 bits are the weight and the lower 16 the bone index.
TEST_F(MeshSkinningTest, VariableWeightsBlendEveryInfluenceAndAVertexWithoutAnyCollapses)
{
    const Matrix4x4f poses[3] = {Translation(1, 0, 0), Translation(0, 2, 0), Translation(0, 0, 4)};
    // Vertex 0: three influences of 0x8000, 0x4000, 0x4000; vertex 1 (the last): none.
    const uint32_t words[6] = {3, 6, 6, 0x80000000u | 0, 0x40000000u | 1, 0x40000000u | 2};
    // The arguments after the words are the word count and the vertex count. The last run may end
    // exactly at the word count, here 6 of 6, which is what an empty last run needs.
    ASSERT_TRUE(AreVariableBoneWeightsValid(words, 6, 2));
    // Position then normal, six floats a vertex. Vertex 1 starts at (5, 5, 5) so that its collapse
    // to zero can be told from an untouched copy of the source.
    const std::vector<float> source = {0, 0, 0, 0, 1, 0, 5, 5, 5, 0, 1, 0};
    std::vector<float> out;
    JobScope scope(3, 0);
    // 255 in place of a bone count selects the variable form of the weights. The position comes
    // out as 0.5 * (1, 0, 0) + 0.25 * (0, 2, 0) + 0.25 * (0, 0, 4) = (0.5, 0.5, 1). As 0x8000 of
    // 0xFFFF is slightly more than a half, the comparison needs its tolerance of 1e-4.
    SkinMeshJob& job = Describe(scope, source, out, 24, true, false, 255, words, poses, 3);
    DeformSkinnedMesh(job);
    // About half of bone 0, a quarter each of bones 1 and 2; the normal keeps the summed 3x3 (1, 1, 1 scale).
    ExpectNear({0.5f, 0.5f, 1.0f, 0, 1, 0, 0, 0, 0, 0, 0, 0}, out, 1e-4f);

    // Run tables that point outside the words or run backwards are refused.
    const uint32_t backwards[4] = {3, 2, 4, 0};
    // The first run would go from word 3 back to word 2, a negative length.
    EXPECT_FALSE(AreVariableBoneWeightsValid(backwards, 4, 2));
    const uint32_t past[4] = {3, 3, 9, 0};
    // The second run would end at word 9 while there are four words.
    EXPECT_FALSE(AreVariableBoneWeightsValid(past, 4, 2));
    const uint32_t intoTable[3] = {1, 3, 0};
    // The first run starts at word 1, inside the table itself, whose three entries take words 0 to
    // 2; table entries would then be read as influences.
    EXPECT_FALSE(AreVariableBoneWeightsValid(intoTable, 3, 2));
}

// Runs both routines on the same random input and compares their output, for three vertex layouts
// times three weight classes. The scalar result serves as the reference. Agreement alone would
// also hold if both left the vertices alone, hence the further checks on the last vertex.
TEST_F(MeshSkinningTest, VectorAndScalarRoutinesAgreeForEveryClassAndStreamToTheLastVertex)
{
    // A fixed seed gives the same numbers on each run with a given standard library, so a failure
    // can be repeated. The order in which values are drawn matters: adding a draw changes the data
    // of the cases after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f poses[4];
    for (Matrix4x4f& m : poses)
    {
        for (float& f : m.m_Data)
            f = value(random);
        // The bottom row is set back to (0, 0, 0, 1) so the matrices are affine, as bone matrices
        // are; the random values remain in the 3x3 part and the translation.
        m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0;
        m.Get(3, 3) = 1;
    }
    // Five is not a multiple of two or four, so a routine that steps over several vertices at once
    // has one left at the end.
    const int vertices = 5;
    std::vector<int32_t> one(vertices);
    std::vector<BoneWeights2> two(vertices);
    std::vector<BoneWeights4> four(vertices);
    for (int v = 0; v < vertices; ++v)
    {
        // The bone indices wrap at the four poses, so vertex 4 uses bone 0 again and its four-bone
        // entry is {0, 1, 2, 3}. The weights of an entry add up to 1.
        one[size_t(v)] = v % 4;
        two[size_t(v)] = BoneWeights2{{0.75f, 0.25f}, {v % 4, (v + 1) % 4}};
        four[size_t(v)] = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {v % 4, (v + 1) % 4, (v + 2) % 4, (v + 3) % 4}};
    }
    struct Case
    {
        int stride;
        bool normals;
        bool tangents;
    };
    // The strides follow from the streams: 12 bytes of position, 24 with a normal, 40 with a
    // tangent of four floats as well. Stride and flags must agree, as the job finds the streams by
    // the flags and the next vertex by the stride.
    for (const Case& layout : {Case{12, false, false}, Case{24, true, false}, Case{40, true, true}})
        for (int bones : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "stride " << layout.stride << " bones " << bones);
            std::vector<float> source(size_t(vertices * layout.stride / 4));
            for (float& f : source)
                f = value(random);
            // The job takes the weights as an untyped pointer and reads them by bonesPerVertex, so
            // the array picked here has to match `bones`: plain indices for 1, BoneWeights2 for 2,
            // BoneWeights4 for 4.
            const void* weights = bones == 1   ? static_cast<const void*>(one.data())
                                  : bones == 2 ? static_cast<const void*>(two.data())
                                               : static_cast<const void*>(four.data());
            std::vector<float> vector, scalar;
            // Two records are needed because both jobs are set up before either runs, each with a
            // destination of its own; the source, weights and poses are shared.
            JobScope a(4, 0), b(4, 0);
            SkinMeshJob& vectorJob =
                Describe(a, source, vector, layout.stride, layout.normals, layout.tangents, bones, weights, poses, 4);
            SkinMeshJob& scalarJob =
                Describe(b, source, scalar, layout.stride, layout.normals, layout.tangents, bones, weights, poses, 4);
            // The vector routine answers whether it handled the layout. It must do so for these
            // nine combinations; otherwise the comparison below would be made against words that
            // are still -99.
            ASSERT_TRUE(meshskinning::SkinVerticesVector(vectorJob, vectorJob.source, vectorJob.destination));
            meshskinning::SkinVerticesScalar(scalarJob, scalarJob.source, scalarJob.destination);
            ExpectNear(scalar, vector, 1e-4f);
            // The last vertex is moved too (its position is no longer the source's).
            const size_t last = size_t((vertices - 1) * layout.stride / 4);
            // For a stride of 40 the last vertex begins at word 4 * 40 / 4 = 40. Exact inequality
            // is enough, as a random matrix practically never maps a coordinate onto itself.
            EXPECT_NE(source[last], vector[last]);
            if (layout.tangents)
            {
                // Word 9 of a vertex is the tangent's fourth float, after three of position, three
                // of normal and three of direction. It is a sign and no part of the vector, so it
                // must come through bit for bit, without a tolerance.
                EXPECT_EQ(source[last + 9], vector[last + 9]) << "the handedness is copied";
            }
        }
}

// A layout the vector routine turns down but the full deformation still has to handle. Seven
// floats a vertex separate position and tangent, so a step taken for a 24 or 40 byte vertex would
// read the second vertex from the wrong place.
TEST_F(MeshSkinningTest, ATangentStreamWithoutNormalsIsSteppedByItsStride)
{
    // Position then tangent, 28 bytes a vertex: both moved by the bone, the handedness kept.
    const Matrix4x4f pose = Translation(1, 2, 3);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    Matrix4x4f m = pose;
    // Scale first, then the translation: p becomes 2p + (1, 2, 3). Position (1, 0, 0) gives (3, 2,
    // 3) and (0, 1, 0) gives (1, 4, 3).
    MultiplyMatrices4x4InPlace(m, scale);
    const int32_t bones[2] = {0, 0};
    const std::vector<float> source = {1, 0, 0, 0, 1, 0, -1, 0, 1, 0, 1, 0, 0, 1};
    std::vector<float> out;
    JobScope scope(1, 0);
    SkinMeshJob& job = Describe(scope, source, out, 28, false, true, 1, bones, &m, 1);
    // The refusal comes as a return value, and DeformSkinnedMesh below then gives the right result
    // for the same job without the caller choosing another routine.
    EXPECT_FALSE(meshskinning::SkinVerticesVector(job, job.source, job.destination));
    DeformSkinnedMesh(job);
    // The tangents (0, 1, 0) and (1, 0, 0) come out with length 2: the deformation applies the 3x3
    // part and does not normalise. The translation does not reach them.
    ExpectNear({3, 2, 3, 0, 2, 0, -1, 1, 4, 3, 2, 0, 0, 1}, out, 1e-5f);
}

// Channel 0 has one frame that is full at 100, so a weight of 50 applies half of its deltas:
// vertex 1 moves from (1, 1, 1) by 0.5 * (4, 0, 0) to (3, 1, 1). Vertex 0 has no delta and is
// copied as it is.
TEST_F(MeshSkinningTest, BlendShapesAloneOnlyBlendAndDeltasPastTheVerticesAreSkipped)
{
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = 1;
    data.channels.push_back(channel);
    data.shapes.push_back(MeshBlendShape{0, 2, false, false});
    data.fullWeights.push_back(100.0f);
    BlendShapeVertex moved;
    moved.index = 1;
    moved.vertex = Vector3f(4, 0, 0);
    data.vertices.push_back(moved);
    BlendShapeVertex beyond;
    // The job has two vertices, so index 7 lies past them. Applying this delta would write outside
    // the destination; it is skipped, and the delta before it still counts.
    beyond.index = 7;
    beyond.vertex = Vector3f(100, 100, 100);
    data.vertices.push_back(beyond);

    const std::vector<float> source = {0, 0, 0, 1, 1, 1};
    std::vector<float> out;
    JobScope scope(0, 1);
    SkinMeshJob& job = Describe(scope, source, out, 12, false, false, 0, nullptr, nullptr, 0);
    // No bones means no matrices: together with a bone count and bonesPerVertex of 0 this makes a
    // job that just blends.
    job.cachedPose = nullptr;
    job.blendShapes = &data;
    job.blendShapeWeights[0] = 50.0f;
    // The weights are read up to this count, so setting the weight alone would leave the channel
    // without effect.
    job.blendShapeWeightCount = 1;
    DeformSkinnedMesh(job);
    ExpectNear({0, 0, 0, 3, 1, 1}, out, 1e-6f);

    // The sampled form: vertex 1 among four moves by the same half delta, others stay.
    const int32_t indices[4] = {0, 1, 2, 3};
    // Coordinates are grouped by axis: four x values, then four y, then four z. Index 1 is thus
    // the x of vertex 1 and index 5 its y. The arrays start at zero, so what they hold afterwards
    // is the offset itself.
    float positions[12] = {};
    float normals[12] = {};
    // The delta with index 7 is dropped here and the frame's count goes down with it; the two have
    // to change together, or the frame would claim a delta that is no longer there.
    data.vertices.erase(data.vertices.begin() + 1);
    data.shapes[0].vertexCount = 1;
    ApplyBlendShapesToFourVertices(job, indices, positions, normals);
    EXPECT_FLOAT_EQ(2.0f, positions[1]);
    EXPECT_FLOAT_EQ(0.0f, positions[0]);
    EXPECT_FLOAT_EQ(0.0f, positions[5]);
}

// Turns channel weights into a list of frames to apply. Below a channel's first frame the weight
// is a share of that frame, between two frames it is split between them, and past the last one
// only the last frame is used, beyond 1 if the clamp allows it.
TEST_F(MeshSkinningTest, ActiveFramesFollowTheFullWeightsAndTheClamp)
{
    BlendShapeData data;
    // Channel 0: frames at 50 and 100; channel 1: one frame at 100.
    for (const std::pair<int, int>& frames : {std::pair<int, int>{0, 2}, std::pair<int, int>{2, 1}})
    {
        // The pairs are first frame and frame count, so channel 0 owns shapes 0 and 1 and channel
        // 1 owns shape 2. Full weights are stored per frame, in the same numbering.
        MeshBlendShapeChannel channel;
        channel.frameIndex = frames.first;
        channel.frameCount = frames.second;
        data.channels.push_back(channel);
    }
    data.shapes.resize_initialized(3, MeshBlendShape{});
    data.fullWeights = dynamic_array<float>(kMemTempAlloc);
    for (float w : {50.0f, 100.0f, 100.0f})
        data.fullWeights.push_back(w);
    struct Case
    {
        float weights[2];
        bool legacy;
        std::vector<std::pair<int, float>> frames;
    };
    // For channel 0, 75 lies halfway between 50 and 100 and gives both frames 0.5; 25 is 25 / 50 =
    // 0.5 of frame 0; 150 gives (150 - 50) / (100 - 50) = 2 of frame 1, or 1 under the clamp. For
    // channel 1, 25 gives 0.25 and 200 gives 2. The weight 0.00005 counts as zero, and -50 is
    // clamped to zero, so neither lists a frame.
    const Case cases[] = {
        {{150, 0}, true, {{1, 1.0f}}},  {{150, 0}, false, {{1, 2.0f}}}, {{75, 0}, false, {{0, 0.5f}, {1, 0.5f}}},
        {{25, 0}, false, {{0, 0.5f}}},  {{0, 25}, false, {{2, 0.25f}}}, {{0, 0.00005f}, false, {}},
        {{0, 200}, false, {{2, 2.0f}}}, {{0, -50}, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.weights[0] << ", " << c.weights[1] << (c.legacy ? " legacy" : ""));
        dynamic_array<ActiveBlendShapeFrame> frames(kMemTempAlloc);
        // The two bounds clamp the resulting frame weight, not the channel weight: 0 to 1 for the
        // legacy rows, infinities for no clamp at all.
        BuildActiveBlendShapeFrames(c.weights, 2, data, c.legacy ? 0.0f : -INFINITY, c.legacy ? 1.0f : INFINITY,
                                    frames);
        ASSERT_EQ(c.frames.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(c.frames[i].first, frames[i].shape);
            EXPECT_NEAR(c.frames[i].second, frames[i].weight, 1e-6f);
        }
    }
    // Frames that lie outside the shapes are left out rather than read.
    data.channels[1].frameIndex = 5;
    const float weights[2] = {0, 50};
    dynamic_array<ActiveBlendShapeFrame> frames(kMemTempAlloc);
    BuildActiveBlendShapeFrames(weights, 2, data, 0, 1, frames);
    EXPECT_TRUE(frames.empty());
}

// ---- Meshes and renderers

class SkinnedMeshTest : public MeshDeviceTest
{
protected:
    // As a member of the derived fixture the queue is built after the base class part and goes
    // before it. It is there before SetUp runs, so meshes and renderers made in a test can start
    // geometry jobs.
    skinnedtest::ScopedJobQueue m_Queue;

    Mesh* NewStrip()
    {
        Mesh* mesh = NewMesh();
        skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 255, 255, 255));
        return mesh;
    }
    // A renderer on its own object with the strip and two bones (bone 1 at x 0).
    SkinnedMeshRenderer& NewRenderer(GameObject& go, Mesh& mesh)
    {
        // Builds the chain object > Bone0 > Bone1 with the bones in the order of the mesh's bind
        // poses and bone indices; swapping the two pushes would move the wrong quad. Both bones
        // stand where the bind poses expect them, so the strip keeps its shape until a test moves
        // one.
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(&mesh);
        GameObject& b0 = NewGameObject("Bone0");
        GameObject& b1 = NewGameObject("Bone1");
        b0.GetTransformPtr()->SetParent(go.GetTransformPtr());
        b1.GetTransformPtr()->SetParent(b0.GetTransformPtr());
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(b0.GetTransformPtr()));
        bones.push_back(PPtr<Transform>(b1.GetTransformPtr()));
        renderer.SetBones(bones);
        return renderer;
    }
    // The geometry job writes the vertices, so it has to be finished before the buffer is read.
    // The floats are the whole stream and not positions alone: vertex v starts at v * stride / 4.
    static std::vector<float> SkinnedPositions(SkinnedMeshRenderer& renderer)
    {
        renderer.CompleteGeometryJob();
        const std::vector<uint8_t> bytes = Bytes(renderer.GetSkinnedVertexBuffer());
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }
};

// The mesh stores four influences a vertex and the narrower classes are derived from them. Keeping
// two of (0.5, 0.3, 0.2) means dividing by their sum of 0.8, which gives 0.625 and 0.375, so a
// vertex is still fully weighted.
TEST_F(SkinnedMeshTest, BoneWeightsOfEachClassComeFromTheMesh)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[2] = {{0, 0, 0}, {1, 0, 0}};
    mesh->SetVertices(positions, 2);
    const BoneWeights4 weights[2] = {{{0.5f, 0.3f, 0.2f, 0}, {1, 2, 3, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}};
    mesh->SetBoneWeights(weights, 2);
    uint32_t size = 0;
    const BoneWeights2* two = static_cast<const BoneWeights2*>(GetBoneWeights(*mesh, 2, size));
    ASSERT_NE(nullptr, two);
    // The size comes back in bytes: two vertices of two floats and two indices are 2 * 16 = 32.
    // The one-bone class is a bare index a vertex, so 2 * 4 = 8.
    EXPECT_EQ(32u, size);
    EXPECT_FLOAT_EQ(0.625f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.375f, two[0].weight[1]);
    EXPECT_EQ(2, two[0].boneIndex[1]);
    const int32_t* one = static_cast<const int32_t*>(GetBoneWeights(*mesh, 1, size));
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(8u, size);
    EXPECT_EQ(2, one[1]);
    // There is no three-bone class, so the request is reported and answered with null. The value
    // 255 is a known class, but this mesh holds no variable weights, and that gives null as well.
    EXPECT_EQ(nullptr, GetBoneWeights(*mesh, 3, size));
    EXPECT_TRUE((m_Log->Count("Unknown bonesPerVertex in GetBoneWeights()") > 0));
    EXPECT_EQ(nullptr, GetBoneWeights(*mesh, 255, size)) << "no variable weights";

    // Without a weights channel every vertex is bound wholly to its first bone.
    mesh->RemoveChannels(Bit(kVertexChannelBlendWeights));
    // Fetched again rather than read through the earlier pointers, because the vertex data has
    // just changed. The stored bone index 1 is kept; the weight turns into 1 for the first
    // influence and 0 for the others.
    const BoneWeights4* four = static_cast<const BoneWeights4*>(GetBoneWeights(*mesh, 4, size));
    ASSERT_NE(nullptr, four);
    EXPECT_FLOAT_EQ(1.0f, four[0].weight[0]);
    EXPECT_FLOAT_EQ(0.0f, four[0].weight[1]);
    EXPECT_EQ(1, four[0].boneIndex[0]);
}

// Three limits meet here: the renderer's own quality, the quality level's skin weights and what
// the mesh stores. Quality 0 leaves the choice to the level, as in the row with 255, where the
// mesh's four remain.
TEST_F(SkinnedMeshTest, BonesPerVertexTakeTheSmallestOfQualityLevelAndMesh)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Skinned");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    // The quality levels as a player has them; their texture settings are put back afterwards.
    const int savedMode = Texture::GetAnisotropicFilteringMode();
    const int savedLimit = Texture::GetMasterTextureLimit();
    // Settings are made only when the engine has none, and `made` remembers that, so that the end
    // of the test removes just what it put in and leaves an existing manager in its slot.
    QualitySettings* made = GetQualitySettingsPtr() == nullptr ? CreateObjectFromCode<QualitySettings>() : nullptr;
    if (made != nullptr)
        SetManagerInSlot(ManagerContext::kQualitySettings, made);
    QualitySettings& quality = GetQualitySettings();
    // The level's value is changed in place for the cases. The checks in between are EXPECTs, so a
    // failure still reaches the lines that put it back.
    const int32_t saved = quality.GetCurrent().skinWeights;
    struct Case
    {
        int32_t quality;
        int32_t skinWeights;
        int expected;
    };
    // The strip has four-bone weights.
    for (const Case& c : {Case{3, 4, 4}, Case{0, 255, 4}, Case{1, 4, 1}, Case{2, 4, 2}, Case{4, 0, 0}, Case{9, 2, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.quality << " " << c.skinWeights);
        // Rows that show more than a plain minimum: a level of 0 wins over quality 4 and gives 0,
        // quality 3 still yields the four bones of level and mesh, and quality 9 leaves the
        // level's 2 as the result.
        renderer.SetQuality(c.quality);
        quality.GetCurrent().skinWeights = c.skinWeights;
        EXPECT_EQ(c.expected, renderer.GetBonesPerVertex(true));
    }
    // Variable weights report no limit; quality 2 caps them.
    const uint32_t words[8 + 1 + 8] = {9,           10,          11,          12,          13,          14,
                                       15,          16,          17,          0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                                       0xFFFF0000u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u};
    // The 17 words are nine table entries, 9 to 17, for eight vertices, followed by one influence
    // each of full weight 0xFFFF: bone 0 for the first four vertices and bone 1 for the rest, the
    // same binding as the strip's fixed weights.
    mesh->SetVariableBoneCountWeights(words, 17);
    quality.GetCurrent().skinWeights = 255;
    renderer.SetQuality(0);
    EXPECT_EQ(255, renderer.GetBonesPerVertex(true));
    renderer.SetQuality(2);
    EXPECT_EQ(2, renderer.GetBonesPerVertex(true));
    quality.GetCurrent().skinWeights = saved;
    if (made != nullptr)
    {
        // The slot is cleared before the object is destroyed, so no lookup can find settings that
        // are going away.
        SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectHighLevel(made);
    }
    Texture::SetAnisotropicFilteringMode(savedMode, true);
    Texture::SetMasterTextureLimit(savedLimit, false);
    DestroyGameObject(go);
}

// Changes one condition at a time and asks the renderer again, so each answer belongs to the bit
// or setting changed just before it. The caps are global and are put back at the end.
TEST_F(SkinnedMeshTest, DeviceSkinningNeedsTheCapabilityOfWhatTheRendererUses)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Eligible");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint8_t saved = caps.skinningCaps;
    caps.skinningCaps = 0;
    EXPECT_TRUE(renderer.ShouldSkinOnGPU()) << "bones with fixed weights need no further bit";
    // Variable weights with no bone limit need compute skinning of variable weights (bit 6).
    const uint32_t words[8 + 1 + 8] = {9,           10,          11,          12,          13,          14,
                                       15,          16,          17,          0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                                       0xFFFF0000u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u};
    mesh->SetVariableBoneCountWeights(words, 17);
    EXPECT_FALSE(renderer.ShouldSkinOnGPU());
    caps.skinningCaps = 1u << 6;
    EXPECT_TRUE(renderer.ShouldSkinOnGPU());
    caps.skinningCaps = 0;
    // Quality 4 limits the renderer to four bones, which takes the unlimited variable class and
    // with it the need for bit 6 out of the question while the caps are still 0.
    renderer.SetQuality(4);
    EXPECT_TRUE(renderer.ShouldSkinOnGPU()) << "four bones at most";
    // Active blend shapes need the device's blend shapes (bit 7).
    const float full[1] = {100};
    const uint32_t moved[1] = {0};
    skinnedtest::AddChannel(*mesh, "Smile", full, 1, moved, 1, Vector3f(0, 1, 0));
    // A weight of 10 makes the channel active; having a channel on the mesh is not what the device
    // capability is about. Quality 4 still applies, so from here on the blend-shape bit alone
    // decides.
    renderer.SetBlendShapeWeight(0, 10.0f);
    EXPECT_FALSE(renderer.ShouldSkinOnGPU());
    caps.skinningCaps = 1u << 7;
    EXPECT_TRUE(renderer.ShouldSkinOnGPU());
    caps.skinningCaps = saved;
    DestroyGameObject(go);
}

// The renderer's weight array starts empty and is independent of the mesh until the first valid
// set, which grows it to the number of channels. An index outside the channels is logged and
// leaves the array as it was, and reading outside the array gives 0.
TEST_F(SkinnedMeshTest, BlendShapeWeightsAreBoundedByTheChannelsAndTrailingZerosAreInactive)
{
    Mesh* mesh = NewStrip();
    const float full[1] = {100};
    const uint32_t moved[1] = {0};
    skinnedtest::AddChannel(*mesh, "Smile", full, 1, moved, 1, Vector3f(0, 1, 0));
    skinnedtest::AddChannel(*mesh, "Frown", full, 1, moved, 1, Vector3f(0, -1, 0));
    GameObject& go = NewGameObject("Faces");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);

    renderer.SetBlendShapeWeight(2, 5.0f);
    EXPECT_TRUE((m_Log->Count("Array index (2) is out of bounds (size=2)") > 0));
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    renderer.SetBlendShapeWeight(0, 30.0f);
    ASSERT_EQ(2u, renderer.GetBlendShapeWeights().size()) << "grown to the channels";
    EXPECT_FLOAT_EQ(0.0f, renderer.GetBlendShapeWeight(1));
    EXPECT_FLOAT_EQ(30.0f, renderer.GetBlendShapeWeight(0));
    EXPECT_FLOAT_EQ(0.0f, renderer.GetBlendShapeWeight(5));

    // The active count is the position after the last active weight, not the number of non-zero
    // ones. The weight 0.00005 on channel 1 is too small to count, so channel 0 makes it 1; once
    // that is 0 as well the count is 0.
    renderer.SetBlendShapeWeight(1, 0.00005f);
    EXPECT_EQ(1, renderer.GetActiveBlendShapeCount());
    renderer.SetBlendShapeWeight(0, 0.0f);
    EXPECT_EQ(0, renderer.GetActiveBlendShapeCount());
    // A negative full weight keeps every weight active.
    mesh->GetWriteBlendShapeData().fullWeights[1] = -100.0f;
    EXPECT_EQ(2, renderer.GetActiveBlendShapeCount());
    DestroyGameObject(go);
}

// No device skinning is switched on here, so the vertices come from a geometry job. The second
// half gives the mesh weights that do not fit its bind poses and expects preparation to refuse
// before any vertex is touched.
TEST_F(SkinnedMeshTest, CPUSkinningBendsTheStripAndBadBoneIndicesSkinNothing)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Arm");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    Transform& bone1 = *renderer.GetBones()[1];
    // The square root of a half in z and w is a quarter turn about z, which maps (x, y) to (-y,
    // x). Bone 1 sits at the origin, so vertex 5 goes from (0.6, -0.1) to (0.1, 0.6).
    bone1.SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    ASSERT_TRUE(renderer.SkinMeshImmediate());
    const std::vector<float> skinned = SkinnedPositions(renderer);
    // The stride in floats, used to step from vertex to vertex in the buffer. It is read from the
    // mesh because stream 0 may hold more than the position.
    const int stride = int(mesh->GetVertexData().GetStream(0).stride) / 4;
    ASSERT_EQ(size_t(8 * stride), skinned.size());
    // The left quad stays; vertex 5 (0.6, -0.1) turns to (0.1, 0.6).
    EXPECT_NEAR(-0.6f, skinned[0], 1e-5f);
    EXPECT_NEAR(0.1f, skinned[size_t(5 * stride)], 1e-5f);
    EXPECT_NEAR(0.6f, skinned[size_t(5 * stride + 1)], 1e-5f);

    // A bone index at the bind-pose count: no job.
    BoneWeights4 weights[8] = {};
    for (BoneWeights4& w : weights)
    {
        w.weight[0] = 1;
        // With two bind poses the valid indices are 0 and 1, so 2 is the first that would read
        // past them.
        w.boneIndex[0] = 2;
    }
    mesh->SetBoneWeights(weights, 8);
    EXPECT_EQ(nullptr, renderer.PrepareSkinMeshJob(false));
    EXPECT_TRUE((m_Log->Count("Bone weights do not match bones.") > 0));
    DestroyGameObject(go);
}

// Checks where the bounds come from in three states: dirty bounds at rest, bounds that follow the
// bones each update, and a root bone that vanishes. The object stands at x 10 so that local and
// world boxes can be told apart.
TEST_F(SkinnedMeshTest, BoundsFollowTheRootOrTheBonesOffScreen)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Bounded");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    go.GetTransformPtr()->SetPosition(Vector3f(10, 0, 0));
    // Dirty bounds come from the bone boxes in the root's space: the strip itself.
    renderer.UpdateTransformInfo();
    EXPECT_FALSE(renderer.IsAABBDirty());
    // Bound as a reference and read again after the next update, so the later checks see the
    // refreshed values without asking the renderer again.
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_NEAR(0.0f, info.localAABB.m_Center.x, 1e-5f);
    EXPECT_NEAR(0.6f, info.localAABB.m_Extent.x, 1e-5f);
    EXPECT_NEAR(10.0f, info.worldAABB.m_Center.x, 1e-5f);
    EXPECT_EQ(2u, info.transformType & 2u) << "four bones renormalise normals";

    // Off screen the boxes follow the bent bone.
    renderer.SetUpdateWhenOffscreen(true);
    Transform& bone1 = *renderer.GetBones()[1];
    bone1.SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    renderer.UpdateTransformInfo();
    // After the quarter turn the right quad spans y 0 to 0.6, so the top of the box is 0.6,
    // written here as 10.6 after adding 10. The left quad has not moved and still sets the lower
    // x, -0.6 + 10 = 9.4.
    EXPECT_NEAR(10.6f, info.worldAABB.GetMax().y + 10.0f, 1e-4f);
    EXPECT_NEAR(-0.6f + 10.0f, info.worldAABB.GetMin().x, 1e-4f);

    // A root bone that is not loaded falls back to the rendering transform.
    GameObject& root = NewGameObject("Root");
    root.GetTransformPtr()->SetPosition(Vector3f(0, 5, 0));
    renderer.SetRootBone(root.GetTransformPtr());
    EXPECT_EQ(root.GetTransformPtr(), renderer.GetActualRootBone());
    // The renderer is not told that its root goes. Asking for the actual root must find out that
    // the reference no longer resolves and must not hand out a dead transform.
    DestroyGameObject(root);
    EXPECT_EQ(go.GetTransformPtr(), renderer.GetActualRootBone());
    DestroyGameObject(go);
}

// Becoming visible flags the skin as dirty in both halves' setup, but a mark on the transform is
// wanted only if bounds depend on the bones. The update pass clears the marks, so it runs before
// each BecameVisible to start from a clean mask.
TEST_F(SkinnedMeshTest, BecomingVisibleMarksTheTransformOnlyWithRootBoneOrOffScreenUpdates)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Seen");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    RendererUpdateManager& updates = *GetRendererUpdateManagerPtr();
    // The slot's system number is the bit that stands for skinned renderers in a transform's
    // change mask. It must not be negative, as it is used as a shift count below.
    const int32_t system = updates.GetSlot(kRendererSkinnedMesh).system;
    ASSERT_GE(system, 0);
    const auto marked = [&]()
    {
        // The access is fetched anew on each call, so the mask is read from wherever the transform
        // lives at that moment.
        const TransformAccess access = go.GetTransformPtr()->GetTransformAccess();
        return (access.hierarchy->systemChanged[access.index] & (uint64_t(1) << system)) != 0;
    };
    updates.UpdateAll(GetRendererScene());
    ASSERT_FALSE(marked());
    renderer.BecameVisible();
    EXPECT_FALSE(marked());
    EXPECT_TRUE(renderer.IsSkinDirty());
    renderer.BecameInvisible();
    renderer.SetUpdateWhenOffscreen(true);
    updates.UpdateAll(GetRendererScene());
    ASSERT_FALSE(marked());
    renderer.BecameVisible();
    EXPECT_TRUE(marked());
    DestroyGameObject(go);
}

// A renderer's transform does not change when a root bone on another object moves, so change
// detection on its own would miss it. The pre-update hook puts such a renderer into the pass as
// pending and the pass takes it out again.
TEST_F(SkinnedMeshTest, TheManagerKeepsARootBoneRendererInterestedAndRefreshesItEveryPass)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Rooted");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    SkinnedMeshRendererManager& manager = *SkinnedMeshRendererManager::Get();
    // Kept as a plain number so that the manager can still be asked about it after the renderer is
    // gone; it must then answer with null.
    const int32_t handle = renderer.GetManagerHandle();
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(manager.IsDirty(handle));
    EXPECT_FALSE(manager.IsInterested(handle));
    GameObject& root = NewGameObject("Root");
    renderer.SetRootBone(root.GetTransformPtr());
    EXPECT_TRUE(manager.IsInterested(handle));
    EXPECT_FALSE(manager.IsVisible(handle));

    // Moving only the root (another object) still refreshes matrix and bounds in the next pass. The box was
    // taken in the root's space when the root stood at 3 (the strip's centre, 0, is -3 there), and moves with it.
    RendererUpdateManager& updates = *GetRendererUpdateManagerPtr();
    for (float x : {3.0f, 7.0f})
    {
        root.GetTransformPtr()->SetPosition(Vector3f(x, 0, 0));
        // The hook has to run before the update, as it marks what the update handles. For x = 7
        // the box centre is 7 - 3 = 4, since the box stays at -3 in the root's space; taking the
        // box anew would give 0.
        updates.RunPreUpdateHooks(GetRendererScene());
        EXPECT_TRUE(manager.IsPending(handle));
        updates.UpdateAll(GetRendererScene());
        EXPECT_FALSE(manager.IsPending(handle));
        EXPECT_NEAR(x, renderer.GetTransformInfo().worldMatrix.Get(0, 3), 1e-5f);
        EXPECT_NEAR(x - 3.0f, GetRendererScene().GetNodeBounds(renderer.GetSceneHandle()).m_Center.x, 1e-5f);
    }

    // Visible renderers are the per-frame pass's: it skins them into their buffers.
    EXPECT_EQ(nullptr, renderer.GetSkinnedVertexBuffer());
    // Until now the renderer was invisible and had no skinned buffer: refreshing matrix and bounds
    // does not skin. Visibility is what makes the per-frame pass list it and create the buffer.
    renderer.BecameVisible();
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    manager.UpdateAllSkinnedMeshes(SkinnedMeshRendererManager::kSkinWithoutCloth, &skinned);
    ASSERT_EQ(1u, skinned.size());
    EXPECT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_FALSE(SkinnedPositions(renderer).empty());
    DestroyGameObject(go);
    EXPECT_EQ(nullptr, manager.GetRenderer(handle));
    DestroyGameObject(root);
}

// The node refers to the mesh's shared data through perTypeData, and the skinned buffer stands in
// for stream 0 there. The node belongs to the queue, so it is looked at before the queue is
// cleared.
TEST_F(SkinnedMeshTest, ARenderNodeDrawsTheSkinnedBufferInPlaceOfStreamZero)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Drawn");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    // With motion vectors off the node must not carry the flag for drawing its own motion, which
    // is checked at the end.
    renderer.SetSkinnedMotionVectors(false);
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    const MeshDataRefs* refs = static_cast<const MeshDataRefs*>(node.perTypeData);
    ASSERT_NE(nullptr, refs);
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), refs->stream0Replacement);
    EXPECT_NE(nullptr, node.secondDraw);
    EXPECT_EQ(0u, node.rendererData.flags & kRendererDrawsOwnMotion);
    queue.Clear(false);
    DestroyGameObject(go);
    skinnedtest::DeleteMaterialsBut(nullptr);
}

// The stored form of an older renderer: the mesh under its old name.
struct OldSkinnedMeshRenderer
{
    // Layout and names make up the stored form: Transfer writes both fields in this order under
    // these names, and the tolerant reader matches them by name against the current class.
    PPtr<GameObject> gameObject;
    PPtr<Mesh> lodMesh;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(lodMesh, "m_LodMesh");
    }
};

// Two round trips. The first writes a renderer and reads it into a fresh one; the second reads a
// record that has two fields and an older mesh name, where the fields that are absent have to be
// coped with.
TEST_F(SkinnedMeshTest, StoredFormsReadBackAndTheOldMeshNameLoadsIntoMesh)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Stored");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    renderer.SetQuality(2);
    renderer.SetBlendShapeWeight(0, 1.0f);
    renderer.SetLocalAABBField(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // Tree and bytes come from the same unchanged object, since the tree describes how the bytes
    // are laid out; a change between the two lines could make them disagree.
    const TypeTree tree = transfertest::BuildTree(renderer, "SkinnedMeshRenderer");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(renderer);
    GameObject& other = NewGameObject("Copy");
    SkinnedMeshRenderer& copy = AddComponent<SkinnedMeshRenderer>(other);
    transfertest::ReadTolerant(copy, "SkinnedMeshRenderer", bytes, tree);
    EXPECT_EQ(2, copy.GetQuality());
    EXPECT_EQ(2u, copy.GetBones().size());
    EXPECT_EQ(mesh, copy.GetMesh());
    EXPECT_FLOAT_EQ(5.0f, copy.GetLocalAABBField().m_Extent.y);

    GameObject& holder = NewGameObject("Old");
    SkinnedMeshRenderer& fresh = AddComponent<SkinnedMeshRenderer>(holder);
    OldSkinnedMeshRenderer old;
    // The record names the object that holds the new renderer, so reading it leaves the component
    // attached to its own object.
    old.gameObject = &holder;
    old.lodMesh = mesh;
    // The old record's tree goes under the current class name, so it is read as an earlier form of
    // that class.
    transfertest::ReadTolerant(fresh, "SkinnedMeshRenderer", transfertest::WriteFast(old),
                               transfertest::BuildTree(old, "SkinnedMeshRenderer"));
    EXPECT_EQ(mesh, fresh.GetMesh());
    DestroyGameObject(holder);
    DestroyGameObject(other);
    DestroyGameObject(go);
}

// One name hash against two bind poses: the skeleton could not name a node for each matrix, so the
// calculation reports the mismatch and returns false instead of leaving the second matrix unset.
TEST_F(SkinnedMeshTest, AnAnimatorSkeletonNeedsOneNameHashABindPose)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Animated");
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    // No bone transforms: the matrices would come from an animator, whose skeleton names every bind pose.
    mesh->GetBoneNameHashes().push_back(1);
    JobFence fence;
    Matrix4x4f out[2];
    EXPECT_FALSE(renderer.CalculateSkinMatrices(fence, out, 2));
    EXPECT_TRUE((m_Log->Count("Bones do not match bindpose.") > 0));
    DestroyGameObject(go);
}

// ---- Animation binding

TEST_F(SkinnedMeshTest, TheBlendShapeBindingFindsChannelsByNameHash)
{
    Mesh* mesh = NewStrip();
    const float full[1] = {100};
    const uint32_t moved[1] = {0};
    for (const char* name : {"Blink", "Smile", "Smile"})
        skinnedtest::AddChannel(*mesh, name, full, 1, moved, 1, Vector3f(0, 1, 0));
    GameObject& go = NewGameObject("Face");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    const IAnimationBinding& binding = *GetBlendShapeAnimationBinding();

    GenericBinding generic;
    // This call differs from the accepted one below just in its flag, and the next one just in its
    // prefix, so each refusal has one cause.
    EXPECT_FALSE(binding.GenerateBinding(core::string("blendShape.Smile"), true, generic));
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_Smile"), false, generic));
    ASSERT_TRUE(binding.GenerateBinding(core::string("blendShape.Smile"), false, generic));
    EXPECT_EQ(Crc32Compute("Smile", 5), generic.attribute);
    BoundCurve curve;
    // The caller sets the target; BindValue fills in the index. Channels 1 and 2 share the name
    // Smile, and the search stops at the first, so channel 2 cannot be reached by its name.
    curve.targetObject = &renderer;
    EXPECT_EQ(TypeOf<float>(), binding.BindValue(renderer, generic, curve));
    EXPECT_EQ(1u, GetBoundCurveIndex(curve)) << "the first of two equal names";
    ASSERT_TRUE(binding.GenerateBinding(core::string("blendShape."), false, generic));
    EXPECT_EQ(Crc32Compute("", 0), generic.attribute);
    EXPECT_EQ(nullptr, binding.BindValue(renderer, generic, curve));
    EXPECT_EQ(1u, GetBoundCurveIndex(curve)) << "a failed bind leaves the curve";

    binding.SetFloatValue(curve, 40.0f);
    EXPECT_FLOAT_EQ(40.0f, binding.GetFloatValue(curve));
    // Puts in an index past the three channels, as a curve may have when the mesh changes after
    // binding. The property path is still built from it, while setting a value goes through the
    // renderer's range check and is logged.
    SetBoundCurveIndex(curve, 7);
    EXPECT_EQ("m_BlendShapeWeights.Array.data[7]",
              std::string(binding.CurveAttributeToSerializedPropertyPath(curve).c_str()));
    binding.SetFloatValue(curve, 1.0f);
    EXPECT_TRUE((m_Log->Count("Array index (7) is out of bounds (size=3)") > 0));

    EXPECT_EQ(
        "", std::string(
                binding.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[3]").c_str()));
    // The same path with index 3 found no channel a moment ago. With a fourth channel present it
    // resolves, so the lookup uses the mesh as it is at the time of the call.
    skinnedtest::AddChannel(*mesh, "Pout", full, 1, moved, 1, Vector3f(0, 1, 0));
    EXPECT_EQ(
        "blendShape.Pout",
        std::string(
            binding.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[3]").c_str()));
    EXPECT_EQ(
        "blendShape.",
        std::string(
            binding.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[ -2]").c_str()));
    EXPECT_EQ(
        "", std::string(binding.SerializedPropertyPathToCurveAttribute(renderer, "m_Materials.Array.data[0]").c_str()));
    DestroyGameObject(go);
}
} // namespace

// ---- Cached trees

namespace
{
class SkinnedCacheTest : public SkinnedMeshTest
{
protected:
    // Character > {renderers..., Hips > Knee}; the renderers' bones are Hips and Knee, their root Hips.
    struct Rig
    {
        // The objects are kept as pointers because tests move, compare and destroy them one by
        // one. Hips and Knee hang below the character, so destroying that comes last.
        GameObject* character;
        GameObject* hips;
        GameObject* knee;
    };
    Rig NewRig()
    {
        Rig rig{&NewGameObject("Character"), &NewGameObject("Hips"), &NewGameObject("Knee")};
        rig.hips->GetTransformPtr()->SetParent(rig.character->GetTransformPtr());
        rig.knee->GetTransformPtr()->SetParent(rig.hips->GetTransformPtr());
        // The knee stands one unit above the hips while the bind poses are identities, so the
        // right quad is lifted to about y 1 and the two bone boxes do not overlap.
        rig.knee->GetTransformPtr()->SetLocalPosition(Vector3f(0, 1, 0));
        return rig;
    }
    SkinnedMeshRenderer& NewRigged(Rig& rig, const char* name, Mesh& mesh)
    {
        GameObject& go = NewGameObject(name);
        go.GetTransformPtr()->SetParent(rig.character->GetTransformPtr());
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(&mesh);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(rig.hips->GetTransformPtr()));
        bones.push_back(PPtr<Transform>(rig.knee->GetTransformPtr()));
        // Bones in the order of the bind poses, Hips for the left quad and Knee for the right.
        renderer.SetBones(bones);
        renderer.SetRootBone(rig.hips->GetTransformPtr());
        // Taken while the rig is still at rest, so that bounds and root matrix have their first
        // values before a test builds a cache or moves a bone.
        renderer.UpdateTransformInfo();
        return renderer;
    }
    static SkinnedMeshRendererManager& Manager() { return *SkinnedMeshRendererManager::Get(); }
    static const SkinnedHierarchyCache* CacheOf(const SkinnedMeshRenderer& renderer)
    {
        // Null stands for having no usable cache at the moment. The tests therefore ask anew after
        // each change and do not keep the pointer.
        return Manager().GetCache(renderer.GetManagerHandle());
    }
};

// A cache is a copy of the tree's transforms from which jobs compute bone matrices and bounds.
// What is tested is that its results match the ones taken from the transforms, and that the
// interest in the shared root is held until the last cache using it is gone.
TEST_F(SkinnedCacheTest, RenderersUnderOneTopShareAKeyAndTheLastOneTakesTheRootInterest)
{
    Mesh* mesh = NewStrip();
    Rig rig = NewRig();
    SkinnedMeshRenderer& a = NewRigged(rig, "A", *mesh);
    SkinnedMeshRenderer& b = NewRigged(rig, "B", *mesh);
    ASSERT_TRUE(Manager().RebuildCache(a));
    ASSERT_TRUE(Manager().RebuildCache(b));
    ASSERT_NE(nullptr, CacheOf(a));
    EXPECT_EQ(rig.hips->GetInstanceID(), CacheOf(a)->key);
    EXPECT_EQ(CacheOf(a)->key, CacheOf(b)->key);
    // Slots: the origin, then Character > Hips > Knee (the tree's top first).
    EXPECT_EQ(4u, CacheOf(a)->slotParents.size());
    EXPECT_TRUE(Manager().IsRootInterested(*rig.hips->GetTransformPtr()));

    // Cached and uncached matrices agree.
    rig.hips->GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    ASSERT_NE(nullptr, CacheOf(a));
    Matrix4x4f cached[2];
    // The hips are turned after the caches were built, so the copy has to have taken over the
    // change to give the knee's current matrix.
    ASSERT_TRUE(Manager().CalculateBoneWorldMatrices(a, cached, 2));
    const Matrix4x4f knee = rig.knee->GetTransformPtr()->GetLocalToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(knee.m_Data[i], cached[1].m_Data[i], 1e-5f) << i;

    // Moving the character refreshes A from its copy in the change job: the box the main thread gives.
    a.SetUpdateWhenOffscreen(true);
    // Updating off screen makes the bounds depend on the bones' boxes, so the cache is built again
    // with that setting before the move.
    ASSERT_TRUE(Manager().RebuildCache(a));
    rig.character->GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    ASSERT_NE(nullptr, CacheOf(a));
    // Copied by value, as the refresh below overwrites the renderer's own info; comparing through
    // a reference would compare the new values with themselves.
    const AABB fromCopy = a.GetTransformInfo().worldAABB;
    const Matrix4x4f matrixFromCopy = a.GetTransformInfo().worldMatrix;
    // Without its cache the renderer has to compute from the transforms, which gives an
    // independent result to compare with.
    Manager().InvalidateCache(a);
    a.UpdateTransformInfo();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(a.GetTransformInfo().worldAABB.m_Center[axis], fromCopy.m_Center[axis], 1e-5f) << axis;
        EXPECT_NEAR(a.GetTransformInfo().worldAABB.m_Extent[axis], fromCopy.m_Extent[axis], 1e-5f) << axis;
    }
    // Hips at x 5 turned a quarter: its half stands below them, the knee's half above the knee at x 4.
    EXPECT_NEAR(4.5f, fromCopy.m_Center.x, 1e-4f);
    EXPECT_NEAR(0.6f, fromCopy.m_Extent.y, 1e-4f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.GetTransformInfo().worldMatrix.m_Data[i], matrixFromCopy.m_Data[i], 1e-5f) << i;
    // A needs a cache again before it is destroyed, so that both renderers hold an interest in the
    // root and its release by one of them can be seen not to end it.
    ASSERT_TRUE(Manager().RebuildCache(a));

    DestroyGameObject(*a.GetGameObjectPtr());
    EXPECT_TRUE(Manager().IsRootInterested(*rig.hips->GetTransformPtr())) << "B still needs it";
    Manager().InvalidateCache(b);
    EXPECT_FALSE(Manager().IsRootInterested(*rig.hips->GetTransformPtr()));
    DestroyGameObject(*rig.character);
}

// Separates two reactions to a change of hierarchy: moving a renderer's own object touches that
// renderer's cache alone, while a change among the bones below the shared top invalidates the
// caches of all renderers with that key.
TEST_F(SkinnedCacheTest, ReparentingTheRendererDropsItsCacheAloneAndBelowTheTopEveryCacheOfTheKey)
{
    Mesh* mesh = NewStrip();
    Rig rig = NewRig();
    SkinnedMeshRenderer& a = NewRigged(rig, "A", *mesh);
    SkinnedMeshRenderer& b = NewRigged(rig, "B", *mesh);
    ASSERT_TRUE(Manager().RebuildCache(a));
    ASSERT_TRUE(Manager().RebuildCache(b));
    // A renderer moved into another tree loses its copy; its bones now lie elsewhere, so none is built.
    GameObject& elsewhere = NewGameObject("Elsewhere");
    a.GetGameObjectPtr()->GetTransformPtr()->SetParent(elsewhere.GetTransformPtr());
    EXPECT_EQ(nullptr, CacheOf(a));
    EXPECT_NE(nullptr, CacheOf(b));
    EXPECT_FALSE(Manager().RebuildCache(a));
    // Back under the character, object and bones share a tree again and the cache can be built.
    // Both renderers have one from here, which the next step needs to show that both lose it.
    a.GetGameObjectPtr()->GetTransformPtr()->SetParent(rig.character->GetTransformPtr());
    ASSERT_TRUE(Manager().RebuildCache(a));
    GameObject& shin = NewGameObject("Shin");
    // The new child is no bone of either renderer, yet it changes the tree that the copies were
    // taken from. Both are dropped and the renderer is marked dirty, so that a later pass brings
    // it up to date.
    shin.GetTransformPtr()->SetParent(rig.knee->GetTransformPtr());
    EXPECT_EQ(nullptr, CacheOf(a));
    EXPECT_EQ(nullptr, CacheOf(b));
    EXPECT_TRUE(Manager().IsDirty(b.GetManagerHandle()));
    DestroyGameObject(elsewhere);
    DestroyGameObject(*rig.character);
}

// A cache is an optional short cut: when it cannot be built the refresh takes the slower way and
// must give the same box. The cached box is therefore measured first and used as the expected
// value.
TEST_F(SkinnedCacheTest, ABoneInAnotherTreeOrBonesWithoutTheirBoxesBuildNoCacheYetBoundsComeOut)
{
    Mesh* mesh = NewStrip();
    Rig rig = NewRig();
    SkinnedMeshRenderer& renderer = NewRigged(rig, "A", *mesh);
    renderer.SetUpdateWhenOffscreen(true);
    ASSERT_TRUE(Manager().RebuildCache(renderer));
    // Through the cache, in the update pass's jobs: the strip's boxes around the bones.
    renderer.BecameVisible();
    // The hook comes first because it enters renderers whose bones may have moved into the pass;
    // the update then computes their bounds.
    GetRendererUpdateManagerPtr()->RunPreUpdateHooks(GetRendererScene());
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    const AABB cachedBounds = renderer.GetTransformInfo().worldAABB;

    GameObject& stray = NewGameObject("Stray");
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(rig.hips->GetTransformPtr()));
    // Stray lies outside the character's tree, so a copy of that tree could not give this bone's
    // matrix, and building is refused.
    bones.push_back(PPtr<Transform>(stray.GetTransformPtr()));
    renderer.SetBones(bones);
    EXPECT_FALSE(Manager().RebuildCache(renderer));
    // The stray bone stands where the knee's boxes were: the main-thread refresh gives the same box.
    stray.GetTransformPtr()->SetPosition(rig.knee->GetTransformPtr()->GetPosition());
    GetRendererUpdateManagerPtr()->RunPreUpdateHooks(GetRendererScene());
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    EXPECT_EQ(nullptr, CacheOf(renderer));
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(cachedBounds.m_Center[axis], renderer.GetTransformInfo().worldAABB.m_Center[axis], 1e-5f);
        EXPECT_NEAR(cachedBounds.m_Extent[axis], renderer.GetTransformInfo().worldAABB.m_Extent[axis], 1e-5f);
    }

    // Three bone transforms for a mesh with two bone boxes: no cache off screen.
    bones.clear();
    for (GameObject* bone : {rig.hips, rig.knee, rig.knee})
        bones.push_back(PPtr<Transform>(bone->GetTransformPtr()));
    // Bounds off screen pair a box with each bone, and the third transform has none. With those
    // updates off the boxes are not needed, and the same three bones are accepted below.
    renderer.SetBones(bones);
    EXPECT_FALSE(Manager().RebuildCache(renderer));
    renderer.SetUpdateWhenOffscreen(false);
    EXPECT_TRUE(Manager().RebuildCache(renderer));
    DestroyGameObject(stray);
    DestroyGameObject(*rig.character);
}

// Batches are given by their exclusive end indices. The size aimed at is the count over sixteen,
// rounded up; a batch then runs on to the end of the tree it is in, so that two jobs never work on
// the same tree.
TEST(SkinnedBatchTest, AtMostSixteenBatchesAndNoTreeSplitBetweenTwo)
{
    struct Case
    {
        std::vector<int> trees;
        std::vector<uint32_t> ends;
    };
    // Forty trees of one renderer each: 40 / 16 rounds up to 3, which gives thirteen full batches
    // ending at 3, 6, up to 39 and one more ending at 40, fourteen in all.
    std::vector<int> forty(40);
    for (int i = 0; i < 40; ++i)
        forty[size_t(i)] = i;
    std::vector<uint32_t> fortyEnds;
    for (uint32_t e = 3; e <= 40; e += 3)
        fortyEnds.push_back(e);
    fortyEnds.push_back(40);
    const Case cases[] = {
        {{}, {}},
        {{1, 1, 1}, {3}},
        {{1, 2, 3}, {1, 2, 3}},
        // Forty renderers: batches of three, the last holding one.
        {forty, fortyEnds},
        // A batch runs on over the rest of its last tree.
        {{1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 5},
         {7, 32, 34}},
    };
    // In the last row 34 renderers also aim at 3. The first batch reaches into tree 2 and runs on
    // to 7, the second stops inside tree 3 and runs on to 32, and the third takes the two that are
    // left and ends at 34.
    for (const Case& c : cases)
    {
        std::vector<const void*> keys;
        // The keys are made-up addresses that are compared and must never be followed. Adding 1
        // keeps tree 0 from becoming a null key.
        for (int tree : c.trees)
            keys.push_back(reinterpret_cast<const void*>(uintptr_t(tree + 1)));
        dynamic_array<uint32_t> ends(kMemTempAlloc);
        SkinnedMeshRendererManager::SplitIntoBatches(keys.data(), uint32_t(keys.size()), ends);
        EXPECT_EQ(c.ends, std::vector<uint32_t>(ends.begin(), ends.end())) << c.trees.size();
        EXPECT_LE(ends.size(), size_t(SkinnedMeshRendererManager::kMaxBatchJobs));
    }
    EXPECT_NE(SkinnedMeshRendererManager::BucketOf(1), SkinnedMeshRendererManager::BucketOf(2));
    // Instance IDs can be negative; the bucket is used as an array index, so it must stay in range
    // for them too.
    EXPECT_LT(SkinnedMeshRendererManager::BucketOf(-7), uint32_t(SkinnedMeshRendererManager::kBucketCount));
}

// ---- GPU skinning

// Keeps what device skinning asks for; copies and compute data land in the buffers' bytes.
class SkinningDevice : public MemoryBufferGfxDevice
{
public:
    // One recorded request. The buffers are borrowed pointers: they can be compared with the
    // renderer's own, but read through only while the buffer exists.
    struct Skin
    {
        GpuSkinSource source;
        GfxBuffer* pose;
        GfxBuffer* output;
        int32_t vertexCount;
        int32_t bonesPerVertex;
        uint32_t flags;
    };
    struct Blend
    {
        GfxBuffer* target;
        GfxBuffer* deltas;
        uint32_t first;
        uint32_t count;
        uint32_t flags;
        float weight;
    };
    void SkinOnGPU(const GpuSkinSource& source, GfxBuffer* pose, GfxBuffer* output, int32_t vertexCount,
                   int32_t bonesPerVertex, uint32_t flags) override
    {
        // The base device does its part first and the request is recorded afterwards, in the order
        // the calls arrive. The other overrides that record follow the same order.
        MemoryBufferGfxDevice::SkinOnGPU(source, pose, output, vertexCount, bonesPerVertex, flags);
        skins.push_back(Skin{source, pose, output, vertexCount, bonesPerVertex, flags});
    }
    void ApplyBlendShapesOnGPU(GfxBuffer* target, GfxBuffer* deltas, uint32_t first, uint32_t count, uint32_t flags,
                               float weight) override
    {
        MemoryBufferGfxDevice::ApplyBlendShapesOnGPU(target, deltas, first, count, flags, weight);
        blends.push_back(Blend{target, deltas, first, count, flags, weight});
    }
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override
    {
        MemoryBufferGfxDevice::CopyBuffer(source, destination);
        copies.emplace_back(source, destination);
        // Bytes are carried over just when both buffers have the same size; a copy between
        // different sizes is still listed in `copies`, without any content.
        if (source->GetSize() == destination->GetSize())
            AsBuffer(destination)->bytes = AsBuffer(source)->bytes;
    }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        // Counts requests for buffers of any kind, so tests take the number before a step and
        // compare the difference.
        ++created;
        return MemoryBufferGfxDevice::CreateBuffer(desc);
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        MemoryBufferGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        std::vector<uint8_t>& bytes = AsBuffer(buffer)->bytes;
        // Data that would run past the end of the buffer leaves its bytes unchanged, so the memcpy
        // stays inside the vector.
        if (offset + size <= bytes.size())
            std::memcpy(bytes.data() + offset, data, size);
    }

    size_t created = 0;
    std::vector<Skin> skins;
    std::vector<Blend> blends;
    std::vector<std::pair<GfxBuffer*, GfxBuffer*>> copies;
};

class GPUSkinningTest : public SkinnedMeshTest
{
protected:
    // The order matters: the base fixture comes first, then the recording device replaces the one
    // it set up, then the capabilities are switched, and the render buffer manager starts last,
    // when the device its temporary buffers will come from is in place.
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        m_Device = std::make_unique<SkinningDevice>();
        m_Device->shaderActive = false;
        // Replacing m_Device lets go of the device it held before, so both global device pointers
        // are moved to the new one before anything else uses a device.
        SetRealGfxDevice(m_Device.get());
        SetGfxDevice(m_Device.get());
        m_GPU = std::make_unique<skinnedtest::ScopedGPUSkinning>(kGPUSkinning | kComputeFixed | kBlendShapes, 0);
        // ScopedGPUSkinning does not cover this flag, so the fixture saves it and puts it back
        // itself.
        m_SavedStream = GetGraphicsCaps().gles.useStreamUsageForSkinnedOutput;
        InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        GetGraphicsCaps().gles.useStreamUsageForSkinnedOutput = m_SavedStream;
        // Temporary buffers go while the device that made them is there.
        CleanupRenderBufferManager();
        // Reset by hand so that the player setting and capabilities return before the base fixture
        // is torn down, and not later when the members are destroyed.
        m_GPU.reset();
        SkinnedMeshTest::TearDown();
    }
    // The cast is valid from the moment SetUp has replaced m_Device, so it must not be used
    // earlier.
    SkinningDevice& Device() { return static_cast<SkinningDevice&>(*m_Device); }
    size_t Created() { return Device().created; }
    // A quad of four positions with one channel moving vertices 2 and 3 up by one at full weight 100.
    Mesh* NewShapedQuad(int channels)
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        const float full[1] = {100};
        // Each channel adds two deltas to the shared array: channel 0 owns deltas 0 and 1, channel
        // 1 owns 2 and 3. The mesh has no weights or bind poses, so a renderer using it blends and
        // does not skin.
        const uint32_t top[2] = {2, 3};
        for (int c = 0; c < channels; ++c)
            skinnedtest::AddChannel(*mesh, c == 0 ? "Tall" : "Taller", full, 1, top, 2, Vector3f(0, 1, 0));
        return mesh;
    }

    static constexpr uint8_t kGPUSkinning = 1u << 0;
    static constexpr uint8_t kComputeFixed = 1u << 5;
    static constexpr uint8_t kComputeVariable = 1u << 6;
    static constexpr uint8_t kBlendShapes = 1u << 7;
    // This bit belongs to computeBufferCaps, unlike the four above it, which are bits of
    // skinningCaps; the two sets must not be mixed.
    static constexpr uint8_t kInPlace = 1u << 1;
    std::unique_ptr<skinnedtest::ScopedGPUSkinning> m_GPU;
    bool m_SavedStream = false;
};

// The rows run in sequence on one renderer, and `remade` is relative to the buffer the row before
// left behind. Moving or removing a row changes what the next one has to expect.
TEST_F(GPUSkinningTest, TheOutputBufferIsMadeAgainOnlyWhenItsModeChangesItsDescription)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Modes");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    GraphicsCaps& caps = GetGraphicsCaps();
    struct Case
    {
        int mode;
        uint8_t computeCaps;
        bool streamUsage;
        uint32_t target;
        uint32_t usage;
        bool remade;
    };
    const Case cases[] = {
        {0, 0, false, 0x1, 1, true},
        // The OpenGL ES flag: stream usage for CPU output.
        {0, 0, true, 0x1, 2, true},
        {0, 0, false, 0x1, 1, true},
        // Compute skinning that may not write vertex buffers keeps the CPU buffer.
        {2, 0, false, 0x1, 1, false},
        // Device skinning without compute: usage 3.
        {1, 0, false, 0x1, 3, true},
        {0, 0, false, 0x1, 1, true},
        // Compute writing the vertex buffer: a compute target under an identifier of its own.
        {2, kInPlace, false, 0x11, 0, true},
        {4, kInPlace, false, 0x19, 0, true},
        {0, kInPlace, false, 0x1, 1, true},
        {0, kInPlace, false, 0x1, 1, false},
    };
    uint32_t previousID = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " caps " << int(c.computeCaps) << " stream "
                                        << c.streamUsage);
        caps.computeBufferCaps = c.computeCaps;
        caps.gles.useStreamUsageForSkinnedOutput = c.streamUsage;
        // Counted around the single call, so that one creation means the buffer was replaced and
        // none means the existing one already fitted.
        const size_t before = Created();
        renderer.EnsureSkinnedVertexBuffer(c.mode);
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        const GfxBufferDesc& desc = renderer.GetSkinnedVertexBuffer()->GetDesc();
        EXPECT_EQ(c.target, desc.target);
        EXPECT_EQ(c.usage, desc.usage);
        EXPECT_EQ(mesh->GetVertexCount() * mesh->GetVertexData().GetStream(0).stride, desc.size);
        EXPECT_EQ(c.remade ? 1u : 0u, Created() - before);
        // A buffer that compute programs write needs an identifier by which they find it; the
        // others must have 0. The target bit 0x10 separates the two kinds in this table.
        EXPECT_EQ((c.target & 0x10) != 0, desc.fenceID != 0);
        if (c.mode == 4)
        {
            // Going from mode 2 to mode 4 makes a new buffer with another target, and the old
            // identifier moves to it, so whatever refers to it by number still finds it.
            EXPECT_EQ(previousID, desc.fenceID) << "the identifier carries over";
        }
        previousID = desc.fenceID;
    }
    DestroyGameObject(go);
}

// Without bones the renderer has just two steps: copy the mesh's vertices into a buffer compute
// may write, then add the active frames to it. The target of that copy is the output itself if
// in-place writes are allowed and a temporary buffer otherwise.
TEST_F(GPUSkinningTest, BlendShapesAloneWriteTheOutputInPlaceOrThroughACopy)
{
    Mesh* mesh = NewShapedQuad(2);
    GameObject& go = NewGameObject("Shaped");
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    renderer.SetBlendShapeWeight(0, 50.0f);
    renderer.SetBlendShapeWeight(1, 25.0f);
    ASSERT_TRUE(renderer.ShouldSkinOnGPU());
    GetGraphicsCaps().computeBufferCaps = kInPlace;
    // The mesh's own buffers are made before counting starts, so that the two creations counted
    // below are the output and the delta buffer.
    mesh->UploadBuffers();
    const size_t before = Created();
    // Null stands for no bone matrices, as there is nothing to skin. The weights reach the device
    // as shares of the full weight: 50 / 100 = 0.5 and 25 / 100 = 0.25.
    renderer.SkinOnGPU(nullptr);
    GfxBuffer* output = renderer.GetSkinnedVertexBuffer();
    ASSERT_NE(nullptr, output);
    ASSERT_EQ(2u, Device().blends.size());
    EXPECT_EQ(2u, Created() - before) << "the output and the mesh's deltas, no temporary buffer";
    EXPECT_EQ(output, Device().blends[0].target);
    EXPECT_EQ(mesh->GetBlendShapeBuffer(), Device().blends[0].deltas);
    EXPECT_FLOAT_EQ(0.5f, Device().blends[0].weight);
    EXPECT_FLOAT_EQ(0.25f, Device().blends[1].weight);
    EXPECT_EQ(2u, Device().blends[1].first);
    EXPECT_EQ(2u, Device().blends[1].count);
    EXPECT_EQ(1u, Device().blends[0].flags) << "positions only";
    ASSERT_EQ(1u, Device().copies.size());
    EXPECT_EQ(output, Device().copies[0].second);
    EXPECT_TRUE(Device().skins.empty()) << "nothing to skin";
    ASSERT_NE(nullptr, mesh->GetBlendShapeBuffer());
    EXPECT_EQ(40u, mesh->GetBlendShapeBuffer()->GetStride());
    EXPECT_EQ(0x10u, mesh->GetBlendShapeBuffer()->GetTarget());

    // Without in-place writes the blend goes through a temporary compute buffer copied into the output.
    GetGraphicsCaps().computeBufferCaps = 0;
    Device().blends.clear();
    Device().copies.clear();
    renderer.SkinOnGPU(nullptr);
    ASSERT_EQ(2u, Device().blends.size());
    GfxBuffer* temporary = Device().blends[0].target;
    // The renderer is asked for its buffer again, since the change of capabilities may have
    // replaced the output and the pointer from the first half need not be valid any more.
    EXPECT_NE(renderer.GetSkinnedVertexBuffer(), temporary);
    EXPECT_EQ(0x1Cu, temporary->GetTarget());
    ASSERT_EQ(2u, Device().copies.size());
    // The first copy fills the temporary buffer with the mesh's vertices and the second brings the
    // blended result into the output, so it has to come after both blends.
    EXPECT_EQ(temporary, Device().copies[1].first);
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), Device().copies[1].second);

    // A frame claiming more deltas than there are reads only those there are.
    mesh->GetWriteBlendShapeData().shapes[1].vertexCount = 50;
    Device().blends.clear();
    renderer.SkinOnGPU(nullptr);
    ASSERT_EQ(2u, Device().blends.size());
    EXPECT_EQ(2u, Device().blends[1].count);
    DestroyGameObject(go);
}

// Follows one skin through the device: the matrices go into a pose buffer, the weights come from
// the mesh's buffer for the four-bone class, and the result is written to the renderer's output.
TEST_F(GPUSkinningTest, ComputeSkinningUploadsTheSkinMatricesAndNamesTheWeightsOfItsClass)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Arm");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    renderer.GetBones()[1]->SetLocalPosition(Vector3f(0, 2, 0));
    GetGraphicsCaps().computeBufferCaps = kInPlace;
    ASSERT_TRUE(renderer.SkinMeshImmediate());
    ASSERT_EQ(1u, Device().skins.size());
    // Refers into the recorded list, so it is valid until the next skin is added; the values are
    // checked before the second skin below.
    const SkinningDevice::Skin& skin = Device().skins[0];
    EXPECT_EQ(renderer.GetComputeSkinPoseBuffer(), skin.pose);
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), skin.output);
    EXPECT_EQ(4, skin.bonesPerVertex);
    EXPECT_EQ(8, skin.vertexCount);
    EXPECT_EQ(2u, skin.source.bufferCount);
    uint32_t stride = 0;
    EXPECT_EQ(mesh->GetSkinBuffer(4, stride), skin.source.buffers[1]);
    // Four weights and four indices of four bytes each are 32 bytes a vertex. Buffer 1 of the
    // source holds the weights, after the vertices in buffer 0.
    EXPECT_EQ(32u, skin.source.strides[1]);
    EXPECT_EQ(0x11u, skin.source.buffers[1]->GetTarget());
    // Bone 1's matrix moves by (0, 2, 0); the pose buffer holds both, 64 bytes each.
    const std::vector<uint8_t> pose = Bytes(skin.pose);
    ASSERT_EQ(2u * 64u, pose.size());
    Matrix4x4f second;
    // The second matrix starts 64 bytes in. Bone 1 was moved by (0, 2, 0) from its bind place and
    // the object stands at the origin, so its matrix is that translation and row 1 of the last
    // column holds 2.
    std::memcpy(second.m_Data, pose.data() + 64, 64);
    EXPECT_NEAR(2.0f, second.Get(1, 3), 1e-5f);

    // The next skin reuses the pose buffer.
    const size_t before = Created();
    ASSERT_TRUE(renderer.SkinMeshImmediate());
    EXPECT_EQ(0u, Created() - before);
    DestroyGameObject(go);
}

// Calls the device path directly, without asking ShouldSkinOnGPU first, to see what it does when
// the capability is missing: it must stop with one message and issue no skin, rather than run a
// program that cannot read these weights.
TEST_F(GPUSkinningTest, VariableWeightsUseComputeOnlyWithItsBitAndOtherwiseFindNoPoseBuffer)
{
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Variable");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    const uint32_t words[8 + 1 + 8] = {9,           10,          11,          12,          13,          14,
                                       15,          16,          17,          0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                                       0xFFFF0000u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u};
    mesh->SetVariableBoneCountWeights(words, 17);
    GetGraphicsCaps().computeBufferCaps = kInPlace;
    QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t savedWeights = quality != nullptr ? quality->GetCurrent().skinWeights : 0;
    // The unlimited class is reached only if the quality level allows it as well, so the level is
    // opened to 255 and put back at the end. Without settings there is nothing to change.
    if (quality != nullptr)
        quality->GetCurrent().skinWeights = 255;
    ASSERT_EQ(255, renderer.GetBonesPerVertex(true));
    auto skin = [&]()
    {
        // Room for the strip's two bones. The matrices may be written by a job, so they travel
        // together with their fence, and the lambda does not touch them after handing them on.
        MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(2, kMemTempJobAlloc);
        EXPECT_TRUE(renderer.CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), 2));
        renderer.SkinOnGPU(matrices);
    };
    // Bit 5 covers fixed classes only: the device path without compute has no pose buffer here.
    skin();
    EXPECT_TRUE(Device().skins.empty());
    EXPECT_EQ(1, m_Log->Count("Failed to create GPU skin pose buffer!"));
    EXPECT_EQ(nullptr, renderer.GetComputeSkinPoseBuffer());

    // Added to the bits the fixture set, which stay on; the fixture's guard restores the whole
    // value afterwards. Nothing else differs from the failed attempt.
    GetGraphicsCaps().skinningCaps |= kComputeVariable;
    skin();
    ASSERT_EQ(1u, Device().skins.size());
    EXPECT_EQ(255, Device().skins[0].bonesPerVertex);
    EXPECT_EQ(renderer.GetComputeSkinPoseBuffer(), Device().skins[0].pose);
    uint32_t stride = 0;
    EXPECT_EQ(mesh->GetSkinBuffer(255, stride), Device().skins[0].source.buffers[1]);
    EXPECT_EQ(4u, stride);
    // The weights are uploaded in their packed form, 17 words of 4 bytes, table included, as the
    // program has to find each vertex's run through the table.
    EXPECT_EQ(17u * 4u, Device().skins[0].source.buffers[1]->GetSize());
    if (quality != nullptr)
        quality->GetCurrent().skinWeights = savedWeights;
    DestroyGameObject(go);
}

// One pass gets a renderer for the device and one for the CPU. For the first, blending has to come
// before skinning because deltas are given in the mesh's rest pose, so the blended vertices go
// into a temporary buffer that the skin then reads.
TEST_F(GPUSkinningTest, BlendedAndSkinnedGoesThroughATemporaryBufferAndThePassSplitsGPUFromCPU)
{
    Mesh* mesh = NewStrip();
    const float full[1] = {100};
    const uint32_t moved[1] = {5};
    skinnedtest::AddChannel(*mesh, "Lift", full, 1, moved, 1, Vector3f(0, 1, 0));
    GameObject& go = NewGameObject("Both");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    renderer.SetBlendShapeWeight(0, 100.0f);
    GameObject& other = NewGameObject("OnCPU");
    // A strip of its own, as switching it to variable weights below would otherwise change the
    // first renderer's mesh too.
    SkinnedMeshRenderer& cpu = NewRenderer(other, *NewStrip());
    GetGraphicsCaps().computeBufferCaps = kInPlace;
    // Variable weights without their compute bit stay on the CPU.
    const uint32_t words[8 + 1 + 8] = {9,           10,          11,          12,          13,          14,
                                       15,          16,          17,          0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                                       0xFFFF0000u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u, 0xFFFF0001u};
    cpu.GetCachedMesh()->SetVariableBoneCountWeights(words, 17);
    ASSERT_FALSE(cpu.ShouldSkinOnGPU());
    dynamic_array<SkinnedMeshRenderer*> both(kMemTempAlloc);
    both.push_back(&renderer);
    both.push_back(&cpu);
    SkinnedMeshRendererManager::Get()->SkinRenderers(SkinnedMeshRendererManager::kSkinWithoutCloth, both);
    ASSERT_EQ(1u, Device().skins.size());
    ASSERT_EQ(1u, Device().blends.size());
    GfxBuffer* temporary = Device().blends[0].target;
    EXPECT_NE(renderer.GetSkinnedVertexBuffer(), temporary);
    EXPECT_EQ(0x18u, temporary->GetTarget()) << "in-place writes allowed";
    EXPECT_NE(0u, temporary->GetDesc().fenceID) << "compute programs find it";
    // Ties the two steps together: the vertex buffer the skin reads is the one the blend wrote.
    // Reading the mesh's own stream here would lose the blend shape.
    EXPECT_EQ(temporary, Device().skins[0].source.buffers[0]) << "skinned from the blended copy";
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), Device().skins[0].output);
    EXPECT_EQ(0x19u, renderer.GetSkinnedVertexBuffer()->GetTarget());
    // The CPU renderer was skinned by a geometry job into its own buffer.
    const std::vector<float> skinned = SkinnedPositions(cpu);
    ASSERT_FALSE(skinned.empty());
    EXPECT_NEAR(-0.6f, skinned[0], 1e-5f);
    DestroyGameObject(other);
    DestroyGameObject(go);
}

// ---- Animator skeletons

// An animation module for tests: skeleton nodes by name hash, one pose fence, what it was asked, and a skin-matrix
// job that places bone i at x = 10 x its skeleton index (world space) or, relative to the root, that times the
// bind pose, with the root's index in y.
class SkeletonAnimation : public IAnimation
{
public:
    // Keeps each question for the tests and then translates the hashes in order. The first unknown
    // one ends it with false, so `out` may be filled in part and must not be used then.
    bool GetSkeletonBoneIndices(Object&, const uint32_t* hashes, int32_t count, uint16_t* out) override
    {
        asked.emplace_back(hashes, hashes + count);
        for (int32_t i = 0; i < count; ++i)
        {
            const auto found = nodes.find(hashes[i]);
            if (found == nodes.end())
                return false;
            out[i] = found->second;
        }
        return true;
    }
    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override
    {
        registrations.push_back({type, kind, binding});
    }
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, ScriptingObject*) override { return nullptr; }
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator**) override {}
    // The same fence for any Animator, returned by reference, so the skinning code can wait on it
    // and also store its own job there for the next user.
    JobFence& GetAnimatorJobFence(Object&) override { return poseFence; }

    // Stands in for the module's job with results that can be read off: x tells the skeleton
    // index, y the root index. It is static because it is handed over as a plain function pointer
    // and sees nothing but its data.
    static void SkinJob(AnimatorSkinningJobData* data)
    {
        for (int32_t i = 0; i < data->count; ++i)
        {
            Matrix4x4f m = Translation(10.0f * data->skeletonIndices[i], float(data->rootIndex), 0);
            // World-space matrices are used for bounds and leave the bind pose out; the others are
            // meant for vertices and include it. The strip's bind poses are identities, so both
            // forms give the same numbers in these tests.
            if (!data->worldSpace && data->sharedMeshData != nullptr)
                MultiplyMatrices4x4InPlace(m, data->sharedMeshData->m_BindPose[size_t(i)]);
            data->output[i] = m;
        }
        // Must be the last use of `data`, which is gone afterwards.
        if (data->freeWhenDone)
            AnimatorSkinningJobData::Free(data);
    }

    struct Registration
    {
        const RuntimeType* type;
        int32_t kind;
        IAnimationBinding* binding;
    };
    std::map<uint32_t, uint16_t> nodes;
    std::vector<std::vector<uint32_t>> asked;
    std::vector<Registration> registrations;
    JobFence poseFence;
};

class AnimatorSkinningTest : public SkinnedMeshTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        // The engine's own module and job are remembered before they are replaced, and TearDown
        // puts them back before the base fixture goes, so nothing is left pointing at m_Animation
        // once the fixture is destroyed.
        m_Previous = GetIAnimation();
        SetIAnimation(&m_Animation);
        m_PreviousJob = GetCalculateAnimatorSkinMatrices();
        SetCalculateAnimatorSkinMatrices(&SkeletonAnimation::SkinJob);
    }
    void TearDown() override
    {
        SetCalculateAnimatorSkinMatrices(m_PreviousJob);
        SetIAnimation(m_Previous);
        SkinnedMeshTest::TearDown();
    }
    // The engine's animation module and its job, when one is in.
    IAnimation* m_Previous = nullptr;
    AnimatorSkinMatricesJob m_PreviousJob = nullptr;
    static uint32_t Hash(const char* name) { return Crc32Compute(name, std::strlen(name)); }
    // The strip without bone transforms, its two bones named Hip and Knee.
    Mesh* NewNamedStrip()
    {
        Mesh* mesh = NewStrip();
        // The names go in the order of the bind poses, one for each; a different number of names
        // makes the matrix calculation refuse the mesh.
        mesh->GetBoneNameHashes().push_back(Hash("Hip"));
        mesh->GetBoneNameHashes().push_back(Hash("Knee"));
        return mesh;
    }
    Component& AddAnimator(GameObject& go)
    {
        // Found by name at run time, which needs just the Animator's registered type and not its
        // class declaration.
        return AddComponentOfType(go, TypeManager::Get().FindTypeByName("Animator"));
    }

    SkeletonAnimation m_Animation;
};

// The renderer has no bone transforms, so the calculation looks for an Animator. As that sits on
// the same object, the root is node 0 without a lookup and the one question asked is about the
// bones.
TEST_F(AnimatorSkinningTest, AnAnimatorOnTheRenderersObjectGivesRootZeroAndItsSkeletonTheMatrices)
{
    m_Animation.nodes = {{Hash("Hip"), 3}, {Hash("Knee"), 5}};
    Mesh* mesh = NewNamedStrip();
    GameObject& go = NewGameObject("Body");
    Component& animator = AddAnimator(go);
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(2, kMemTempJobAlloc);
    ASSERT_TRUE(renderer.CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), 2));
    EXPECT_FALSE(matrices->fence.IsEmpty()) << "a job after the Animator's pose";
    // The job's fence replaces the pose fence it depended on, so whoever uses the Animator next
    // waits for this job too.
    EXPECT_TRUE(matrices->fence == m_Animation.poseFence) << "its fence takes the Animator's place";
    // The matrices are written by the job and may be read only after this.
    CompleteFence(matrices->fence);
    EXPECT_EQ(&animator, renderer.GetBoundAnimator());
    EXPECT_EQ(0, renderer.GetRootSkeletonIndex());
    ASSERT_EQ(1u, m_Animation.asked.size()) << "no path hashed for the root";
    EXPECT_EQ((std::vector<uint32_t>{Hash("Hip"), Hash("Knee")}), m_Animation.asked[0]);
    // Bone 1 is Knee with skeleton index 5, so x is 10 * 5 = 50; bone 0 is Hip with index 3 and
    // gives 30.
    EXPECT_NEAR(50.0f, matrices->GetMatrices()[1].Get(0, 3), 1e-5f);
    EXPECT_NEAR(30.0f, matrices->GetMatrices()[0].Get(0, 3), 1e-5f);
    matrices->Release();

    // Bounds off screen take the skeleton's bones in world space.
    Matrix4x4f world[2];
    ASSERT_TRUE(SkinnedMeshRendererManager::Get()->CalculateBoneWorldMatrices(renderer, world, 2));
    EXPECT_NEAR(50.0f, world[1].Get(0, 3), 1e-5f);

    // The Animator going away ends the binding.
    DestroyObjectHighLevel(&animator);
    EXPECT_EQ(nullptr, renderer.GetBoundAnimator());
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    DestroyGameObject(go);
}

// With the Animator on a parent the root has to be looked up, and that question comes before the
// one about the bones. A hash stored in the mesh is used as it is; if it is 0, the path from the
// Animator down to the renderer, here just "Body", is hashed.
TEST_F(AnimatorSkinningTest, AnAnimatorAboveFindsTheRootByItsNameHashOrByThePathBelowIt)
{
    m_Animation.nodes = {{Hash("Hip"), 3}, {Hash("Knee"), 5}, {Hash("Body"), 1}, {Hash("Pelvis"), 2}};
    Mesh* mesh = NewNamedStrip();
    GameObject& top = NewGameObject("Rig");
    AddAnimator(top);
    GameObject& go = NewGameObject("Body");
    go.GetTransformPtr()->SetParent(top.GetTransformPtr());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    struct Case
    {
        uint32_t rootHash;
        uint32_t asked;
        int32_t root;
        bool bound;
    };
    const Case cases[] = {
        {0, Hash("Body"), 1, true},
        {Hash("Pelvis"), Hash("Pelvis"), 2, true},
        // A root the skeleton does not have ends the binding before the bones.
        {Hash("Tail"), Hash("Tail"), 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rootHash);
        mesh->SetRootBoneNameHash(c.rootHash);
        m_Animation.asked.clear();
        // Taking the mesh away and giving it back makes the renderer bind anew; the root hash has
        // changed since the last case and an existing binding would still hold the earlier root.
        renderer.SetMesh(nullptr);
        renderer.SetMesh(mesh);
        Matrix4x4f out[2];
        JobFence fence;
        EXPECT_EQ(c.bound, renderer.CalculateSkinMatrices(fence, out, 2));
        // `out` lives on the stack of this round, so a job writing to it must be finished before
        // the values are read and before the round ends.
        if (!fence.IsEmpty())
            CompleteFence(fence);
        ASSERT_FALSE(m_Animation.asked.empty());
        EXPECT_EQ(std::vector<uint32_t>{c.asked}, m_Animation.asked[0]);
        EXPECT_EQ(c.root, renderer.GetRootSkeletonIndex());
        // A failed root leaves no indices behind, so the binding is either complete with both
        // bones or empty.
        EXPECT_EQ(c.bound ? 2u : 0u, renderer.GetSkeletonIndices().size());
        if (c.bound)
        {
            EXPECT_NEAR(float(c.root), out[0].Get(1, 3), 1e-5f);
        }
    }
    DestroyGameObject(top);
}

TEST_F(AnimatorSkinningTest, TheBlendShapeBindingIsRegisteredWithTheModuleUnderKindTwenty)
{
    // The binding that start-up registered with the engine's module leaves it first, and comes back after.
    SetIAnimation(m_Previous);
    UnregisterBlendShapeAnimationBinding();
    SetIAnimation(&m_Animation);
    RegisterBlendShapeAnimationBinding();
    ASSERT_EQ(1u, m_Animation.registrations.size());
    EXPECT_EQ(TypeOf<SkinnedMeshRenderer>(), m_Animation.registrations[0].type);
    EXPECT_EQ(20, m_Animation.registrations[0].kind);
    EXPECT_EQ(GetBlendShapeAnimationBinding(), m_Animation.registrations[0].binding);
    UnregisterBlendShapeAnimationBinding();
    ASSERT_EQ(2u, m_Animation.registrations.size());
    // Unregistering arrives as a second registration of the same kind, with null for the binding.
    EXPECT_EQ(nullptr, m_Animation.registrations[1].binding);
    SetIAnimation(m_Previous);
    RegisterBlendShapeAnimationBinding();
}

// ---- Cloth

// A cloth module for tests: what each hook was told, and fixed world bounds.
class RecordingCloth : public ICloth
{
public:
    physx::PxScene* GetClothScene() override { return nullptr; }
    void SetClothGravity(const Vector3f&) override {}
    bool CheckMeshChanged(Object&, SkinnedMeshRenderer&) override
    {
        calls.push_back("mesh changed");
        return true;
    }
    void UpdateColliders(Object&) override {}
    void InitializeClothKit() override {}
    void ShutdownClothKit() override {}
    float GetInterCollisionDistance() override { return 0.0f; }
    void SetInterCollisionDistance(float) override {}
    float GetInterCollisionStiffness() override { return 0.0f; }
    void SetInterCollisionStiffness(float) override {}
    void BeginPreSkin(Object&) override { calls.push_back("begin"); }
    void PoseReady(Object&) override { calls.push_back("pose"); }
    // The module is given pointers and not copies. They lead into the renderer's cloth output, so
    // they can be read as long as that is neither resized nor freed. A null stream means that the
    // mesh has none.
    void SetSkinnedVertices(Object&, const void* p, const void* n, const void* t, int32_t s, int32_t count,
                            bool reinitialize) override
    {
        calls.push_back(reinitialize ? "vertices again" : "vertices");
        positions = static_cast<const float*>(p);
        normals = n;
        tangents = t;
        stride = s;
        vertexCount = count;
    }
    void CompletePendingWork(Object&) override { calls.push_back("complete"); }
    // A fixed box away from the origin and unlike the strip's, so bounds that came from the module
    // can be recognised.
    AABB GetWorldBounds(Object&) override { return AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)); }

    std::vector<std::string> calls;
    const float* positions = nullptr;
    const void* normals = nullptr;
    const void* tangents = nullptr;
    int32_t stride = 0;
    int32_t vertexCount = 0;
};

// With a cloth attached the skinned vertices go to a buffer in main memory, from which the module
// simulates, and come back to the graphics buffer in a separate step. The test goes through that
// cycle, then a change of mesh and the renderer's end.
TEST_F(SkinnedMeshTest, ClothRenderersSkinIntoTheirClothOutputForTheModuleAndTakeBackItsVerticesAndBounds)
{
    RecordingCloth module;
    SetICloth(&module);
    Mesh* mesh = NewStrip();
    GameObject& go = NewGameObject("Cape");
    SkinnedMeshRenderer& renderer = NewRenderer(go, *mesh);
    renderer.GetBones()[1]->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    GameObject& clothObject = NewGameObject("Cloth");
    renderer.SetCloth(&clothObject);
    renderer.BecameVisible();
    SkinnedMeshRendererManager& manager = *SkinnedMeshRendererManager::Get();

    dynamic_array<SkinnedMeshRenderer*> listed(kMemTempAlloc);
    // A visible renderer would normally be listed here. One with a cloth is left out, so that it
    // is not skinned a second time into the graphics buffer.
    manager.UpdateAllSkinnedMeshes(SkinnedMeshRendererManager::kSkinWithoutCloth, &listed);
    EXPECT_TRUE(listed.empty()) << "the cloth module's pass skins it";
    manager.PrepareClothRenderers(listed);
    ASSERT_EQ(1u, listed.size());
    manager.UpdateAllSkinnedMeshes(SkinnedMeshRendererManager::kSkinWithCloth, &listed);
    ASSERT_EQ(1u, listed.size());
    // The module hears of the start before the pose, and of the pose before the vertices; no
    // "complete" and no restart belong to a normal frame.
    EXPECT_EQ((std::vector<std::string>{"begin", "pose", "vertices"}), module.calls);
    const int stride = int(mesh->GetVertexData().GetStream(0).stride);
    EXPECT_EQ(stride, module.stride);
    EXPECT_EQ(8, module.vertexCount);
    EXPECT_EQ(nullptr, module.normals);
    // Equal addresses mean that the module works on the renderer's own output, which is how its
    // results get back without a copy.
    ASSERT_EQ(renderer.GetClothOutput().data(), reinterpret_cast<const uint8_t*>(module.positions));
    // Vertex 5 (0.6, -0.1) turned a quarter about bone 1.
    EXPECT_NEAR(0.1f, module.positions[5 * stride / 4], 1e-5f);
    EXPECT_NEAR(0.6f, module.positions[5 * stride / 4 + 1], 1e-5f);

    // The simulated vertices reach the graphics buffer here. The call also takes the module's
    // world box (1, 2, 3), converts it to the root's space, which is the same for an object at the
    // origin, and leaves the bounds clean.
    renderer.CopyClothOutputToGPU();
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    const std::vector<uint8_t> bytes = Bytes(renderer.GetSkinnedVertexBuffer());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), renderer.GetClothOutput().begin()));
    EXPECT_FALSE(renderer.IsAABBDirty());
    EXPECT_FLOAT_EQ(3.0f, renderer.GetLocalAABBField().m_Center.z) << "the cloth's world box in the root's space";

    // A new mesh is skinned for the cloth at once, which starts again from it.
    Mesh* other = NewStrip();
    // The change of mesh is announced first, so the module can drop what it built for the old one,
    // and then come fresh vertices with the request to start again; in the other order they would
    // meet the old state.
    renderer.SetMesh(other);
    ASSERT_GE(module.calls.size(), 2u);
    EXPECT_EQ("mesh changed", module.calls[module.calls.size() - 2]) << "the module hears of the new mesh first";
    EXPECT_EQ("vertices again", module.calls.back());
    // Emptied so that the first entry afterwards belongs to the renderer's destruction.
    module.calls.clear();
    DestroyGameObject(go);
    ASSERT_FALSE(module.calls.empty());
    EXPECT_EQ("complete", module.calls.front()) << "its pending work finishes before the renderer goes";
    // The module is a local of this test, so the global pointer is cleared before it goes out of
    // scope. This comes after the renderer's destruction, which still has to reach it.
    SetICloth(nullptr);
    DestroyGameObject(clothObject);
}
} // namespace
