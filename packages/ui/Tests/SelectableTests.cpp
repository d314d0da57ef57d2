// Selectables: the state derived from the flags and the canvas groups, the pointer handlers, the registry and
// its lazy compaction, the direction search, the colour tint faded in unscaled time, and sprite swaps.

#include "packages/ui/Image.h"
#include "packages/ui/Tests/SelectableSupport.h"

#include "Runtime/2D/Common/Sprite.h"
#include "ScriptAPI/Core/Sprite.h"

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::GameObject;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::InputButton;
using ZorvaEngine::UI::Navigation;
using ZorvaEngine::UI::Selectable;
using State = ZorvaEngine::UI::Selectable::SelectionState;

TEST_F(SelectableTest, PointerAndSelectionFlagsGiveTheStatePressedOverSelected)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Selectable* control = NewControl("control", CanvasObject());
    EXPECT_EQ(State::Normal, control->get_currentSelectionState());

    // The pointer handlers are called directly, so the event system takes no part in routing and
    // only records what the control asks of it.
    control->OnPointerDown(Pointer(system, InputButton::Right));
    EXPECT_EQ(State::Normal, control->get_currentSelectionState()) << "a secondary button changes nothing";
    EXPECT_EQ(nullptr, system->get_currentSelectedGameObject());

    // A left press does two things: it marks the control pressed and makes it the selected object,
    // which comes back as hasSelection. Both flags are now set, so the state read below shows
    // which one wins.
    control->OnPointerDown(Pointer(system, InputButton::Left));
    EXPECT_EQ(control->get_gameObject(), system->get_currentSelectedGameObject());
    EXPECT_TRUE(control->hasSelection);
    EXPECT_EQ(State::Pressed, control->get_currentSelectionState());
    // The release clears the pressed flag alone. The selection made by the press remains, so the
    // state falls to Selected and not to Normal.
    control->OnPointerUp(Pointer(system, InputButton::Left));
    EXPECT_EQ(State::Selected, control->get_currentSelectionState());

    control->set_interactable(false);
    EXPECT_EQ(nullptr, system->get_currentSelectedGameObject()) << "a control that cannot be used lets go";
    EXPECT_EQ(State::Disabled, control->get_currentSelectionState());

    // The selection was emptied above, so a null selection after this control's press shows that
    // the press itself left it alone.
    Selectable* unnavigable = NewControl("unnavigable", CanvasObject());
    Navigation none = Navigation::get_defaultNavigation();
    none.m_Mode = Navigation::Mode::None;
    unnavigable->set_navigation(none);
    unnavigable->OnPointerDown(Pointer(system, InputButton::Left));
    EXPECT_EQ(State::Pressed, unnavigable->get_currentSelectionState());
    EXPECT_EQ(nullptr, system->get_currentSelectedGameObject()) << "no navigation: the press takes no selection";
}

