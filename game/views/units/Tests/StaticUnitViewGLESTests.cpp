// The sprite twin of the skeletal unit on real components on Mesa: its health bar on demand, effects and
// projectiles, the animated variant's triggers, the multi-cell and cell-group units, the spanning barrier's
// layout and pixels, the counter's staggered popups, the value popup's flight, and the forwarding unit.

#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/views/UnitViews.h"
#include "game/views/effects/SmallViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/CounterUnitViews.h"
#include "game/views/units/DelayedReleaseViews.h"
#include "game/views/units/StaticCellViews.h"
#include "game/views/units/BoardUnitContract.h"
#include "game/views/units/StaticUnitView.h"
#include "game/views/units/Tests/SpriteUnitViewFixture.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Modules/UI/Canvas.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace staticunittest
{
using namespace spriteunittest;

// Checks sprite units that stand on board cells: what they show on hits, how they spread over
// several cells, and which pooled views they borrow and give back. Unit places a view so that cell
// (x, y) lies at world point (x, y), and bars, effects and popups are pooled beforehand for the
// views to find. BarrierTest and CounterTest extend this fixture with builders for their own
// kinds. Tweens, Frame and Pass step tweens, frames and millisecond delays separately, so each
// check advances the clock its subject waits on.
class StaticUnitViewTest : public SpriteUnitViewTest
{
protected:
    void SetUp() override
    {
        SpriteUnitViewTest::SetUp();
        UseComponents({StaticUnitView::StaticClass(), AnimatedStaticUnitView::StaticClass(),
                       StaticMultiCellUnitView::StaticClass(), StaticCellGroupView::StaticClass(),
                       SpanningBarrierView::StaticClass(), CounterUnitView::StaticClass(), ValueUnitView::StaticClass(),
                       ForwardingUnitView::StaticClass()});
    }
    // A unit of the class on the cell, drawn green there by its own sprite renderer.
    template <class T> T* Unit(int32_t x, int32_t y)
    {
        // The sprite set here is the green one. Views that choose their own sprite later replace
        // it, and a test can tell from it that a view left its sprite alone.
        ZorvaEngine::GameObject* go = Object("unit");
        auto* view = go->AddComponent<T>();
        view->spriteRenderer = Renderer(go);
        view->spriteRenderer->set_sprite(m_Sprites[1]);
        view->set_Cell(Vector2Int(x, y));
        view->SetPosition(Vector3(float(x), float(y), 0.0f));
        return view;
    }
    BarView* PoolHealthBar()
    {
        BarView* bar = NewBar();
        // The name comes before Register because the bar has to be filed under the name by which
        // units ask the pool for it.
        bar->set_Name(S(UnitView::kHealthBarName));
        ViewRegistry::Register(bar);
        return bar;
    }
    // The slider is moved by a tween, so callers let 0.4 s of tween time pass before they compare
    // the value.
    static float Fill(BarView* bar) { return bar->slider->get_value(); }
    // Looks at the object's own flag, not at its parents', so a bar attached to a unit is judged
    // by itself.
    static bool Active(ZorvaEngine::Component* c) { return c->get_gameObject()->get_activeSelf(); }
    // Makes a new list on each call, which lets tests compare identities to tell a kept list from
    // a copied one.
    static Tarvik::List<Vector2Int>* Cells(std::initializer_list<Vector2Int> cells)
    {
        auto* list = Tarvik::New<Tarvik::List<Vector2Int>>();
        for (const Vector2Int& c : cells)
            list->Add(c);
        return list;
    }
    static std::string Text(Zorva::Text::RGX_TextBase* text)
    {
        return Tarvik::Ref<Tarvik::String>(text->get_text())->ToUtf8();
    }
    // Asks the native renderer for its layer name, so it works for any component whose native side
    // is a Renderer.
    template <class T> static std::string Layer(T* component)
    {
        return std::string(static_cast<::Renderer*>(component->GetCachedPtr())->GetSortingLayerName().c_str());
    }

    // Outlives the units, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
};

TEST_F(StaticUnitViewTest, AFullUnitShowsNoBarAHurtOneAttachesItOnceAndClearGivesItBackForTheNextHit)
{
    BarView* pooled = PoolHealthBar();
    auto* unit = Unit<StaticUnitView>(1, 1);
    unit->SetHealthFraction(0.5f);
    EXPECT_EQ(nullptr, unit->healthBar) << "no bar is made by a fraction alone";
    // The second value is the float just short of 1 and not equal to it, so full health has to be
    // recognised with a tolerance. The 0.99 used further down already counts as hurt.
    for (float full : {1.0f, 0.9999999f})
    {
        unit->ShowHit(3, 0, full);
        EXPECT_EQ(nullptr, unit->healthBar) << full;
    }
    EXPECT_FALSE(Active(pooled)) << "still in the pool";

    unit->ShowHit(3, 0, 0.99f);
    ASSERT_EQ(pooled, unit->healthBar);
    EXPECT_TRUE(Active(pooled));
    EXPECT_EQ(unit->get_transform(), pooled->get_transform()->get_parent());
    // Half a cell above the unit, in the unit's own space, so the bar follows when the unit moves.
    EXPECT_EQ(Vector3(0.0f, 0.5f, 0.0f), pooled->get_transform()->get_localPosition());
    EXPECT_EQ(m_Sprites[2], pooled->fillImage->get_sprite()) << "the normal style";
    Tweens(0.4f);
    EXPECT_FLOAT_EQ(0.99f, Fill(pooled));
    // A second hit must not fetch another bar. The one attached is given the new fraction.
    unit->ShowHit(1, 0, 0.5f);
    EXPECT_EQ(pooled, unit->healthBar) << "reused";
    Tweens(0.4f);
    EXPECT_FLOAT_EQ(0.5f, Fill(pooled));

    // Full health hides the bar but leaves it attached, which is why the lower fraction after it
    // can show it again. Without an attached bar, SetHealthFraction made none at the top of this
    // test.
    unit->SetHealthFraction(1.0f);
    EXPECT_FALSE(Active(pooled));
    unit->SetHealthFraction(0.25f);
    EXPECT_TRUE(Active(pooled));
    Tweens(0.4f);
    EXPECT_FLOAT_EQ(0.25f, Fill(pooled));

    // Clear differs from hiding: the unit forgets the bar, and the bar leaves the unit's
    // transform, so that another unit can take it from the pool.
    unit->Clear();
    EXPECT_EQ(nullptr, unit->healthBar);
    EXPECT_FALSE(Active(pooled));
    EXPECT_EQ(nullptr, pooled->get_transform()->get_parent()) << "unparented on its way back";
    unit->ShowHit(1, 0, 0.5f);
    EXPECT_EQ(pooled, unit->healthBar) << "the next hit takes it from the pool again";
    EXPECT_EQ(unit->get_transform(), pooled->get_transform()->get_parent());
}

TEST_F(StaticUnitViewTest, EffectsAppearAtTheAnchorAndTheUnitAndProjectilesFlyFromTheUnit)
{
    auto* impact = Pooled<FlyingEffectView>(UnitView::kImpactEffectName, 0);
    auto* blast = Pooled<FlyingEffectView>(UnitView::kBlastEffectName, 2);
    auto* projectile = Pooled<FlyingEffectView>(UnitView::kProjectileEffectName, 3);
    auto* unit = Unit<StaticMultiCellUnitView>(-2, 0);
    // The unit's own cell is (-2, 0) and the list adds (-1, 0), so the centre is at x = -1.5. The
    // impact uses that anchor while the blast uses the unit's position, and the two effects end up
    // in different places.
    unit->SetCells(Cells({Vector2Int(-1, 0)}));
    unit->SpawnImpactEffect();
    EXPECT_TRUE(Active(impact));
    EXPECT_EQ(Vector3(-1.5f, 0.0f, 0.0f), impact->get_Position()) << "the multi-cell unit's centre";
    unit->SpawnBlastEffect();
    EXPECT_TRUE(Active(blast));
    EXPECT_EQ(Vector3(-2.0f, 0.0f, 0.0f), blast->get_Position()) << "where the unit stands";

    // The projectile's first step takes the time of the current frame, so a frame of 0.25 s has to
    // be under way before the shot.
    Frame(0.25);
    unit->ShootProjectile(Vector2(2.0f, 0.0f), 1.0f);
    EXPECT_TRUE(Active(projectile));
    // The flight covers 4 units in 1 s, from x = -2 to 2. A quarter of it ends at -1, and the
    // three frames below complete it.
    EXPECT_EQ(Vector3(-1.0f, 0.0f, 0.0f), projectile->get_Position()) << "a quarter of the way from the unit";
    for (int i = 0; i < 3; ++i)
        Frame(0.25);
    EXPECT_EQ((Pixel{255, 255, 0, 255}), PixelAt(2.0f, 0.0f)) << "the projectile landed";
}

// A marker's bar comes from the pool once, stands half a cell above the marker in the second style and is shown
// again by a second call; its effect appears where the marker stands (read back in its colour) with its sound.
TEST_F(StaticUnitViewTest, AMarkersBarStandsHalfACellAboveItOnceAndItsEffectAppearsAtItWithItsSound)
{
    UseComponents({BarMarkerView::StaticClass()});
    std::vector<std::string> sounds;
    // Stands in for the real sound output and notes each call as name and mode, so a sound
    // "marker" in mode 0 becomes "marker 0". The third argument is ignored.
    Game::GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
        [&sounds](Tarvik::String* name, int32_t mode, float) { sounds.push_back(name->ToUtf8() + " " + std::to_string(mode)); });
    BarView* pooled = PoolHealthBar();
    // Pooled under the key's last part, as the registry looks it up.
    auto* effect = Pooled<FlyingEffectView>("MarkerEffect", 3);
    auto* marker = Object("marker")->AddComponent<BarMarkerView>();
    marker->SetPosition(Vector3(1.0f, 2.0f, 0.0f));
    marker->ShowBar();
    ASSERT_EQ(pooled, marker->bar);
    EXPECT_TRUE(Active(pooled));
    EXPECT_EQ(marker->get_transform(), pooled->get_transform()->get_parent());
    EXPECT_EQ(Vector3(0.0f, 0.5f, 0.0f), pooled->get_transform()->get_localPosition());
    EXPECT_EQ(m_Sprites[3], pooled->fillImage->get_sprite()) << "the second style";
    // Moved away by hand so that the second ShowBar has something to put right: it must set the
    // place again and not merely keep the bar.
    pooled->get_transform()->set_localPosition(Vector3(3.0f, 3.0f, 0.0f));
    marker->ShowBar();
    EXPECT_EQ(pooled, marker->bar) << "the marker's own bar again";
    EXPECT_EQ(Vector3(0.0f, 0.5f, 0.0f), pooled->get_transform()->get_localPosition());

    const Pixel yellow{255, 255, 0, 255};
    // Read before the effect is spawned, so the yellow found later can only come from the effect.
    EXPECT_NE(yellow, PixelAt(1.0f, 2.0f)) << "no effect before";
    marker->SpawnEffect();
    EXPECT_TRUE(Active(effect));
    // The z of 2 is the marker's y: the effect is placed with the depth rule, although the marker
    // was positioned with z = 0.
    EXPECT_EQ(Vector3(1.0f, 2.0f, 2.0f), effect->get_Position());
    EXPECT_EQ((std::vector<std::string>{"marker 0"}), sounds);
    EXPECT_EQ(yellow, PixelAt(1.0f, 2.0f)) << "the effect's sprite where the marker stands";
    // The output is static while the handler refers to this test's local vector, so it must be
    // taken out before the vector goes.
    Game::GameAudioManager::Output = nullptr;
}

