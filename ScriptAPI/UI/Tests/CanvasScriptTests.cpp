// The script canvas, canvas group and canvas renderer over the native canvas module: values read back
// through the internal calls, the composite renderer calls, and the will-render event as the canvas
// manager raises it.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/UI/Tests/UIScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using scriptingtest::RaisedBy;
using ZorvaEngine::Color;
using ZorvaEngine::Vector2;

// Sorting order and scale factor are checked from both a root and a nested canvas, to show whose
// value is read and which writes take effect.
TEST_F(UIScriptTest, CanvasValuesLiveOnTheRootOrTheSortingRoot)
{
    UI::Canvas& root = NewCanvas("root", UI::kRenderModeScreenSpaceOverlay);
    UI::Canvas& nested = NewCanvas("nested", UI::kRenderModeScreenSpaceOverlay, &root.GetGameObject());
    auto* scriptRoot = Script<ZorvaEngine::Canvas>(root);
    auto* scriptNested = Script<ZorvaEngine::Canvas>(nested);
    ASSERT_NE(nullptr, scriptRoot) << "the native canvas's wrapper is a script canvas";
    ASSERT_NE(nullptr, scriptNested);
    EXPECT_TRUE(scriptRoot->get_isRootCanvas());
    EXPECT_FALSE(scriptNested->get_isRootCanvas());
    // Comparing pointers works because the same native canvas yields the same script wrapper.
    EXPECT_EQ(scriptRoot, scriptNested->get_rootCanvas());

    // The low 16 bits, as a signed value.
    scriptRoot->set_sortingOrder(70000);
    // 70000 - 65536 = 4464, which fits a signed 16-bit value and so stays positive.
    EXPECT_EQ(4464, scriptRoot->get_sortingOrder());
    // Read from the native canvas, since the script getter reports the root's order here and could
    // not show whether the nested one changed.
    const int16_t stored = nested.GetOwnSortingOrder();
    scriptNested->set_sortingOrder(12);
    EXPECT_EQ(stored, nested.GetOwnSortingOrder()) << "a nested canvas without override sorting ignores it";
    EXPECT_EQ(4464, scriptNested->get_sortingOrder());

    struct Case
    {
        const char* name;
        float set;
        float rootReads;
    };
    // The cases share one canvas and depend on their order. NaN expects 0.0001 because the case
    // before left that value, and the negative case follows 2.0 so that raising to the floor
    // differs from ignoring the write.
    const Case cases[] = {{"zero raises to the floor", 0.0f, 0.0001f},
                          {"NaN is ignored", std::nanf(""), 0.0001f},
                          {"a plain value", 2.0f, 2.0f},
                          {"negative raises to the floor", -3.0f, 0.0001f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written through the nested canvas and read from both, which shows that the write reaches
        // the root.
        scriptNested->set_scaleFactor(c.set);
        EXPECT_FLOAT_EQ(c.rootReads, scriptRoot->get_scaleFactor());
        EXPECT_FLOAT_EQ(c.rootReads, scriptNested->get_scaleFactor()) << "the nested canvas reads the root's";
    }
    EXPECT_EQ(ZorvaEngine::RenderMode::ScreenSpaceOverlay, scriptNested->get_renderMode());
    EXPECT_EQ(nullptr, scriptRoot->get_worldCamera());
}

// The canvas keeps its camera mode natively, yet the script must see overlay once there is no
// camera to render with.
TEST_F(UIScriptTest, ACameraCanvasWhoseCameraWasDestroyedReadsAsOverlay)
{
    GameObject& cameraObject = NewGameObject("camera");
    Camera& camera = AddComponent<Camera>(cameraObject);
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceCamera);
    canvas.SetCamera(&camera);
    auto* script = Script<ZorvaEngine::Canvas>(canvas);
    EXPECT_EQ(ZorvaEngine::RenderMode::ScreenSpaceCamera, script->get_renderMode());
    EXPECT_EQ(Script<ZorvaEngine::Camera>(camera), script->get_worldCamera());
    // Destroys the camera component alone; its game object stays until the end of the test.
    DestroyObjectHighLevel(&camera);
    EXPECT_EQ(ZorvaEngine::RenderMode::ScreenSpaceOverlay, script->get_renderMode());
    EXPECT_EQ(nullptr, script->get_worldCamera());
    DestroyGameObject(cameraObject);
}

