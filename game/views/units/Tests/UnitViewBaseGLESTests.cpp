// The skeletal unit view base and the multi-cell units as script components over the rig: hits and the
// attached health bar, freezing after one-shots, the idle variations, cell centres, cell blasts and the focus
// sorting; and, drawn on Mesa, a unit's flat colours where its skeleton stands.

#include "game/views/units/Tests/UnitViewFixture.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/UI/Canvas.h"

namespace unitbasetest
{
using namespace unitviewtest;

class UnitViewBaseTest : public UnitViewTest
{
};

TEST_F(UnitViewBaseTest, AHitShowsTheAttachedBarUnlessHealthIsFullAndClearGivesItBack)
{
    UnitView* view = NewUnit<UnitView>();
    BarView* first = PoolHealthBar();
    BarView* second = PoolHealthBar();

    // A full fraction, exactly or within the engine's tolerance, changes nothing.
    for (float full : {1.0f, 1.0f - 1e-7f})
    {
        SCOPED_TRACE(full);
        view->ShowHit(7, 0, full);
        EXPECT_EQ(nullptr, view->healthBar);
        EXPECT_EQ("base", Playing(view));
        EXPECT_EQ(0, view->idleRoutines->Count());
    }

    // The first hit attaches the oldest pooled bar at (0, 0.5, 0) under the unit and plays the hit.
    view->ShowHit(7, 0, 0.5f);
    ASSERT_EQ(first, view->healthBar);
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(view->get_transform(), first->get_transform()->get_parent());
    const Vector3 local = first->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(0.0f, local.x);
    EXPECT_FLOAT_EQ(0.5f, local.y);
    EXPECT_FLOAT_EQ(0.0f, local.z);
    EXPECT_EQ("hit", Playing(view));
    EXPECT_EQ(1, view->idleRoutines->Count());

    // Later hits reuse it.
    view->ShowHit(3, 0, 0.25f);
    EXPECT_EQ(first, view->healthBar);
    EXPECT_EQ(2, view->idleRoutines->Count()) << "every hit starts one more idle routine";

    // Clear gives it back to the pool and stops the routines; the next hit attaches a bar again.
    view->Clear();
    EXPECT_EQ(nullptr, view->healthBar);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(nullptr, first->get_transform()->get_parent());
    EXPECT_EQ(nullptr, ChildViewCache::Find<BarView>(view->attachments, S(UnitView::kHealthBarName)));
    EXPECT_EQ(0, view->idleRoutines->Count());
    view->ShowHit(2, 0, 0.75f);
    EXPECT_EQ(second, view->healthBar) << "taken afresh from the pool";
    EXPECT_EQ(view->get_transform(), second->get_transform()->get_parent());
}

// A unit view handed back and taken again stops the idle routines and gives back the health bar its last use
// started; a use that started none leaves the pool as it was.
TEST_F(UnitViewBaseTest, AUnitTakenAgainStopsTheIdleRoutinesAndGivesBackTheBarItsLastUseStarted)
{
    UnitView* view = NewUnit<UnitView>();
    BarView* bar = PoolHealthBar();
    Tarvik::String* key = S("Units/Reused");
    view->set_Key(key);
    view->ShowHit(7, 0, 0.5f);
    ASSERT_EQ(bar, view->healthBar);
    ASSERT_EQ(1, view->idleRoutines->Count());
    for (const bool used : {true, false})
    {
        SCOPED_TRACE(used ? "a use that was hit" : "a use that started nothing");
        ViewRegistry::Register(view);
        ViewRegistry::NewPool();
        ASSERT_EQ(view, ViewRegistry::Spawn(key, &UnitView::Make));
        EXPECT_EQ(0, view->idleRoutines->Count());
        EXPECT_EQ(nullptr, view->healthBar);
        EXPECT_EQ(nullptr, ChildViewCache::Find<BarView>(view->attachments, S(UnitView::kHealthBarName)));
        EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S(UnitView::kHealthBarName))) << "the bar is back, once";
    }
    // The next hit takes the bar from the pool again.
    view->ShowHit(3, 0, 0.25f);
    EXPECT_EQ(bar, view->healthBar);
}