TEST_F(StaticUnitViewTest, TheAnimatedUnitTriggersItsMoveAndItsActionWithItsOwnEffect)
{
    auto* effect = Pooled<FlyingEffectView>(AnimatedStaticUnitView::kActionEffectName, 3);
    auto* unit = Unit<AnimatedStaticUnitView>(0, 0);
    unit->animator = unit->get_gameObject()->AddComponent<ZorvaEngine::Animator>();
    ::Animator& animator = *static_cast<::Animator*>(unit->animator->GetCachedPtr());
    // Both triggers have to exist on the animator before the unit sets them, and each is read back
    // by name below.
    m_AnimatorControllers.Give(animator, {animatorparametertest::Trigger(AnimatedStaticUnitView::kMoveTrigger),
                                          animatorparametertest::Trigger(AnimatedStaticUnitView::kActionTrigger)});
    auto triggered = [&animator](const char* name) { return animatorparametertest::BoolOf(animator, name); };

    // One second is counted as 1000 ms. Clearing the waypoints has to bring the total back to 0,
    // so that nothing of this path mixes with the move below.
    unit->QueueWaypoint(Vector2(3.0f, 3.0f), 1.0f);
    EXPECT_EQ(1000, unit->QueuedDurationMs());
    unit->ClearWaypoints();
    EXPECT_EQ(0, unit->QueuedDurationMs());
    // The callback may be null. The trigger is set as the move begins, before any tween time has
    // passed.
    unit->MoveTo(nullptr, Vector2(-2.0f, 2.0f), 0.5f);
    EXPECT_TRUE(triggered(AnimatedStaticUnitView::kMoveTrigger));
    EXPECT_FALSE(triggered(AnimatedStaticUnitView::kActionTrigger));
    Tweens(0.25f, 2);
    EXPECT_EQ(kGreen, PixelAt(-2.0f, 2.0f));

    unit->PlayAction();
    EXPECT_TRUE(triggered(AnimatedStaticUnitView::kActionTrigger));
    EXPECT_TRUE(Active(effect));
    // The effect appears where the move ended, not at the cell the unit was built on, with z taken
    // from y.
    EXPECT_EQ(Vector3(-2.0f, 2.0f, 2.0f), effect->get_Position());
}

