// The swiped unit on real components on Mesa: swipes to swap requests at its cell, flights by kind, the
// landing trigger after its own moves only, the highlight pulse on the animator's parameters, the resting
// look, and the shooter's shot.

#include "game/board/ui/BoardSignals.h"
#include "game/board/ui/PathMover.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/units/DragUnitView.h"
#include "game/views/units/Tests/SpriteUnitViewFixture.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "ScriptAPI/Animation/Animator.h"

#include <string>
#include <vector>

namespace dragunittest
{
using namespace spriteunittest;

// Puts drag units with an animator on a rendered board and checks what they do with pointer drags,
// moves, flights, highlights and shots. Unit builds a view with its renderer and animator
// parameters, and Shooter adds the extra object of the shooting kind. Swap requests reach
// m_Requests over the signal bus, which stays subscribed from SetUp to TearDown. Two clocks are
// stepped by hand: Tweens moves the views themselves, while Frame drives the projectiles and the
// highlight loop, so a test has to step the one its subject runs on.
class DragUnitViewTest : public SpriteUnitViewTest
{
protected:
    void SetUp() override
    {
        SpriteUnitViewTest::SetUp();
        UseComponents(
            {PlainDragUnitView::StaticClass(), DragShooterUnitView::StaticClass(), FlyingEffectView::StaticClass()});
        // The delegate is kept in a member because TearDown must pass the same one to Unsubscribe.
        // A request at cell (2, 3) towards the right is noted as "2,3 1,0".
        m_Heard = Tarvik::Action<SwapRequestSignal*>::FromLambda(
            [this](SwapRequestSignal* s)
            {
                m_Requests.push_back(std::to_string(s->Position.m_X) + "," + std::to_string(s->Position.m_Y) + " " +
                                     std::to_string(s->Direction.m_X) + "," + std::to_string(s->Direction.m_Y));
            });
        Bus()->Subscribe<SwapRequestSignal>(m_Heard);
    }
    void TearDown() override
    {
        // Unsubscribing comes first: the base TearDown shuts down the project context, and the bus
        // is resolved from that context's container.
        Bus()->Unsubscribe<SwapRequestSignal>(m_Heard);
        SpriteUnitViewTest::TearDown();
    }
    // A unit of the class drawn green at the world point, with an animator.
    template <class T> T* Unit(float x, float y)
    {
        ZorvaEngine::GameObject* go = Object("dragUnit");
        auto* view = go->AddComponent<T>();
        view->spriteRenderer = Renderer(go);
        view->spriteRenderer->set_sprite(m_Sprites[1]);
        auto* animator = go->AddComponent<ZorvaEngine::Animator>();
        // Plain units get the shooter's trigger as well, so one template serves both classes. The
        // parameters go to the native animator behind the script component, hence the cast.
        m_AnimatorControllers.Give(*static_cast<::Animator*>(animator->GetCachedPtr()),
                                   {animatorparametertest::Bool(DragUnitView::kHighlightParameter),
                                    animatorparametertest::Trigger(DragUnitView::kLandTrigger),
                                    animatorparametertest::Trigger(DragShooterUnitView::kShootTrigger)});
        view->SetPosition(Vector3(x, y, 0.0f));
        return view;
    }
    DragShooterUnitView* Shooter(float x, float y)
    {
        DragShooterUnitView* view = Unit<DragShooterUnitView>(x, y);
        view->extraObject = Object("extra");
        return view;
    }
    // Read from the native renderer as a plain integer, so callers cast the SpriteMaskInteraction
    // value they expect to int32_t.
    static int32_t Mask(ZorvaEngine::SpriteRenderer* renderer)
    {
        return static_cast<::SpriteRenderer*>(renderer->GetCachedPtr())->GetMaskInteraction();
    }
    // Reads triggers as well as bools: a trigger counts as true from the moment it is set until it
    // is reset or consumed.
    static bool AnimatorBool(DragUnitView* view, const char* name)
    {
        return animatorparametertest::BoolOf(*static_cast<::Animator*>(view->get_Animator()->GetCachedPtr()), name);
    }
    static bool Highlighted(DragUnitView* view) { return AnimatorBool(view, DragUnitView::kHighlightParameter); }
    static bool Landed(DragUnitView* view) { return AnimatorBool(view, DragUnitView::kLandTrigger); }

