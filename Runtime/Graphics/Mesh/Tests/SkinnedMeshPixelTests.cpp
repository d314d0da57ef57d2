// Skinned renderers drawn on Mesa through their render nodes: a strip whose second bone turns by 90 degrees
// draws as an L, and a quad with a blend shape at half weight draws half its delta taller; both skinned on
// the CPU by geometry jobs writing the renderer's vertex buffer, and again by the built-in compute kernels on
// OpenGL ES 3.2 with the device's skinning capabilities faked on, frame for frame the same.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/ComputeShaderAssetWriter.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>

namespace
{
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kShape = {255, 128, 64, 255};

class SkinnedMeshPixelTest : public MeshDrawGLESTest
{
protected:
    skinnedtest::ScopedJobQueue m_Queue;

    std::vector<Pixel> Draw(SkinnedMeshRenderer& renderer, Material& material)
    {
        DrawThroughNode(renderer, material);
        return CaptureAll();
    }
    Mesh* NewMesh() { return Track(CreateObjectFromCode<Mesh>()); }
    void DestroyWithMaterials(GameObject& go, Material* keep)
    {
        DestroyGameObject(go);
        skinnedtest::DeleteMaterialsBut(keep);
    }
};

TEST_F(SkinnedMeshPixelTest, ATwoBoneStripBentByNinetyDegreesDrawsAnL)
{
    Mesh* mesh = NewMesh();
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
    GameObject& go = NewGameObject("Arm");
    GameObject& b0 = NewGameObject("Bone0");
    GameObject& b1 = NewGameObject("Bone1");
    b0.GetTransformPtr()->SetParent(go.GetTransformPtr());
    b1.GetTransformPtr()->SetParent(b0.GetTransformPtr());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(b0.GetTransformPtr()));
    bones.push_back(PPtr<Transform>(b1.GetTransformPtr()));
    renderer.SetBones(bones);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);

    // Straight: x -0.6 to 0.6, y -0.1 to 0.1: columns 13 to 50, rows 29 to 34.
    std::vector<Pixel> frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(38 * 6, CountPixels(frame, kShape));
    EXPECT_EQ(kShape, frame[31 * 64 + 45]);
    EXPECT_EQ(kBackground, frame[45 * 64 + 31]);

    // Bone 1 turned a quarter about z: the right half stands up (x -0.1 to 0.1, y 0 to 0.6).
    b1.GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    renderer.BecameVisible();
    frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(19 * 6 + 6 * 19 - 9, CountPixels(frame, kShape));
    EXPECT_EQ(kBackground, frame[31 * 64 + 45]);
    EXPECT_EQ(kShape, frame[45 * 64 + 31]);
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
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    const float full[1] = {100};
    const uint32_t top[2] = {2, 3};
    skinnedtest::AddChannel(*mesh, "Tall", full, 1, top, 2, Vector3f(0, 0.5f, 0));
    GameObject& go = NewGameObject("Shaped");
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);

    // At rest: columns 16 to 47, rows 16 to 47.
    std::vector<Pixel> frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(32 * 32, CountPixels(frame, kShape));
    EXPECT_EQ(kBackground, frame[50 * 64 + 32]);

    // Weight 50 of 100: the top edge rises by 0.25 to y 0.75, rows 16 to 55.
    renderer.SetBlendShapeWeight(0, 50.0f);
    renderer.BecameVisible();
    frame = Draw(renderer, *material);
    ASSERT_EQ(size_t(64 * 64), frame.size());
    EXPECT_EQ(32 * 40, CountPixels(frame, kShape));
    EXPECT_EQ(kShape, frame[55 * 64 + 32]);
    EXPECT_EQ(kBackground, frame[56 * 64 + 32]);
    DestroyWithMaterials(go, material);
}

// The built-in compute shaders installed as the built-in resources the device looks them up as.
class ComputeSkinningPixelTest : public SkinnedMeshPixelTest
{
protected:
    // Any interface beyond 2 to 5 asks for the highest OpenGL ES level, which has compute.
    int32_t Interface() const override { return 6; }
    void SetUp() override
    {
        SkinnedMeshPixelTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        m_Installed = true;
        InitBuiltinResources();
        for (const char* name : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
        {
            const InstanceID id = GetBuiltinResourceStore().GetResourceInstanceID(TypeOf<ComputeShader>(), name);
            ASSERT_NE(kInstanceIDNone, id) << name;
            std::string error;
            ComputeShader* shader = BuildComputeShaderFromFile(
                std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + name, name, error, id);
            ASSERT_NE(nullptr, shader) << error;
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
        GetPlayerSettingsPtr()->gpuSkinning = false;
        renderer.BecameVisible();
        const std::vector<Pixel> cpu = Draw(renderer, material);
        ASSERT_EQ(size_t(64 * 64), cpu.size());
        EXPECT_EQ(expectedPixels, size_t(CountPixels(cpu, kShape)));
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        EXPECT_EQ(0u, renderer.GetSkinnedVertexBuffer()->GetTarget() & 0x10u) << "written by a geometry job";

        GetPlayerSettingsPtr()->gpuSkinning = true;
        ASSERT_TRUE(renderer.ShouldSkinOnGPU());
        renderer.BecameVisible();
        const std::vector<Pixel> compute = Draw(renderer, material);
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
        EXPECT_EQ(0x10u, renderer.GetSkinnedVertexBuffer()->GetTarget() & 0x10u) << "written by compute";
        EXPECT_TRUE(compute == cpu) << CountPixels(compute, kShape) << " shape pixels by compute";
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
    }

    static constexpr uint8_t kGPUSkinning = 1u << 0;
    static constexpr uint8_t kComputeFixed = 1u << 5;
    static constexpr uint8_t kBlendShapes = 1u << 7;
    static constexpr uint8_t kInPlace = 1u << 1;
    bool m_Installed = false;
};

TEST_F(ComputeSkinningPixelTest, TheBentStripAndTheShapedQuadReadBackTheSameByComputeAsOnTheCPU)
{
    skinnedtest::ScopedGPUSkinning gpu(kGPUSkinning | kComputeFixed | kBlendShapes, kInPlace);
    Mesh* mesh = NewMesh();
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
    GameObject& go = NewGameObject("Arm");
    GameObject& b0 = NewGameObject("Bone0");
    GameObject& b1 = NewGameObject("Bone1");
    b0.GetTransformPtr()->SetParent(go.GetTransformPtr());
    b1.GetTransformPtr()->SetParent(b0.GetTransformPtr());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
    renderer.SetMesh(mesh);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(b0.GetTransformPtr()));
    bones.push_back(PPtr<Transform>(b1.GetTransformPtr()));
    renderer.SetBones(bones);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);
    b1.GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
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
    blended.SetMaterial(material->GetInstanceID(), 0);
    blended.SetBlendShapeWeight(0, 50.0f);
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
    bones.push_back(PPtr<Transform>(bone.GetTransformPtr()));
    renderer.SetBones(bones);
    LogCapture log;
    skinnedtest::ScopedGPUSkinning gpu(1u << 0, 0);
    ASSERT_TRUE(renderer.ShouldSkinOnGPU());
    EXPECT_TRUE(renderer.SkinMeshImmediate()) << "the output buffer is there, unskinned";
    EXPECT_EQ(1, log.Count("Failed to create GPU skin pose buffer!"));
    ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer());
    EXPECT_EQ(3u, renderer.GetSkinnedVertexBuffer()->GetDesc().usage);
    DestroyGameObject(go);
}
} // namespace
