// Skinned renderers drawn on Mesa through their render nodes: a strip whose second bone turns by 90 degrees
// draws as an L, and a quad with a blend shape at half weight draws half its delta taller; both skinned on
// the CPU by geometry jobs writing the renderer's vertex buffer, and again by the built-in compute kernels on
// OpenGL ES 3.2 with the device's skinning capabilities faked on, frame for frame the same; and the compute
// kernels' output read back word for word as the CPU's, for every weight class and stream layout.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include <cmath>

namespace
{
// The colour expected wherever no mesh was drawn.
const shaderdraw::Pixel kSkinnedBackground = {0, 0, 255, 255};
// The same colour as the meshes' vertices. The materials are white, so it should arrive unchanged
// and pixels can be compared exactly.
const shaderdraw::Pixel kShape = {255, 128, 64, 255};

// Tests build a renderer, draw it through its render node and read back a 64 by 64 frame. Clip
// space from -1 to 1 covers those 64 pixels, so a coordinate c lies at (c + 1) * 32, and pixel (x,
// y) is at index y * 64 + x. The expected counts follow from which pixel centres the shape covers.
class SkinnedMeshPixelTest : public MeshDrawGLESTest
{
protected:
    // Geometry jobs do the CPU skinning, so a job queue has to exist for the length of each test.
    skinnedtest::ScopedJobQueue m_Queue;

