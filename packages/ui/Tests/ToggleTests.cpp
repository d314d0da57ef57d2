// Toggles and toggle groups: the group's one-on rule at registration, click and disable, switching off when
// allowed, all off, setting without notifying, and the graphic's fade.

#include "packages/ui/Tests/SelectableSupport.h"
#include "packages/ui/Toggle.h"

#include <string>

namespace
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::InputButton;
using ZorvaEngine::UI::Toggle;
using ZorvaEngine::UI::ToggleGroup;

// One character for each notification, in the order sent, from all the toggles of a test together.
// It tells the order and the value, not which toggle reported.
std::string s_Changes;
void RecordChange(bool on)
{
    s_Changes += on ? "1" : "0";
}

class ToggleTest : public SelectableTest
{
protected:
    // The record is shared by the whole file, so what an earlier test left has to be cleared
    // before toggles report again.
    void SetUp() override
    {
        SelectableTest::SetUp();
        s_Changes.clear();
    }
    // A group of three toggles, all off, registered in order when they are enabled.
    ToggleGroup* NewGroup(bool allowSwitchOff, Toggle* (&members)[3])
    {
        GameObject* canvas = CanvasObject();
        ToggleGroup* group = UIObject("group", canvas)->AddComponent<ToggleGroup>();
        // The flag is set before any toggle joins, because joining already applies the one-on
        // rule.
        group->set_allowSwitchOff(allowSwitchOff);
        for (int i = 0; i < 3; ++i)
        {
            members[i] = NewControl<Toggle>("toggle", canvas, Vector2(float(i) * 50.0f, 0));
            using Callback = ZorvaEngine::Events::ZorvaEventOf<bool>::Callback;
            // The toggles do not belong to the group yet. Listening from here on means that
            // changes caused by a later set_group are recorded too.
            members[i]->onValueChanged->AddListener(Callback::Create<Callback>(&RecordChange));
        }
        return group;
    }
    // One digit per toggle in array order: "101" means the first and the third are on. Toggles
    // that have left the group are still shown.
    static std::string States(Toggle* (&members)[3])
    {
        std::string text;
        for (Toggle* t : members)
            text += t->get_isOn() ? "1" : "0";
        return text;
    }
};

TEST_F(ToggleTest, AGroupWithoutSwitchOffKeepsOneMemberOn)
{
    Toggle* members[3];
    ToggleGroup* group = NewGroup(false, members);
    // The first toggle finds no member on and is switched on. The other two join a group that
    // already has one, stay off and report nothing, which leaves a single "1".
    for (Toggle* t : members)
        t->set_group(group);
    EXPECT_EQ("100", States(members)) << "registering the first of three off members switched it on";
    EXPECT_EQ("1", s_Changes);

    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    s_Changes.clear();
    members[0]->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ("100", States(members)) << "the member that is on stays on";
    EXPECT_EQ("1", s_Changes) << "and reports true";

    members[2]->OnPointerClick(Pointer(system, InputButton::Right));
    EXPECT_EQ("100", States(members)) << "a secondary click changes nothing";
    s_Changes.clear();
    members[2]->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ("001", States(members));
    EXPECT_EQ("01", s_Changes) << "the other member switched off, then this one reported on";

    // The disabled toggle leaves the group still on. The group then has no member on and picks the
    // first remaining, so two digits read 1 while only one belongs to a member.
    members[2]->set_enabled(false);
    EXPECT_EQ("101", States(members)) << "disabling the member that is on switches the first remaining on; the "
                                         "disabled one, no longer a member, keeps its state";

    // Clearing drops whatever the disable step recorded, so the empty record below speaks for the
    // silent setter alone.
    s_Changes.clear();
    // The group's rule still applies without notification: the first toggle goes off in silence.
    // The third is no longer a member and keeps its 1.
    members[1]->SetIsOnWithoutNotify(true);
    EXPECT_EQ("011", States(members));
    EXPECT_EQ("", s_Changes) << "no member notified";

    // Switching all off works although the group forbids it, because the flag is lifted for the
    // duration of the call. The 1 that remains is the disabled toggle's.
    group->SetAllTogglesOff();
    EXPECT_EQ("001", States(members)) << "every member off";
    EXPECT_FALSE(group->get_allowSwitchOff()) << "the flag is restored";
}

TEST_F(ToggleTest, WithSwitchOffAllowedAClickSwitchesTheMemberOff)
{
    Toggle* members[3];
    ToggleGroup* group = NewGroup(true, members);
    for (Toggle* t : members)
        t->set_group(group);
    EXPECT_EQ("000", States(members));
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    members[1]->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ("010", States(members));
    members[1]->OnPointerClick(Pointer(system, InputButton::Left));
    EXPECT_EQ("000", States(members));
    // The record was not cleared after joining, so "10" also shows that joining a group which
    // allows switching off reported nothing.
    EXPECT_EQ("10", s_Changes);

    bool argumentError = false;
    try
    {
        // This toggle is enabled but was given no group, so the group refuses its notice with an
        // argument error.
        group->NotifyToggleOn(NewControl<Toggle>("stranger", CanvasObject()));
    }
    catch (const Tarvik::ThrownException& e)
    {
        // The cast gives null for other script exceptions, and these leave the flag false.
        argumentError = e.As<Tarvik::ArgumentException>() != nullptr;
    }
    EXPECT_TRUE(argumentError) << "a toggle that is not a member";
}

TEST_F(ToggleTest, TransitionNoneSwitchesTheGraphicAtOnceAndFadeTakesATenthOfASecondUnscaled)
{
    for (Toggle::ToggleTransition transition : {Toggle::ToggleTransition::None, Toggle::ToggleTransition::Fade})
    {
        SCOPED_TRACE(int(transition));
        GameObject* canvas = CanvasObject();
        Toggle* toggle = NewControl<Toggle>("toggle", canvas);
        toggle->graphic = NewRawImage("check", canvas);
        toggle->toggleTransition = transition;
        // The graphic was assigned to the field directly, so the instant effect is played once to
        // bring it to the look of an off toggle, alpha 0.
        toggle->PlayEffect(true);
        auto alpha = [&] { return toggle->graphic->get_canvasRenderer()->GetColor().a; };
        EXPECT_EQ(0.0f, alpha());
        m_Time->SetTimeScale(0.0f);
        Frame(0.02);
        toggle->set_isOn(true);
        if (transition == Toggle::ToggleTransition::None)
            EXPECT_EQ(1.0f, alpha()) << "in the same frame";
        else
        {
            // No frame has run since the switch, so the fade cannot have finished. One frame of
            // 0.02 then puts alpha strictly between 0 and 1.
            EXPECT_GT(1.0f, alpha());
            Frame(0.02);
            EXPECT_LT(0.0f, alpha());
            EXPECT_GT(1.0f, alpha()) << "still fading at time scale 0";
            // Together with the frame above this makes 0.02 + 5 * 0.02 = 0.12 seconds, past the
            // fade's 0.1.
            for (int i = 0; i < 5; ++i)
                Frame(0.02);
            EXPECT_EQ(1.0f, alpha());
        }
        // The time scale outlasts the pass, so it is put back before the next transition is tried.
        m_Time->SetTimeScale(1.0f);
    }
}
} // namespace