    Tarvik::Action<SwapRequestSignal*>* m_Heard = nullptr;
    std::vector<std::string> m_Requests;
    // Outlives the units, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
};

TEST_F(DragUnitViewTest, SwipesBecomeSwapRequestsAtTheUnitsCellPastAnEighthOfAUnitAndAtMostFivePerPress)
{
    auto* view = Unit<PlainDragUnitView>(2.0f, 3.0f);
    view->set_Cell(Vector2Int(2, 3));
    view->OnBeginDrag(PointerAt(2.0f, 3.0f));
    // Both moves end 0.1 units from the press point, one to the right and one down, which is short
    // of the 0.125 a swipe needs.
    view->OnDrag(PointerAt(2.1f, 3.0f));
    view->OnDrag(PointerAt(2.0f, 2.9f));
    EXPECT_TRUE(m_Requests.empty()) << "0.1 units is no swipe";
    // The pointer runs from x = 2.5 to 4.25 in steps of 0.25, so each of the eight moves is longer
    // than the threshold. Five requests come out, which shows the cap per press.
    for (int i = 0; i < 8; ++i)
        view->OnDrag(PointerAt(2.5f + 0.25f * float(i), 3.0f));
    EXPECT_EQ(std::vector<std::string>(5, "2,3 1,0"), m_Requests);

    m_Requests.clear();
    view->set_Cell(Vector2Int(4, 1));
    // The press is far from cell (4, 1) on purpose: the request must carry the unit's cell, not
    // the place under the pointer.
    view->OnBeginDrag(PointerAt(0.0f, 0.0f));
    view->OnDrag(PointerAt(0.0f, -1.0f));
    EXPECT_EQ(std::vector<std::string>{"4,1 0,-1"}, m_Requests) << "a new press counts afresh, at the new cell";
}

TEST_F(DragUnitViewTest, SpecialKindsStayAndSendAProjectileOthersLiftAboveTheBoardAndMoveInHalfTheTime)
{
    struct Case
    {
        int32_t kind;
        bool flies;
    };
    for (const Case& c : {Case{1, true}, Case{3, false}, Case{4, false}, Case{5, false}, Case{6, true}})
    {
        ViewRegistry::SetPool(nullptr); // each case with a pool of its own
        FlyingEffectView* projectile = Pooled<FlyingEffectView>(UnitView::kProjectileEffectName, 0);
        DragShooterUnitView* view = Shooter(-2.0f, 0.0f);
        view->Setup(Tarvik::Box(c.kind));
        // A starting layer and order unlike the lifted ones (Effects, 10), so that both a lift and
        // its absence can be seen.
        view->spriteRenderer->set_sortingLayerName(S("Units"));
        view->spriteRenderer->set_sortingOrder(5);
        Frame(0.25); // the projectile's first step takes this frame's time
        view->FlyTo(Vector2(2.0f, 1.0f), 1.0f);
        if (c.flies)
        {
            EXPECT_EQ("Effects", LayerOf(view->spriteRenderer)) << c.kind;
            EXPECT_EQ(10, view->spriteRenderer->get_sortingOrder()) << c.kind;
            EXPECT_FALSE(projectile->get_gameObject()->get_activeSelf()) << c.kind;
            // Half of the expected flight: FlyTo is given 1 s, but the view arrives after 0.5 s.
            // The z of 1 at the target equals its y, as it does for the projectile below.
            Tweens(0.25f);
            EXPECT_NE(Vector3(2.0f, 1.0f, 1.0f), view->get_transform()->get_position()) << c.kind;
            Tweens(0.25f);
            EXPECT_EQ(Vector3(2.0f, 1.0f, 1.0f), view->get_transform()->get_position()) << c.kind << ": in 0.5 s";
            EXPECT_EQ(kGreen, PixelAt(2.0f, 1.0f)) << c.kind;
        }
        else
        {
            EXPECT_EQ("Units", LayerOf(view->spriteRenderer)) << c.kind;
            EXPECT_EQ(5, view->spriteRenderer->get_sortingOrder()) << c.kind;
            EXPECT_TRUE(projectile->get_gameObject()->get_activeSelf()) << c.kind;
            // From (-2, 0) to (2, 1) a quarter of the way is x = -2 + 0.25 * 4 = -1 and y = 0.25,
            // with z following y.
            EXPECT_EQ(Vector3(-1.0f, 0.25f, 0.25f), projectile->get_Position()) << c.kind << ": a quarter of the way";
            for (int i = 0; i < 3; ++i)
                Frame(0.25);
            EXPECT_EQ(Vector3(2.0f, 1.0f, 1.0f), projectile->get_Position()) << c.kind << ": flown in 1 s";
            // A whole second of tween time would show any move of the view itself, so finding it
            // at its start proves that it stays.
            Tweens(1.0f);
            EXPECT_EQ(Vector3(-2.0f, 0.0f, 0.0f), view->get_transform()->get_position()) << c.kind;
            EXPECT_EQ(kGreen, PixelAt(-2.0f, 0.0f)) << c.kind;
        }
        // The next case puts its view on the same spot, and a leftover green sprite there would
        // satisfy its pixel check.
        view->get_gameObject()->SetActive(false);
        projectile->get_gameObject()->SetActive(false);
    }
}

TEST_F(DragUnitViewTest, TheLandingTriggerFollowsTheViewsOwnMovesOnly)
{
    auto* view = Unit<PlainDragUnitView>(0.0f, 0.0f);
    int arrived = 0;
    // The move reports its end twice, through the caller's callback and through the landing
    // trigger. Half way through neither may have happened.
    view->MoveTo(Tarvik::Action<>::FromLambda([&arrived] { ++arrived; }), Vector2(1.0f, 0.0f), 0.5f);
    Tweens(0.25f);
    EXPECT_FALSE(Landed(view));
    Tweens(0.25f);
    EXPECT_EQ(1, arrived);
    EXPECT_TRUE(Landed(view));

    // The handler took itself off the mover: the mover finishing on its own sets nothing.
    view->get_Animator()->ResetTrigger(S(DragUnitView::kLandTrigger));
    view->mover->Next();
    EXPECT_FALSE(Landed(view));

    view->QueueWaypoint(Vector2(1.0f, 2.0f), 0.25f);
    view->QueueWaypoint(Vector2(-1.0f, 2.0f), 0.25f);
    // Two legs of 0.25 s each add up to 500 ms.
    EXPECT_EQ(500, view->QueuedDurationMs());
    view->PlayQueuedPath();
    // This ends the first leg at (1, 2). A waypoint on the way is no landing, so the trigger has
    // to wait for the end of the path.
    Tweens(0.25f);
    EXPECT_FALSE(Landed(view));
    Tweens(0.25f);
    EXPECT_TRUE(Landed(view));
    EXPECT_EQ(kGreen, PixelAt(-1.0f, 2.0f));
}

TEST_F(DragUnitViewTest, AHighlightPulsesFiveSecondsOffTwoOnAndStopsAtOnceEvenWhileOn)
{
    auto* view = Unit<PlainDragUnitView>(0.0f, 0.0f);
    view->StartHighlight();
    // The mask is switched off for as long as the highlight lasts, and StopHighlight puts it back.
    EXPECT_EQ(int32_t(ZorvaEngine::SpriteMaskInteraction::None), Mask(view->spriteRenderer));
    // (seconds after the start, the parameter then)
    const std::pair<double, bool> pulse[] = {{4.75, false}, {5.25, true},   {6.75, true},
                                             {7.25, false}, {11.75, false}, {12.25, true}};
    // Runs on across the table's rows. A round is 5 s off and 2 s on, so the parameter is on from
    // 5 to 7 s and from 12 to 14 s. The samples lie a quarter second beside those edges.
    double now = 0.0;
    for (const auto& [at, on] : pulse)
    {
        while (now < at)
        {
            Frame(0.25);
            now += 0.25;
        }
        EXPECT_EQ(on, Highlighted(view)) << "at " << at << " s";
    }
    view->StopHighlight();
    EXPECT_FALSE(Highlighted(view)) << "during the on phase";
    EXPECT_EQ(int32_t(ZorvaEngine::SpriteMaskInteraction::VisibleInsideMask), Mask(view->spriteRenderer));
    // Fifteen seconds on, at 27.25 s, a loop still running would be 6.25 s into its fourth round
    // and therefore on.
    for (int i = 0; i < 60; ++i)
        Frame(0.25);
    EXPECT_FALSE(Highlighted(view)) << "the loop is gone";

    // A cleared flag lets the running loop finish its round and end.
    view->StartHighlight();
    view->ClearHighlightFlag();
    // 22 frames make 5.5 s, inside the on phase from 5 to 7 s. The ten after them lead to 8 s,
    // when the round is over.
    for (int i = 0; i < 22; ++i)
        Frame(0.25);
    EXPECT_TRUE(Highlighted(view)) << "the round under way still pulses";
    for (int i = 0; i < 10; ++i)
        Frame(0.25);
    EXPECT_FALSE(Highlighted(view));
    for (int i = 0; i < 40; ++i)
        Frame(0.25);
    EXPECT_FALSE(Highlighted(view)) << "no further round";
}

TEST_F(DragUnitViewTest, TheShooterFiresFromAboveItselfAndIsHandedBackInItsRestingLook)
{
    ViewRegistry::NewPool();
    FlyingEffectView* shot = Pooled<FlyingEffectView>("ShooterProjectile", 2);
    FlyingEffectView* attached = Pooled<FlyingEffectView>("Marker", 3);
    DragShooterUnitView* view = Shooter(-2.0f, -3.0f);
    view->extraObject->SetActive(true);
    view->Setup(Tarvik::Box(int32_t(2)));
    EXPECT_FALSE(view->extraObject->get_activeSelf()) << "set up with the extra object hidden";

    // The flight's first step takes the time of the frame it starts in: half of the half second.
    Frame(0.25);
    // The shot starts two units above the view, at (-2, -1). Distance 4 at speed 8 takes 0.5 s, so
    // one frame of 0.25 s brings it to y = 1.
    view->Shoot(Vector2(-2.0f, 3.0f), 4.0f, 8.0f);
    EXPECT_TRUE(AnimatorBool(view, DragShooterUnitView::kShootTrigger));
    EXPECT_TRUE(view->extraObject->get_activeSelf());
    EXPECT_TRUE(shot->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Vector3(-2.0f, 1.0f, 1.0f), shot->get_Position()) << "half way from two units above the view";
    Frame(0.25);
    EXPECT_EQ(Vector3(-2.0f, 3.0f, 3.0f), shot->get_Position()) << "landed after distance / speed";
    EXPECT_EQ(kBlue, PixelAt(-2.0f, 3.0f));

    ChildViewCache::GetOrCreate<FlyingEffectView>(view->attachments, S("Effects/Marker"));
    // Leaves a queued waypoint, a running highlight and a begun flight behind, so that Register
    // has something of each to undo.
    view->QueueWaypoint(Vector2(1.0f, 1.0f), 1.0f);
    view->StartHighlight();
    view->FlyTo(Vector2(0.0f, 0.0f), 0.0f);
    Tweens(0.1f);
    ViewRegistry::Register(view);
    EXPECT_EQ("Units", LayerOf(view->spriteRenderer));
    EXPECT_EQ(5, view->spriteRenderer->get_sortingOrder());
    EXPECT_EQ(int32_t(ZorvaEngine::SpriteMaskInteraction::VisibleInsideMask), Mask(view->spriteRenderer));
    EXPECT_EQ(0, view->QueuedDurationMs());
    EXPECT_EQ(0, view->attachments->m_Views->Count());
    EXPECT_FALSE(attached->get_gameObject()->get_activeSelf()) << "attached views go back to the pool";
    // Being inactive alone would not show this: Activate finds the attached view only if it was
    // really filed in the pool again.
    EXPECT_EQ(attached, ViewRegistry::Activate<FlyingEffectView>(S("Marker")));
}
} // namespace dragunittest