    std::vector<Pixel> Draw(SkinnedMeshRenderer& renderer, Material& material)
    {
        DrawThroughNode(renderer, material);
        return CaptureAll();
    }
    Mesh* NewMesh() { return Track(CreateObjectFromCode<Mesh>()); }
    void DestroyWithMaterials(GameObject& go, Material* keep)
    {
        // The object goes first, so its renderer is gone before the materials it may refer to are
        // deleted.
        DestroyGameObject(go);
        skinnedtest::DeleteMaterialsBut(keep);
    }
    // The two-bone strip on a renderer of "Arm", bone 1 under bone 0, drawn in white.
    struct Arm
    {
        GameObject* go;
        // Bone 1's object, which the tests turn to bend the strip.
        GameObject* bend;
        SkinnedMeshRenderer* renderer;
        Material* material;
    };
    Arm NewTwoBoneArm()
    {
        Mesh* mesh = NewMesh();
        skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
        GameObject& go = NewGameObject("Arm");
        GameObject& b0 = NewGameObject("Bone0");
        GameObject& b1 = NewGameObject("Bone1");
        b0.GetTransformPtr()->SetParent(go.GetTransformPtr());
        // Bone 1 hangs below bone 0, so turning it moves the right half and leaves the left half
        // in place.
        b1.GetTransformPtr()->SetParent(b0.GetTransformPtr());
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(mesh);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        // The order of this list matters: the mesh's bone indices refer to positions in it.
        bones.push_back(PPtr<Transform>(b0.GetTransformPtr()));
        bones.push_back(PPtr<Transform>(b1.GetTransformPtr()));
        renderer.SetBones(bones);
        Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
        renderer.SetMaterial(material->GetInstanceID(), 0);
        return {&go, &b1, &renderer, material};
    }
};

TEST_F(SkinnedMeshPixelTest, ATwoBoneStripBentByNinetyDegreesDrawsAnL)
{
    const Arm arm = NewTwoBoneArm();
    GameObject& go = *arm.go;
    GameObject& b1 = *arm.bend;
    SkinnedMeshRenderer& renderer = *arm.renderer;
    Material* material = arm.material;

    // Straight: x -0.6 to 0.6, y -0.1 to 0.1: columns 13 to 50, rows 29 to 34.
    std::vector<Pixel> frame = Draw(renderer, *material);
    // The frame size is asserted before single pixels are indexed, so a failed capture ends the
    // test instead of reading outside the vector.
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(38 * 6, CountPixels(frame, kShape));
    // Column 45 of row 31 lies on the right half and column 31 of row 45 lies above the strip. The
    // bend has to swap these two.
    EXPECT_EQ(kShape, frame[31 * 64 + 45]);
    EXPECT_EQ(kSkinnedBackground, frame[45 * 64 + 31]);

    // Bone 1 turned a quarter about z: the right half stands up (x -0.1 to 0.1, y 0 to 0.6).
    b1.GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // The pose has changed since the last skin, so the renderer is made visible again before the
    // next draw.
    renderer.BecameVisible();
    frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    // The left half covers columns 13 to 31 in 6 rows, and the upright part covers 6 columns in
    // rows 32 to 50. They share 3 by 3 pixels at the corner, counted once: 114 + 114 - 9 = 219.
    EXPECT_EQ(19 * 6 + 6 * 19 - 9, CountPixels(frame, kShape));
    EXPECT_EQ(kSkinnedBackground, frame[31 * 64 + 45]);
    EXPECT_EQ(kShape, frame[45 * 64 + 31]);
    // The far left end must stay where it was.
    EXPECT_EQ(kShape, frame[31 * 64 + 14]);
    DestroyWithMaterials(go, material);
}

TEST_F(SkinnedMeshPixelTest, AQuadWithABlendShapeAtHalfWeightGrowsByHalfItsDelta)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    mesh->SetVertices(positions, 4);
    const ColorRGBA32 colors[4] = {{255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}};
    mesh->SetColors32(colors, 4);
    // Two triangles that meet along the diagonal from vertex 1 to vertex 2.
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    // The shape has one frame, reached in full at weight 100.
    const float full[1] = {100};
    const uint32_t top[2] = {2, 3};
    // Only the two top vertices move, by 0.5 upwards at full weight.
    skinnedtest::AddChannel(*mesh, "Tall", full, 1, top, 2, Vector3f(0, 0.5f, 0));
    GameObject& go = NewGameObject("Shaped");
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    // No bones are set, so the blend shape alone gives this renderer a reason to skin.
    renderer.SetMesh(mesh);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);

    // At rest: columns 16 to 47, rows 16 to 47.
    std::vector<Pixel> frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    // An edge at 0.5 lies at pixel (0.5 + 1) * 32 = 48, so 47 is the last row and column covered.
    EXPECT_EQ(32 * 32, CountPixels(frame, kShape));
    EXPECT_EQ(kSkinnedBackground, frame[50 * 64 + 32]);

    // Weight 50 of 100: the top edge rises by 0.25 to y 0.75, rows 16 to 55.
    renderer.SetBlendShapeWeight(0, 50.0f);
    // As with a changed pose, the new weight needs a fresh skin before the draw.
    renderer.BecameVisible();
    frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(32 * 40, CountPixels(frame, kShape));
    // Rows 55 and 56 lie on either side of the new top edge, so together they fix its height to
    // the pixel.
    EXPECT_EQ(kShape, frame[55 * 64 + 32]);
    EXPECT_EQ(kSkinnedBackground, frame[56 * 64 + 32]);
    DestroyWithMaterials(go, material);
}

// Every glDispatchCompute's group count along x.
std::vector<uint32_t> s_DispatchedGroups;
// Has to be set before the function below is installed, because that one calls it without a check.
PFNGLDISPATCHCOMPUTEPROC s_RealDispatchCompute = nullptr;
// Stands in for the GL entry point, records the group count and still runs the real dispatch. It
// is a plain function with GL's calling convention because the function table holds bare pointers,
// which is also why its state is global.
void GL_APIENTRY RecordDispatchCompute(GLuint x, GLuint y, GLuint z)
{
    s_DispatchedGroups.push_back(x);
    s_RealDispatchCompute(x, y, z);
}

