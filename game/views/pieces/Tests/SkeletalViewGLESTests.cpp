// The skeletal views on the skeleton kit's test rig, drawn on Mesa and read back: the unit view's skins,
// one-shots and fallback under an orthographic camera (one unit is 32 pixels, the origin at pixel (32, 32)),
// and the animated button's character on an overlay canvas (one unit is 100 pixels, its centre at pixel
// (200, 150)). The rig's red body lies left of the root, its green arm right of the child bone's joint.

#include "game/board/steps/BoardDelay.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/pieces/AnimatedButton.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/SkeletalUnitView.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "game/Tests/SceneCleanup.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"
#include "packages/ui/Slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// A namespace of its own: the folder's test files are compiled together.
namespace skeletalviews
{
using namespace Game;
using shaderdraw::Pixel;
using Zorva::Kits::Skeletons::SkeletonAnimation;
using Zorva::Kits::Skeletons::SkeletonGraphic;
using Zorva::Kits::Skeletons::TrackEntry;

// The rig with the unit view's and the button's names: skins unit1 (the green arm), unit2 (blue), unit3
// (red), button1 (green) and button2 (blue); "hit" hides the body for its half second; "attack",
// "attention", "tap" and "flourish" turn the arm; "base" and "idle2" loop; "rest" holds the setup pose.
const char* const kViewRig = R"({
  "bones": [
    {"name": "root"},
    {"name": "child", "parent": "root", "length": 0.5}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "arm", "bone": "child", "attachment": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}},
      "arm": {"arm": {"path": "green", "x": 0.5, "width": 0.5, "height": 0.25}}
    }},
    {"name": "unit1"},
    {"name": "unit2", "attachments": {"arm": {"arm": {"path": "blue", "x": 0.5, "width": 0.5, "height": 0.25}}}},
    {"name": "unit3", "attachments": {"arm": {"arm": {"path": "red", "x": 0.5, "width": 0.5, "height": 0.25}}}},
    {"name": "button1"},
    {"name": "button2", "attachments": {"arm": {"arm": {"path": "blue", "x": 0.5, "width": 0.5, "height": 0.25}}}}
  ],
  "animations": {
    "base": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}}},
    "idle2": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}}},
    "hit": {"slots": {"body": {"attachment": [{"time": 0, "name": null}, {"time": 0.5, "name": "body"}]}}},
    "attack": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 90}]}}},
    "attention": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": -90}]}}},
    "tap": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.25, "value": 90},
                                          {"time": 0.5, "value": 90}]}}},
    "flourish": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": -90}]}}},
    "rest": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.2, "value": 0}]}}}
  }
})";

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

std::string Playing(Zorva::Kits::Skeletons::AnimationState* state)
{
    TrackEntry* entry = state->GetCurrent(0);
    return entry == nullptr ? "none" : entry->get_Animation()->get_Name()->ToUtf8();
}

class SkeletalUnitViewTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Skeletal View Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kUIModuleImage,
                                               Zorva::Text::kTextImage});
        m_Cleanup.emplace();
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        m_Time->Update();
        m_Time->Update();
        m_Shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, m_Shader);
        BoardDelay::Reset();
        BoardDelay::SignalBus = Tarvik::New<Zorva::Kits::SignalBus>();
        ViewRegistry::NewPool();
    }
    void TearDown() override
    {
        Zorva::Kits::TweenKit::Clear();
        BoardDelay::Reset();
        m_Calls->ClearAll();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        m_Cleanup->DestroyNew();
        GetRendererScene().ApplyPendingChanges();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Made.clear();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // The unit view over the rig's skeleton component on a new object at the origin, its current animation
    // "base" playing.
    SkeletalUnitView* Unit()
    {
        GameObject& go = NewGameObject("Unit");
        m_GameObjects.push_back(&go);
        AddComponent<::MeshRenderer>(go);
        auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0));
        m_Made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        auto* host = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go);
        m_Component = host->AddComponent<SkeletonAnimation>();
        m_Component->skeletonDataAsset = skeletontest::RigAsset(m_Made, material, kViewRig);
        m_Component->Initialize(false);
        EXPECT_TRUE(m_Component->get_IsValid());
        auto* view = host->AddComponent<SkeletalUnitView>();
        view->skeleton = m_Component;
        view->ResetToIdle();
        view->SetCurrent(view->current);
        return view;
    }
    // One player frame: the clock, the skeleton's update, the routines, then the skeleton's late update.
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        m_Component->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        m_Component->LateUpdate();
    }
    std::string Playing() { return skeletalviews::Playing(m_Component->get_AnimationState()); }
    static Pixel PixelAt(const std::vector<Pixel>& pixels, float x, float y)
    {
        return At(pixels, int(32 + 32 * x), int(32 + 32 * y));
    }

    static inline double s_Now = 10.0;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::optional<gametest::SceneCleanup> m_Cleanup;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Shader* m_Shader = nullptr;
    SkeletonAnimation* m_Component = nullptr;
    std::vector<::Object*> m_Made;
};

