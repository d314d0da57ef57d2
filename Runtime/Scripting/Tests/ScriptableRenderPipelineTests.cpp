// The scriptable render pipeline's entry: active only with a loaded asset that has a script object; the camera
// loop and standalone renders hand their cameras to the pipeline call instead of the built-in loops; a camera
// rendered from inside that call is refused once per process; default materials outside the kinds are none.
// Then a pipeline asset written in script: the pipeline manager keeps the pipeline the asset made, hands it the
// cameras of every frame and disposes it when the asset changes; the lighting features a pipeline reports.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/RenderPipeline.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <limits>

#include <string>
#include <vector>

namespace ScriptPipelineTests
{
using ZorvaEngine::Rendering::RenderPipeline;
using ZorvaEngine::Rendering::RenderPipelineAsset;
using ZorvaEngine::Rendering::SupportedRenderingFeatures;
using ScriptContext = ZorvaEngine::Rendering::ScriptableRenderContext;

// What the counting pipelines saw, over every pipeline of a test.
struct Seen
{
    // One entry per Render call, holding the length of the camera array, so its size is the number
    // of renders and its values are the cameras each render got.
    std::vector<int32_t> camerasPerRender;
    std::vector<void*> contexts;
    int32_t created = 0;
    int32_t disposed = 0;
    // The active features' lightmaps modes when a pipeline was made.
    std::vector<int32_t> lightmapsModesAtCreation;
};
// Shared by every counting pipeline and asset, because the pipelines are made from inside the
// asset and a test has no instance of its own to ask. ScriptPipelineTest::SetUp replaces it with a
// fresh value, so the counts start at zero for each test of that fixture.
Seen s_Seen;

class CountingPipeline final : public RenderPipeline
{
    TARVIK_CLASS(CountingPipeline, RenderPipeline)

public:
    CountingPipeline() = default;

protected:
    void Render(ScriptContext context, Tarvik::Array<ZorvaEngine::Camera*>* cameras) override
    {
        // A null array is written down as -1 to keep it apart from an empty one, which gives 0.
        s_Seen.camerasPerRender.push_back(cameras != nullptr ? cameras->Length() : -1);
        s_Seen.contexts.push_back(context.m_Ptr);
    }
    void Dispose(bool disposing) override
    {
        // Dispose(bool) with false leaves the count alone, so s_Seen.disposed counts explicit
        // disposals.
        if (disposing)
            ++s_Seen.disposed;
    }
};

// Makes a counting pipeline, or none when told so.
class CountingPipelineAsset final : public RenderPipelineAsset
{
    TARVIK_CLASS(CountingPipelineAsset, RenderPipelineAsset)

public:
    CountingPipelineAsset() = default;
    // Read when a pipeline is asked for, not when the asset is made, so a test may set it after
    // UseAsset as long as no frame has been rendered yet.
    bool m_MakesNone = false;

protected:
    RenderPipeline* CreatePipeline() override
    {
        // Recorded before the m_MakesNone check, so a request that yields no pipeline still leaves
        // an entry. The size of this list counts the requests, while s_Seen.created counts the
        // pipelines made.
        s_Seen.lightmapsModesAtCreation.push_back(SupportedRenderingFeatures::get_active()->get_lightmapsModes());
        if (m_MakesNone)
            return nullptr;
        ++s_Seen.created;
        return Tarvik::New<CountingPipeline>();
    }
};

// Answers its default material and counts the calls of that getter.
class DefaultsPipelineAsset final : public RenderPipelineAsset
{
    TARVIK_CLASS(DefaultsPipelineAsset, RenderPipelineAsset)

public:
    DefaultsPipelineAsset() = default;
    ZorvaEngine::Material* get_defaultMaterial() override
    {
        // Counted on every call, even when the answer is null, so a test can tell a getter that
        // answered none from one that was not reached.
        ++m_Calls;
        return m_Default;
    }
    // Holds the script wrapper of a material, not the native object. The test that sets it must
    // clear it before it destroys the native material.
    ZorvaEngine::Material* m_Default = nullptr;
    int32_t m_Calls = 0;

protected:
    RenderPipeline* CreatePipeline() override { return nullptr; }
};
} // namespace ScriptPipelineTests

