// The battle units' own views and the two skeletal variants as script components over the rig: busy
// actions, the kind change, shields and modes, leaping, the polling idle routine, and the dual-state unit's
// reduced hits and idle routine.

#include "game/views/units/Tests/UnitViewFixture.h"

#include "packages/text/components/RGX_TextBase.h"

namespace charactertest
{
using namespace unitviewtest;

// Drives battle unit views through their public calls and checks what a player would notice: the
// animation playing, sounds heard, numbers and effects shown, and in one test the rendered pixels.
// Views take popups, effects and bars from a pool, so a test stocks the pool before the hit or
// action that needs them and then looks at which objects became active. Several tests put a view
// by hand into a state that a wrongly repeated call would change, and so prove that the call did
// nothing. Time moves only when a test runs it forward, which lets it look at the middle of an
// animation as well as its end.
class CharacterViewTest : public UnitViewTest
{
protected:
    // The number popups the hits raise, pooled under the plain style's key.
    std::vector<NumberPopupView*> PoolNumbers(int count)
    {
        // The count has to cover all numbers a test expects to see at one time. The returned
        // pointers let the test find the same popups again after a view has taken them.
        std::vector<NumberPopupView*> popups;
        for (int i = 0; i < count; ++i)
            popups.push_back(PoolPopup("DamageNumber"));
        return popups;
    }
    // Only active popups count as shown, so an empty result means that no number came up. The
    // texts come in the order of pooling, not of appearance.
    static std::vector<std::string> Texts(const std::vector<NumberPopupView*>& popups)
    {
        std::vector<std::string> texts;
        for (NumberPopupView* popup : popups)
            if (popup->get_gameObject()->get_activeSelf())
                texts.push_back(popup->text->get_text()->ToUtf8());
        return texts;
    }
};

TEST_F(CharacterViewTest, AKindSkinUnitAttacksOnlyWhenFreeAndShowsItsNewSkinWhenTheChangeCompletes)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    KindSkinUnitView* view = NewUnit<KindSkinUnitView>();
    view->get_transform()->set_position(Vector3(0.0f, 0.25f, 0.0f));
    view->kindBadge = Object("badge");
    view->Setup(Tarvik::Box(int32_t(1)));

    // Busy: nothing, not even the sound.
    view->busy = true;
    // The attack is refused while busy, so the earlier animation has to be still playing and the
    // sound count still zero.
    view->Attack();
    EXPECT_EQ("base", Playing(view));
    EXPECT_EQ(0, Heard(KindSkinUnitView::kAttackSound));
    view->busy = false;
    view->Attack();
    EXPECT_EQ("attack", Playing(view));
    EXPECT_TRUE(view->busy);
    EXPECT_EQ(1, Heard(KindSkinUnitView::kAttackSound));
    // Long enough for the attack to end, which is what clears the busy flag.
    Run(0.6);
    EXPECT_FALSE(view->busy) << "the finished attack frees it";

    // The change: the badge goes at once and the kind is stored, the skin waits for the animation's end.
    view->ChangeKindAnimated(2);
    EXPECT_FALSE(view->kindBadge->get_activeSelf());
    EXPECT_EQ(2, view->kind);
    EXPECT_EQ(1, Heard(KindSkinUnitView::kChangeSound));
    // Samples one fixed point on the unit's arm, where the old skin is blue and the new one red.
    auto arm = [&] { return At(Render(camera), 32 + 16, 32 + 8); };
    // The change is caught midway: kind already holds 2, while the skin and the badge still wait.
    // The second run of 0.3 takes it past the end.
    Run(0.3);
    EXPECT_EQ((Pixel{0, 0, 255, 255}), arm()) << "still the old skin";
    EXPECT_FALSE(view->kindBadge->get_activeSelf());
    Run(0.3);
    EXPECT_TRUE(view->kindBadge->get_activeSelf());
    EXPECT_EQ("Red", view->skeleton->get_Skeleton()->get_Skin()->get_Name()->ToUtf8());
    // The skin's name has already changed above; one more step is taken before its pixels are
    // read.
    Step(0.05);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), arm()) << "the new skin";
}

// Each case gets a new view, so a routine started for one case cannot affect the next.
TEST_F(CharacterViewTest, TheIdleRoutineRestoresIdleButLeavesDeathAndBusyUnitsAlone)
{
    struct Case
    {
        const char* playing;
        bool busy;
        const char* after;
    };
    // Only the first case is restored: death stays although the unit is free, and the attack stays
    // because the unit is busy.
    const Case cases[] = {{"attack", false, "idle"}, {"death", false, "death"}, {"attack", true, "attack"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.playing << c.busy);
        KindSkinUnitView* view = NewUnit<KindSkinUnitView>();
        view->PlayAnimation(S(c.playing), true, true);
        view->busy = c.busy;
        view->StartIdleRoutine();
        Run(0.3);
        EXPECT_EQ(c.after, Playing(view));
        // Only here did the routine choose the animation itself, so only here is its looping
        // checked.
        if (std::string(c.after) == "idle")
        {
            EXPECT_TRUE(view->skeleton->get_AnimationState()->GetCurrent(0)->get_Loop());
        }
    }
}