TEST_F(SelectableTest, CanvasGroupsAboveDisableAControlUpToAGroupThatIgnoresItsParents)
{
    // The state expected of a control under two nested groups. The inner group's own interactable
    // flag is left untouched, so a Disabled result can come only from the outer one.
    struct Case
    {
        const char* name;
        bool outerInteractable, innerIgnoresParents;
        State state;
    };
    const Case cases[] = {
        {"a group above that is not interactable", false, false, State::Disabled},
        {"the same group above one that ignores its parents", false, true, State::Normal},
        {"interactable groups", true, false, State::Normal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case builds its objects under a canvas of its own, which keeps the groups of
        // earlier cases out of the control's parent chain.
        GameObject* outer = UIObject("outer", CanvasObject());
        AddComponent<UI::CanvasGroup>(*Native(outer)).SetInteractable(c.outerInteractable);
        GameObject* inner = UIObject("inner", outer);
        AddComponent<UI::CanvasGroup>(*Native(inner)).SetIgnoreParentGroups(c.innerIgnoresParents);
        Selectable* control = NewControl("control", inner);
        // Calling the handler by hand makes the control read its groups again now, whatever notice
        // the native setters above may give.
        control->OnCanvasGroupChanged();
        // The getter reports the control's own flag, which the groups do not write. Their verdict
        // enters only the derived state, so a control can be interactable here and Disabled below.
        EXPECT_TRUE(control->get_interactable());
        EXPECT_EQ(c.state, control->get_currentSelectionState());
    }
}

TEST_F(SelectableTest, TheRegistryCompactsLazilyAndGrowsByDoubling)
{
    GameObject* canvas = CanvasObject();
    std::vector<Selectable*> controls;
    for (int i = 0; i < 10; ++i)
        controls.push_back(NewControl("control", canvas));
    // The array's length is its capacity, while the number in use is counted apart. Ten controls
    // exactly fill the first allocation, so the eleventh doubles it to 20 with 11 in use.
    EXPECT_EQ(10, Selectable::s_Selectables->Length());
    controls.push_back(NewControl("eleventh", canvas));
    EXPECT_EQ(20, Selectable::s_Selectables->Length());
    EXPECT_EQ(11, Selectable::get_allSelectableCount());

    // Disabling leaves the clean-up for later and enabling registers again, so an entry left
    // behind would show up as a second one. The loop counts matches in the array to rule that out.
    controls[3]->set_enabled(false);
    controls[3]->set_enabled(true);
    int entries = 0;
    for (Selectable* s : *Selectable::get_allSelectablesArray())
        entries += s == controls[3] ? 1 : 0;
    EXPECT_EQ(1, entries) << "disabled and enabled before a compaction: one entry";

    // Disabling leaves the count at 11 until the array is asked for. That call compacts, and
    // returns an array sized to the 10 live controls and not to the capacity of 20.
    controls[5]->set_enabled(false);
    EXPECT_EQ(11, Selectable::get_allSelectableCount()) << "the count is read without compacting";
    Tarvik::Array<Selectable*>* all = Selectable::get_allSelectablesArray();
    EXPECT_EQ(10, all->Length());
    for (Selectable* s : *all)
        EXPECT_NE(controls[5], s);

    // A caller's array shorter than the registry is filled to its own length and the rest is left
    // out: 4 of the 10 live controls here. The return value is the number written.
    auto* shorter = Tarvik::Array<Selectable*>::New(4);
    EXPECT_EQ(4, Selectable::AllSelectablesNoAlloc(shorter));
    for (Selectable* s : *shorter)
        EXPECT_NE(nullptr, s);
}

TEST_F(SelectableTest, TheDirectionSearchTakesTheNearestAheadAndNeverSidewaysOrBehind)
{
    GameObject* canvas = CanvasObject();
    // 40 x 40: the search starts at the right edge's middle, (20, 0).
    Selectable* from = NewControl("from", canvas, Vector2(0, 0));
    // Measured from the start point (20, 0), this centre is 100 away and the next one 40, both
    // straight to the right, so distance alone decides between them.
    Selectable* far = NewControl("far", canvas, Vector2(120, 0));
    Selectable* nearer = NewControl("near", canvas, Vector2(60, 0));
    // This centre lies at offset (0, 100) from the start point, and its dot product with the
    // rightward direction (1, 0) is 0. It must not count as lying ahead.
    Selectable* sideways = NewControl("sideways", canvas, Vector2(20, 100));
    NewControl("behind", canvas, Vector2(-60, 0));
    EXPECT_EQ(nearer, from->FindSelectableOnRight()) << "same angle: the nearer";
    // Disabled controls drop out of the search. That leaves the sideways one and the one behind,
    // whose offset from the start point is (-80, 0).
    far->set_enabled(false);
    nearer->set_enabled(false);
    EXPECT_EQ(nullptr, from->FindSelectableOnRight()) << "only a candidate at a dot product of 0 and one behind";

    // Nothing lies above the top control: the move leaves the selection.
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    // The control is selected first so that a move without a target can be told from one that
    // clears the selection.
    system->SetSelectedGameObject(sideways->get_gameObject());
    auto* move = Tarvik::New<ZorvaEngine::UI::AxisEventData>(system);
    move->set_moveDir(ZorvaEngine::UI::MoveDirection::Up);
    sideways->OnMove(move);
    EXPECT_EQ(sideways->get_gameObject(), system->get_currentSelectedGameObject());
    // Downwards the search starts at the bottom edge's middle, (20, 80). The first control's
    // centre is at offset (-20, -80) and the one behind at (-80, -80), so the first is both nearer
    // and better aligned.
    move->set_moveDir(ZorvaEngine::UI::MoveDirection::Down);
    sideways->OnMove(move);
    EXPECT_EQ(from->get_gameObject(), system->get_currentSelectedGameObject());
}

TEST_F(SelectableTest, TheTintIsTheStatesColourTimesTheMultiplierFadedInUnscaledTime)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Selectable* control = NewControl("control", CanvasObject());
    // The block is a value, so the edits below touch a local copy and reach the control only
    // through set_colors.
    ZorvaEngine::UI::ColorBlock colors = control->get_colors();
    // Times the multiplier of 2: normal white, pressed (0.5, 0.25, 1, 1).
    colors.m_NormalColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    colors.m_PressedColor = Color(0.25f, 0.125f, 0.5f, 0.5f);
    colors.m_ColorMultiplier = 2.0f;
    // At 0.2 seconds the fade spans several of the 0.05 second frames below, so one frame lands
    // inside it.
    colors.m_FadeDuration = 0.2f;
    control->set_colors(colors);
    Frame(0.1);
    EXPECT_EQ(Color(1, 1, 1, 1), TintOf(control));

    // With the time scale at 0 scaled time stands still, so any progress of the fade must come
    // from unscaled time.
    m_Time->SetTimeScale(0.0f);
    control->OnPointerDown(Pointer(system, InputButton::Left));
    Frame(0.05);
    // Red runs from 1 down to 0.5. A value strictly between them shows that the fade has begun and
    // has not jumped to its end.
    const Color partway = TintOf(control);
    EXPECT_LT(0.5f, partway.r) << "still fading at time scale 0";
    EXPECT_GT(1.0f, partway.r);
    // With the frame above these make 0.05 + 4 * 0.05 = 0.25 seconds, past the 0.2 of the fade.
    for (int i = 0; i < 4; ++i)
        Frame(0.05);
    EXPECT_EQ(Color(0.5f, 0.25f, 1.0f, 1.0f), TintOf(control)) << "done after the fade duration of unscaled time";

    // No frame runs before the colour is read, so white cannot be the result of another fade.
    control->set_enabled(false);
    EXPECT_EQ(Color(1, 1, 1, 1), TintOf(control)) << "disabling clears the look at once";
}

