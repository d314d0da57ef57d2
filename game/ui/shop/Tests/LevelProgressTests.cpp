// The level progress window on real components, the tween kit's clock and a virtual task clock: the fill
// of a gain in one second, the clamp at the maximum that hands over to the level-up reward half a second
// later, and the button that jumps to the end of the fill.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/windows/PopupController.h"
#include "game/ui/windows/PopupService.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "packages/ui/Slider.h"

#include "Tarvik/Task.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;
using Zorva::Kits::TweenKit;

// Runs a real LevelProgressWindow on two clocks that the tests move by hand: TweenKit::Update
// fills the bar, and a virtual task clock releases what follows half a second after the fill. A
// test sets the starting progress, shows the window with a gain, steps the tweens and then waits
// in milliseconds. Below the maximum the wait ends with the window hidden. At the maximum it ends
// with a reward request, recorded in the popup controller's shownLevel, and the window stays open
// until the reveal window's claim.
class LevelProgressTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Only a pointer is registered. The clock is a member of the fixture, so it lives as long
        // as the test body needs it.
        Tarvik::SetTaskClock(&m_Tasks);
        // The overshoot test later fetches this reveal window from the registry to claim the
        // reward.
        NewRevealWindow();
        popups = Tarvik::New<PopupController>();
        popups->profile = profile;
        popups->popups = Tarvik::New<PopupService>();
        progress->popups = popups;
        progress->profile = profile;
        window = NewWindow<LevelProgressWindow>("Progress");
        window->avatars = m_Avatars = ZorvaEngine::ScriptableObject::CreateInstance<AvatarCatalogue>();
        auto* avatar = Tarvik::New<AvatarEntry>();
        // The same id that Gain() passes in its arguments, so the window can find an entry for it
        // in the catalogue.
        avatar->Id = 3;
        window->avatars->Entries->Add(avatar);
        UiObject* bar = Object("Bar", window->root);
        bar->AddComponent<ZorvaEngine::RectTransform>();
        window->slider = bar->AddComponent<ZorvaEngine::UI::Slider>();
        window->marker = Object("Marker", window->root)->AddComponent<ZorvaEngine::RectTransform>();
        window->maxText = Object("Max", window->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        window->currentText = Object("Current", window->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        window->button = Object("Button", window->root)->AddComponent<ZorvaEngine::UI::Button>();
        window->avatarImage = Object("Avatar", window->root)->AddComponent<ZorvaEngine::UI::Image>();
        window->levelService = progress;
        // Activated last, when the window's references and its level service are in place.
        window->get_gameObject()->SetActive(true);
    }
    void TearDown() override
    {
        // Unregistered before the fixture dies, or the global clock pointer would outlive the
        // m_Tasks it points to.
        Tarvik::SetTaskClock(nullptr);
        // An asset, not a game object: the scene cleanup leaves it.
        ZorvaEngine::Object::DestroyImmediate(m_Avatars);
        ShopTest::TearDown();
    }
    AvatarCatalogue* m_Avatars = nullptr;
    // Tween time in steps of 0.1 s, then the milliseconds of the task clock.
    void Tweens(double seconds)
    {
        // Starting half a step in keeps rounding from adding or losing a step: 0.5 gives t = 0.05,
        // 0.15, 0.25, 0.35, 0.45, which is five updates, and 1.0 gives ten.
        for (double t = 0.05; t < seconds; t += 0.1)
            TweenKit::Update(0.1f, 0.1f);
        Drain();
    }
    void Wait(int64_t milliseconds)
    {
        // Whole milliseconds let a test stand on both sides of the limit: after 499 nothing has
        // happened yet, one more and it has.
        m_Tasks.Advance(milliseconds);
        Drain();
    }
    float Value() { return window->slider->get_value(); }
    // Reads the object's own flag and not its parents', so a part's state can be told apart from
    // that of the window around it.
    bool Hidden(ZorvaEngine::Component* part) { return !part->get_gameObject()->get_activeSelf(); }
    LevelProgressArgs* Gain(int64_t gain) { return Tarvik::New<LevelProgressArgs>()->SetGain(gain)->SetAvatarId(3); }

    Tarvik::VirtualTaskClock m_Tasks;
    PopupController* popups = nullptr;
    LevelProgressWindow* window = nullptr;
};