TEST_F(CharacterViewTest, AShieldChangesStateOnceAndShowsAFifthOfEachHit)
{
    ShieldModeUnitView* view = NewUnit<ShieldModeUnitView>();
    view->SetShielded(true);
    // Cleared by hand as a probe: if the second call did any work, it would set busy again and the
    // sound would count two.
    view->busy = false;
    view->SetShielded(true);
    EXPECT_TRUE(view->shielded);
    EXPECT_FALSE(view->busy) << "the second call did nothing";
    EXPECT_EQ(1, Heard(ShieldModeUnitView::kShieldSound));
    EXPECT_TRUE(view->healthBarView->highlight->get_activeSelf()) << "the bar's alternate style";

    // A shielded hit shows the amount divided by five as a whole number: 7 gives 1, 10 gives 2,
    // and 4 gives 0, for which no number appears although the shielded hit animation still plays.
    // The open case comes last because the loop drops the shield and does not raise it again.
    const struct
    {
        bool shielded;
        int32_t amount;
        std::vector<std::string> shown;
        const char* hit;
    } cases[] = {{true, 7, {"1"}, "hit_shielded"},
                 {true, 4, {}, "hit_shielded"},
                 {true, 10, {"2"}, "hit_shielded"},
                 {false, 7, {"7"}, "hit_open"}};
    const std::vector<NumberPopupView*> popups = PoolNumbers(2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amount);
        if (!c.shielded)
        {
            // Dropping it plays the shield-off animation; unshielded hits show in full.
            view->SetShielded(false);
            EXPECT_EQ("shield_off", Playing(view));
        }
        // The last hit's fill and number are over.
        if (view->healthBarView->tween != nullptr)
            view->healthBarView->tween->Complete(true);
        view->healthBarView->popupCount = 0;
        view->ShowHit(c.amount, 0, 0.5f);
        Pass(10);
        EXPECT_EQ(c.shown, Texts(popups));
        EXPECT_EQ(c.hit, Playing(view));
        // Shown popups go back to the pool after each case. The four cases raise three numbers in
        // all but only two popups exist, and one left active would be read again as the next
        // case's number.
        for (NumberPopupView* popup : popups)
            if (popup->get_gameObject()->get_activeSelf())
                ViewRegistry::Register(popup);
    }
}

TEST_F(CharacterViewTest, ModesLeapsAndStatesKeepToTheirGuards)
{
    // Entering the second mode twice plays once; leaving always plays.
    TwoModeUnitView* modes = NewUnit<TwoModeUnitView>();
    modes->EnterMode();
    EXPECT_EQ("rage_enter", Playing(modes));
    // Another animation and a cleared busy flag make a repeated entry visible; both have to
    // survive the second EnterMode.
    modes->PlayAnimation(S("rage_idle"), false, true);
    modes->busy = false;
    modes->EnterMode();
    EXPECT_EQ("rage_idle", Playing(modes));
    EXPECT_FALSE(modes->busy);
    modes->ExitMode();
    // The same probe for leaving gives the opposite result: the second ExitMode replaces calm_idle
    // with rage_exit although the mode is already off.
    modes->PlayAnimation(S("calm_idle"), false, true);
    modes->ExitMode();
    EXPECT_EQ("rage_exit", Playing(modes));
    EXPECT_FALSE(modes->secondMode);
    PoolNumbers(1);
    modes->ShowHit(1, 0, 0.5f);
    EXPECT_EQ("calm_hurt", Playing(modes)) << "the mode's hit";

    // Restore after landing does nothing; after a leap it brings the unit back.
    LeapAwayUnitView* leaper = NewUnit<LeapAwayUnitView>();
    std::vector<FlyingEffectView*> dust = PoolEffects(LeapAwayUnitView::kLeapEffect, 1);
    int landed = 0;
    leaper->Hide();
    leaper->Land(Tarvik::Action<>::FromLambda([&landed] { ++landed; }));
    // The flag is set as soon as Land is called, while the callback is counted only after the
    // landing has run to its end.
    EXPECT_TRUE(leaper->landed);
    leaper->Restore();
    EXPECT_FALSE(leaper->get_gameObject()->get_activeSelf());
    // Restore left the object inactive, so the test activates it by hand to let the landing play
    // on.
    leaper->get_gameObject()->SetActive(true);
    Run(0.6);
    EXPECT_EQ(1, landed) << "told once the landing completed";
    // After the leap the same Hide and Restore pair brings the unit back, which it did not do
    // after the landing.
    leaper->LeapAway();
    EXPECT_EQ(1, Shown(dust));
    leaper->Hide();
    leaper->Restore();
    EXPECT_TRUE(leaper->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Vector2(2.0f, 3.0f), leaper->GetCellPoint());

    // A state record of another class is refused; a record's second value shows the bar in the first state.
    StateRecordUnitView* stated = NewUnit<StateRecordUnitView>();
    // A string is passed where a UnitStateRecord is expected, so the cast has to raise instead of
    // the state being read.
    EXPECT_EQ("InvalidCastException", RaisedBy([&] { stated->SetState(S("state")); }));
    auto* record = Tarvik::New<UnitStateRecord>();
    // The first value is still at its default, which selects state_a, and the second value of 1
    // shows the bar. Setting the first value to 1 later hides the bar although the second is still
    // 1.
    record->set_Second(1);
    stated->SetState(record);
    EXPECT_EQ("state_a", Playing(stated));
    EXPECT_TRUE(stated->healthBarView->get_gameObject()->get_activeSelf());
    record->set_First(1);
    stated->SetState(record);
    EXPECT_EQ("state_b", Playing(stated));
    EXPECT_FALSE(stated->healthBarView->get_gameObject()->get_activeSelf());
}

