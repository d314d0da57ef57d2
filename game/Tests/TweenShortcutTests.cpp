// The game's tween shortcuts on real components (clamps, single axes, snapping, fades), the composite ones
// (jumps, blendable colours, gradients) and the coroutine waits on tweens, stepped by hand in sixteenths of a
// second.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/util/tweens/TweenShortcuts.h"
#include "game/util/tweens/TweenWaits.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/Math/Gradient.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/ui/Image.h"

#include <optional>

namespace
{
using Game::UiTweens;
using Zorva::Kits::Sequence;
using Zorva::Kits::Tween;
using Zorva::Kits::Tweener;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Color;
using ZorvaEngine::Vector2;

// Drives the tween kit by hand and compares real component values with numbers worked out in
// advance. A test makes fresh game objects, starts tweens through the shortcuts, then calls
// Frames, which advances every tween the static TweenKit holds; nothing moves between those calls.
// Since the kit is shared by all tests, the fixture destroys the objects a test made before the
// base fixture is taken down. The expected values follow from the start value, the end value and
// the share of the duration already stepped.
class TweenShortcutTest : public gametest::GameTest
{
protected:
    // The cleanup helper is built only after the base fixture is up, and anew for each test; the
    // optional member exists so that its construction can wait until then.
    void SetUp() override
    {
        GameTest::SetUp();
        m_Cleanup.emplace();
    }
    // Runs in the reverse order of SetUp: the objects go while the base fixture they were made
    // under still stands.
    void TearDown() override
    {
        m_Cleanup->DestroyNew();
        GameTest::TearDown();
    }
    std::optional<gametest::SceneCleanup> m_Cleanup;
    // Canvas groups wrap an engine component of the UI module.
    const char* ExtraModuleImage() const override { return ZorvaEngine::kUIModuleImage; }
    ZorvaEngine::GameObject* Object(const char* name)
    {
        return Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name));
    }
    // The component is added first and the object's transform read afterwards, because the cast
    // holds only once the rectangle has taken the plain transform's place.
    ZorvaEngine::RectTransform* Rect()
    {
        ZorvaEngine::GameObject* go = Object("rect");
        go->AddComponent<ZorvaEngine::RectTransform>();
        return Tarvik::Cast<ZorvaEngine::RectTransform>(go->get_transform());
    }
    // Both arguments of Update get the same step. 0.0625 is exact in binary, so eight frames make
    // exactly 0.5 s with no rounding drift, which is why end values can be compared with
    // EXPECT_EQ.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            TweenKit::Update(0.0625f, 0.0625f);
    }
};

// Four tweens of 0.5 s run side by side and are read at half time and at the end. Each end value
// is picked so that a clamped tween and an unclamped one give different numbers halfway.
TEST_F(TweenShortcutTest, PropertyShortcutsClampWhereTheyShouldAndMoveOnlyTheirAxis)
{
    auto* image = Object("fill")->AddComponent<ZorvaEngine::UI::Image>();
    auto* group = Object("group")->AddComponent<ZorvaEngine::CanvasGroup>();
    ZorvaEngine::RectTransform* rect = Rect();
    // From 0.5 to an end of 2 clamped to 1, the half-time value is 0.75; with the end left at 2 it
    // would be 1.25.
    image->set_fillAmount(0.5f);
    EXPECT_EQ(image, UiTweens::TweenFillAmount(image, 2.0f, 0.5f)->get_Target());
    // From 0.5 to an unclamped 1.5, half time gives 1.0; an end clamped to 1 would give 0.75
    // there.
    group->set_alpha(0.5f);
    Tweener* fade = UiTweens::TweenFade(group, 1.5f, 0.5f);
    // Only x moves: 10 + (100 - 10) / 2 = 55 at half time. The y of 20 must survive, since the
    // tween's own end has a y of 0 that must not be written.
    rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
    UiTweens::TweenAnchoredPositionX(rect, 100.0f, 0.5f);
    ZorvaEngine::RectTransform* pivoted = Rect();
    pivoted->set_pivot(Vector2(0.0f, 0.25f));
    UiTweens::TweenPivotX(pivoted, 2.0f, 0.5f, true);

    Frames(4);
    EXPECT_NEAR(0.75f, image->get_fillAmount(), 1e-4f) << "halfway to 1, not to 2";
    EXPECT_NEAR(1.0f, group->get_alpha(), 1e-4f) << "halfway to 1.5, not to 1";
    EXPECT_NEAR(55.0f, rect->get_anchoredPosition().x, 1e-3f);
    EXPECT_EQ(20.0f, rect->get_anchoredPosition().y) << "y is not written from the end's 0";
    EXPECT_EQ(1.0f, pivoted->get_pivot().x) << "snapped to a whole number";
    EXPECT_EQ(0.25f, pivoted->get_pivot().y);
    // Frames five to eight complete the half second, so the values now are the ends themselves,
    // without a tolerance.
    Frames(4);
    EXPECT_EQ(1.0f, image->get_fillAmount());
    EXPECT_EQ(1.5f, fade->m_end[0]) << "the group itself keeps its alpha within [0, 1]";
    EXPECT_EQ(100.0f, rect->get_anchoredPosition().x);
    EXPECT_EQ(20.0f, rect->get_anchoredPosition().y);
    EXPECT_EQ(2.0f, pivoted->get_pivot().x);
}