// The built-in compute shaders installed as the built-in resources the device looks them up as.
class ComputeSkinningPixelTest : public SkinnedMeshPixelTest
{
protected:
    // Any interface beyond 2 to 5 asks for the highest OpenGL ES level, which has compute.
    int32_t Interface() const override { return 6; }
    void SetUp() override
    {
        // The base set-up comes first because the capabilities read next are those of its device.
        SkinnedMeshPixelTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        // Set before the resources are installed, so that TearDown unloads them even when a later
        // assertion ends the set-up early. When compute is absent it stays false and nothing is
        // unloaded.
        m_Installed = true;
        InitBuiltinResources();
        for (const char* name : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
        {
            // The store already has an ID for each name. Building the shader under that ID is what
            // lets the device find it as a built-in resource.
            const InstanceID id = GetBuiltinResourceStore().GetResourceInstanceID(TypeOf<ComputeShader>(), name);
            ASSERT_NE(kInstanceIDNone, id) << name;
            std::string error;
            ComputeShader* shader = BuildComputeShaderFromFile(
                std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + name, name, error, id);
            ASSERT_NE(nullptr, shader) << error;
            // Wakes the shader as a loaded asset would be; its kernels are counted after that.
            shader->AwakeFromLoad(kDidLoadFromDisk);
            ASSERT_GT(shader->GetKernelCount(), 0) << name;
        }
    }
    void TearDown() override
    {
        // The shaders' programs go while the device is there.
        if (m_Installed)
            GetBuiltinResourceStore().UnloadAll();
        SkinnedMeshPixelTest::TearDown();
    }
    // The frame drawn after the CPU skin, then after the compute skin, of the same renderer. The capability bits
    // hold throughout, as a device's do (meshes make their buffers readable by compute from them); the player
    // setting picks the path.
    void ExpectComputeDrawsTheCPUFrame(SkinnedMeshRenderer& renderer, Material& material, size_t expectedPixels)
    {
        // The CPU path runs first: its frame is checked against a known pixel count and then
        // serves as the reference.
        GetPlayerSettingsPtr()->gpuSkinning = false;
        renderer.BecameVisible();
        const std::vector<Pixel> cpu = Draw(renderer, material);
        ASSERT_EQ(size_t(64 * 64), cpu.size());
        // Without this count, two empty frames would compare as equal and the test would pass
        // having drawn nothing.
        EXPECT_EQ(expectedPixels, size_t(CountPixels(cpu, kShape)));
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        // This target bit is missing on the CPU path's buffer and set on the compute path's, so it
        // shows which path made the buffer.
        EXPECT_EQ(0u, renderer.GetSkinnedVertexBuffer()->GetTarget() & 0x10u) << "written by a geometry job";

        GetPlayerSettingsPtr()->gpuSkinning = true;
        // Asserted, because a renderer that fell back to the CPU would only have its frame
        // compared with itself.
        ASSERT_TRUE(renderer.ShouldSkinOnGPU());
        renderer.BecameVisible();
        const std::vector<Pixel> compute = Draw(renderer, material);
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        EXPECT_EQ(0x10u, renderer.GetSkinnedVertexBuffer()->GetTarget() & 0x10u) << "written by compute";
        // The whole frame has to match pixel for pixel, not just the number of shape pixels.
        EXPECT_TRUE(compute == cpu) << CountPixels(compute, kShape) << " shape pixels by compute";
        // Also makes sure that the compute path has left no GL error behind.
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
    }

    // These constants belong to two separate masks of ScopedGPUSkinning: kInPlace goes into the
    // second argument, the other four into the first. Combining kInPlace with the others would set
    // a bit of the wrong mask.
    static constexpr uint8_t kGPUSkinning = 1u << 0;
    static constexpr uint8_t kComputeFixed = 1u << 5;
    static constexpr uint8_t kComputeVariable = 1u << 6;
    static constexpr uint8_t kBlendShapes = 1u << 7;
    static constexpr uint8_t kInPlace = 1u << 1;
    bool m_Installed = false;
};

TEST_F(ComputeSkinningPixelTest, TheBentStripAndTheShapedQuadReadBackTheSameByComputeAsOnTheCPU)
{
    // Created before the first mesh, because meshes choose from these bits whether compute may
    // read their buffers.
    skinnedtest::ScopedGPUSkinning gpu(kGPUSkinning | kComputeFixed | kBlendShapes, kInPlace);
    const Arm arm = NewTwoBoneArm();
    GameObject& go = *arm.go;
    GameObject& b1 = *arm.bend;
    SkinnedMeshRenderer& renderer = *arm.renderer;
    Material* material = arm.material;
    b1.GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // The same bend as in the CPU test, and so the same 219 pixels.
    ExpectComputeDrawsTheCPUFrame(renderer, *material, 19 * 6 + 6 * 19 - 9);

    Mesh* quad = NewMesh();
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    quad->SetVertices(positions, 4);
    const ColorRGBA32 colors[4] = {{255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}};
    quad->SetColors32(colors, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    const float full[1] = {100};
    const uint32_t top[2] = {2, 3};
    skinnedtest::AddChannel(*quad, "Tall", full, 1, top, 2, Vector3f(0, 0.5f, 0));
    GameObject& shaped = NewGameObject("Shaped");
    SkinnedMeshRenderer& blended = AddComponent<SkinnedMeshRenderer>(shaped);
    blended.SetMesh(quad);
    // Shares the arm's material, so the material must outlive this object and is dealt with last,
    // together with the arm.
    blended.SetMaterial(material->GetInstanceID(), 0);
    blended.SetBlendShapeWeight(0, 50.0f);
    // Half weight raises the top edge from row 47 to row 55, which makes 40 rows of 32 pixels.
    ExpectComputeDrawsTheCPUFrame(blended, *material, 32 * 40);
    DestroyGameObject(shaped);
    DestroyWithMaterials(go, material);
}

TEST_F(SkinnedMeshPixelTest, DeviceSkinningWithoutComputeFindsNoPoseBufferOnOpenGLES)
{
    Mesh* mesh = NewMesh();
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
    GameObject& go = NewGameObject("Arm");
    GameObject& bone = NewGameObject("Bone");
    bone.GetTransformPtr()->SetParent(go.GetTransformPtr());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(bone.GetTransformPtr()));
    // The strip's weights refer to two bones, so the single bone fills both places in the list.
    bones.push_back(PPtr<Transform>(bone.GetTransformPtr()));
    renderer.SetBones(bones);
    LogCapture log;
    // Only the general skinning bit is set and none of the compute bits, so the renderer takes the
    // device path without a compute kernel to use.
    skinnedtest::ScopedGPUSkinning gpu(1u << 0, 0);
    ASSERT_TRUE(renderer.ShouldSkinOnGPU());
    // Skinning reports success even though the pose buffer could not be made, because the output
    // buffer exists.
    EXPECT_TRUE(renderer.SkinMeshImmediate()) << "the output buffer is there, unskinned";
    EXPECT_EQ(1, log.Count("Failed to create GPU skin pose buffer!"));
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_EQ(3u, renderer.GetSkinnedVertexBuffer()->GetDesc().usage);
    DestroyGameObject(go);
}

TEST_F(ComputeSkinningPixelTest, EveryWeightClassAndStreamSkinsByComputeAsOnTheCPU)
{
    skinnedtest::ScopedGPUSkinning gpu(kGPUSkinning | kComputeFixed | kComputeVariable, kInPlace);
    struct Case
    {
        bool normals;
        bool tangents;
        // 0 with variable weights: no limit.
        int quality;
    };
    std::vector<Case> cases;
    // The two low bits of channels switch normals and tangents on. Four combinations times four
    // qualities make 16 cases.
    for (int channels = 0; channels < 4; ++channels)
        for (int quality : {1, 2, 4, 0})
            cases.push_back(Case{(channels & 1) != 0, (channels & 2) != 0, quality});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "normals " << c.normals << " tangents " << c.tangents << " quality "
                                        << c.quality);
        Mesh* mesh = NewMesh();
        Vector3f positions[8];
        Vector3f normals[8];
        Vector4f tangents[8];
        BoneWeights4 weights[8];
        for (int v = 0; v < 8; ++v)
        {
            positions[v] = Vector3f(0.1f * float(v) - 0.4f, 0.05f * float(v % 3), 0.2f);
            normals[v] = Vector3f(0.0f, 0.6f, 0.8f);
            // The sign in w alternates between vertices, so a path that loses or fixes the
            // tangent's handedness is noticed.
            tangents[v] = Vector4f(0.8f, 0.0f, -0.6f, v % 2 == 0 ? 1.0f : -1.0f);
            // The bones rotate from vertex to vertex and the weights fall from 0.4 to 0.1, so
            // limiting the influences to one or two changes the result.
            weights[v] = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {v % 3, (v + 1) % 3, (v + 2) % 3, 0}};
        }
        mesh->SetVertices(positions, 8);
        if (c.normals)
            mesh->SetNormals(normals, 8);
        if (c.tangents)
            mesh->SetTangents(tangents, 8);
        mesh->SetBoneWeights(weights, 8);
        if (c.quality == 0)
        {
            // One, two and three influences, and a vertex without any.
            std::vector<uint32_t> words(9);
            for (int v = 0; v < 8; ++v)
            {
                // The first nine words are offsets counted from the start of the array, and
                // influences follow. Vertex 0 starts at word 9 with one influence, vertex 1 at 10
                // with two, vertex 2 at 12 with three. The offset is noted before its influences
                // are added.
                words[size_t(v)] = uint32_t(words.size());
                // Each word holds the weight in its upper 16 bits and the bone in its lower 16.
                // The weights run 0x5555, 0xAAAA, 0xFFFF, so the third still fits. They do not sum
                // to one, which is no matter as both paths read the same words.
                for (int k = 0; k < (v == 7 ? 0 : 1 + v % 3); ++k)
                    words.push_back((uint32_t(0x5555u * uint32_t(k + 1)) << 16) | uint32_t((v + k) % 3));
            }
            // A closing offset marks the end of the last vertex. Vertex 7 has no influences, so
            // words 7 and 8 are both 22.
            words[8] = uint32_t(words.size());
            mesh->SetVariableBoneCountWeights(words.data(), words.size());
        }
        Matrix4x4f poses[3];
        for (int b = 0; b < 3; ++b)
            poses[b].SetTranslate(Vector3f(-0.1f * float(b), 0, 0));
        mesh->SetBindPoses(poses, 3);
        // The triangle uses three vertices, but all eight are skinned and compared.
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        GameObject& go = NewGameObject("Limb");
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (int b = 0; b < 3; ++b)
        {
            GameObject& bone = NewGameObject("Bone");
            bone.GetTransformPtr()->SetParent(go.GetTransformPtr());
            bone.GetTransformPtr()->SetLocalPosition(Vector3f(0.1f * float(b), 0.2f, 0));
            // The sine and cosine take half the angle, so the bones turn by 0.6, 1.2 and 1.8
            // radians about z.
            bone.GetTransformPtr()->SetLocalRotation(
                Quaternionf(0, 0, std::sin(0.3f * float(b + 1)), std::cos(0.3f * float(b + 1))));
            bones.push_back(PPtr<Transform>(bone.GetTransformPtr()));
        }
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(mesh);
        renderer.SetBones(bones);
        renderer.SetQuality(c.quality);
        // Quality 0 comes out as 255, meaning no limit, while the others are returned unchanged.
        ASSERT_EQ(c.quality == 0 ? 255 : c.quality, renderer.GetBonesPerVertex(true));

        SkinMeshJob* job = renderer.PrepareSkinMeshJob(false);
        ASSERT_NE(nullptr, job);
        // The stride depends on which of normals and tangents the case has, so the size is taken
        // from the job.
        const size_t bytes = size_t(job->stride) * 8;
        // Filled with -9, while the compute copy starts at -7. A word that neither path writes
        // then differs and fails.
        std::vector<float> cpu(bytes / 4, -9.0f);
        // Sends the result into the test's own memory, and the job is then run directly on this
        // thread.
        job->destination = reinterpret_cast<uint8_t*>(cpu.data());
        DeformSkinnedMesh(*job);
        SkinMeshJob::Release(job);

        MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(3, kMemTempJobAlloc);
        ASSERT_TRUE(renderer.CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), 3));
        renderer.SkinOnGPU(matrices);
        GfxBuffer* output = renderer.GetSkinnedVertexBuffer();
        ASSERT_NE(nullptr, output);
        // Equal sizes are needed before the two results can be compared word by word.
        ASSERT_EQ(bytes, output->GetSize());
        std::vector<float> compute(bytes / 4, -7.0f);
        m_Device->GetComputeBufferData(output, compute.data(), bytes, 0);
        // Each word is a float. A small tolerance is allowed, since the CPU and the kernels may
        // round differently.
        for (size_t i = 0; i < cpu.size(); ++i)
            EXPECT_NEAR(cpu[i], compute[i], 1e-4f) << "word " << i;
        DestroyGameObject(go);
    }
}

