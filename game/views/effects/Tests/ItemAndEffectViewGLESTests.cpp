// The board's moving items and short-lived effects on real components on Mesa: a move that drops the queued
// path, the timed effect's lifetime on scaled time, the trail flight's trails and release, and the flight to
// the bottom of the screen.

#include "game/board/ui/PathMover.h"
#include "game/views/effects/ItemViews.h"
#include "game/views/effects/MovingItemView.h"
#include "game/views/effects/Tests/EffectViewFixture.h"
#include "game/views/effects/TrailFlightEffectView.h"

#include "Runtime/Graphics/TrailRenderer.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Random.h"

#include "Platform/Kits/Tweening/TweenEase.h"

#include <set>

namespace
{
using namespace effectviewtest;

// Runs the item and effect views on real components and judges them by position, by the pixel the
// camera draws and by whether the pool hands a view out again. Two ways of passing time are used:
// Tweens advances the tween engine directly, while Frame runs engine frames for the views that
// wait or fly on game time. Pooled views are registered first, created through ViewRegistry, and
// then asked for again with Activate, which returns the same view only if it was released. Sprites
// 0, 1 and 2 read back as red, green and blue.
class ItemViewTest : public BoardItemViewTest
{
protected:
    void SetUp() override
    {
        BoardItemViewTest::SetUp();
        UseComponents({MovingItemView::StaticClass(), TimedEffectView::StaticClass(),
                       TrailFlightEffectView::StaticClass(), RevealItemView::StaticClass(),
                       FlyToBottomItemView::StaticClass()});
    }
    // A trail flight pooled under "Trail", drawn red, with two trails on children.
    TrailFlightEffectView* PoolTrailFlight()
    {
        auto* view = Pooled<TrailFlightEffectView>("Trail");
        view->trails = Tarvik::Array<ZorvaEngine::TrailRenderer*>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            ZorvaEngine::GameObject* child = Object("trail");
            child->get_transform()->SetParent(view->get_transform(), false);
            (*view->trails)[i] = child->AddComponent<ZorvaEngine::TrailRenderer>();
        }
        return view;
    }
    // Asks the native renderer behind the script object, so the tests can compare what the trails
    // really do with the view's own trailsOn flag.
    static bool Emitting(ZorvaEngine::TrailRenderer* trail)
    {
        return static_cast<::TrailRenderer*>(trail->GetCachedPtr())->GetEmitting();
    }
};

TEST_F(ItemViewTest, AMoveDropsTheQueuedPathAndEndsOnItsTargetWithItsCallback)
{
    ZorvaEngine::GameObject* go = Object("item");
    auto* item = go->AddComponent<MovingItemView>();
    Renderer(go)->set_sprite(m_Sprites[1]);
    item->QueueWaypoint(Vector2(3.0f, 3.0f), 0.5f);
    item->QueueWaypoint(Vector2(-3.0f, 3.0f), 0.25f);
    // 0.5 s and 0.25 s add up to 750 ms.
    EXPECT_EQ(750, item->QueuedDurationMs());

    int arrived = 0;
    Zorva::Kits::Tween* tween =
        item->MoveTo(Tarvik::Action<>::FromLambda([&arrived] { ++arrived; }), Vector2(2.0f, -1.0f), 0.5f);
    ASSERT_NE(nullptr, tween);
    EXPECT_FLOAT_EQ(0.5f, tween->Duration());
    EXPECT_EQ(0, item->QueuedDurationMs()) << "the queued path is dropped before the move";
    // Half of the 0.5 s move: the callback must not have run yet. The second half completes it,
    // and the callback runs exactly once.
    Tweens(0.25f);
    EXPECT_EQ(0, arrived);
    Tweens(0.25f);
    EXPECT_EQ(1, arrived);
    // The dropped waypoints never play: the view rests on the move's target, at depth y.
    Tweens(0.25f, 4);
    EXPECT_EQ(Vector3(2.0f, -1.0f, -1.0f), item->get_transform()->get_position());
    EXPECT_EQ(kGreen, PixelAt(2.0f, -1.0f));
    EXPECT_EQ(kBlack, PixelAt(3.0f, 3.0f));

    // Without a move, a queued path plays when asked.
    item->QueueWaypoint(Vector2(-2.0f, 1.0f), 0.5f);
    item->PlayQueuedPath();
    Tweens(0.25f, 3);
    EXPECT_EQ(kGreen, PixelAt(-2.0f, 1.0f));
}