TEST_F(StaticUnitViewTest, MultiCellSpriteUnitsKeepTheGivenListOrACopyAndShowTheirOwnBarEvenAtFullHealth)
{
    auto* unit = Unit<StaticMultiCellUnitView>(2, 3);
    // This kind has two bar fields: healthBarView, filled here as a prefab would, and healthBar,
    // which holds a bar attached from the pool. The test shows that hits use the first and leave
    // the second null.
    unit->healthBarView = NewBar();
    unit->HideHealthBar();
    EXPECT_FALSE(Active(unit->healthBarView));
    struct Case
    {
        std::initializer_list<Vector2Int> cells;
        Vector2 centre;
    };
    // The centre is the mean over the unit's own cell (2, 3) and the listed ones. With (3, 3)
    // alone that is (2.5, 3). With the full two by two block it is (2.5, 3.5).
    for (const Case& c : {Case{{Vector2Int(3, 3)}, Vector2(2.5f, 3.0f)},
                          Case{{Vector2Int(3, 3), Vector2Int(2, 4), Vector2Int(3, 4)}, Vector2(2.5f, 3.5f)}})
    {
        Tarvik::List<Vector2Int>* given = Cells(c.cells);
        unit->SetCells(given);
        // The view keeps the caller's list, so later changes to that list would show in the unit
        // as well. The group view below copies instead.
        EXPECT_EQ(given, unit->cells) << "the list itself";
        EXPECT_EQ(c.centre, unit->GetAnchorPoint());
    }
    unit->ShowHit(0, 0, 1.0f);
    EXPECT_TRUE(Active(unit->healthBarView)) << "no early exit at full health";
    EXPECT_EQ(nullptr, unit->healthBar) << "the prefab's bar, not an attached one";

    auto* group = Unit<StaticCellGroupView>(0, 0);
    Tarvik::List<Vector2Int>* first = Cells({Vector2Int(1, 0), Vector2Int(2, 0)});
    group->SetCells(first);
    // The second call must replace the two earlier cells, not add to them, so one cell is left.
    // The group's list is also a different object from the one first passed in.
    group->SetCells(Cells({Vector2Int(0, 1)}));
    EXPECT_NE(first, group->cells);
    ASSERT_EQ(1, group->cells->Count()) << "cleared, then filled";
    EXPECT_EQ(Vector2Int(0, 1), (*group->cells)[0]);
}

// Builds barriers by hand from a body, a cap and a collider, and reads their geometry from the
// native components. The body and cap are children of the barrier's object, so they move with it
// when SetCells centres it on its run.
class BarrierTest : public StaticUnitViewTest
{
protected:
    // A barrier on the cell: a tiled body of the red (row) or green (column) sprite, a cap of blue (row) or
    // yellow (column), and a box collider.
    SpanningBarrierView* Barrier(int32_t x, int32_t y)
    {
        ZorvaEngine::GameObject* go = Object("SpanningBarrier");
        auto* view = go->AddComponent<SpanningBarrierView>();
        view->set_Cell(Vector2Int(x, y));
        ZorvaEngine::GameObject* body = Object("body");
        body->get_transform()->SetParent(go->get_transform(), false);
        view->spriteRenderer = Renderer(body);
        view->spriteRenderer->set_sprite(m_Sprites[0]);
        // In tiled mode the renderer's size decides how much area the sprite fills, and that size
        // is what Size reads back as the body's extent.
        static_cast<::SpriteRenderer*>(view->spriteRenderer->GetCachedPtr())->SetDrawMode(SpriteTiling::kDrawModeTiled);
        ZorvaEngine::GameObject* cap = Object("cap");
        cap->get_transform()->SetParent(go->get_transform(), false);
        view->capRenderer = Renderer(cap);
        // Index 0 is the row's sprite and index 1 the column's, in this array and in the cap's.
        view->sprites = SpriteArray({0, 1});
        view->capSprites = SpriteArray({2, 3});
        view->hitArea = go->AddComponent<ZorvaEngine::BoxCollider2D>();
        return view;
    }
    static Vector2 Size(ZorvaEngine::SpriteRenderer* renderer)
    {
        const Vector2f size = static_cast<::SpriteRenderer*>(renderer->GetCachedPtr())->GetSize();
        return Vector2(size.x, size.y);
    }
    // The offset is relative to the barrier's object, which SetCells moves to the centre of the
    // run.
    static Vector2 Offset(ZorvaEngine::Collider2D* collider)
    {
        const Vector2f offset = static_cast<::Collider2D*>(collider->GetCachedPtr())->GetOffset();
        return Vector2(offset.x, offset.y);
    }
};