// A jump is a sequence of a straight x move, a yoyo hop and an eased rise to the end's y. A hop
// takes two loops, one up and one down, so 2 jumps in 1 s are 4 loops of 0.25 s. Zero and negative
// counts act as one jump: 2 loops of 0.5 s.
TEST_F(TweenShortcutTest, AJumpRunsXStraightYoyosItsHopsAndLandsOnTheEnd)
{
    struct Case
    {
        int32_t jumps;
        int32_t loops;
        float loopSeconds;
    };
    for (const Case c : {Case{2, 4, 0.25f}, Case{0, 2, 0.5f}, Case{-3, 2, 0.5f}})
    {
        ZorvaEngine::RectTransform* rect = Rect();
        Sequence* jump = UiTweens::JumpAnchoredPosition(rect, Vector2(100.0f, 50.0f), 30.0f, c.jumps, 1.0f);
        // The hop is the second item of the sequence, so this index depends on the order in which
        // the shortcut adds its tweens.
        Tween* vertical = (*jump->m_items)[1];
        EXPECT_EQ(c.loops, vertical->Loops()) << c.jumps;
        EXPECT_FLOAT_EQ(c.loopSeconds, vertical->Duration(false)) << c.jumps;
        EXPECT_FLOAT_EQ(1.0f, jump->Duration());
        float highest = 0.0f;
        for (int i = 1; i <= 16; ++i)
        {
            Frames(1);
            EXPECT_NEAR(100.0f * static_cast<float>(i) / 16.0f, rect->get_anchoredPosition().x, 1e-3f)
                << "x is linear; jumps " << c.jumps;
            // The hop rides on an eased climb from 0 to 50, so that climb is subtracted to leave
            // the hop alone. At frame 4 of 16 OutQuad gives 0.4375 x 50 = 21.875, and with two
            // jumps y stands at 51.875 there.
            const float straight =
                TweenKit::EasedValue(0.0f, 50.0f, static_cast<float>(i) / 16.0f, Zorva::Kits::Ease::OutQuad);
            // The peaks fall exactly on frames, 4 and 12 for two jumps and 8 for one, so sampling
            // once a frame does reach the full 30.
            highest = std::max(highest, rect->get_anchoredPosition().y - straight);
        }
        EXPECT_NEAR(30.0f, highest, 1e-3f) << "each hop rises by the power; jumps " << c.jumps;
        EXPECT_EQ(100.0f, rect->get_anchoredPosition().x);
        EXPECT_NEAR(50.0f, rect->get_anchoredPosition().y, 1e-4f);
        EXPECT_FALSE(jump->IsActive());
    }
}

