// The scriptable render pipeline's entry: active only with a loaded asset that has a script object; the camera
// loop and standalone renders hand their cameras to the pipeline call instead of the built-in loops; a camera
// rendered from inside that call is refused once per process; default materials outside the kinds are none.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"

#include <string>
#include <vector>

namespace
{
struct PipelineCalls
{
    std::vector<std::vector<std::string>> cameras;
    ScriptingObjectPtr asset = nullptr;
    Camera* renderInside = nullptr;
};
PipelineCalls s_Calls;

void RecordPipeline(ScriptingObjectPtr asset, const dynamic_array<Camera*>& cameras, ScriptableRenderContext&)
{
    s_Calls.asset = asset;
    std::vector<std::string> names;
    for (Camera* camera : cameras)
        names.push_back(camera->GetGameObject().GetName());
    s_Calls.cameras.push_back(names);
    // What a script's Camera.Render does from here: the camera alone into the pipeline.
    if (Camera* inside = s_Calls.renderInside)
    {
        s_Calls.renderInside = nullptr;
        dynamic_array<Camera*> one(kMemTempAlloc);
        one.push_back(inside);
        ScriptableRenderContext nested;
        ScriptableRenderContext::RenderCameras(nested, one);
    }
}

class ScriptableRenderPipelineTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        s_Calls = PipelineCalls();
        m_Settings = CreateObjectFromCode<GraphicsSettings>();
        SetManagerInSlot(ManagerContext::kGraphicsSettings, m_Settings);
        ScriptableRenderContext::SetPipelineInvoker(&RecordPipeline);
    }
    void TearDown() override
    {
        ScriptableRenderContext::SetPipelineInvoker(nullptr);
        SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        ScriptComponentTest::TearDown();
    }
    ::MonoBehaviour* InstallPipeline()
    {
        ::MonoBehaviour* asset = AddScript("Pipeline", Class("Other"));
        m_Settings->SetCustomRenderPipeline(asset->GetInstanceID());
        return asset;
    }
    Camera& MakeCamera(const char* name, float depth)
    {
        GameObject& go = MakeGameObject(name);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetDepth(depth);
        camera.SetEnabled(false);
        camera.SetEnabled(true);
        return camera;
    }

    GraphicsSettings* m_Settings = nullptr;
};

TEST_F(ScriptableRenderPipelineTest, OnlyALoadedAssetWithAScriptObjectMakesThePipelineActive)
{
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    m_Settings->SetCustomRenderPipeline(123456);
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "an asset that is not loaded";
    ::MonoBehaviour* asset = InstallPipeline();
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    EXPECT_EQ(asset->GetInstance(), GetRenderPipelineAsset());
    // Kinds past the table give none; an asset without the getters gives none for the others.
    for (int32_t kind : {-1, 8, 100})
        EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(kind)) << kind;
    EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(0));
    EXPECT_EQ(nullptr, GetRenderPipelineDefaultShader(3));
    EXPECT_EQ(nullptr, GetRenderPipelineDefaultShader(0));
}

TEST_F(ScriptableRenderPipelineTest, TheCameraLoopHandsItsCamerasToThePipelineInDepthOrder)
{
    MakeCamera("Back", 1);
    MakeCamera("Front", -1);
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(s_Calls.cameras.empty()) << "without a pipeline the built-in loop renders";

    InstallPipeline();
    GetRenderManager().RenderCameras(0);
    ASSERT_EQ(1u, s_Calls.cameras.size());
    EXPECT_EQ((std::vector<std::string>{"Front", "Back"}), s_Calls.cameras[0]);
    EXPECT_EQ(GetRenderPipelineAsset(), s_Calls.asset);
    // Another display still calls the pipeline, with no camera; no off-screen camera means no call.
    GetRenderManager().RenderCameras(1);
    ASSERT_EQ(2u, s_Calls.cameras.size());
    EXPECT_TRUE(s_Calls.cameras[1].empty());
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(2u, s_Calls.cameras.size());
    EXPECT_FALSE(ScriptableRenderContext::IsRendering());

    // The first context looks for the blit shader; without a script mapper it is missing.
    ScriptableRenderContext::ReleaseBlitMaterial();
    m_Log->Clear();
    {
        ScriptableRenderContext first;
        ScriptableRenderContext second;
    }
    EXPECT_EQ(1, m_Log->Count("Unable to use Blit. Shader is not yet initialized!"));
    EXPECT_EQ(nullptr, ScriptableRenderContext::GetBlitMaterial());
}

TEST_F(ScriptableRenderPipelineTest, ACameraRenderedFromInsideThePipelineIsReportedOncePerProcess)
{
    Camera& camera = MakeCamera("Main", 0);
    InstallPipeline();
    const char* kMessage =
        "Recursive rendering is not supported in SRP (are you calling Camera.Render from within a render pipeline?).";
    for (int frame = 0; frame < 2; ++frame)
    {
        s_Calls.renderInside = &camera;
        GetRenderManager().RenderCameras(0);
    }
    EXPECT_EQ(1, m_Log->Count(kMessage));
    // The nested render still reached the pipeline: two frames, each with the camera twice.
    ASSERT_EQ(4u, s_Calls.cameras.size());
    EXPECT_EQ((std::vector<std::string>{"Main"}), s_Calls.cameras[1]);
    EXPECT_FALSE(ScriptableRenderContext::IsRendering());
}
} // namespace