TEST_F(BarrierTest, ARunOfCellsLaysOutItsBodyCapAndColliderAsARowOrAColumn)
{
    struct Case
    {
        Vector2Int own;
        std::initializer_list<Vector2Int> cells;
        bool row;
        Vector2 centre;
        Vector2 bodySize;
        Vector3 body;
        Vector3 cap;
        Vector2 offset;
    };
    // Along a run of n cells the body is n - 1 long and the cap sits 0.2 short of the end cell's
    // centre. For the run from x = 0 to 4 that gives a body of 4 centred at 1.5 and a cap at 3.8.
    // The expected collider offsets equal half of n - 1, cut to a whole number and negated: 0 for
    // 2 cells, -1 for 3, -2 for 5.
    for (const Case& c : {
             Case{{2, 3}, {{3, 3}}, true, {2.5f, 3.0f}, {1, 1}, {2, 3, 0}, {2.8f, 3, -1}, {0, 0}},
             Case{{4, 1}, {{4, 2}, {4, 3}}, false, {4.0f, 2.0f}, {1, 2}, {4, 1.5f, 0}, {4, 2.7f, -1}, {0, -1}},
             // The end cell is the largest along the run, wherever it stands in the list.
             Case{{3, 0},
                  {{1, 0}, {4, 0}, {2, 0}, {0, 0}},
                  true,
                  {2.0f, 0.0f},
                  {4, 1},
                  {1.5f, 0, 0},
                  {3.8f, 0, -1},
                  {-2, 0}},
         })
    {
        SpanningBarrierView* barrier = Barrier(c.own.m_X, c.own.m_Y);
        barrier->SetCells(Cells(c.cells));
        const std::string what = std::to_string(c.own.m_X) + "," + std::to_string(c.own.m_Y);
        EXPECT_EQ(c.row, barrier->horizontal) << what;
        // The list holds the further cells without the barrier's own one, hence the added 1.
        EXPECT_EQ(int32_t(c.cells.size()) + 1, barrier->cellCount) << what;
        EXPECT_EQ(c.centre, barrier->GetAnchorPoint()) << what;
        EXPECT_EQ(Vector3(c.centre.x, c.centre.y, 0.0f), barrier->get_transform()->get_position())
            << what << ": set directly, without the depth rule";
        // Although the object now stands at the centre of the run, the cell point still names the
        // barrier's own cell.
        EXPECT_EQ(Vector2(c.own), barrier->GetCellPoint()) << what;
        EXPECT_EQ(c.bodySize, Size(barrier->spriteRenderer)) << what;
        EXPECT_EQ(m_Sprites[c.row ? 0 : 1], barrier->spriteRenderer->get_sprite()) << what;
        EXPECT_EQ(c.body, barrier->spriteRenderer->get_transform()->get_position()) << what;
        EXPECT_EQ(m_Sprites[c.row ? 2 : 3], barrier->capRenderer->get_sprite()) << what;
        const Vector3 cap = barrier->capRenderer->get_transform()->get_position();
        // Compared with a tolerance because the inset of 0.2 has no exact float value.
        EXPECT_NEAR(0.0f, (cap - c.cap).get_magnitude(), 1e-5f) << what;
        EXPECT_EQ(c.offset, Offset(barrier->hitArea)) << what;
        // The list keeps the order it was given in, even where the end cell was found in the
        // middle of it.
        ASSERT_EQ(int32_t(c.cells.size()), barrier->cells->Count()) << what << ": the further cells, in order";
        EXPECT_EQ(*c.cells.begin(), (*barrier->cells)[0]) << what;
        barrier->get_gameObject()->SetActive(false);
    }
}

TEST_F(BarrierTest, ItsBarSpansARowOrSitsAboveAColumnAndClearGivesItBackOneCellWide)
{
    struct Case
    {
        std::initializer_list<Vector2Int> cells;
        float width;
        Vector3 at; // the bar's world position
    };
    // A row of three cells gets a bar 3 wide over its middle, at x = 1 and half a cell up. A
    // column keeps the width of 1, and the bar sits half a cell above its top cell, at y = 2 +
    // 0.5.
    for (const Case& c :
         {Case{{{1, 0}, {2, 0}}, 3.0f, {1.0f, 0.5f, 0.0f}}, Case{{{0, 1}, {0, 2}}, 1.0f, {0.0f, 2.5f, 0.0f}}})
    {
        ViewRegistry::SetPool(nullptr); // each case with a pool of its own
        BarView* bar = PoolHealthBar();
        bar->get_gameObject()->AddComponent<ZorvaEngine::RectTransform>();
        // Fetched after the RectTransform was added, since the check needs the transform the
        // object has from then on.
        auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(bar->get_transform());
        ASSERT_NE(nullptr, rect);
        // A known start size: the width is what the barrier changes, and the height of 0.2 must
        // come through untouched.
        rect->set_sizeDelta(Vector2(1.0f, 0.2f));

        SpanningBarrierView* barrier = Barrier(0, 0);
        barrier->SetCells(Cells(c.cells));
        barrier->ShowHit(2, 0, 0.5f);
        ASSERT_EQ(bar, barrier->healthBar);
        EXPECT_EQ(m_Sprites[3], bar->fillImage->get_sprite()) << "the other style";
        EXPECT_FLOAT_EQ(c.width, rect->get_sizeDelta().x);
        EXPECT_FLOAT_EQ(0.2f, rect->get_sizeDelta().y);
        EXPECT_NEAR(0.0f, (bar->get_transform()->get_position() - c.at).get_magnitude(), 1e-5f);
        // The bar goes back to a pool that other units share, so the width of a row must not stay
        // on it.
        barrier->Clear();
        EXPECT_FLOAT_EQ(1.0f, rect->get_sizeDelta().x) << "one cell wide again";
        EXPECT_FALSE(Active(bar));
        barrier->get_gameObject()->SetActive(false);
    }
}