TEST_F(SkeletalUnitViewTest, SkinsFollowTheUnitKindAndShowInTheSameFrame)
{
    struct Case
    {
        int32_t kind;
        const char* skin;
        Pixel arm;
    };
    const Case cases[] = {{0, "unit1", kGreen}, {1, "unit2", kBlue}, {2, "unit2", kBlue},
                          {7, "unit3", kRed},   {-1, "unit3", kRed}, {0, "unit1", kGreen}};
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletalUnitView* view = Unit();
    Frame(0.1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        view->SetSkin(c.kind);
        EXPECT_EQ(c.skin, m_Component->get_Skeleton()->get_Skin()->get_Name()->ToUtf8());
        // Only the late update of the frame it was set in: the skin is on the slots already.
        m_Component->LateUpdate();
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(c.arm, PixelAt(pixels, 0.5f, 0));
        EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, 0));
        EXPECT_EQ("base", Playing()) << "the skin change keeps the track";
    }
}

TEST_F(SkeletalUnitViewTest, AfterAOneShotTheNextFallbackTickRestartsTheCurrentAnimationLooping)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletalUnitView* view = Unit();
    view->StartFallback();
    Frame(0.05);

    // The hit: busy while it plays, the body hidden; the fallback leaves it alone.
    view->PlaySecond();
    EXPECT_TRUE(view->busy);
    double played = 0;
    for (int i = 0; i < 9; ++i)
    {
        Frame(0.05);
        played += 0.05;
        EXPECT_EQ("attack", Playing()) << played;
    }
    EXPECT_TRUE(view->busy);
    EXPECT_EQ(kGreen, PixelAt(Render(camera), 0, 0.4f)) << "the arm turns up";

    // Once it completes (and frees the view), the fallback restarts "base" at its next tick, looping.
    double completed = -1, restarted = -1;
    for (int i = 0; i < 8 && restarted < 0; ++i)
    {
        Frame(0.05);
        played += 0.05;
        if (completed < 0 && !view->busy)
            completed = played;
        if (Playing() == "base")
            restarted = played;
    }
    ASSERT_GT(completed, 0);
    EXPECT_NEAR(0.5, completed, 0.05 + 1e-6);
    ASSERT_GT(restarted, 0);
    EXPECT_LE(restarted - completed, 0.1 + 0.05 + 1e-6) << "the next tick, to the frame";
    EXPECT_TRUE(m_Component->get_AnimationState()->GetCurrent(0)->get_Loop());
    // Restarted after the skeleton's update of that frame: it poses in the next one.
    Frame(0.05);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kGreen, PixelAt(pixels, 0.5f, 0)) << "the arm back where base holds it";
    EXPECT_EQ(kBlack, PixelAt(pixels, 0, 0.4f));

    // "base" itself completing its loops leaves the view as it is.
    for (int i = 0; i < 30; ++i)
        Frame(0.05);
    EXPECT_EQ("base", Playing());
    EXPECT_FALSE(view->busy);
}

TEST_F(SkeletalUnitViewTest, TheFallbackNeverCutsTheProtectedAnimationAndEndsWhenTheViewIsDisabled)
{
    SkeletalUnitView* view = Unit();
    view->StartFallback();
    view->PlayAnimation(S(SkeletalUnitView::kProtectedAnimation), false, false);
    for (int i = 0; i < 30; ++i)
        Frame(0.05);
    EXPECT_EQ("idle2", Playing()) << "held at its end, not replaced";

    // Any other finished animation is replaced; a disabled view's routine ends at its next tick.
    view->PlayThird();
    for (int i = 0; i < 14; ++i)
        Frame(0.05);
    EXPECT_EQ("base", Playing());
    view->set_enabled(false);
    Frame(0.15);
    view->PlayThird();
    for (int i = 0; i < 20; ++i)
        Frame(0.05);
    EXPECT_EQ("attention", Playing()) << "no fallback any more";
}