TEST_F(UnitViewBaseTest, HealthFractionsShowOrHideAnExistingBarOnly)
{
    UnitView* view = NewUnit<UnitView>();
    BarView* bar = PoolHealthBar();
    view->SetHealthFraction(0.5f);
    EXPECT_EQ(nullptr, view->healthBar) << "without a bar nothing happens";
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());

    view->ShowHit(1, 0, 0.5f);
    ASSERT_EQ(bar, view->healthBar);
    const struct
    {
        float fraction;
        bool shown;
    } cases[] = {{1.0f, false}, {0.5f, true}, {1.0f - 1e-7f, false}, {0.99f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        view->SetHealthFraction(c.fraction);
        EXPECT_EQ(c.shown, bar->get_gameObject()->get_activeSelf());
        ASSERT_NE(nullptr, bar->tween);
        bar->tween->Complete(true);
        EXPECT_FLOAT_EQ(c.fraction, bar->slider->get_value());
    }
}

TEST_F(UnitViewBaseTest, AOneShotFreezesTheSkeletonAndOnlyAWakeOrFreezeWhenIdleThawsIt)
{
    struct Case
    {
        bool freezeWhenIdle;
        bool wake;
        bool thawed;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.freezeWhenIdle << c.wake);
        UnitView* view = NewUnit<UnitView>();
        SkeletonAnimation* component = view->skeleton;
        view->set_FreezeWhenIdle(c.freezeWhenIdle);
        view->PlayAnimation(S("hit"), true, false);
        Run(0.45);
        EXPECT_TRUE(component->get_enabled()) << "still playing";
        Run(0.15);
        EXPECT_FALSE(component->get_enabled()) << "frozen once the one-shot completed";
        EXPECT_TRUE(component->freeze);

        view->PlayAnimation(S("attack"), c.wake, false);
        EXPECT_EQ("attack", Playing(view)) << "set either way";
        EXPECT_EQ(c.thawed, component->get_enabled());
        EXPECT_EQ(!c.thawed, component->freeze);
    }

    // A looping animation is never frozen.
    UnitView* looping = NewUnit<UnitView>();
    looping->PlayAnimation(S("base"), true, true);
    Run(1.6);
    EXPECT_TRUE(looping->skeleton->get_enabled());
    EXPECT_FALSE(looping->skeleton->freeze);
}

// The generator's state, to see when a routine draws.
std::vector<int32_t> State()
{
    const ZorvaEngine::Random::State s = ZorvaEngine::Random::get_state();
    return {s.s0, s.s1, s.s2, s.s3};
}

TEST_F(UnitViewBaseTest, WithoutFreezeWhenIdleTheIdleRoutinePollsEveryTenSecondsAndPlaysNothing)
{
    UnitView* view = NewUnit<UnitView>();
    view->StartIdleRoutine();
    std::vector<double> draws;
    std::vector<int32_t> last = State();
    double now = 0;
    for (int i = 0; i < 900; ++i) // 45 s
    {
        Step(0.05);
        now += 0.05;
        if (State() != last)
        {
            draws.push_back(now);
            last = State();
        }
        ASSERT_EQ("base", Playing(view)) << now;
    }
    ASSERT_GE(draws.size(), 3u);
    for (size_t i = 1; i < draws.size(); ++i)
        EXPECT_NEAR(10.0, draws[i] - draws[i - 1], 0.05 + 1e-6);

    // A busy unit ends the routine at its next poll: no more draws.
    view->busy = true;
    Run(11);
    last = State();
    Run(25, 0.5);
    EXPECT_EQ(last, State());
}

// A seed whose first idle variation is the last one of five.
int32_t SeedForLastVariant()
{
    for (int32_t seed = 1;; ++seed)
    {
        ZorvaEngine::Random::InitState(seed);
        ZorvaEngine::Random::Range(0, 15);
        if (ZorvaEngine::Random::Range(1, 6) == 5)
            return seed;
    }
}