// The class declares its override, as a script class does.
TARVIK_REGISTER(ScriptPipelineTests::DefaultsPipelineAsset, TestCore::kTestImage, "Tests", "DefaultsPipelineAsset")
{
    r.Method("get_defaultMaterial", &ScriptPipelineTests::DefaultsPipelineAsset::get_defaultMaterial);
}
TARVIK_REGISTER(ScriptPipelineTests::CountingPipeline, TestCore::kTestImage, "Tests", "CountingPipeline") {}
TARVIK_REGISTER(ScriptPipelineTests::CountingPipelineAsset, TestCore::kTestImage, "Tests", "CountingPipelineAsset")
{
}

namespace
{
struct PipelineCalls
{
    // One entry per call of the pipeline, with the camera names in the order handed over. A nested
    // render adds its entry after that of the render it was started from.
    std::vector<std::vector<std::string>> cameras;
    ScriptingObjectPtr asset = nullptr;
    // A camera for RecordPipeline to render from inside its next call. It serves one call and must
    // be set again for another.
    Camera* renderInside = nullptr;
};
PipelineCalls s_Calls;

// Stands in for the script side of the pipeline: it notes the asset and the cameras, draws nothing
// and, when asked to, starts a second render while the first is still running.
void RecordPipeline(ScriptingObjectPtr asset, const dynamic_array<Camera*>& cameras, ScriptableRenderContext&)
{
    s_Calls.asset = asset;
    std::vector<std::string> names;
    for (Camera* camera : cameras)
        names.push_back(camera->GetGameObject().GetName());
    // Stored before the nested render starts, so the outer call comes first: with one nested
    // render per frame, index 0 is the frame and index 1 the render inside it.
    s_Calls.cameras.push_back(names);
    // What a script's Camera.Render does from here: the camera alone into the pipeline.
    if (Camera* inside = s_Calls.renderInside)
    {
        // Cleared before the nested render, because that render arrives in this same function.
        // Left set, it would start another render on every entry and the recursion would not end.
        s_Calls.renderInside = nullptr;
        dynamic_array<Camera*> one(kMemTempAlloc);
        one.push_back(inside);
        ScriptableRenderContext nested;
        ScriptableRenderContext::RenderCameras(nested, one);
    }
}

// Gives each test its own GraphicsSettings in the manager slot and sends pipeline calls to
// RecordPipeline. No pipeline asset is set at the start; a test installs one when it wants the
// pipeline active.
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
        // The invoker and the slot are cleared before the settings object is destroyed, so that
        // the manager slot does not hold a pointer to a dead object while the base class tears
        // down.
        ScriptableRenderContext::SetPipelineInvoker(nullptr);
        SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        ScriptComponentTest::TearDown();
    }
    ::MonoBehaviour* InstallPipeline()
    {
        ::MonoBehaviour* asset = AddScript("Pipeline", Class("Other"));
        // The settings take the asset by instance ID, not by pointer, which is why a test can also
        // name an asset that is not loaded. The asset here is an ordinary script, enough to count
        // as active but without the getters of a pipeline asset.
        m_Settings->SetCustomRenderPipeline(asset->GetInstanceID());
        return asset;
    }
    // The depth is set before the camera is switched off and on, so the final enabling happens
    // with the requested depth in place. The camera loop's order, lowest depth first, is what the
    // tests read from it.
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