TEST_F(SelectableTest, SpriteSwapShowsEachStatesSpriteOverTheImageAndNormalShowsItsOwn)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    // NewControl would supply a raw image. Sprite swapping needs an Image, so the object is put
    // together by hand.
    GameObject* go = UIObject("control", CanvasObject(), Vector2(40, 40));
    AddComponent<UI::CanvasRenderer>(*Native(go));
    auto* image = go->AddComponent<ZorvaEngine::UI::Image>();
    // Index 0 is the image's own sprite; 1 to 4 are highlighted, pressed, selected and disabled.
    // Step::shown is an index into this array.
    ZorvaEngine::Sprite* sprites[5] = {};
    for (ZorvaEngine::Sprite*& sprite : sprites)
    {
        sprite = ZorvaEngine::Sprite::Create(ScriptTexture(2, 2, {}), ZorvaEngine::Rect(0, 0, 2, 2),
                                             Vector2(0.5f, 0.5f), 100.0f, 0, ZorvaEngine::SpriteMeshType::FullRect,
                                             ZorvaEngine::Vector4(0, 0, 0, 0));
        ASSERT_NE(nullptr, sprite);
        m_Objects.insert(m_Objects.begin(), static_cast<::Sprite*>(sprite->GetCachedPtr()));
    }
    image->set_sprite(sprites[0]);
    auto* control = go->AddComponent<Selectable>();
    control->set_transition(Selectable::Transition::SpriteSwap);
    ZorvaEngine::UI::SpriteState state{};
    state.m_HighlightedSprite = sprites[1];
    state.m_PressedSprite = sprites[2];
    state.m_SelectedSprite = sprites[3];
    state.m_DisabledSprite = sprites[4];
    control->set_spriteState(state);
    // The control has found the image on its own object. The swaps act on that image, so the test
    // stops here if the two differ.
    ASSERT_EQ(image, control->get_image());

    struct Step
    {
        const char* name;
        void (*act)(Selectable*, ZorvaEngine::UI::PointerEventData*, ZorvaEngine::UI::EventSystem*);
        int shown;
    };
    // The steps run in order on one control and build on each other: the press happens while the
    // pointer is inside, and the selection it makes is what the release then shows.
    const Step steps[] = {
        {"normal", [](Selectable*, ZorvaEngine::UI::PointerEventData*, ZorvaEngine::UI::EventSystem*) {}, 0},
        {"entered",
         [](Selectable* c, ZorvaEngine::UI::PointerEventData* p, ZorvaEngine::UI::EventSystem*)
         { c->OnPointerEnter(p); },
         1},
        {"pressed",
         [](Selectable* c, ZorvaEngine::UI::PointerEventData* p, ZorvaEngine::UI::EventSystem*)
         { c->OnPointerDown(p); },
         2},
        {"released and left: selected",
         [](Selectable* c, ZorvaEngine::UI::PointerEventData* p, ZorvaEngine::UI::EventSystem*)
         {
             c->OnPointerUp(p);
             c->OnPointerExit(p);
         },
         3},
        {"not interactable",
         [](Selectable* c, ZorvaEngine::UI::PointerEventData*, ZorvaEngine::UI::EventSystem*)
         { c->set_interactable(false); },
         4},
        {"interactable, deselected",
         [](Selectable* c, ZorvaEngine::UI::PointerEventData*, ZorvaEngine::UI::EventSystem* s)
         {
             // The pointer left two steps earlier. Interactable again and with nothing selected,
             // the control has no flag left to show, so the image falls back to its own sprite.
             c->set_interactable(true);
             s->SetSelectedGameObject(nullptr);
         },
         0},
    };
    ZorvaEngine::UI::PointerEventData* pointer = Pointer(system, InputButton::Left);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.act(control, pointer, system);
        EXPECT_EQ(sprites[step.shown], image->get_overrideSprite());
        EXPECT_EQ(sprites[0], image->get_sprite()) << "the image's own sprite stays";
    }
}