TEST_F(SkeletalUnitViewTest, ForcedPlaysAndRevealThawAndEnableTheSkeletonOthersDoNot)
{
    struct Case
    {
        bool alwaysEnable;
        bool force;
        bool thawed;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    SkeletalUnitView* view = Unit();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.alwaysEnable << c.force);
        m_Component->freeze = true;
        m_Component->set_enabled(false);
        view->alwaysEnable = c.alwaysEnable;
        view->PlayAnimation(S("attack"), c.force, false);
        EXPECT_EQ(!c.thawed, m_Component->freeze);
        EXPECT_EQ(c.thawed, m_Component->get_enabled());
        EXPECT_EQ("attack", Playing());
    }

    // Reveal: thawed, enabled, busy and shown, with one marker at each of its cells.
    Tarvik::List<PositionedBoardView*>* markers = Tarvik::New<Tarvik::List<PositionedBoardView*>>();
    for (int i = 0; i < 2; ++i)
    {
        auto* marker = Tarvik::New<ZorvaEngine::GameObject>(S("CellMark"))->AddComponent<PositionedBoardView>();
        ViewRegistry::Register(marker);
        markers->Add(marker);
    }
    view->alwaysEnable = false;
    view->busy = false;
    m_Component->freeze = true;
    m_Component->set_enabled(false);
    view->cells->Add(ZorvaEngine::Vector2Int(2, 3));
    view->cells->Add(ZorvaEngine::Vector2Int(-1, 4));
    view->Reveal();
    EXPECT_TRUE(view->busy);
    EXPECT_TRUE(view->shown);
    EXPECT_FALSE(m_Component->freeze);
    EXPECT_TRUE(m_Component->get_enabled());
    const ZorvaEngine::Vector3 expected[] = {{2, 3, 3}, {-1, 4, 4}};
    for (int i = 0; i < 2; ++i)
    {
        PositionedBoardView* marker = (*markers)[i];
        EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
        const ZorvaEngine::Vector3 at = marker->get_transform()->get_position();
        EXPECT_FLOAT_EQ(expected[i].x, at.x);
        EXPECT_FLOAT_EQ(expected[i].y, at.y);
        EXPECT_FLOAT_EQ(expected[i].z, at.z) << "a board view stands at z = y";
    }

    // Back to idle: "base" is current again, the cells start afresh.
    view->current = S("attack");
    view->ResetToIdle();
    EXPECT_EQ("base", view->current->ToUtf8());
    EXPECT_EQ(0, view->cells->Count());
}

TEST_F(SkeletalUnitViewTest, DamageShowsTheHiddenBarWithTheRatioAndPlaysTheHitWithTheBodyHidden)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletalUnitView* view = Unit();
    auto* barObject = Tarvik::New<ZorvaEngine::GameObject>(S("UnitBar"));
    barObject->SetActive(false);
    BarView* bar = barObject->AddComponent<BarView>();
    bar->slider = Tarvik::New<ZorvaEngine::GameObject>(S("slider"))->AddComponent<ZorvaEngine::UI::Slider>();
    bar->slider->set_value(1.0f);
    view->bar = bar;
    view->StartFallback();
    Frame(0.05);

    view->ShowDamage(0, 0, 0.25f);
    EXPECT_TRUE(barObject->get_activeSelf());
    ASSERT_NE(nullptr, bar->tween);
    bar->tween->Complete(true);
    EXPECT_FLOAT_EQ(0.25f, bar->slider->get_value());
    EXPECT_TRUE(view->busy);
    EXPECT_EQ("hit", Playing());
    Frame(0.05);
    std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kBlack, PixelAt(pixels, -0.5f, 0)) << "the hit hides the body";
    EXPECT_EQ(kGreen, PixelAt(pixels, 0.5f, 0));
    for (int i = 0; i < 12; ++i)
        Frame(0.05);
    EXPECT_EQ("base", Playing());
    EXPECT_FALSE(view->busy);
    pixels = Render(camera);
    EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, 0)) << "the body back once the hit is over";
}