TEST_F(TweenShortcutTest, BlendableColoursAddUpAndGradientsSpendTheRestOnTheLastKey)
{
    auto* sprite = Object("sprite")->AddComponent<ZorvaEngine::SpriteRenderer>();
    sprite->set_color(Color(0.25f, 0.5f, 0.5f, 1.0f));
    // Both tweens start from red 0.25 and aim at 0.45, so each contributes a change of 0.2. They
    // write changes, not absolute colours, and the sum is 0.25 + 0.2 + 0.2 = 0.65; green has no
    // change to add.
    Game::SpriteTweens::TweenBlendableColor(sprite, Color(0.45f, 0.5f, 0.5f, 1.0f), 0.5f);
    Game::SpriteTweens::TweenBlendableColor(sprite, Color(0.45f, 0.5f, 0.5f, 1.0f), 0.25f);
    Frames(8);
    EXPECT_NEAR(0.65f, sprite->get_color().r, 1e-5f);
    EXPECT_NEAR(0.5f, sprite->get_color().g, 1e-5f);

    // Red at 0, green at 0.25, blue at 0.5 (key times are kept in sixteen bits).
    auto* gradient = Tarvik::New<ZorvaEngine::Gradient>();
    const ::GradientColorKey keys[] = {{ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.0f},
                                       {ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 0.25f},
                                       {ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 0.5f}};
    static_cast<::Gradient*>(gradient->m_NativePtr)->SetColorKeys(keys, 3);
    // Green's share is 0.25 x 2 s = 0.5 s. Blue by its key would get another 0.5 s, but as the
    // last key it takes all that is left, 1.5 s, so the sequence fills the 2 s.
    Sequence* sequence = Game::SpriteTweens::TweenGradientColor(sprite, gradient, 2.0f);
    EXPECT_EQ(1.0f, sprite->get_color().r) << "a first key at 0 is set at once";
    EXPECT_NEAR(2.0f, sequence->Duration(), 1e-6f) << "the last key gets the remaining 1.5 s";
    Frames(8);
    EXPECT_NEAR(1.0f, sprite->get_color().g, 1e-4f);
    // Twelve frames are 0.75 s, half of blue's 1.5 s, hence 0.5.
    Frames(12);
    EXPECT_NEAR(0.5f, sprite->get_color().b, 1e-3f);
    Frames(12);
    EXPECT_EQ(1.0f, sprite->get_color().b);
}

TEST_F(TweenShortcutTest, MappingAnAnchoredPositionPutsTheCentreOfOneRectangleOverTheOther)
{
    // World centre of a rectangle: its position plus the offset from its pivot to its middle.
    auto centre = [](ZorvaEngine::RectTransform* t)
    {
        // The rectangle is relative to the pivot. Width 40 with pivot 0 gives xMin 0 and an offset
        // of 20; with pivot 0.5 xMin is -20 and the offset 0. The sum ignores rotation and scale,
        // which the test leaves alone.
        const ZorvaEngine::Rect r = t->get_rect();
        const ZorvaEngine::Vector3 p = t->get_position();
        return Vector2(p.x + r.get_xMin() + r.get_width() * 0.5f, p.y + r.get_yMin() + r.get_height() * 0.5f);
    };
    struct Case
    {
        const char* name;
        Vector2 fromPivot;
        Vector2 toPivot;
        Vector2 toParentAt;
    };
    const Case cases[] = {{"centred pivots, sibling parents", Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0)},
                          {"corner pivots, the target's parent moved", Vector2(0, 0), Vector2(1, 1), Vector2(30, -20)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::RectTransform* from = Rect();
        from->set_sizeDelta(Vector2(40.0f, 20.0f));
        from->set_pivot(c.fromPivot);
        from->set_anchoredPosition(Vector2(100.0f, 50.0f));
        ZorvaEngine::RectTransform* parent = Rect();
        parent->set_sizeDelta(Vector2(300.0f, 200.0f));
        parent->set_anchoredPosition(c.toParentAt);
        ZorvaEngine::RectTransform* to = Rect();
        to->SetParent(parent, false);
        to->set_sizeDelta(Vector2(10.0f, 16.0f));
        to->set_pivot(c.toPivot);
        // A start away from zero, so that an answer which ignores where the target already stands
        // would show.
        to->set_anchoredPosition(Vector2(-7.0f, 3.0f));

        // The call only returns a position; the target moves when the next line applies it.
        const Vector2 mapped = UiTweens::MapAnchoredPosition(from, to);
        to->set_anchoredPosition(mapped);
        EXPECT_NEAR(centre(from).x, centre(to).x, 1e-3f);
        EXPECT_NEAR(centre(from).y, centre(to).y, 1e-3f);
    }
}