TEST_F(BarrierTest, ItsBodyAndCapDrawOverItsCellsAndAfterItsLastHitNothingOfItIsLeft)
{
    // One effect for each of the three cells. The places are collected in this order and compared
    // as a list, so the check relies on the pool handing the effects out in the order they were
    // filed.
    std::vector<FlyingEffectView*> destroyed;
    for (int i = 0; i < 3; ++i)
    {
        destroyed.push_back(Pooled<FlyingEffectView>("LayerDestroy", 4));
        // Effects hidden from the picture: the barrier's own pixels are read.
        destroyed.back()->get_gameObject()->GetComponent<ZorvaEngine::SpriteRenderer>()->set_enabled(false);
    }
    SpanningBarrierView* barrier = Barrier(-2, -1);
    barrier->SetCells(Cells({Vector2Int(-1, -1), Vector2Int(0, -1)}));
    // The body (red) covers the two cells before the end, the cap (blue) the end cell, inset by 0.2.
    EXPECT_EQ(kRed, PixelAt(-2.4f, -1.0f));
    // The body is two units long and centred at x = -1.5, so it reaches from -2.5 to -0.5.
    EXPECT_EQ(kRed, PixelAt(-1.0f, -1.0f));
    EXPECT_EQ(kBlue, PixelAt(0.2f, -1.0f));
    // The cap is centred at -0.2 and reaches from -0.7 to 0.3, so here it overlaps the body's last
    // stretch. Its z of -1 brings it to the front.
    EXPECT_EQ(kBlue, PixelAt(-0.6f, -1.0f)) << "the cap stands in front of the body";
    // The end cell runs to 0.5, but the inset cap already stops at 0.3, which leaves the
    // background visible here.
    EXPECT_EQ(kBlack, PixelAt(0.4f, -1.0f));
    EXPECT_EQ(kBlack, PixelAt(-1.0f, 0.6f));

    barrier->SpawnBlastEffect();
    std::vector<Vector3> at;
    for (FlyingEffectView* effect : destroyed)
    {
        EXPECT_TRUE(Active(effect));
        at.push_back(effect->get_Position());
    }
    EXPECT_EQ((std::vector<Vector3>{{-1, -1, -1}, {0, -1, -1}, {-2, -1, -1}}), at) << "the further cells, then its own";
    // Handing the barrier back must take the body and the cap off the picture too, although they
    // are objects of their own.
    ViewRegistry::Register(barrier);
    for (float x : {-2.4f, -1.0f, 0.2f})
        EXPECT_EQ(kBlack, PixelAt(x, -1.0f)) << x;
}

// Adds labelled units and pooled popups. It builds on BarrierTest because the level test below
// needs a barrier beside its counter.
class CounterTest : public BarrierTest
{
protected:
    // The label's text and its canvas are separate objects here, so a test can check the canvas
    // sorting apart from the text. The three sprites are looks the view picks by index.
    template <class T> T* Labelled(int32_t x, int32_t y)
    {
        T* view = Unit<T>(x, y);
        view->label = Object("label")->AddComponent<Zorva::Text::RGX_TextBase>();
        view->labelCanvas = Object("labelCanvas")->AddComponent<ZorvaEngine::Canvas>();
        view->sprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            (*view->sprites)[i] = m_Sprites[size_t(i)];
        return view;
    }
    // Returned in the order they were pooled, which lets a test say which popup should be used
    // next.
    std::vector<NumberPopupView*> Popups(const char* key, int count)
    {
        std::vector<NumberPopupView*> popups;
        for (int i = 0; i < count; ++i)
            popups.push_back(PoolPopup(key));
        return popups;
    }
    static int Shown(const std::vector<NumberPopupView*>& popups)
    {
        int shown = 0;
        for (NumberPopupView* popup : popups)
            shown += Active(popup) ? 1 : 0;
        return shown;
    }
    // Gives the layer's id, not its name. With the fixture's tag manager, Units is 11 and Effects
    // is 12.
    static int32_t CanvasLayer(ZorvaEngine::Canvas* canvas)
    {
        return static_cast<UI::Canvas*>(canvas->GetCachedPtr())->GetSortingLayerID();
    }
};