// Alpha is held to the range 0 to 1, so 1.5 reads back as 1 and -0.5 as 0.
TEST_F(UIScriptTest, CanvasGroupsClampAlphaAndAnswerRaycastsByTheirFlagOnly)
{
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    auto* group = Script<ZorvaEngine::CanvasGroup>(AddComponent<UI::CanvasGroup>(canvas.GetGameObject()));
    ASSERT_NE(nullptr, group);
    group->set_alpha(1.5f);
    EXPECT_FLOAT_EQ(1.0f, group->get_alpha());
    group->set_alpha(-0.5f);
    EXPECT_FLOAT_EQ(0.0f, group->get_alpha());
    EXPECT_TRUE(group->AcceptsRaycast(Vector2(0, 0), nullptr));
    group->set_blocksRaycasts(false);
    // Points at the origin, far outside and on the canvas all give the same answer, so the flag
    // decides and not the position.
    for (const Vector2& point : {Vector2(0, 0), Vector2(-1e6f, 3), Vector2(200, 150)})
        EXPECT_FALSE(group->AcceptsRaycast(point, nullptr));
}

// Follows one renderer that has no canvas through material slots, the composite setters and Clear.
TEST_F(UIScriptTest, RendererMaterialsColourAndDepth)
{
    GameObject& loose = NewUIObject("no canvas");
    auto* renderer = Script<ZorvaEngine::CanvasRenderer>(AddComponent<UI::CanvasRenderer>(loose));
    ASSERT_NE(nullptr, renderer);
    // No canvas means no place in the drawing order, reported as -1.
    EXPECT_EQ(-1, renderer->get_absoluteDepth());
    EXPECT_EQ(nullptr, renderer->GetFirstMaterial());

    // An index past the count changes nothing and says so.
    Material* first = NewMaterial();
    Material* second = NewMaterial();
    auto* scriptFirst = Script<ZorvaEngine::Material>(*first);
    auto* scriptSecond = Script<ZorvaEngine::Material>(*second);
    renderer->set_materialCount(1);
    renderer->SetMaterial(scriptFirst, 0);
    renderer->SetMaterial(scriptSecond, 1);
    // With a count of 1 the only valid index is 0, so the second SetMaterial is the one that logs.
    // The first material and the count must survive it.
    EXPECT_EQ(1, m_Log->Count("Failed setting material. Index is out of bounds."));
    EXPECT_EQ(1, renderer->get_materialCount());
    EXPECT_EQ(scriptFirst, renderer->GetFirstMaterial());
    EXPECT_EQ(nullptr, renderer->GetMaterial(1));

    struct Case
    {
        int32_t countBefore;
        int32_t countAfter;
    };
    // From 0 the count has to grow to 1 for slot 0 to exist; from 3 it must not shrink.
    for (const Case& c : {Case{0, 1}, Case{3, 3}})
    {
        SCOPED_TRACE(c.countBefore);
        renderer->set_materialCount(c.countBefore);
        // A null texture is accepted and does not stop the material from being set.
        renderer->SetMaterialAndTexture(scriptSecond, nullptr);
        EXPECT_EQ(c.countAfter, renderer->get_materialCount());
        EXPECT_EQ(scriptSecond, renderer->GetMaterial(0));
    }

    renderer->SetColor(Color(1, 0, 0, 1));
    renderer->SetColorAlpha(0.5f);
    const Color color = renderer->GetColor();
    // Exact comparison is fine here, because 0, 0.5 and 1 are represented exactly as floats.
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0.5f}), (std::vector<float>{color.r, color.g, color.b, color.a}));

    renderer->Clear();
    EXPECT_EQ(0, renderer->get_materialCount());
    // Green was 0 before Clear, so reading 1 proves the colour was reset and not merely left
    // alone.
    EXPECT_FLOAT_EQ(1.0f, renderer->GetColor().g);
}