TEST_F(TweenShortcutTest, WaitsEndWhenTheirConditionOnTheTweenHolds)
{
    auto* image = Object("fill")->AddComponent<ZorvaEngine::UI::Image>();
    Tween* looping = UiTweens::TweenFillAmount(image, 1.0f, 1.0f)->SetLoops(2);
    Game::TweenLoopsWait* none = Game::TweenWaits::AwaitLoops(looping, 0);
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(none->MoveNext()) << "no loops to wait for";
    // The position tested is the time within the loop times the number of the loop. In loop 2 that
    // is 0.6875 x 2 = 1.375 at 1.6875 s and 0.75 x 2 = 1.5 at 1.75 s, so the wait ends there and
    // not at 1.5 s.
    Game::TweenPositionWait* position = Game::TweenWaits::AwaitPosition(looping, 1.5f);
    Game::TweenCompletionWait* completion = Game::TweenWaits::AwaitCompletion(looping);
    Game::TweenStartWait* start = Game::TweenWaits::AwaitStart(looping);
    EXPECT_TRUE(start->MoveNext());
    Frames(1);
    EXPECT_FALSE(start->MoveNext());
    Frames(10); // 0.6875 s
    EXPECT_TRUE(position->MoveNext()) << "within the first loop the test is the plain position";
    Frames(5); // 1.0 s: the second loop begins
    EXPECT_TRUE(position->MoveNext());
    Frames(11); // 1.6875 s: 0.6875 x 2 is below 1.5
    EXPECT_TRUE(position->MoveNext());
    Frames(1); // 1.75 s
    EXPECT_FALSE(position->MoveNext());
    EXPECT_TRUE(completion->MoveNext());
    Frames(4);
    EXPECT_FALSE(completion->MoveNext());
    EXPECT_EQ(nullptr, Game::TweenWaits::AwaitCompletion(looping)) << "a finished tween gives no wait";

    Tween* endless = UiTweens::TweenFillAmount(image, 0.0f, 0.25f)->SetLoops(-1);
    Game::TweenCompletionWait* forever = Game::TweenWaits::AwaitCompletion(endless);
    Game::TweenKillWait* killed = Game::TweenWaits::AwaitKill(endless);
    // 2.5 s are ten loops of 0.25 s, and the completion wait still holds because an endless tween
    // never completes.
    Frames(40);
    EXPECT_TRUE(forever->MoveNext());
    // A kill must end the completion wait too; otherwise a coroutine waiting on an endless tween
    // would never resume.
    endless->Kill();
    EXPECT_FALSE(forever->MoveNext());
    EXPECT_FALSE(killed->MoveNext());
}

TEST_F(TweenShortcutTest, TheModuleStartUpAddsItsPathHandlerOnceAndPathsTurnAlongTheirWay)
{
    // The handler sits in a static delegate, so a second Init that added again would leave two
    // entries and turn each path twice.
    Game::TweenModuleSetup::Init();
    Game::TweenModuleSetup::Init();
    ASSERT_TRUE(TweenKit::HasOrientationHandler());
    EXPECT_EQ(1, TweenKit::s_OrientOnPath->EntryCount());

    ZorvaEngine::Transform* transform = Object("walker")->get_transform();
    auto* points = Tarvik::Array<ZorvaEngine::Vector3>::New(1);
    (*points)[0] = ZorvaEngine::Vector3(0.0f, 0.0f, 4.0f);
    TweenKit::MovePath(transform, points, 0.5f, 0, 1, 10)->SetOrientToPath(true);
    auto* across = Tarvik::Array<ZorvaEngine::Vector3>::New(1);
    (*across)[0] = ZorvaEngine::Vector3(4.0f, 0.0f, 0.0f);
    ZorvaEngine::Transform* runner = Object("runner")->get_transform();
    // This path runs along +x without the turning option, so a forward still at +z shows that only
    // the first path was asked to turn.
    TweenKit::MovePath(runner, across, 0.5f, 0, 1, 10);
    // 0.125 s is a quarter of the path's 0.5 s, which puts the walker at 4 / 4 = 1 on z.
    Frames(2);
    const ZorvaEngine::Vector3 forward = transform->get_forward();
    EXPECT_NEAR(1.0f, forward.z, 1e-4f) << "it faces along +z";
    EXPECT_NEAR(1.0f, transform->get_position().z, 1e-4f);
    EXPECT_NEAR(1.0f, runner->get_forward().z, 1e-4f) << "a path not asked to turn keeps its rotation";
}
} // namespace