TEST_F(CounterTest, ACounterSetsUpOnceShowsItsCountAndStaggersThePopupsOfCloseChanges)
{
    std::vector<NumberPopupView*> popups = Popups("CounterPopup", 4);
    auto* counter = Labelled<CounterUnitView>(1, 2);
    // The first number picks the sprite and the second is the starting count, here sprite 1 and
    // the label "5".
    counter->Setup(Tarvik::New<CounterInitData>(1, 5));
    EXPECT_EQ(m_Sprites[1], counter->spriteRenderer->get_sprite());
    EXPECT_EQ("5", Text(counter->label));
    counter->Setup(Tarvik::New<CounterInitData>(2, 9));
    EXPECT_EQ(m_Sprites[2], counter->spriteRenderer->get_sprite()) << "a second set-up changes the sprite";
    EXPECT_EQ("5", Text(counter->label)) << "but keeps the label";
    EXPECT_EQ(5, counter->shownCount);
    // A counter accepts its own init data only. A boxed number, which the value unit takes for its
    // set-up, makes it throw.
    EXPECT_THROW(counter->Setup(Tarvik::Box(int32_t(3))), Tarvik::ThrownException);

    // Equal to the count it was set up with, so there is no change to announce. The pass of 20 ms
    // gives a wrongly scheduled popup time to appear.
    counter->SetCount(5.0f);
    Pass(20);
    EXPECT_EQ(0, Shown(popups)) << "the first count changes nothing";

    // Three changes in one frame: popups after 0, 150 and 300 ms.
    counter->SetCount(4.0f);
    counter->SetCount(3.0f);
    // The label cuts the fraction off instead of rounding: 2.7 is shown as 2.
    counter->SetCount(2.7f);
    EXPECT_EQ("2", Text(counter->label)) << "truncated";
    // The first popup has a delay of 0 and needs no time to pass, just the pending work to run.
    Drain();
    EXPECT_EQ(1, Shown(popups));
    // The passes add up to 140, 160, 290 and 310 ms, which lies 10 ms before and after the popups
    // due at 150 and 300 ms.
    Pass(140);
    EXPECT_EQ(1, Shown(popups));
    Pass(20);
    EXPECT_EQ(2, Shown(popups));
    Pass(130);
    EXPECT_EQ(2, Shown(popups));
    Pass(20);
    EXPECT_EQ(3, Shown(popups));
    // Each of the three changes shows its own "+1" at the counter, with z taken from y, even
    // though the last one lowers the count from 3 to 2.7.
    for (NumberPopupView* popup : {popups[0], popups[1], popups[2]})
    {
        EXPECT_EQ("+1", Text(popup->text));
        EXPECT_EQ(Vector3(1.0f, 2.0f, 2.0f), popup->get_Position());
    }
    counter->SetCount(5.0f);
    Pass(20);
    EXPECT_EQ(3, Shown(popups)) << "the first count again: nothing, even after other values";
    // The call was ignored as a whole: the label keeps the count from before and does not go back
    // to 5.
    EXPECT_EQ("2", Text(counter->label));

    // Half a second after the last popup the stagger starts again from 0.
    Pass(500);
    // The count of waiting popups sets the delay of the next one. Back at 0, it lets the change
    // below show its popup without any time passing.
    EXPECT_EQ(0, counter->pendingPopups);
    counter->SetCount(1.0f);
    Drain();
    EXPECT_EQ(4, Shown(popups));

    // The two 11s checked below have nothing to do with each other: one is the order 7 + 4, the
    // other the id of the layer Units.
    counter->SetSorting(S("Units"), 7);
    EXPECT_EQ("Units", Layer(counter->spriteRenderer));
    EXPECT_EQ(7, counter->spriteRenderer->get_sortingOrder());
    EXPECT_EQ(11, counter->labelCanvas->get_sortingOrder()) << "the label 4 above";
    EXPECT_EQ(11, CanvasLayer(counter->labelCanvas)) << "the label on the unit's layer";
}

TEST_F(CounterTest, ALevelsBarrierAndCounterTakeTheirSpriteViewsFromThePoolAndTheBoardsCallsReachThem)
{
    // A row barrier of kind 16 at (1, 0) with its parts at (2, 0) and (3, 0), a counter of kind 10 (tier 3,
    // release type 0) at (0, 0); a piece at (4, 0).
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    // The elements in the JSON are read through the level's own converters, so they have to be in
    // the settings before the text is parsed.
    Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
    for (int32_t i = 0; i < converters->Length(); ++i)
        settings->get_Converters()->Add((*converters)[i]);
    LevelData* level = Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(S(R"({"map": [[
        {"type": 1, "item": {"element_type": 10, "tier": 3, "releaseType": 0}},
        {"type": 1, "item": {"element_type": 16, "big_id": 2}}, {"type": 1, "item": {"element_type": 6, "big_id": 2}},
        {"type": 1, "item": {"element_type": 6, "big_id": 2}}, {"type": 1, "item": {"element_type": 1, "color_id": 1}}]],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 5, "y": 1}}]})"),
                                                                                settings);
    ASSERT_NE(nullptr, level);
    // GetCell takes the row first and the column second, so (0, 1) further down is the barrier's
    // cell at x = 1, y = 0.
    auto* counted = Tarvik::As<ElementKind10>(level->GetCell(0, 0)->Element);
    ASSERT_NE(nullptr, counted);
    // Set before the views are created because the counter's label takes its text from it, as the
    // "3" below shows.
    counted->set_Health(3);
    SpanningBarrierView* barrier = Barrier(0, 0);
    // The builder looks views up by prefix and element class name. The key has to be set before
    // Register, which files the view in the pool.
    barrier->set_Key(S((std::string(LevelBuilder::kElementPrefix) + "ElementKind16").c_str()));
    ViewRegistry::Register(barrier);
    auto* counter = Labelled<CounterUnitView>(0, 0);
    counter->set_Key(S((std::string(LevelBuilder::kElementPrefix) + "ElementKind10").c_str()));
    ViewRegistry::Register(counter);
    std::vector<NumberPopupView*> popups = Popups("CounterPopup", 1);
    BarView* bar = PoolHealthBar();
    bar->get_gameObject()->AddComponent<ZorvaEngine::RectTransform>();

    // Has to run before the views are created: it joins the parts of large elements, and the
    // barrier's run of three cells depends on them.
    level->LinkLargeParts();
    // Turns an exception of the runtime into a test failure that names its class.
    try
    {
        LevelBuilder::CreateViews(level);
    }
    catch (const Tarvik::ThrownException& e)
    {
        FAIL() << e.Get()->GetClass()->Name();
    }
    ElementBase* whole = level->GetCell(0, 1)->Element;
    ASSERT_EQ(barrier, level->GetElementView<SpanningBarrierView>(whole->get_Uid())) << "the sprite head in the slot";
    EXPECT_TRUE(Active(barrier));
    EXPECT_EQ(Vector2Int(1, 0), barrier->get_Cell());
    EXPECT_TRUE(barrier->horizontal);
    EXPECT_EQ(3, barrier->cellCount);
    // The mean of the cells at x = 1, 2 and 3. The body below is 2 long for three cells, and the
    // cap stands at 3 - 0.2 = 2.8.
    EXPECT_FLOAT_EQ(2.0f, barrier->centre.x) << "over its own cell and its parts'";
    EXPECT_EQ(Vector2(2.0f, 1.0f), Size(barrier->spriteRenderer));
    const Vector3 cap = barrier->capRenderer->get_transform()->get_position();
    EXPECT_FLOAT_EQ(2.8f, cap.x);
    EXPECT_FLOAT_EQ(-1.0f, cap.z);

    ASSERT_EQ(counter, level->GetElementView<CounterUnitView>(counted->get_Uid()));
    // Unit had set sprite 1, so sprite 0 shows that the builder really chose the look.
    EXPECT_EQ(m_Sprites[0], counter->spriteRenderer->get_sprite()) << "the look of release type 0";
    EXPECT_EQ("3", Text(counter->label)) << "its hits left";
    EXPECT_EQ(counted, counter->get_Data());
    const Vector3 at = counter->get_Position();
    EXPECT_FLOAT_EQ(0.0f, at.x);
    EXPECT_FLOAT_EQ(0.0f, at.y);

    // The board's hit calls, as the attack step makes them on whichever head the slot holds.
    BoardUnitContract::ShowHit(barrier, 9, 0, 0.1f);
    // A barrier shows no count, yet the board may make this call on it. It has to pass without
    // failing.
    BoardUnitContract::ShowCount(barrier, 1);
    EXPECT_EQ(bar, barrier->healthBar) << "the barrier's bar on its first hit";
    EXPECT_TRUE(Active(bar));
    EXPECT_FLOAT_EQ(3.0f, Tarvik::As<ZorvaEngine::RectTransform>(bar->get_transform())->get_sizeDelta().x)
        << "as wide as the run";
    // A change from 3 to 2, so the label follows and one popup is used.
    BoardUnitContract::ShowCount(counter, 2);
    EXPECT_EQ("2", Text(counter->label));
    Drain();
    EXPECT_EQ(1, Shown(popups));
    // The point (-1, -1) is the fallback. Getting (2, 0) instead proves that the part has a view
    // and that its position was used.
    EXPECT_EQ(Vector2(2.0f, 0.0f),
              BoardUnitContract::PointOf(level->GetElementView<Tarvik::Object>(level->GetCell(0, 2)->Element->get_Uid()),
                                         Vector2(-1.0f, -1.0f)))
        << "a part's own (headless) view stands on its cell";
}

