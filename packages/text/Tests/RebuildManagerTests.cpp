// Rebuild scheduling of text objects: the manager's queues run at each camera's pre-cull, the canvas registry's at
// the canvases' will-render; registration once per pass, layout before graphics, and destroyed elements dropped.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rebuildtest
{
// Drives the rebuild queues by hand. Tests register logging text components, fire the camera,
// pipeline or canvas event themselves, and compare one shared log with the expected order of
// calls. An entry is the text's label and the stage number, such as "a:0" for layout and "a:3" for
// graphics, or "a:update" for an internal update. The managers and the events they listen to are
// static, so the fixture resets both around each test.
constexpr const char* kImage = "TextRebuildTests.dll";

// Shared by all the texts, so the order between different texts shows as well as the order within
// one. Tests clear it between passes to see only what the next pass adds.
std::vector<std::string> s_calls;

// A text that records its rebuilds and internal updates, and can ask for another queue while it rebuilds.
class RecordingText final : public Zorva::Text::RGX_TextBase
{
    TARVIK_CLASS(RecordingText, Zorva::Text::RGX_TextBase)

public:
    // With askAgain set, the text registers itself again from inside the layout stage, while the
    // manager is still working through that queue. The two answers are kept in fields for the test
    // to check after the pass.
    void Rebuild(ZorvaEngine::UI::CanvasUpdate executing) override
    {
        s_calls.push_back(label + ":" + std::to_string(int(executing)));
        if (executing == ZorvaEngine::UI::CanvasUpdate::BeforeLayout && askAgain)
        {
            refusedAgain = !Zorva::Text::RGX_RebuildManager::RegisterForLayoutRebuild(this);
            acceptedGraphic = Zorva::Text::RGX_RebuildManager::RegisterForGraphicRebuild(this);
        }
    }
    // Asks the engine's own null test, which turns false once the object is destroyed even though
    // this script-side object can still be reached from a queue.
    bool IsDestroyed() override { return !ZorvaEngine::Object::op_Implicit(this); }
    void PerFrameCheck() override { s_calls.push_back(label + ":update"); }

    std::string label;
    bool askAgain = false;
    bool refusedAgain = false;
    bool acceptedGraphic = false;
};
} // namespace rebuildtest

TARVIK_REGISTER(rebuildtest::RecordingText, rebuildtest::kImage, "Tests", "RecordingText") {}

namespace
{
using namespace Zorva::Text;
using rebuildtest::RecordingText;
using rebuildtest::s_calls;

class RebuildManagerTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        s_calls.clear();
        // Managers and events are dropped together: a handler left in an event would still reach
        // the manager of the test before.
        RGX_RebuildManager::s_instance = nullptr;
        RGX_CanvasRebuildRegistry::s_instance = nullptr;
        ZorvaEngine::Camera::onPreCull = nullptr;
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
        ZorvaEngine::Rendering::RenderPipelineManager::beginFrameRendering = nullptr;
    }
    void TearDown() override
    {
        // Ids are kept instead of pointers because a test may destroy an object itself; its id
        // then finds nothing and is skipped.
        for (InstanceID id : m_Texts)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        RGX_RebuildManager::s_instance = nullptr;
        RGX_CanvasRebuildRegistry::s_instance = nullptr;
        ZorvaEngine::Camera::onPreCull = nullptr;
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
        ZorvaEngine::Rendering::RenderPipelineManager::beginFrameRendering = nullptr;
        TextAssetTest::TearDown();
    }
    RecordingText* NewText(const char* label)
    {
        ::GameObject& object = CreateGameObject(label, "Transform", nullptr);
        m_Texts.push_back(object.GetInstanceID());
        auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        auto* text = go->AddComponent<RecordingText>();
        EXPECT_NE(nullptr, text);
        text->label = label;
        return text;
    }
    // The pass needs only the event, so no camera is made.
    static void PreCull() { ZorvaEngine::Camera::FireOnPreCull(nullptr); }

    std::vector<InstanceID> m_Texts;
};