TEST_F(ItemViewTest, ATimedEffectGoesBackToItsPoolAfterItsLifetimeOfScaledTimeOnly)
{
    struct Case
    {
        const char* what;
        float timeScale;
        bool deactivated;
        bool pooledAfter;
    };
    for (const Case& c : {Case{"normal time", 1.0f, false, true}, Case{"time stopped", 0.0f, false, false},
                          Case{"hidden before its end", 1.0f, true, false}})
    {
        // A new pool for each case, so that a view released in an earlier case cannot answer the
        // Activate below.
        ViewRegistry::NewPool();
        Pooled<TimedEffectView>("Puff", 2);
        auto* effect = ViewRegistry::Create<TimedEffectView>(S("Effects/Puff"), 1);
        effect->SetPosition(Vector3(1.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(2.0f, effect->lifetime);
        m_Time->SetTimeScale(c.timeScale);
        effect->StartLifetime();
        // 15 frames of 0.125 s make 1.875 s, just short of the 2 s lifetime. The three frames
        // further down bring it to 2.25 s. With a time scale of 0 neither stretch counts, so the
        // effect stays out.
        for (int i = 0; i < 15; ++i)
            Frame(0.125);
        EXPECT_TRUE(effect->get_gameObject()->get_activeSelf()) << c.what << ": still out at 1.875 s";
        EXPECT_EQ(kBlue, PixelAt(1.0f, 1.0f)) << c.what;
        // Hidden before its time is up, the effect does not return to the pool on its own, even
        // when the 2 s have gone by.
        if (c.deactivated)
            effect->get_gameObject()->SetActive(false);
        for (int i = 0; i < 3; ++i)
            Frame(0.125);
        // Activate is both the check and a side effect: on success it takes the effect out of the
        // pool and switches it on again.
        EXPECT_EQ(c.pooledAfter, ViewRegistry::Activate<TimedEffectView>(S("Puff")) == effect) << c.what;
        if (c.pooledAfter)
        {
            EXPECT_TRUE(effect->get_gameObject()->get_activeSelf()) << "taken out again";
        }
        else if (!c.deactivated)
        {
            EXPECT_EQ(kBlue, PixelAt(1.0f, 1.0f)) << c.what;
        }
        m_Time->SetTimeScale(1.0f);
        // The next case draws at the same point, where an effect left visible would give a blue
        // pixel of its own.
        effect->get_gameObject()->SetActive(false);
    }
}

TEST_F(ItemViewTest, ATrailFlightSwitchesItsTrailsOffOnlyHighAboveItsStartAndReleasesAMomentAfterLanding)
{
    struct Case
    {
        const char* what;
        Vector3 start;
        Vector3 target;
        float duration;
        bool trailsOnLanding;
    };
    // The last two cases enclose the height at which the trails go off: a rise of 10.5 units keeps
    // them on, one of 12 does not. The first case has a target 20 units up but no duration, so the
    // view stays at its start and the trails stay on.
    for (const Case& c :
         {Case{"no duration", Vector3(-1.0f, 0.0f, 0.0f), Vector3(2.0f, 20.0f, 0.0f), 0.0f, true},
          Case{"level", Vector3(-2.0f, -1.0f, 0.0f), Vector3(2.0f, -1.0f, 0.0f), 1.0f, true},
          Case{"just under the rise", Vector3(0.0f, -10.0f, 0.0f), Vector3(0.0f, 0.5f, 0.0f), 1.0f, true},
          Case{"over the rise", Vector3(0.0f, -10.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f), 1.0f, false}})
    {
        ViewRegistry::NewPool();
        TrailFlightEffectView* pooled = PoolTrailFlight();
        auto* flight = ViewRegistry::Create<TrailFlightEffectView>(S("Effects/Trail"), 1);
        ASSERT_EQ(pooled, flight);
        for (int32_t i = 0; i < 2; ++i)
            (*flight->trails)[i]->set_emitting(false); // a reused view: every flight switches them on again
        flight->SetPosition(c.start);
        // The flight takes its first step inside Fly, so this frame gives that step its 0.25 s.
        // With the three frames after the call that makes the full 1 s.
        Frame(0.25);
        flight->Fly(c.target.x, c.target.y, c.target.z, c.duration);
        EXPECT_TRUE(flight->trailsOn) << c.what;
        // Remembers whether the first trail was off after any frame, which a look at the end alone
        // would miss if it came on again.
        bool everOff = false;
        // The flight's first step ran at the call: three frames more land it.
        for (int frame = 0; frame < 3 && c.duration > 0.0f; ++frame)
        {
            Frame(0.25);
            everOff = everOff || !Emitting((*flight->trails)[0]);
        }
        const Vector3 landed = c.duration > 0.0f ? c.target : c.start;
        // The view's depth follows its height, so z is expected to equal y and not the z that was
        // passed in.
        EXPECT_EQ(Vector3(landed.x, landed.y, landed.y), flight->get_Position()) << c.what;
        EXPECT_EQ(c.trailsOnLanding, flight->trailsOn) << c.what;
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(c.trailsOnLanding, Emitting((*flight->trails)[i])) << c.what << " trail " << i;
        if (c.trailsOnLanding)
        {
            EXPECT_FALSE(everOff) << c.what;
        }
        if (landed.y > -4.0f && landed.y < 4.0f)
        {
            EXPECT_EQ(kRed, PixelAt(landed.x, landed.y)) << c.what;
        }
        if (c.duration > 0.0f)
            Frame(0.25); // the step after landing finds no time left and starts the wait
        // Three frames of 0.0625 s make 0.1875 s, still inside the 0.2 s wait. The fourth makes
        // 0.25 s and releases the view.
        for (int i = 0; i < 3; ++i)
            Frame(0.0625);
        EXPECT_TRUE(flight->get_gameObject()->get_activeSelf()) << c.what << ": the release waits 0.2 s";
        Frame(0.0625);
        EXPECT_FALSE(flight->get_gameObject()->get_activeSelf()) << c.what;
        // Being inactive is not enough: getting the same view back shows that it was released to
        // the pool and not merely hidden.
        EXPECT_EQ(flight, ViewRegistry::Activate<TrailFlightEffectView>(S("Trail"))) << c.what;
        flight->get_gameObject()->SetActive(false);
    }
}

TEST_F(ItemViewTest, AFlightToTheBottomTakesOneAndAHalfTimesItsSecondsThroughAMiddleBetweenStartAndTarget)
{
    // The bottom centre of the main camera: x 0, 5 % above its lower edge at -4, at the camera's own depth (a
    // viewport point at distance 0 from it), where the item vanishes as it arrives.
    const Vector3 bottom(0.0f, -3.6f, -10.0f);
    // Collects the middles' x in whole hundredths. Each seed gives a repeatable flight, and at
    // least two of the eight must differ.
    std::set<int> middles;
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        ZorvaEngine::Random::InitState(seed);
        ZorvaEngine::GameObject* go = Object("toBottom");
        auto* item = go->AddComponent<FlyToBottomItemView>();
        // The tween moves this child and not the item itself. It is parented without keeping its
        // world position, so it starts wherever the item is placed, at (3, 2).
        ZorvaEngine::GameObject* flying = Object("flying");
        flying->get_transform()->SetParent(go->get_transform(), false);
        Renderer(flying)->set_sprite(m_Sprites[0]);
        item->flyTransform = flying->get_transform();
        go->get_transform()->set_position(Vector3(3.0f, 2.0f, 0.0f));

        Zorva::Kits::PathTween* tween = item->FlyToBottom(1.0f);
        ASSERT_NE(nullptr, tween);
        EXPECT_FLOAT_EQ(1.5f, tween->Duration());
        EXPECT_EQ(Zorva::Kits::Ease::InQuint, tween->get_Ease());
        ASSERT_EQ(3, tween->m_waypoints->Length());
        // Waypoint 1 is the random middle, which keeps the starting height of 2, and waypoint 2 is
        // the end of the flight.
        const Vector3 middle = (*tween->m_waypoints)[1];
        EXPECT_GE(middle.x, 0.0f) << seed;
        EXPECT_LE(middle.x, 4.0f) << seed;
        EXPECT_FLOAT_EQ(2.0f, middle.y);
        middles.insert(int(middle.x * 100.0f));
        EXPECT_NEAR(0.0f, ((*tween->m_waypoints)[2] - bottom).get_magnitude(), 1e-4f) << seed;

        // Steeply eased in: a fifth of the way in time, it has hardly left the start.
        Tweens(0.3f);
        EXPECT_EQ(kRed, PixelAt(3.0f, 2.0f)) << seed;
        // Brings the total to 1.49 s, so the tween is still active; the last 0.01 s completes the
        // 1.5 s.
        Tweens(1.19f);
        EXPECT_TRUE(tween->IsActive()) << seed;
        Tweens(0.01f);
        EXPECT_FALSE(tween->IsActive()) << seed;
        // At the camera's own depth the item is not drawn, so its arrival is checked by position
        // and not by pixel.
        EXPECT_NEAR(0.0f, (flying->get_transform()->get_position() - bottom).get_magnitude(), 1e-4f) << seed;
        EXPECT_EQ(kBlack, PixelAt(3.0f, 2.0f)) << seed;
        go->SetActive(false);
    }
    EXPECT_GT(middles.size(), 1u) << "the middle is drawn at random";
}

TEST_F(ItemViewTest, ARevealedItemShowsItsChildObjectEachTimeItIsRevealed)
{
    ZorvaEngine::GameObject* go = Object("reveal");
    auto* item = go->AddComponent<RevealItemView>();
    ZorvaEngine::GameObject* child = Object("revealed");
    Renderer(child)->set_sprite(m_Sprites[1]);
    child->get_transform()->set_position(Vector3(-1.0f, -1.0f, 0.0f));
    child->SetActive(false);
    item->revealObject = child;
    // Setup alone must leave the object hidden, and it accepts a null argument.
    item->Setup(nullptr);
    EXPECT_EQ(kBlack, PixelAt(-1.0f, -1.0f));
    item->Reveal();
    EXPECT_EQ(kGreen, PixelAt(-1.0f, -1.0f));
    // Hidden by hand, so that RevealAgain has something to show. The object is not a child of the
    // item, so only the revealObject reference leads to it.
    child->SetActive(false);
    item->RevealAgain();
    EXPECT_TRUE(child->get_activeSelf());
}
} // namespace