TEST(ColorBlockTest, ColoursCompareApproximatelyAndTheDurationExactly)
{
    using ZorvaEngine::UI::ColorBlock;
    const ColorBlock base = ColorBlock::get_defaultColorBlock();
    EXPECT_NEAR(200.0f / 255.0f, base.m_PressedColor.r, 1e-7f);
    EXPECT_NEAR(128.0f / 255.0f, base.m_DisabledColor.a, 1e-7f);
    ColorBlock colour = base;
    // Floats just above 1 lie about 1.2e-7 apart, so adding 1e-6 does change the stored channel.
    // Equality therefore comes from the comparison's tolerance, and the same step on the duration
    // below counts as a difference.
    colour.m_NormalColor.g += 1e-6f;
    EXPECT_TRUE(base == colour);
    ColorBlock duration = base;
    duration.m_FadeDuration += 1e-6f;
    EXPECT_TRUE(base != duration);
    ColorBlock multiplier = base;
    multiplier.m_ColorMultiplier = 1.5f;
    EXPECT_FALSE(base.Equals(multiplier));
    // The cast selects the overload taking any object. One that is not a colour block compares
    // unequal and raises no exception.
    EXPECT_FALSE(base.Equals(static_cast<Tarvik::Object*>(Tarvik::String::New("block"))));
}
} // namespace