// Handlers added before anything used the manager class stay: adding runs its static constructor first, which
// would otherwise clear them at the class's first use.
TEST_F(ScriptableRenderPipelineTest, HandlersAddedBeforeTheManagerClassWasUsedStay)
{
    using ZorvaEngine::Rendering::RenderPipelineManager;
    // Static so that the lambda below can count without a capture. It keeps its value if the test
    // runs again in the same process, hence the explicit reset on the next line.
    static int s_Frames;
    s_Frames = 0;
    RenderPipelineManager::add_pipelineChanged(
        RenderPipelineManager::PipelineChanged::FromLambda<RenderPipelineManager::PipelineChanged>([] {}));
    RenderPipelineManager::add_beginFrameRendering(
        RenderPipelineManager::FrameRendering::FromLambda<RenderPipelineManager::FrameRendering>(
            [](ZorvaEngine::Rendering::ScriptableRenderContext, Tarvik::Array<ZorvaEngine::Camera*>*) { ++s_Frames; }));
    EXPECT_EQ(nullptr, RenderPipelineManager::get_currentPipeline());
    EXPECT_NE(nullptr, RenderPipelineManager::pipelineChanged);
    // Raised by hand with an empty context and no camera array, which the handler ignores. One
    // call must give exactly one count.
    RenderPipelineManager::BeginFrameRendering(ZorvaEngine::Rendering::ScriptableRenderContext(), nullptr);
    EXPECT_EQ(1, s_Frames);
    // The handler fields are static and outlive the test, so they are emptied here to keep these
    // lambdas from being called by later tests.
    RenderPipelineManager::pipelineChanged = nullptr;
    RenderPipelineManager::beginFrameRendering = nullptr;
}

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
    // Made in the reverse of their depth order: Back has depth 1 and Front -1. The expected Front,
    // Back can therefore not come from the order of creation.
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
    // Both cameras draw to the screen, so there is nothing off-screen to hand over and the count
    // stays at 2. That differs from the empty display above, which did add a call.
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(2u, s_Calls.cameras.size());
    EXPECT_FALSE(ScriptableRenderContext::IsRendering());

    // The first context looks for the blit shader; without a script mapper it is missing.
    ScriptableRenderContext::ReleaseBlitMaterial();
    // Emptied so that the count below covers just the two contexts that follow. One message for
    // two contexts shows that the second does not report the missing shader again.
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
    // Both frames provoke the nested render, yet the message is expected once over the two of
    // them.
    for (int frame = 0; frame < 2; ++frame)
    {
        // Set again in each frame, as RecordPipeline clears it when it uses it.
        s_Calls.renderInside = &camera;
        GetRenderManager().RenderCameras(0);
    }
    EXPECT_EQ(1, m_Log->Count(kMessage));
    // The nested render still reached the pipeline: two frames, each with the camera twice.
    ASSERT_EQ(4u, s_Calls.cameras.size());
    // The calls come as frame, nested, frame, nested, so index 1 is the nested render of the first
    // frame.
    EXPECT_EQ((std::vector<std::string>{"Main"}), s_Calls.cameras[1]);
    EXPECT_FALSE(ScriptableRenderContext::IsRendering());
}