TEST_F(LevelProgressTest, AGainFillsTheBarInOneSecondAndTheWindowHidesHalfASecondLater)
{
    struct Case
    {
        int64_t current;
        int64_t gain;
        float halfway;
        float end;
    };
    // A gain of zero still takes the full second and then hides the window. With a gain of 30 from
    // 40, halfway is 40 + 15 = 55 and the end is 70.
    const Case cases[] = {{40, 0, 40, 40}, {40, 30, 55, 70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gain);
        window->SetProgress(c.current, 100, 0);
        window->Show(Gain(c.gain));
        ASSERT_TRUE(window->filling);
        Tweens(0.5);
        EXPECT_NEAR(c.halfway, Value(), 1e-3f) << "linear";
        Tweens(0.5);
        EXPECT_NEAR(c.end, Value(), 1e-3f);
        EXPECT_FALSE(window->filling);
        EXPECT_FALSE(window->completed);
        Wait(499);
        EXPECT_TRUE(window->get_IsShown());
        Wait(1);
        EXPECT_FALSE(window->get_IsShown());
        // The bar stopped short of the maximum, so closing must not ask for a reward.
        EXPECT_EQ(PopupController::kNone, popups->shownLevel);
    }
}

TEST_F(LevelProgressTest, AnOvershootClampsAtTheMaximumAndAsksForTheLevelUpRewardHalfASecondLater)
{
    // Index 6 is the last level rewarded, which makes 7 the level expected in shownLevel below.
    profile->SetRewardCycleIndex(6);
    window->SetProgress(80, 100, 0);
    EXPECT_FALSE(Hidden(window->button));
    // 80 + 50 would be 130, but the bar ends at its maximum of 100 and the level counts as
    // completed.
    window->Show(Gain(50));
    Tweens(1.0);
    EXPECT_NEAR(100.0f, Value(), 1e-3f) << "clamped";
    EXPECT_TRUE(window->completed);
    // With the button hidden, a tap cannot close the window during the half second before the
    // reward is requested.
    EXPECT_TRUE(Hidden(window->button));
    EXPECT_TRUE(Hidden(window->marker));
    EXPECT_TRUE(Hidden(window->currentText));
    Wait(499);
    EXPECT_EQ(PopupController::kNone, popups->shownLevel);
    Wait(1);
    EXPECT_EQ(7, popups->shownLevel) << "the reward of the next level";
    EXPECT_TRUE(window->get_IsShown()) << "open until that reward is claimed";
    auto* reveal = Tarvik::Cast<RewardRevealWindow>(registry->GetObject(WindowIds::kRewardRevealWindow));
    // An empty item list is enough, since only the claim matters here: it is what closes the
    // progress window.
    reveal->Show(Tarvik::New<RewardArgs>()->SetItems(Tarvik::New<Tarvik::List<RewardItem*>>()));
    reveal->OnClaimClicked();
    EXPECT_FALSE(window->get_IsShown());

    // SetProgress alone decides completed, without a Show, and it works in both directions: 100 of
    // 100 sets it, 20 of 100 clears it and brings the button back.
    window->SetProgress(100, 100, 0);
    EXPECT_TRUE(window->completed) << "current equal to the maximum";
    window->SetProgress(20, 100, 0);
    EXPECT_FALSE(window->completed);
    EXPECT_FALSE(Hidden(window->button));
}

TEST_F(LevelProgressTest, TheButtonDuringTheFillJumpsToTheTargetAndAfterItCloses)
{
    window->SetProgress(10, 100, 0);
    window->Show(Gain(60));
    Tweens(0.3);
    // Makes sure that the fill is still under way; otherwise the press below would close the
    // window instead of jumping.
    ASSERT_LT(Value(), 70.0f);
    window->button->get_onClick()->Invoke();
    EXPECT_NEAR(70.0f, Value(), 1e-3f) << "at once";
    EXPECT_FALSE(window->filling);
    // A whole further second of tween steps, more than the fill had left, would show up a tween
    // that was still writing to the slider.
    Tweens(1.0);
    EXPECT_NEAR(70.0f, Value(), 1e-3f) << "the killed tween moves it no more";
    EXPECT_TRUE(window->get_IsShown());
    // The task clock has not moved since the jump, so this hide comes from the button and not from
    // the half-second delay.
    window->button->get_onClick()->Invoke();
    EXPECT_FALSE(window->get_IsShown()) << "after the fill the button closes";
    // Lets the delay that began with the jump run out as well; the window must simply stay hidden.
    Wait(500);
    EXPECT_FALSE(window->get_IsShown());

    // Show accepts an object of another type, here a boxed integer, and then opens without
    // starting a fill.
    window->Show(Tarvik::Box(int32_t{5}));
    EXPECT_FALSE(window->filling) << "another argument: no fill";
}
} // namespace