TEST_F(UnitViewBaseTest, TheLastVariantPlaysTheSpecialIdleOnlyWhenTheSkeletonHoldsIt)
{
    struct Case
    {
        bool special;
        const char* played;
    };
    const Case cases[] = {{true, UnitView::kSpecialIdleName}, {false, "idle5"}};
    const int32_t seed = SeedForLastVariant();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.played);
        UnitView* view =
            NewUnit<UnitView>(c.special ? UnitRig({UnitView::kSpecialIdleName}) : UnitRig());
        view->set_FreezeWhenIdle(true);
        // As after a finished one-shot: the routine waits for the skeleton to be off.
        view->skeleton->set_enabled(false);
        ZorvaEngine::Random::InitState(seed);
        view->StartIdleRoutine();
        Run(16, 0.25);
        EXPECT_EQ(c.played, Playing(view));
    }
}

TEST_F(UnitViewBaseTest, MultiCellCentresAreTheMeanOfTheOwnCellAndTheLatestList)
{
    struct Case
    {
        std::vector<std::vector<Vector2Int>> calls;
        Vector2 centre;
        int32_t count;
    };
    const Case cases[] = {
        {{{{3, 3}}}, {2.5f, 3.0f}, 1},
        {{{{3, 3}, {2, 4}, {3, 4}}}, {2.5f, 3.5f}, 3},
        {{{{3, 3}}, {{2, 4}}}, {2.0f, 3.5f}, 2},
        {{{}}, {2.0f, 3.0f}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        MultiCellUnitView* view = NewUnit<MultiCellUnitView>();
        for (const std::vector<Vector2Int>& call : c.calls)
        {
            auto* list = Tarvik::New<Tarvik::List<Vector2Int>>();
            for (Vector2Int v : call)
                list->Add(v);
            view->SetCells(list);
        }
        EXPECT_FLOAT_EQ(c.centre.x, view->GetAnchorPoint().x);
        EXPECT_FLOAT_EQ(c.centre.y, view->GetAnchorPoint().y);
        EXPECT_EQ(c.count, view->cells->Count()) << "appended, never replaced";
    }
}

TEST_F(UnitViewBaseTest, ExplodingCellsBlastsTheOwnCellAgainOnEveryCall)
{
    MultiCellUnitView* view = NewUnit<MultiCellUnitView>();
    std::vector<FlyingEffectView*> blasts = PoolEffects(UnitView::kBlastEffectName, 4);
    view->ExplodeCells();
    EXPECT_EQ(1, Shown(blasts));
    const Vector3 at = blasts[0]->get_transform()->get_position();
    EXPECT_FLOAT_EQ(2.0f, at.x);
    EXPECT_FLOAT_EQ(3.0f, at.y);
    EXPECT_EQ(1, Heard(UnitView::kBlastSound));

    view->ExplodeCells();
    EXPECT_EQ(3, Shown(blasts)) << "the own cell was appended once more";
    EXPECT_EQ(2, Heard(UnitView::kBlastSound)) << "one sound per call";
}

TEST_F(UnitViewBaseTest, FocusLiftsUnitAndBarCanvasAndRestoresTheSortingReadAtStartUp)
{
    for (bool canvas : {true, false})
    {
        SCOPED_TRACE(canvas);
        MultiCellUnitView* view = NewUnit<MultiCellUnitView>(UnitRig(), canvas);
        EXPECT_FALSE(view->healthBarView->get_gameObject()->get_activeSelf()) << "hidden at start-up";
        ZorvaEngine::Renderer* renderer = view->skeletonRenderer;
        // The sorting read at start-up.
        EXPECT_EQ(0, view->defaultSortingOrder);
        renderer->set_sortingOrder(7);
        view->defaultSortingOrder = 7;
        ZorvaEngine::Material* material = renderer->get_sharedMaterial();

        view->SetFocused(true);
        EXPECT_EQ(MultiCellUnitView::kFocusOrder, renderer->get_sortingOrder());
        EXPECT_FLOAT_EQ(0.0f, material->GetFloat(S(MultiCellUnitView::kFocusProperty)));
        if (canvas)
        {
            EXPECT_EQ(MultiCellUnitView::kFocusOrder, view->healthCanvas->get_sortingOrder());
        }
        else
        {
            EXPECT_EQ(nullptr, view->healthCanvas);
        }

        view->SetFocused(false);
        EXPECT_EQ(7, renderer->get_sortingOrder());
        EXPECT_TRUE(Tarvik::String::Equals(view->defaultSortingLayer, renderer->get_sortingLayerName()));
        EXPECT_FLOAT_EQ(1.0f, material->GetFloat(S(MultiCellUnitView::kFocusProperty)));
        if (canvas)
        {
            EXPECT_EQ(7, view->healthCanvas->get_sortingOrder());
        }
    }
}

TEST_F(UnitViewBaseTest, DeathLeavesTheUnitBusyAndDeadWithTheSkeletonAwake)
{
    MultiCellUnitView* view = NewUnit<MultiCellUnitView>();
    view->skeleton->freeze = true;
    view->skeleton->set_enabled(false);
    view->Die();
    EXPECT_TRUE(view->busy);
    EXPECT_TRUE(view->dead);
    EXPECT_TRUE(view->skeleton->get_enabled());
    EXPECT_EQ("death", Playing(view));
    Run(1);
    EXPECT_TRUE(view->busy) << "no completion handler frees it";
    EXPECT_TRUE(view->skeleton->get_enabled()) << "nor freezes it";

    // Hidden, then restored: active again with an attached bar given back.
    PoolHealthBar();
    view->EnsureHealthBar();
    view->Hide();
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
    view->Restore();
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    EXPECT_EQ(nullptr, view->healthBar);
}

TEST_F(UnitViewBaseTest, TheBoardsMovesAndChildViewsReachAComponentThroughItsMoverAndAttachments)
{
    UnitView* view = NewUnit<UnitView>();
    // Sped up twice: half the seconds, ending at (x, y, y).
    view->MoveTo(3.0f, 4.0f, 1.0f, 2.0f);
    TweenKit::Update(0.25f, 0.25f);
    EXPECT_GT(4.0f, view->get_transform()->get_position().y) << "still on its way";
    TweenKit::Update(0.26f, 0.26f);
    const Vector3 at = view->get_transform()->get_position();
    EXPECT_FLOAT_EQ(3.0f, at.x);
    EXPECT_FLOAT_EQ(4.0f, at.y);
    EXPECT_FLOAT_EQ(4.0f, at.z);

    // A child view is attached once under its key at the offset, and detached again.
    std::vector<FlyingEffectView*> markers = PoolEffects("Mark", 2);
    view->ShowChild(S("Markers/Mark"), Vector3(0.0f, -0.25f, 0.0f));
    view->ShowChild(S("Markers/Mark"), Vector3(0.0f, -0.25f, 0.0f));
    EXPECT_EQ(1, Shown(markers));
    EXPECT_EQ(view->get_transform(), markers[0]->get_transform()->get_parent());
    EXPECT_FLOAT_EQ(-0.25f, markers[0]->get_transform()->get_localPosition().y);
    view->HideChild(S("Markers/Mark"));
    EXPECT_EQ(0, Shown(markers));
    EXPECT_EQ(nullptr, markers[0]->get_transform()->get_parent());
}

TEST_F(UnitViewBaseTest, ASkeletalUnitDrawsItsFlatColoursWhereItsSkeletonStandsInTheSkinOfItsKind)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    KindSkinUnitView* view = NewUnit<KindSkinUnitView>();
    view->get_transform()->set_position(Vector3(0.0f, 0.25f, 0.0f));
    // One unit is 32 pixels, the origin at pixel (32, 32): the body left of the unit, the arm right of it.
    auto at = [](const std::vector<Pixel>& pixels, float x, float y)
    { return At(pixels, int(32 + 32 * x), int(32 + 32 * y)); };
    const struct
    {
        int32_t kind;
        Pixel arm;
    } cases[] = {{0, {0, 255, 0, 255}}, {1, {0, 0, 255, 255}}, {2, {255, 0, 0, 255}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        view->Setup(Tarvik::Box(c.kind));
        Step(0.05);
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ((Pixel{255, 0, 0, 255}), at(pixels, -0.5f, 0.25f)) << "body";
        EXPECT_EQ(c.arm, at(pixels, 0.5f, 0.25f)) << "arm";
        EXPECT_EQ((Pixel{0, 0, 0, 255}), at(pixels, 0.0f, 0.25f)) << "nothing between them";
        EXPECT_EQ((Pixel{0, 0, 0, 255}), at(pixels, -0.5f, -0.25f)) << "nothing below the body";
    }
}
} // namespace unitbasetest