// Draw requests queued for a camera last for one render, through the pipeline as through the built-in loop.
TEST_F(ScriptableRenderPipelineTest, RequestsQueuedForTheCamerasLastForOnePipelineRender)
{
    Camera& main = MakeCamera("Main", 0);
    Camera& other = MakeCamera("Other", 1);
    InstallPipeline();
    IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr();
    ASSERT_NE(nullptr, manager);
    // The counter is static and may already have been raised by other tests, so the check further
    // down compares against this starting value.
    const int destroyedBefore = renderertest::TestRenderer::s_Destroyed;
    for (Camera* camera : {&main, &other})
        ASSERT_TRUE(manager->GetOrCreateList(camera->GetInstanceID())
                        .Add(new renderertest::TestRenderer(kRendererIntermediate)));
    // The lists are keyed by instance ID alone, so an ID offset by 1000 serves as a camera that is
    // not part of the render; no such camera has to exist.
    IntermediateRenderers& unrelated = manager->GetOrCreateList(main.GetInstanceID() + 1000);
    ASSERT_TRUE(unrelated.Add(new renderertest::TestRenderer(kRendererIntermediate)));

    GetRenderManager().RenderCameras(0);
    ASSERT_EQ(1u, s_Calls.cameras.size());
    EXPECT_EQ((std::vector<std::string>{"Main", "Other"}), s_Calls.cameras[0]);
    // The list itself must still be there after the render, merely empty, since the result of
    // FindList is used without a null check.
    EXPECT_EQ(0u, manager->FindList(main.GetInstanceID())->GetCount());
    EXPECT_EQ(0u, manager->FindList(other.GetInstanceID())->GetCount());
    EXPECT_EQ(1u, unrelated.GetCount()) << "a camera the pipeline did not get keeps its requests";
    // Two requests are destroyed, one each for Main and Other. The third, in the unrelated list,
    // is still alive at this point.
    EXPECT_EQ(destroyedBefore + 2, renderertest::TestRenderer::s_Destroyed);
    // Drops the extra list so that its request does not stay in the manager. The reference named
    // unrelated must not be used after this.
    manager->RemoveList(main.GetInstanceID() + 1000);

    // Standalone: the camera alone goes to the pipeline, and only its requests go.
    ASSERT_TRUE(
        manager->GetOrCreateList(other.GetInstanceID()).Add(new renderertest::TestRenderer(kRendererIntermediate)));
    ASSERT_TRUE(
        manager->GetOrCreateList(main.GetInstanceID()).Add(new renderertest::TestRenderer(kRendererIntermediate)));
    dynamic_array<Camera*> one(kMemTempAlloc);
    one.push_back(&main);
    {
        ScriptableRenderContext context;
        ScriptableRenderContext::RenderCameras(context, one);
    }
    EXPECT_EQ(0u, manager->FindList(main.GetInstanceID())->GetCount());
    // Other is enabled too, but it was not in the array handed over, so its request waits for a
    // later render.
    EXPECT_EQ(1u, manager->FindList(other.GetInstanceID())->GetCount());
}

using ZorvaEngine::Rendering::RenderPipeline;
using ZorvaEngine::Rendering::RenderPipelineManager;
using ZorvaEngine::Rendering::SupportedRenderingFeatures;
using ScriptContext = ZorvaEngine::Rendering::ScriptableRenderContext;

// Runs the same entry with the real script side: the engine calls RenderPipelineManager, which
// asks a CountingPipelineAsset for its pipeline and renders through it. The results are read from
// s_Seen instead of s_Calls.
class ScriptPipelineTest : public ScriptableRenderPipelineTest
{
protected:
    void SetUp() override
    {
        ScriptableRenderPipelineTest::SetUp();
        ScriptableRenderContext::SetPipelineInvoker(nullptr); // the scripting bridge's call
        ScriptPipelineTests::s_Seen = ScriptPipelineTests::Seen();
        // Two steps are needed. The first makes sure the class's one-time initialization is over,
        // so it cannot run in the middle of a test and wipe its state; the second resets the
        // statics, which still hold what the previous test left.
        Tarvik::EnsureClassInitialized<RenderPipelineManager>();
        RenderPipelineManager::InitializeClass();
        SupportedRenderingFeatures::InitializeClass();
    }
    void TearDown() override
    {
        // The live pipeline is disposed while its asset still exists; the assets and then the
        // settings go afterwards. An asset whose native object is already gone gives a null
        // pointer and is skipped.
        RenderPipelineManager::CleanupRenderPipeline();
        for (ScriptPipelineTests::CountingPipelineAsset* asset : m_Assets)
            if (::Object* host = static_cast<::Object*>(ScriptingObjectGetCachedPtr(ToHandle(asset))))
                DestroyObjectHighLevel(host);
        ScriptableRenderPipelineTest::TearDown();
    }
    // The script object and the engine's handle are the same pointer under two types, so this
    // changes no ownership and creates nothing.
    static ScriptingObjectPtr ToHandle(Tarvik::Object* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
    // Makes an asset, remembers it for TearDown and names it in the settings through the ID of its
    // native object. Without a native object the settings get an empty ID, which means no pipeline
    // is active. The pipeline itself is made later, by a frame.
    ScriptPipelineTests::CountingPipelineAsset* UseAsset()
    {
        auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<ScriptPipelineTests::CountingPipelineAsset>();
        m_Assets.push_back(asset);
        auto* host = static_cast<::Object*>(ScriptingObjectGetCachedPtr(ToHandle(asset)));
        m_Settings->SetCustomRenderPipeline(host != nullptr ? host->GetInstanceID() : InstanceID());
        return asset;
    }
    // Gives the class name of the script exception the call raised, or an empty string when it
    // raised none, so a missing exception shows up as a failed comparison. C++ exceptions of other
    // types pass through.
    static std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name();
        }
        return {};
    }

    // The assets made by UseAsset, whose native objects TearDown destroys. An asset created in any
    // other way has to be destroyed by its own test.
    std::vector<ScriptPipelineTests::CountingPipelineAsset*> m_Assets;
};

