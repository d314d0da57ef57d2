// The visual effects in the frame on Mesa: every camera the camera loop renders replays the frame's render list
// before its culling, and a draw whose arguments the indirect-arguments kernel wrote colours exactly its quads.
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/DrawUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace vfxcameragles
{
using namespace vfxtest;

const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

std::vector<std::string> s_Events;
void RecordProcessedCamera(void*, const void*)
{
    s_Events.push_back("processed " + std::string(GetVFXManager()->GetCurrentCamera()->GetName()));
}
void RecordCulling(const CullingOutput&, const SceneRange*)
{
    s_Events.push_back("culled");
}

class VFXCameraGLESTest : public RenderLoopGLESTest
{
protected:
    // The highest OpenGL ES level, which has compute.
    int32_t Interface() const override { return 6; }
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        std::string error;
        ASSERT_TRUE(m_Shaders.Build(error)) << error;
        StoredVFXManager stored = m_Shaders.Settings();
        m_Manager = &MakeManager(stored);
    }
    void TearDown() override
    {
        // The manager's buffers and the kernels' programs go while the device is there.
        if (m_Manager != nullptr)
            DestroyManager(*m_Manager);
        m_Shaders.Destroy();
        RenderLoopGLESTest::TearDown();
    }

    PlayerKernelShaders m_Shaders;
    VFXManager* m_Manager = nullptr;
};

TEST_F(VFXCameraGLESTest, EveryRenderedCameraReplaysTheRenderListBeforeItsCulling)
{
    VisualEffectAsset* asset = CreateObjectFromCode<VisualEffectAsset>();
    m_Objects.push_back(asset);
    GameObject& go = NewGameObject("Effect");
    m_GameObjects.push_back(&go);
    AddComponent<VisualEffect>(go).RebuildFromAsset(asset);
    Camera& first = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    first.GetGameObject().SetName("First");
    first.SetDepth(0);
    Camera& second = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    second.GetGameObject().SetName("Second");
    second.SetDepth(1);

    m_Manager->Update();
    ASSERT_EQ(1u, m_Manager->GetFrameCounter());
    PushCommand(m_Manager->GetFrameBatch().GetRenderList(), 0, &RecordProcessedCamera, nullptr);
    s_Events.clear();
    GetModuleCallbackRecord().afterCulling.Register(&RecordCulling);
    GetRendererScene().ApplyPendingChanges();
    GetRenderManager().RenderCameras(0);
    GetModuleCallbackRecord().afterCulling.Unregister(&RecordCulling);
    EXPECT_EQ((std::vector<std::string>{"processed First", "culled", "processed Second", "culled"}), s_Events);
    EXPECT_EQ(nullptr, m_Manager->GetCurrentCamera());
}

// Entries of 37 quads and of none: the first draw colours 37 cells of 64 pixels, the second nothing.
TEST_F(VFXCameraGLESTest, AQuadDrawFromGPUWrittenArgumentsColoursExactlyItsQuads)
{
    ASSERT_TRUE(m_Manager->ResolveKernels());
    m_Manager->CreateGPUResources();
    VFXFrameBatch& batch = m_Manager->GetFrameBatch();
    VFXIndirectArgsBuffer& arguments = batch.GetIndirectArgs();
    const uint32_t quads = arguments.Allocate(), none = arguments.Allocate();
    const uint32_t record[4] = {2, 0, 0, 0};
    std::memcpy(arguments.GetEntry(quads), record, sizeof(record));
    std::memcpy(arguments.GetEntry(none), record, sizeof(record));
    std::vector<uint32_t> counts(arguments.GetCapacity() * 4, 0);
    counts[quads] = 37;
    arguments.GetRawBuffer()->SetData(counts.data(), counts.size() * 4, 0);
    batch.ProcessUpdateList();

    Shader* shader = TestShader("shader Test/VFX Quad Grid\n"
                                "common ../../../content/player/shaders/ZorvaCommon.glsl\n"
                                "property _Color color 1 1 1 1\n"
                                "subshader\npass\nzwrite 0\nztest 8\ncull 0\n"
                                "variant VFXQuadGrid.glsl\n",
                                "Modules/VFX/Tests");
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), material);
    material->SetColor(GetPropertyID("_Color"), ColorRGBAf(1, 0, 0, 1));
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_GE(ApplyPassWithIdentityView(*material), 0);
    GfxBuffer* indices = m_Manager->GetQuadIndexBuffer();
    ASSERT_NE(nullptr, indices);
    for (const uint32_t entry : {quads, none})
        DrawUtil::DrawProceduralIndexedIndirect(kDrawTopologyTriangles, indices,
                                                arguments.GetIndirectArgsBuffer()->GetBuffer(), entry * 20);
    const std::vector<Pixel> pixels = CaptureAll();
    EXPECT_EQ(37 * 64, CountPixels(pixels, kRed));
    EXPECT_EQ(64 * 64 - 37 * 64, CountPixels(pixels, kBlue));
    // Quad 36 is cell (4, 4), quad 37 would be (5, 4).
    EXPECT_EQ(kRed, At(pixels, 4 * 8 + 3, 4 * 8 + 3));
    EXPECT_EQ(kBlue, At(pixels, 5 * 8 + 3, 4 * 8 + 3));
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}
} // namespace vfxcameragles
} // namespace