// The builder's set-up of a sprite unit goes by the view's own kind, whichever kinds it set up before: a
// counter and a value unit after plain units and each other, twice over, and a counter given no counted
// element is left as it was.
TEST_F(CounterTest, TheBuilderSetsUpEachSpriteUnitByItsOwnKindWhateverCameBefore)
{
    enum Kind
    {
        kPlain,
        kCounter,
        kValue,
        kCounterOfPlainElement,
    };
    // Each kind follows a different one, so a set-up that remembered the kind it handled last
    // would go wrong somewhere in the sequence.
    const Kind order[] = {kPlain, kCounter, kValue, kPlain, kValue, kCounter, kCounterOfPlainElement, kPlain};
    int32_t next = 2;
    for (int round = 0; round < 2; ++round)
        for (Kind kind : order)
        {
            SCOPED_TRACE(std::to_string(round) + " " + std::to_string(kind));
            // Counts up for each view, so every label expected has a number of its own and a
            // leftover from an earlier view cannot pass for it.
            ++next;
            switch (kind)
            {
            case kPlain:
            {
                auto* view = Unit<StaticUnitView>(0, 0);
                // A counted element on a plain view: the view's kind decides, so the sprite from
                // Unit has to stay.
                auto* element = Tarvik::New<ElementKind10>();
                LevelBuilder::SetUpSpriteUnit(view, element);
                EXPECT_EQ(element, view->get_Data());
                EXPECT_EQ(m_Sprites[1], view->spriteRenderer->get_sprite()) << "no counter's look";
                break;
            }
            case kCounter:
            {
                auto* view = Labelled<CounterUnitView>(0, 0);
                auto* element = Tarvik::New<ElementKind10>();
                // The release type is also the index of the sprite expected below.
                element->ReleaseType = next % 2 == 0 ? 0 : 2;
                element->set_Health(next);
                LevelBuilder::SetUpSpriteUnit(view, element);
                EXPECT_EQ(element, view->get_Data());
                EXPECT_EQ(std::to_string(next), Text(view->label));
                EXPECT_EQ(m_Sprites[size_t(element->ReleaseType)], view->spriteRenderer->get_sprite());
                break;
            }
            case kValue:
            {
                auto* view = Labelled<ValueUnitView>(0, 0);
                auto* element = Tarvik::New<ElementKind8>();
                // A value unit takes its number from Count, where the counter above takes it from
                // the element's health.
                element->Count = next;
                LevelBuilder::SetUpSpriteUnit(view, element);
                EXPECT_EQ(element, view->get_Data());
                EXPECT_EQ(std::to_string(next), Text(view->label));
                break;
            }
            case kCounterOfPlainElement:
            {
                auto* view = Labelled<CounterUnitView>(0, 0);
                // This element has a count but is not the kind a counter reads. The view still
                // receives it as its data, while the count stays at 0.
                auto* element = Tarvik::New<ElementKind8>();
                LevelBuilder::SetUpSpriteUnit(view, element);
                EXPECT_EQ(element, view->get_Data());
                EXPECT_EQ(0, view->shownCount) << "not set up";
                break;
            }
            }
        }
}