TEST_F(ScriptPipelineTest, TheEnginesFramesHandTheirCamerasToThePipelineTheScriptAssetMade)
{
    using ScriptPipelineTests::s_Seen;
    MakeCamera("Back", 1);
    MakeCamera("Front", -1);
    auto* first = UseAsset();
    ASSERT_TRUE(IsScriptableRenderPipelineActive());
    GetRenderManager().RenderCameras(0);
    GetRenderManager().RenderCameras(0);
    // Two frames with two cameras each. The pipeline count below stays at 1, so the second frame
    // used the pipeline made by the first.
    EXPECT_EQ((std::vector<int32_t>{2, 2}), s_Seen.camerasPerRender);
    EXPECT_EQ(1, s_Seen.created) << "one pipeline lives across frames";
    ASSERT_EQ(2u, s_Seen.contexts.size());
    EXPECT_NE(nullptr, s_Seen.contexts[0]) << "the context carries the engine's render loop";
    RenderPipeline* pipeline = RenderPipelineManager::get_currentPipeline();
    ASSERT_NE(nullptr, pipeline);

    // Another asset: the old pipeline is disposed once and the features are reset before the new one is made.
    SupportedRenderingFeatures::get_active()->m_LightmapsModes = 3;
    UseAsset();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(1, s_Seen.disposed);
    EXPECT_TRUE(pipeline->get_disposed());
    // One entry per pipeline made. The second would be 3, the value set above, if the features
    // were reset after CreatePipeline instead of before it.
    EXPECT_EQ((std::vector<int32_t>{1, 1}), s_Seen.lightmapsModesAtCreation);
    EXPECT_EQ(2, s_Seen.created);
    EXPECT_EQ(3u, s_Seen.camerasPerRender.size());
    EXPECT_EQ("ObjectDisposedException",
              Raised([&] { pipeline->InternalRender(ScriptContext(), nullptr); }));

    // A pipeline disposed by a script is made again by the next frame; the disposed one renders no more.
    RenderPipelineManager::get_currentPipeline()->Dispose();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(3, s_Seen.created);
    // The first pipeline was disposed by the change of asset and the second by the script.
    // Replacing the second must not count it again.
    EXPECT_EQ(2, s_Seen.disposed);
    EXPECT_EQ(4u, s_Seen.camerasPerRender.size());

    // Back to the first asset, then to none: the cleanup disposes the live pipeline and forgets it.
    m_Settings->SetCustomRenderPipeline(static_cast<::Object*>(ScriptingObjectGetCachedPtr(ToHandle(first)))->GetInstanceID());
    // Returning to the first asset does not bring back its old pipeline: the third is disposed and
    // a fourth is made.
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(3, s_Seen.disposed);
    EXPECT_EQ(4, s_Seen.created);
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(4, s_Seen.disposed);
    EXPECT_EQ(nullptr, RenderPipelineManager::get_currentPipeline());
    EXPECT_EQ(nullptr, RenderPipelineManager::s_CurrentPipelineAsset);
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(4, s_Seen.disposed) << "a pipeline is disposed once";
}