TEST_F(RebuildManagerTest, AQueuedTextRebuildsOnceLayoutFirstAtEachPreCull)
{
    RecordingText* a = NewText("a");
    RecordingText* b = NewText("b");
    // Graphics is queued before layout on purpose: the expected log still has a:0 ahead of a:3, so
    // the stage decides and not the order of registration.
    EXPECT_TRUE(RGX_RebuildManager::RegisterForGraphicRebuild(a));
    EXPECT_TRUE(RGX_RebuildManager::RegisterForLayoutRebuild(a));
    // Refused because the text already waits in the layout queue; it rebuilds once.
    EXPECT_FALSE(RGX_RebuildManager::RegisterForLayoutRebuild(a));
    EXPECT_TRUE(RGX_RebuildManager::RegisterForLayoutRebuild(b));
    RGX_RebuildManager::RegisterForInternalUpdate(b);
    RGX_RebuildManager::RegisterForInternalUpdate(b);
    PreCull();
    // Internal updates come first, once for b despite two registrations, then layout in the order
    // a, b, then graphics.
    EXPECT_EQ((std::vector<std::string>{"b:update", "a:0", "b:0", "a:3"}), s_calls);
    // A second camera: the internal updates again, the queues empty.
    s_calls.clear();
    PreCull();
    EXPECT_EQ((std::vector<std::string>{"b:update"}), s_calls);
    RGX_RebuildManager::UnregisterFromInternalUpdate(b);
    RGX_RebuildManager::RegisterForLayoutRebuild(a);
    RGX_RebuildManager::UnregisterFromAll(a);
    s_calls.clear();
    PreCull();
    EXPECT_TRUE(s_calls.empty());
}

// A pipeline written in script beginning its frame runs the same pass as a camera about to cull; the manager
// made before the render-pipeline class was used keeps its handler.
TEST_F(RebuildManagerTest, AScriptPipelinesFrameRunsThePassToo)
{
    RecordingText* a = NewText("a");
    EXPECT_TRUE(RGX_RebuildManager::RegisterForLayoutRebuild(a));
    EXPECT_TRUE(RGX_RebuildManager::RegisterForGraphicRebuild(a));
    ZorvaEngine::Rendering::RenderPipelineManager::BeginFrameRendering(
        ZorvaEngine::Rendering::ScriptableRenderContext(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"a:0", "a:3"}), s_calls);
    s_calls.clear();
    ZorvaEngine::Rendering::RenderPipelineManager::BeginFrameRendering(
        ZorvaEngine::Rendering::ScriptableRenderContext(), nullptr);
    EXPECT_TRUE(s_calls.empty()) << "the queues were emptied by the first pass";
}

TEST_F(RebuildManagerTest, AskingAgainDuringThePassWaitsWhileTheGraphicQueueIsHonoured)
{
    RecordingText* a = NewText("a");
    a->askAgain = true;
    RGX_RebuildManager::RegisterForLayoutRebuild(a);
    PreCull();
    // The text still counts as queued while its own layout rebuild runs. The graphics stage has
    // yet to come, so that request is served in this same pass.
    EXPECT_TRUE(a->refusedAgain);
    EXPECT_TRUE(a->acceptedGraphic);
    EXPECT_EQ((std::vector<std::string>{"a:0", "a:3"}), s_calls);
    s_calls.clear();
    a->askAgain = false;
    PreCull();
    EXPECT_TRUE(s_calls.empty()) << "the refused request is not carried into the next pass";
}

TEST_F(RebuildManagerTest, ADestroyedTextIsSkippedAndTheOthersRebuild)
{
    RecordingText* a = NewText("a");
    RecordingText* b = NewText("b");
    RecordingText* c = NewText("c");
    for (RecordingText* text : {a, b, c})
    {
        RGX_RebuildManager::RegisterForLayoutRebuild(text);
        RGX_RebuildManager::RegisterForInternalUpdate(text);
        // This queue belongs to the canvas registry, which is why the pre-cull below logs no ":3"
        // entries.
        RGX_CanvasRebuildRegistry::RegisterForGraphicRebuild(text);
    }
    ZorvaEngine::Object::DestroyImmediate(b->get_gameObject());
    PreCull();
    EXPECT_EQ((std::vector<std::string>{"a:update", "c:update", "a:0", "c:0"}), s_calls);
    s_calls.clear();
    ZorvaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ((std::vector<std::string>{"a:3", "c:3"}), s_calls);
    // Only a and c are left; the destroyed b no longer takes a place in the update list.
    EXPECT_EQ(2, RGX_RebuildManager::get_instance()->m_internalUpdateQueue.list->Count());
    // The registry takes engine objects only.
    EXPECT_THROW(RGX_CanvasRebuildRegistry::RegisterForLayoutRebuild(nullptr), Tarvik::ThrownException);
}
} // namespace