// Wrappers outlive their native components, and calls through them must raise a script exception.
// The composite methods are included because their first step is already an engine call.
TEST_F(UIScriptTest, CallsOnAGoneComponentRaiseBeforeAnyWork)
{
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    GameObject& element = NewUIObject("element", &canvas.GetGameObject());
    UI::CanvasRenderer& native = AddComponent<UI::CanvasRenderer>(element);
    // Both wrappers are fetched while the natives still exist; destroying the natives afterwards
    // leaves these pointers to script objects with nothing behind them.
    auto* renderer = Script<ZorvaEngine::CanvasRenderer>(native);
    auto* script = Script<ZorvaEngine::Canvas>(canvas);
    DestroyObjectHighLevel(&native);
    DestroyObjectHighLevel(&canvas);
    const std::function<void()> calls[] = {
        [&] { renderer->SetColorAlpha(0.5f); },
        [&] { renderer->get_materialCount(); },
        [&] { renderer->SetMaterialAndTexture(nullptr, nullptr); },
        [&] { script->get_scaleFactor(); },
        [&] { script->set_sortingOrder(1); },
    };
    for (const std::function<void()>& call : calls)
    {
        const scriptingtest::RaisedException raised = RaisedBy(call);
        EXPECT_EQ("NullReferenceException", raised.className);
        // The exception carries no text, so callers can recognise it by class alone.
        EXPECT_EQ("", raised.message);
    }
}

// The will-render event as the canvas manager raises it before each canvas update.
class WillRenderTest : public UIScriptTest
{
protected:
    // Makes a handler that records its name when run. The name is stored as a pointer, so it must
    // outlive the handler; the tests pass string literals.
    ZorvaEngine::Canvas::WillRenderCanvasesHandler* Handler(const char* name, bool throws = false)
    {
        return ZorvaEngine::Canvas::WillRenderCanvasesHandler::FromLambda(
            [this, name, throws]
            {
                // Recorded before the throw, so a failing handler still shows up among those that
                // ran.
                m_Heard.push_back(name);
                if (throws)
                    Tarvik::Throw<Tarvik::InvalidOperationException>("handler failed");
            });
    }
    // Runs one canvas frame and returns just the names heard during it, with earlier ones cleared
    // first.
    std::vector<std::string> Update()
    {
        m_Heard.clear();
        RunCanvasFrame();
        return m_Heard;
    }
    std::vector<std::string> m_Heard;
};

// Adding the same handler twice makes it run twice, and one removal takes away one of the two.
TEST_F(WillRenderTest, HandlersRunInTheOrderAddedOncePerAddition)
{
    using ZorvaEngine::Canvas;
    NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    EXPECT_TRUE(Update().empty());
    auto* first = Handler("first");
    auto* second = Handler("second");
    Canvas::add_willRenderCanvases(first);
    Canvas::add_willRenderCanvases(second);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), Update());
    Canvas::remove_willRenderCanvases(first);
    EXPECT_EQ((std::vector<std::string>{"second"}), Update());
    Canvas::add_willRenderCanvases(second);
    EXPECT_EQ((std::vector<std::string>{"second", "second"}), Update());
    Canvas::remove_willRenderCanvases(second);
    EXPECT_EQ((std::vector<std::string>{"second"}), Update());
    Canvas::remove_willRenderCanvases(second);
    // Removing the last handler leaves the event null, not an empty list.
    EXPECT_EQ(nullptr, Canvas::willRenderCanvases);

    // The script's own refresh runs the same handlers.
    Canvas::add_willRenderCanvases(first);
    // Cleared by hand, because this refresh does not go through Update.
    m_Heard.clear();
    Canvas::RefreshCanvasesNow();
    EXPECT_EQ((std::vector<std::string>{"first"}), m_Heard);
    EXPECT_TRUE(m_Log->Entries().empty());
}

// The exception ends that round of handlers but must neither escape the frame nor stop the canvas
// from updating.
TEST_F(WillRenderTest, AThrowingHandlerStopsTheLaterOnesForThatCallOnly)
{
    using ZorvaEngine::Canvas;
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    // Gives the canvas something to draw; otherwise an empty instruction list would not show
    // whether the update ran.
    NewElement("quad", canvas.GetGameObject(), Rectf(0, 0, 10, 10), NewMaterial());
    auto* failing = Handler("failing", true);
    Canvas::add_willRenderCanvases(Handler("before"));
    Canvas::add_willRenderCanvases(failing);
    Canvas::add_willRenderCanvases(Handler("after"));
    EXPECT_EQ((std::vector<std::string>{"before", "failing"}), Update());
    EXPECT_EQ(1, m_Log->Count("handler failed")) << "the exception is logged";
    EXPECT_GT(canvas.GetRenderData().instructions.size(), 0u) << "the canvas still updated";
    Canvas::remove_willRenderCanvases(failing);
    // With the failing handler gone, "after" runs at last, so the earlier exception did not remove
    // it from the event.
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), Update());
}
} // namespace