TEST_F(ScriptPipelineTest, AnAssetThatMakesNoPipelineStaysCurrentThroughACleanup)
{
    MakeCamera("Main", 0);
    auto* asset = UseAsset();
    asset->m_MakesNone = true;
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(ScriptPipelineTests::s_Seen.camerasPerRender.empty());
    EXPECT_EQ(nullptr, RenderPipelineManager::get_currentPipeline());
    // The asset becomes current even though it gave no pipeline, so the manager's asset and
    // pipeline are not both set or both null in every state.
    EXPECT_EQ(asset, RenderPipelineManager::s_CurrentPipelineAsset);
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(asset, RenderPipelineManager::s_CurrentPipelineAsset) << "without a pipeline the asset is kept";
    // A null asset ends the preparation before any pipeline is asked for.
    RenderPipelineManager::DoRenderLoop_Internal(nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, RenderPipelineManager::s_CurrentPipelineAsset);
    // Just the one frame asked the asset for a pipeline; neither the cleanup nor the loop with a
    // null asset did.
    EXPECT_EQ(1u, ScriptPipelineTests::s_Seen.lightmapsModesAtCreation.size());
}

TEST_F(ScriptPipelineTest, TheFeatureQueriesReadTheActiveFeatures)
{
    struct Case
    {
        const char* setting;
        void (*apply)(SupportedRenderingFeatures&);
        std::vector<bool> bakeTypes1To4; // bake types 1, 2, 4
        std::vector<bool> mixedModes0To3;
        int32_t fallback;
        std::vector<bool> lightmapsModes1To2;
    };
    // The masks hold one bit per choice. Bake types 5 is 1 + 4, without 2; type 1 is then refused
    // too although its bit is set, and it is also refused when there are no mixed modes. Mixed
    // modes 3 allows modes 0 and 1. A preference of 2 picks mode 1; a preference of 4 would pick
    // mode 2, which mask 3 lacks, so the answer is 1, the highest mode left.
    const Case cases[] = {
        {"defaults", [](SupportedRenderingFeatures&) {}, {true, true, true}, {true, true, true, false}, 2, {true, false}},
        {"no mixed-lighting modes", [](SupportedRenderingFeatures& f) { f.m_MixedLightingModes = 0; },
         {false, true, true}, {false, false, false, false}, 0, {true, false}},
        {"no baked lighting", [](SupportedRenderingFeatures& f) { f.m_LightmapBakeTypes = 5; },
         {false, false, true}, {false, false, false, false}, 0, {true, false}},
        {"subtractive preferred", [](SupportedRenderingFeatures& f) { f.m_DefaultMixedLightingModes = 2; },
         {true, true, true}, {true, true, true, false}, 1, {true, false}},
        {"an unsupported preference falls back", [](SupportedRenderingFeatures& f)
         { f.m_DefaultMixedLightingModes = 4; f.m_MixedLightingModes = 3; f.m_LightmapsModes = 3; },
         {true, true, true}, {true, true, false, false}, 1, {true, true}},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that one case's changes do not carry over into the next.
        auto* features = Tarvik::New<SupportedRenderingFeatures>();
        c.apply(*features);
        SupportedRenderingFeatures::set_active(features);
        const int32_t bakeTypes[] = {1, 2, 4};
        for (int32_t i = 0; i < 3; ++i)
        {
            // The preset is neither 0 nor 1, so a query that leaves the answer unwritten fails
            // whichever result is expected. The -1 below does the same for the fallback.
            uint8_t answer = 0xAA;
            SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(bakeTypes[i], &answer);
            EXPECT_EQ(c.bakeTypes1To4[i] ? 1 : 0, answer) << c.setting << ", bake type " << bakeTypes[i];
        }
        for (int32_t mode = 0; mode < 4; ++mode)
        {
            uint8_t answer = 0xAA;
            SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(mode, &answer);
            EXPECT_EQ(c.mixedModes0To3[mode] ? 1 : 0, answer) << c.setting << ", mixed mode " << mode;
        }
        int32_t fallback = -1;
        SupportedRenderingFeatures::FallbackMixedLightingModeByRef(&fallback);
        EXPECT_EQ(c.fallback, fallback) << c.setting;
        for (int32_t mode = 1; mode <= 2; ++mode)
        {
            uint8_t answer = 0xAA;
            SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(mode, &answer);
            EXPECT_EQ(c.lightmapsModes1To2[mode - 1] ? 1 : 0, answer) << c.setting << ", lightmaps mode " << mode;
        }
    }
    // The context value: equal by its render loop, and never to another kind of boxed value.
    int loop = 0;
    // Two contexts on the same address and one without a loop. The int is there just to provide an
    // address and is not read through the contexts.
    const ScriptContext a(&loop), b(&loop), none;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(none));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a.Equals(Tarvik::Box(b)));
    // The cast picks the overload for objects, as a bare nullptr does not say which one is meant.
    EXPECT_FALSE(a.Equals(static_cast<Tarvik::Object*>(nullptr)));
}