TEST_F(ComputeSkinningPixelTest, TheDeviceDispatchesOneGroupPerSixtyFourVerticesOnlyForPositionNormalAndTangent)
{
    auto buffer = [&](uint32_t size, uint32_t target, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
        GfxBuffer* made = m_Device->CreateBuffer(desc);
        // The buffers get no contents, because this test looks only at how many groups are
        // dispatched.
        m_Device->InitializeBuffer(made, nullptr, 0);
        return made;
    };
    GpuSkinSource source;
    source.buffers[0] = buffer(1000 * 12, 0x11, 12);
    source.strides[0] = 12;
    // Each vertex's skin data is four float weights and four bone indices, 32 bytes.
    source.buffers[1] = buffer(1000 * 32, 0x11, 32);
    source.strides[1] = 32;
    source.bufferCount = 2;
    // Room for a single 4 by 4 matrix of floats.
    GfxBuffer* pose = buffer(64, 0x10, 64);
    GfxBuffer* output = buffer(1000 * 12, 0x11, 12);
    s_DispatchedGroups.clear();
    // The real function is saved before the recorder takes its place; the other way round the
    // recorder would call itself.
    s_RealDispatchCompute = m_Device->GetApi().gl.glDispatchCompute;
    m_Device->GetApi().gl.glDispatchCompute = &RecordDispatchCompute;
    struct Case
    {
        uint32_t flags;
        std::vector<uint32_t> groups;
    };
    // Flag 1 is position alone: 1000 / 64 = 15.6, rounded up to 16 groups. Flags 9 hold a bit
    // beyond position, normal and tangent, and flags 6 lack the position, so neither may dispatch.
    for (const Case& c : {Case{1, {16}}, Case{9, {}}, Case{6, {}}, Case{3, {}}})
    {
        SCOPED_TRACE(c.flags);
        s_DispatchedGroups.clear();
        // Flags 3 (with normals) step 24 bytes: these 12-byte buffers are refused.
        m_Device->SkinOnGPU(source, pose, output, 1000, 4, c.flags);
        // An empty list means that no dispatch was made at all, not one with zero groups.
        EXPECT_EQ(c.groups, s_DispatchedGroups);
    }
    // Put back while the device is still in use, so that later dispatches no longer pass through
    // the recorder.
    m_Device->GetApi().gl.glDispatchCompute = s_RealDispatchCompute;
    // The test created these four buffers itself and no renderer owns them, so it has to delete
    // them.
    for (GfxBuffer* made : {source.buffers[0], source.buffers[1], pose, output})
        DeleteSkinningBuffer(made);
}
} // namespace