TEST_F(CounterTest, AValuesBlastSendsItsPopupToTheUpperLeftAfterASecondAndTakesItBack)
{
    std::vector<NumberPopupView*> popups = Popups("ValuePopup", 1);
    NumberPopupView* popup = popups[0];
    // The blast effect has a key of the value unit's own and is pooled once, so it can be spawned
    // a second time only after it was handed back.
    auto* blast = Pooled<FlyingEffectView>(ValueUnitView::kBlastEffectName, 2);
    auto* unit = Labelled<ValueUnitView>(2, -1);
    unit->SpawnBlastEffect();
    EXPECT_TRUE(Active(blast));
    EXPECT_EQ(Vector3(2.0f, -1.0f, -1.0f), blast->get_Position());
    ASSERT_EQ(popup, unit->popup);
    EXPECT_EQ("+3", Text(popup->text)) << "the value without a set-up";
    EXPECT_FALSE(Active(popup)) << "hidden for its first 10 ms";
    // The popup is switched on after 10 ms, at the unit's place. Its z of 0 differs from the
    // blast's, which follows y.
    Pass(10);
    EXPECT_TRUE(Active(popup));
    EXPECT_EQ(Vector3(2.0f, -1.0f, 0.0f), popup->get_transform()->get_position());
    Pass(990);
    EXPECT_EQ(Vector3(2.0f, -1.0f, 0.0f), popup->get_transform()->get_position()) << "it stays a second";
    // The second of rest starts when the popup appears, so it ends 1010 ms after the blast.
    Pass(10);
    // The flight is a tween and does not advance with Pass. The target of (-3.2, 2.4) fits a view
    // 8 units wide and high around the origin: -4 + 0.1 * 8 and -4 + 0.8 * 8.
    Tweens(0.4f);
    // The upper left of the main camera: 10 % across, 80 % up, at the camera's depth.
    EXPECT_NEAR(0.0f, (popup->get_transform()->get_position() - Vector3(-3.2f, 2.4f, -10.0f)).get_magnitude(), 1e-4f);
    EXPECT_TRUE(Active(popup));
    // Handing back waits on a delay of its own, so the popup stays visible at its target until
    // this time has passed as well.
    Pass(400);
    EXPECT_FALSE(Active(popup)) << "back in the pool";
    EXPECT_EQ(nullptr, unit->popup);

    unit->Setup(Tarvik::Box(int32_t(7)));
    EXPECT_EQ("7", Text(unit->label));
    // The first blast is still out of the pool, and without this the second one would find no
    // effect to take.
    ViewRegistry::Register(blast);
    unit->SpawnBlastEffect();
    // The popup used before has been taken from the pool again, now with the value from the set-up
    // instead of 3.
    EXPECT_EQ("+7", Text(popup->text));
    unit->SetSorting(S("Effects"), 2);
    // This 12 is the order 2 + 10. The 12 on the next line is the id of the layer Effects.
    EXPECT_EQ(12, unit->labelCanvas->get_sortingOrder()) << "the label 10 above";
    EXPECT_EQ(12, CanvasLayer(unit->labelCanvas));
    // Without a tag manager every layer name is the default layer, for canvases as for renderers.
    m_Tags.reset();
    // The order still rises to 3 + 10 = 13: the missing layer names affect the layer alone.
    unit->SetSorting(S("Effects"), 3);
    EXPECT_EQ(0, CanvasLayer(unit->labelCanvas));
    EXPECT_EQ(13, unit->labelCanvas->get_sortingOrder());
}

// Notes what the board's controller is handed, into the test's own list (the collector runs no destructors).
class HitRecorder final : public Tarvik::Object, public IUnitHitController
{
    TARVIK_CLASS(HitRecorder, Tarvik::Object)

public:
    // std::to_string writes a float with six decimals, which is why 0.5 is expected as "0.500000".
    void OnUnitHit(int32_t amount, int32_t second, float fraction) override
    {
        heard->push_back(std::to_string(amount) + " " + std::to_string(second) + " " + std::to_string(fraction));
    }
    // Points to a vector of the test and does not own it. It has to be set before the first hit,
    // and the vector must live as long as hits can arrive.
    std::vector<std::string>* heard = nullptr;
};
} // namespace staticunittest

// Stands at global scope and names the class in full, so the namespace is closed before it and
// opened again after it.
TARVIK_REGISTER(staticunittest::HitRecorder, "GameViewTests.dll", "GameTests", "HitRecorder") {}

namespace staticunittest
{

TEST_F(StaticUnitViewTest, AForwardingUnitHandsItsHitsToItsControllerAndFailsWithoutOne)
{
    // The bar and the blast are pooled although neither is expected, so their absence shows the
    // unit's choice and not an empty pool.
    PoolHealthBar();
    auto* blast = Pooled<FlyingEffectView>(UnitView::kBlastEffectName, 2);
    auto* unit = Unit<ForwardingUnitView>(0, 0);
    try
    {
        // Without a controller the hit must end in a null reference exception. Returning normally
        // reaches the next line, which fails the test.
        unit->ShowHit(7, 1, 0.5f);
        ADD_FAILURE() << "no controller, no failure";
    }
    catch (const Tarvik::ThrownException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarvik::NullReferenceException>());
    }
    std::vector<std::string> heard;
    auto* recorder = Tarvik::New<HitRecorder>();
    recorder->heard = &heard;
    unit->set_Controller(recorder);
    unit->ShowHit(7, 1, 0.5f);
    // Full health is passed on like any other hit, unlike in the plain static unit, which returns
    // early there.
    unit->ShowHit(0, 0, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"7 1 0.500000", "0 0 1.000000"}), heard);
    EXPECT_EQ(nullptr, unit->healthBar) << "it draws no bar of its own";
    unit->SpawnBlastEffect();
    EXPECT_FALSE(Active(blast)) << "nor effects";
}
} // namespace staticunittest