TEST_F(ScriptPipelineTest, GISettingsResetToUnitScalesAndAskThePipelineForRealtimeGI)
{
    GISettings record;
    // Every field is first moved away from its reset value, so each check after the reset proves
    // that the field was really written.
    record.m_BounceScale = 3.0f;
    record.m_AlbedoBoost = 0.5f;
    record.m_IndirectOutputScale = 2.0f;
    record.m_EnvironmentLightingMode = 1;
    record.m_EnableBakedLightmaps = false;
    record.m_EnableRealtimeLightmaps = false;
    ResetGISettings(record);
    EXPECT_EQ(1.0f, record.m_BounceScale);
    EXPECT_EQ(1.0f, record.m_AlbedoBoost);
    EXPECT_EQ(1.0f, record.m_IndirectOutputScale);
    EXPECT_EQ(0u, record.m_EnvironmentLightingMode);
    EXPECT_TRUE(record.m_EnableBakedLightmaps);
    EXPECT_TRUE(record.m_EnableRealtimeLightmaps);

    // Without the scripts' table nobody answers and the bool stays false.
    CoreScriptingClasses::Cleanup();
    ASSERT_FALSE(CoreScriptingClasses::IsBuilt());
    EXPECT_FALSE(IsRealtimeGIEnabled(record));
    EXPECT_FALSE(IsRealtimeEnvironmentLightingEnabled(record));
    // Brings the scripts' table back before the cases below, which need an answer from the script
    // side to get true.
    CoreScriptingClasses::Get();

    struct Case
    {
        const char* setting;
        int32_t bakeTypes;
        bool realtimeLightmaps;
        uint32_t environmentMode;
        bool bakedLightmaps;
        bool realtimeGI;
        bool realtimeEnvironment;
    };
    // Realtime GI needs both the record's realtime lightmaps and bit 4 of the bake types: 7 has
    // it, 3 does not. Realtime environment lighting needs realtime GI and, in addition, either
    // mode 0 or baked lightmaps switched off, which is why rows two and three differ.
    const Case cases[] = {
        {"every bake type, reset record", 7, true, 0, true, true, true},
        {"baked environment beside baked lightmaps", 7, true, 1, true, true, false},
        {"baked environment without baked lightmaps", 7, true, 1, false, true, true},
        {"realtime lightmaps off", 7, false, 0, true, false, false},
        {"the pipeline has no realtime bake type", 3, true, 0, true, false, false},
    };
    for (const Case& c : cases)
    {
        auto* features = Tarvik::New<SupportedRenderingFeatures>();
        features->m_LightmapBakeTypes = c.bakeTypes;
        SupportedRenderingFeatures::set_active(features);
        GISettings settings;
        ResetGISettings(settings);
        settings.m_EnableRealtimeLightmaps = c.realtimeLightmaps;
        settings.m_EnvironmentLightingMode = c.environmentMode;
        settings.m_EnableBakedLightmaps = c.bakedLightmaps;
        EXPECT_EQ(c.realtimeGI, IsRealtimeGIEnabled(settings)) << c.setting;
        EXPECT_EQ(c.realtimeEnvironment, IsRealtimeEnvironmentLightingEnabled(settings)) << c.setting;
    }
}
} // namespace