// The animated button on the UI package's canvas fixture.
class AnimatedButtonTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // Past the clock's first two frames.
        Frame(0.1);
        Frame(0.1);
    }
    // The button with its character, enabled once both are set.
    AnimatedButton* NewButton()
    {
        ZorvaEngine::GameObject* go = UIObject("button", CanvasObject(), ZorvaEngine::Vector2(100, 100));
        go->SetActive(false);
        AddComponent<UI::CanvasRenderer>(*Native(go));
        auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        std::vector<::Object*> made;
        Zorva::Kits::Skeletons::SkeletonDataAsset* asset = Keep(skeletontest::RigAsset(made, material, kViewRig));
        for (::Object* object : made)
            m_Objects.push_back(object);
        m_Character = go->AddComponent<SkeletonGraphic>();
        m_Character->skeletonDataAsset = asset;
        auto* button = go->AddComponent<ZorvaEngine::UI::Button>();
        auto* animated = go->AddComponent<AnimatedButton>();
        animated->button = button;
        animated->character = m_Character;
        go->SetActive(true);
        m_Character->Initialize(false);
        EXPECT_TRUE(m_Character->get_IsValid());
        return animated;
    }
    // A frame of the character: the clock and routines, then its animation.
    void Step(double seconds)
    {
        Frame(seconds);
        m_Character->AdvanceAndApply(float(seconds));
        m_Character->SetVerticesDirty();
    }
    std::string Playing() { return skeletalviews::Playing(m_Character->get_AnimationState()); }
    // The whole seconds after which the idle loop started now flourishes first, with the engine's random
    // numbers seeded.
    static int32_t NextWait(int32_t seed)
    {
        ZorvaEngine::Random::InitState(seed);
        const int32_t wait = ZorvaEngine::Random::Range(0, 19) + 3;
        ZorvaEngine::Random::InitState(seed);
        return wait;
    }
    // Steps of a quarter second until the flourish shows; the seconds it took, or -1 after the limit.
    double UntilFlourish(double limit)
    {
        for (double t = 0.25; t <= limit; t += 0.25)
        {
            Step(0.25);
            if (Playing() == "flourish")
                return t;
        }
        return -1;
    }

    SkeletonGraphic* m_Character = nullptr;
};

TEST_F(AnimatedButtonTest, ATapPlaysTheTapAnimationThenTheRestAndTheSkinShowsAtOnce)
{
    AnimatedButton* animated = NewButton();
    EXPECT_EQ(m_Character, animated->get_Character());
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(PixelOf(0, 255, 0), At(pixels, 250, 150)));

    animated->button->get_onClick()->Invoke();
    EXPECT_EQ("tap", Playing());
    Step(0.3);
    pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(PixelOf(0, 255, 0), At(pixels, 200, 200))) << "the arm raised";
    EXPECT_TRUE(canvaspixels::SameColour(canvaspixels::kBlack, At(pixels, 250, 150)));
    Step(0.3);
    EXPECT_EQ("rest", Playing());
    pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(PixelOf(0, 255, 0), At(pixels, 250, 150))) << "back at rest";

    animated->SetSkin(2);
    EXPECT_EQ("button2", m_Character->get_Skeleton()->get_Skin()->get_Name()->ToUtf8());
    m_Character->SetVerticesDirty();
    pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(PixelOf(0, 0, 255), At(pixels, 250, 150)));
    EXPECT_TRUE(canvaspixels::SameColour(canvaspixels::kRed, At(pixels, 150, 150)));
}

TEST_F(AnimatedButtonTest, FlourishesComeAfterWholeSecondWaitsStopWhenDisabledAndStartAfreshWhenEnabled)
{
    const int32_t firstWait = NextWait(5);
    AnimatedButton* animated = NewButton();
    EXPECT_GE(firstWait, 3);
    EXPECT_LE(firstWait, 21);
    const double first = UntilFlourish(22);
    EXPECT_NEAR(firstWait, first, 0.25) << "the wait drawn when it was enabled";
    Step(0.5);
    EXPECT_EQ("rest", Playing()) << "the flourish ends at rest";

    // Disabled: no flourish however long, and taps go unheard.
    animated->set_enabled(false);
    EXPECT_EQ(-1, UntilFlourish(45));
    animated->button->get_onClick()->Invoke();
    EXPECT_EQ("rest", Playing());

    // Enabled again: a fresh loop with a wait of its own.
    for (int32_t seed : {11, 12, 13})
    {
        SCOPED_TRACE(seed);
        animated->set_enabled(false);
        const int32_t wait = NextWait(seed);
        EXPECT_GE(wait, 3);
        EXPECT_LE(wait, 21);
        animated->set_enabled(true);
        EXPECT_NEAR(wait, UntilFlourish(22), 0.25);
    }
    animated->button->get_onClick()->Invoke();
    EXPECT_EQ("tap", Playing()) << "listening again";
}
} // namespace skeletalviews