TEST_F(CharacterViewTest, ADualStateUnitInItsSecondStateShowsAFifthAndAlwaysPlaysItsStateHit)
{
    // In the second state 7 shows 1 and 4 shows nothing, as 4 / 5 is 0 in whole numbers. At
    // fraction 1 there is neither bar nor number, yet animation, effect and sound are still
    // expected, so those checks do not depend on the case.
    const struct
    {
        int32_t amount;
        float fraction;
        std::vector<std::string> shown;
        bool bar;
    } cases[] = {{7, 0.5f, {"1"}, true}, {4, 0.5f, {}, true}, {7, 1.0f, {}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.fraction);
        DualStateUnitView* view = NewUnit<DualStateUnitView>();
        BarView* bar = PoolHealthBar();
        view->Setup(Tarvik::Box(true));
        std::vector<NumberPopupView*> popups = PoolNumbers(1);
        std::vector<FlyingEffectView*> effects = PoolEffects(DualStateUnitView::kStateHitEffect, 1);
        // Forgets the sounds heard so far, so that the count of one below belongs to the hit
        // alone.
        m_Sounds.clear();
        // Setup in the second state already plays state_second; switching to base first proves
        // that the hit started it again.
        view->PlayAnimation(S("base"), false, true);
        view->ShowHit(c.amount, 0, c.fraction);
        Pass(10);
        EXPECT_EQ(c.shown, Texts(popups));
        EXPECT_EQ(c.bar, view->healthBar == bar);
        EXPECT_EQ("state_second", Playing(view));
        EXPECT_EQ(1, Shown(effects));
        EXPECT_EQ(1, Heard(DualStateUnitView::kStateHitSound));
        for (NumberPopupView* popup : popups)
            ViewRegistry::Register(popup);
        if (view->healthBar == nullptr)
            ViewRegistry::Register(bar);
    }
}

TEST_F(CharacterViewTest, ADualStateUnitRunsOneIdleRoutineAndNoneInItsSecondState)
{
    // The random generator's state serves as a probe: a routine draws its first wait when it
    // starts, so an unchanged state means that none was started.
    auto state = []
    {
        const ZorvaEngine::Random::State s = ZorvaEngine::Random::get_state();
        return std::vector<int32_t>{s.s0, s.s1, s.s2, s.s3};
    };
    DualStateUnitView* second = NewUnit<DualStateUnitView>();
    // Taken after the view is made, so that only draws made by Setup can change it.
    std::vector<int32_t> before = state();
    second->Setup(Tarvik::Box(true));
    EXPECT_FALSE(second->idleRunning);
    EXPECT_EQ(before, state()) << "no routine drew its first wait";
    EXPECT_EQ("state_second", Playing(second));

    DualStateUnitView* first = NewUnit<DualStateUnitView>();
    first->Setup(Tarvik::Box(false));
    EXPECT_TRUE(first->idleRunning);
    before = state();
    first->Setup(Tarvik::Box(false));
    EXPECT_EQ(before, state()) << "the running routine is the only one";

    // Its variations play whatever FreezeWhenIdle says, until the unit is busy.
    Run(16, 0.25);
    // Position zero means that the name begins with the prefix; a match further in, or none at
    // all, fails.
    EXPECT_EQ(0u, Playing(first).find(DualStateUnitView::kIdlePrefix)) << Playing(first);
    // The routine notices busy only when its current wait is over, so the run after this has to
    // outlast a wait.
    first->busy = true;
    Run(35, 0.5);
    EXPECT_FALSE(first->idleRunning);
}

TEST_F(CharacterViewTest, ACueUnitPlaysItsCueAndLeavesItsEffectWhereItStands)
{
    CueUnitView* view = NewUnit<CueUnitView>();
    view->get_transform()->set_position(Vector3(1.0f, 2.0f, 2.0f));
    std::vector<FlyingEffectView*> effects = PoolEffects(CueUnitView::kCueEffect, 1);
    view->PlayCue();
    EXPECT_EQ("cue", Playing(view));
    // An assertion that ends the test, as the position read below would mean nothing if the effect
    // had not been used.
    ASSERT_EQ(1, Shown(effects));
    const Vector3 at = effects[0]->get_transform()->get_position();
    EXPECT_FLOAT_EQ(1.0f, at.x);
    EXPECT_FLOAT_EQ(2.0f, at.y);
}
} // namespace charactertest