// The default material is the native object behind the asset's getter; kinds past the table never reach the
// asset, and a getter the asset does not override answers none.
TEST_F(ScriptPipelineTest, DefaultMaterialsComeFromTheAssetsGetterAndKindsPastTheTableNeverAskIt)
{
    // Created directly and not through UseAsset, so TearDown does not know it and the test
    // destroys its native object at the end.
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<ScriptPipelineTests::DefaultsPipelineAsset>();
    auto* host = static_cast<::Object*>(ScriptingObjectGetCachedPtr(ToHandle(asset)));
    ASSERT_NE(nullptr, host);
    m_Settings->SetCustomRenderPipeline(host->GetInstanceID());
    ::Material* material = CreateObjectFromCode<::Material>();
    ScriptingClassPtr materialClass =
        ScriptingClassFromName(ScriptingImageFromFileName("ZorvaEngine.CoreModule.dll"), "ZorvaEngine", "Material");
    ASSERT_NE(nullptr, materialClass);
    // The getter answers a script object, so the native material needs a wrapper of the script
    // class Material attached to it. The engine must then find its way back from that wrapper to
    // the same native material.
    asset->m_Default =
        reinterpret_cast<ZorvaEngine::Material*>(AttachScriptingWrapper(ScriptingObjectNew(materialClass), material));
    EXPECT_EQ(material, GetRenderPipelineDefaultMaterial(0));
    EXPECT_EQ(1, asset->m_Calls);
    for (int32_t kind : {8, -1})
        EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(kind)) << kind;
    EXPECT_EQ(1, asset->m_Calls) << "kinds past the table do not reach the asset";
    // Kind 1 is inside the table but belongs to a getter this asset does not override.
    EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(1));
    EXPECT_EQ(nullptr, GetRenderPipelineDefaultShader(0));
    // The asset and the settings let go of the objects first, so neither refers to something
    // destroyed by the two calls below.
    asset->m_Default = nullptr;
    m_Settings->SetCustomRenderPipeline(InstanceID());
    DestroyObjectHighLevel(material);
    DestroyObjectHighLevel(host);
}

// LOD parameters compare positions as plain floats but field of view and size as System.Single does, so a NaN
// field of view equals itself and a NaN position does not; the hash folds the fields in order by 397.
TEST_F(ScriptPipelineTest, LODParametersCompareFieldOfViewAsSinglesAndPositionsAsPlainFloats)
{
    using ZorvaEngine::Rendering::LODParameters;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LODParameters a;
    a.m_IsOrthographic = 1;
    a.m_CameraPosition = ZorvaEngine::Vector3(1, 2, 3);
    a.m_FieldOfView = nan;
    a.m_OrthoSize = 5;
    a.m_CameraPixelHeight = 480;
    LODParameters b = a;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a.Equals(Tarvik::Box(b)));
    EXPECT_FALSE(a.Equals(Tarvik::Box(ScriptContext())));
    b.m_CameraPixelHeight = 481;
    EXPECT_FALSE(a.Equals(b));
    LODParameters c = a, d = a;
    // Both copies get the same NaN in one coordinate. They hold the same values, yet a plain float
    // comparison finds NaN unequal to itself, so the positions differ.
    c.m_CameraPosition.y = nan;
    d.m_CameraPosition.y = nan;
    EXPECT_FALSE(c.Equals(d));

    // The hash by hand: h = ortho; then h * 397 ^ each field's hash in order.
    LODParameters e;
    e.m_IsOrthographic = 1;
    e.m_CameraPosition = ZorvaEngine::Vector3(0, 0, 0);
    e.m_FieldOfView = 0;
    e.m_OrthoSize = 0;
    e.m_CameraPixelHeight = 7;
    const int32_t position = e.m_CameraPosition.GetHashCode();
    int32_t h = 1;
    // Multiplied as unsigned because the product is meant to wrap at 32 bits, and signed overflow
    // is undefined in C++. With a position hash of 0 the fourth product would already be 62570773
    // * 397 = 24840596881, far past that range.
    h = int32_t(uint32_t(h) * 397u) ^ position;
    // This step and the next stand for the field of view and the size. Both are 0, whose hash is
    // 0, so the exclusive or would change nothing and is left out; the multiplications still have
    // to be done.
    h = int32_t(uint32_t(h) * 397u);
    h = int32_t(uint32_t(h) * 397u);
    h = int32_t(uint32_t(h) * 397u) ^ 7;
    EXPECT_EQ(h, e.GetHashCode());
}
