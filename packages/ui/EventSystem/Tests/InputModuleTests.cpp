// Input modules over raw images on an overlay canvas, fed by a scripted input source: hover enter and exit,
// the mouse under a locked cursor, touches, move directions and the drag threshold, presses, clicks with their
// count, drags and drops, navigation repeats, submit and cancel, and the touch module faking touches.

#include "packages/ui/EventSystem/Tests/EventSystemTestSupport.h"

#include "Runtime/Graphics/ScreenManager.h"

#include <algorithm>

using namespace ZorvaEngine::UI;
using V2 = ZorvaEngine::Vector2;
using Events = std::vector<std::string>;

// Plays input to a module one frame at a time. A test calls ActiveStandalone, or sets m_System and
// m_Input itself, before Press, MoveTo or Release, which use both without a check. Each of these
// sets the scripted state and runs one Step. At the end of a Step the input drops button-down,
// button-up, submit, cancel and scroll, while the mouse position, held buttons, axes and touches
// stay until they are changed.
class InputModuleTest : public EventSystemTest
{
protected:
    // A system with a standalone module on the scripted input, already active.
    StandaloneInputModule* ActiveStandalone()
    {
        m_System = NewEventSystem();
        // The input must exist before the module is added, because AddModule hands m_Input to the
        // module as its override.
        NewInput();
        auto* module = AddModule<StandaloneInputModule>(m_System);
        // This frame only activates the module, so the test's first own step is already processed.
        // It moves the clock by 1/64 s, which tests with exact press times have to count in.
        Step(m_System, 1.0 / 64);
        EXPECT_EQ(module, m_System->get_currentInputModule());
        TakeEvents();
        return module;
    }
    void Press(V2 at, double seconds = 0.016)
    {
        m_Input->mouse = at;
        // Down lasts for this frame only, while held stays true over later MoveTo calls until
        // Release clears it.
        m_Input->down[0] = m_Input->held[0] = true;
        Step(m_System, seconds);
    }
    void MoveTo(V2 at, double seconds = 0.016)
    {
        m_Input->mouse = at;
        Step(m_System, seconds);
    }
    void Release(V2 at, double seconds = 0.016)
    {
        m_Input->mouse = at;
        m_Input->up[0] = true;
        m_Input->held[0] = false;
        Step(m_System, seconds);
    }
    // The events of the given kinds only, in order.
    static Events Only(const Events& events, std::initializer_list<const char*> kinds)
    {
        Events kept;
        for (const std::string& e : events)
            for (const char* kind : kinds)
                if (e.find(std::string(" ") + kind) != std::string::npos)
                {
                    // A kind matches only right after a space, so "Drag" keeps "a Drag" but not "a
                    // BeginDrag".
                    kept.push_back(e);
                    // One match is enough; without the break an event that fits two kinds would be
                    // kept twice.
                    break;
                }
        return kept;
    }

    EventSystem* m_System = nullptr;
};

TEST_F(InputModuleTest, HoverMovesEnterAndExitOnlyAlongTheChangedPartOfTheChain)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* parent = UIObject("parent", nullptr);
    ZorvaEngine::GameObject* child = UIObject("child", parent);
    ZorvaEngine::GameObject* sibling = UIObject("sibling", parent);
    for (ZorvaEngine::GameObject* go : {parent, child, sibling})
        go->AddComponent<eventtest::AllEvents>();
    auto* data = Tarvik::New<PointerEventData>(m_System);

    // The chain is entered from the object upwards: child first, then its parent.
    module->HandlePointerExitAndEnter(data, child);
    EXPECT_EQ((Events{"child PointerEnter", "parent PointerEnter"}), TakeEvents());
    module->HandlePointerExitAndEnter(data, sibling);
    EXPECT_EQ((Events{"child PointerExit", "sibling PointerEnter"}), TakeEvents()) << "the parent hears nothing";
    EXPECT_EQ(sibling, data->pointerEnter);

    // With no new target there is no common ancestor to stop at, so the whole chain is left. The
    // parent goes first here: the exits follow the order in which the two objects were entered,
    // not the way up the chain.
    module->HandlePointerExitAndEnter(data, nullptr);
    EXPECT_EQ((Events{"parent PointerExit", "sibling PointerExit"}), TakeEvents());
    EXPECT_EQ(0, data->hovered->Count());
    EXPECT_EQ(nullptr, data->pointerEnter);
}

TEST_F(InputModuleTest, ALockedCursorSitsAtMinusOneWithoutDeltaAndAdvancesNoDrag)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* dragged = UIObject("dragged", nullptr);
    dragged->AddComponent<eventtest::AllEvents>();
    m_Input->mouse = V2(50, 60);
    // The lock has to be on before the pointer data is fetched, since position and delta are
    // worked out at that moment. The mouse at (50, 60) must not show through.
    GetScreenManager().SetCursorLockMode(1);
    PointerEventData* left =
        module->GetMousePointerEventData()->GetButtonState(InputButton::Left)->m_EventData->buttonData;
    EXPECT_EQ(V2(-1, -1), left->position);
    EXPECT_EQ(V2(0, 0), left->delta);

    // Hover follows no object under a locked cursor.
    left->pointerCurrentRaycast.m_GameObject = dragged;
    // The raycast result was set by hand to an object that records its events, so an empty list
    // shows that the lock, and not a missing target, keeps the pointer from entering.
    module->ProcessMove(left);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(nullptr, left->pointerEnter);

    // Everything a drag needs is set by hand: a drag target, 40 pixels between press and position,
    // and a delta that is not zero. Only the lock is left to hold it back.
    left->pointerDrag = dragged;
    left->pressPosition = V2(0, 0);
    left->position = V2(40, 0);
    left->delta = V2(40, 0);
    module->ProcessDrag(left);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(left->dragging);

    GetScreenManager().SetCursorLockMode(0);
    // The same data, unchanged, now begins the drag and moves it in one call.
    module->ProcessDrag(left);
    EXPECT_EQ((Events{"dragged BeginDrag", "dragged Drag"}), TakeEvents());
    module->ProcessMove(left);
    EXPECT_EQ((Events{"dragged PointerEnter"}), TakeEvents());
}

TEST_F(InputModuleTest, ACancelledTouchHasNoRaycastAndCountsAsReleased)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    Target("image", canvas, V2(100, 100), V2(200, 150));
    DrawCanvases();

    struct Case
    {
        ZorvaEngine::TouchPhase phase;
        bool pressed, released, hits;
    };
    // The order matters, because the cases share touch ID 3 and so one pointer's data. A touch
    // seen for the first time counts as pressed in any phase, so Moved reports no press only
    // because Began came before it.
    const Case cases[] = {{ZorvaEngine::TouchPhase::Began, true, false, true},
                          {ZorvaEngine::TouchPhase::Moved, false, false, true},
                          {ZorvaEngine::TouchPhase::Canceled, false, true, false}};
    for (const Case& c : cases)
    {
        ZorvaEngine::Touch touch{};
        touch.touchId = 3;
        touch.position = V2(200, 150);
        touch.phase = c.phase;
        bool pressed = false, released = false;
        PointerEventData* data = module->GetTouchPointerEventData(touch, pressed, released);
        EXPECT_EQ(c.pressed, pressed) << int(c.phase);
        EXPECT_EQ(c.released, released) << int(c.phase);
        // The position lies on the image in all three cases, so the missing hit of the cancelled
        // touch comes from its phase alone.
        EXPECT_EQ(c.hits, data->pointerCurrentRaycast.m_GameObject != nullptr) << int(c.phase);
        EXPECT_EQ(3, data->pointerId);
    }
}

TEST_F(InputModuleTest, MoveDirectionsHonourTheDeadZoneAndDragsStartAtTheThreshold)
{
    struct Direction
    {
        float x, y;
        MoveDirection expected;
    };
    // (0.3, 0.3) is about 0.42 long and falls inside the dead zone; (0.5, 0.5) is about 0.71 long
    // and falls outside it. When x and y are equal the vertical direction wins, hence Up.
    // Otherwise the larger component decides: (-0.7, 0.2) is Left.
    for (const Direction& d : {Direction{0.3f, 0.3f, MoveDirection::None}, Direction{0.5f, 0.5f, MoveDirection::Up},
                               Direction{-0.7f, 0.2f, MoveDirection::Left}, Direction{0.2f, -0.9f, MoveDirection::Down},
                               Direction{0.61f, 0.0f, MoveDirection::Right}})
        EXPECT_EQ(d.expected, BaseInputModule::DetermineMoveDirection(d.x, d.y)) << d.x << ", " << d.y;

    // 6 and 8 give 36 + 64 = 100, exactly 10 squared, so the threshold itself already starts a
    // drag. With 7.9 the sum is 98.41 and it does not.
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(V2(0, 0), V2(6, 8), 10, true)) << "exactly 10 pixels";
    EXPECT_FALSE(PointerInputModule::ShouldStartDrag(V2(0, 0), V2(6, 7.9f), 10, true));
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(V2(0, 0), V2(0, 0), 10, false)) << "no threshold";
}

TEST_F(InputModuleTest, ADragOfAnotherObjectThanThePressedOneEndsThePressWithoutClick)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* pressed = UIObject("pressed", nullptr);
    ZorvaEngine::GameObject* dragged = UIObject("dragged", nullptr);
    pressed->AddComponent<eventtest::AllEvents>();
    dragged->AddComponent<eventtest::AllEvents>();
    auto* data = Tarvik::New<PointerEventData>(m_System);
    // The pressed and the dragged object differ, and the pointer has moved 10 pixels since the
    // press, enough to begin the drag.
    data->set_pointerPress(pressed);
    data->pointerDrag = dragged;
    data->eligibleForClick = true;
    data->pressPosition = V2(0, 0);
    data->position = V2(10, 0);
    data->delta = V2(10, 0);

    module->ProcessDrag(data);
    // The press ends between the start of the drag and its first movement. With the pressed object
    // and the click eligibility cleared, a later release has nothing left to click.
    EXPECT_EQ((Events{"dragged BeginDrag", "pressed PointerUp", "dragged Drag"}), TakeEvents());
    EXPECT_FALSE(data->eligibleForClick);
    EXPECT_EQ(nullptr, data->get_pointerPress());
    EXPECT_EQ(nullptr, data->rawPointerPress);
}

TEST_F(InputModuleTest, PressesOnOneObjectUnderThreeTenthsOfASecondApartCountAsAMultiClick)
{
    ActiveStandalone();
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    Target("image", canvas, V2(100, 100), V2(200, 150));
    DrawCanvases();
    // Press times 0.5 and 0.8 s (the activation frame took 1/64 s), then 1.5 and 1.79 s.
    const V2 at(200, 150);
    Press(at, 0.5 - 1.0 / 64);
    Release(at, 0.0625);
    // 0.0625 + 0.2375 = 0.3 s after the first press, which is not under the limit, so the count
    // starts at 1 again. Only 0.2375 s have passed since the release: the time is measured from
    // press to press.
    Press(at, 0.2375);
    Release(at, 0.0625);
    Press(at, 0.6375);
    Release(at, 0.0625);
    // 0.0625 + 0.2275 = 0.29 s after the press before it, just under the limit, so this click
    // counts as 2.
    Press(at, 0.2275);
    Release(at, 0.0625);
    EXPECT_EQ((Events{"image PointerClick 1", "image PointerClick 1", "image PointerClick 1", "image PointerClick 2"}),
              Only(TakeEvents(), {"PointerClick"}));
}

TEST_F(InputModuleTest, AnObjectHandlingOnlyTheClickIsPressedAndClickedOnRelease)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    // Not made with Target, which would add AllEvents and with it a pointer-down handler. Without
    // a position the image sits in the middle of the canvas, at pixel (200, 150).
    RawImage* image = NewRawImage("clickable", canvas, V2(100, 100));
    image->get_gameObject()->AddComponent<eventtest::ClickOnly>();
    DrawCanvases();

    Press(V2(200, 150));
    // Nothing handles the pointer-down, so the press falls to the object that handles the click.
    // -1 is the left mouse button's pointer ID.
    EXPECT_EQ(image->get_gameObject(), module->GetLastPointerEventData(-1)->get_pointerPress());
    Release(V2(200, 150));
    EXPECT_EQ((Events{"clickable PointerClick 1"}), TakeEvents());
}

TEST_F(InputModuleTest, ReleasingOverAnotherObjectSendsUpWithoutClickAndADragDropsUpTheReleaseTargetsChain)
{
    ActiveStandalone();
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    // The three areas lie side by side: a covers x from 50 to 150, b from 150 to 250 and the zone
    // from 250 to 350.
    Target("a", canvas, V2(100, 100), V2(100, 150));
    Target("b", canvas, V2(100, 100), V2(200, 150));
    ZorvaEngine::GameObject* dropZone = UIObject("zone", canvas, V2(100, 100), V2(100, 0));
    dropZone->AddComponent<eventtest::DropOnly>();
    // The plain image handles no event but covers the zone and takes the raycast, so the drop has
    // to climb to its parent.
    NewRawImage("plain", dropZone, V2(100, 100));
    DrawCanvases();

    // A small move (no drag) from a to b.
    Press(V2(147, 150));
    // 5 pixels carry the pointer over the edge at x = 150 from a to b without starting a drag. The
    // release then sends the up event to a, which was pressed, and no click, since another object
    // lies under the pointer.
    MoveTo(V2(152, 150));
    Release(V2(152, 150));
    EXPECT_EQ((Events{"a PointerDown", "a PointerUp"}),
              Only(TakeEvents(), {"PointerDown", "PointerUp", "PointerClick"}));

    // A drag from a onto the plain image: its parent takes the drop, then the drag ends.
    Press(V2(100, 150), 1.0);
    // 60 pixels begin the drag and send its first Drag in the same frame; the next move sends the
    // second. The object pressed is also the one dragged, so its PointerUp waits for the release.
    MoveTo(V2(160, 150));
    MoveTo(V2(300, 150));
    Release(V2(300, 150));
    EXPECT_EQ((Events{"a PointerDown", "a BeginDrag", "a Drag", "a Drag", "a PointerUp", "zone Drop", "a EndDrag"}),
              Only(TakeEvents(), {"PointerDown", "PointerUp", "PointerClick", "BeginDrag", "Drag", "Drop", "EndDrag"}));
}

TEST_F(InputModuleTest, AHeldDirectionRepeatsAfterTheDelayAndReversingMovesAfterOneStep)
{
    ActiveStandalone();
    ZorvaEngine::GameObject* selected = UIObject("selected", nullptr);
    selected->AddComponent<eventtest::AllEvents>();
    m_System->SetSelectedGameObject(selected);
    TakeEvents();

    // A power of two, so the steps add up without rounding and the limits of one step below are
    // exact.
    constexpr double kStep = 1.0 / 256;
    std::vector<double> moves;
    double now = 0;
    m_Input->horizontal = 1;
    for (int frame = 0; frame < int(1.0 / kStep); ++frame)
    {
        Step(m_System, kStep);
        now += kStep;
        for (const std::string& e : TakeEvents())
            if (e == "selected Move")
                moves.push_back(now);
    }
    // Reversed without a frame at zero in between, so the module sees the direction flip and not a
    // new press.
    m_Input->horizontal = -1;
    for (int frame = 0; frame < int(0.7 / kStep); ++frame)
    {
        Step(m_System, kStep);
        now += kStep;
        for (const std::string& e : TakeEvents())
            if (e == "selected Move")
                moves.push_back(now);
    }
    ASSERT_GE(moves.size(), 7u);
    auto gap = [&](size_t i) { return moves[i] - moves[i - 1]; };
    // Moves come on the first frame past each wait.
    EXPECT_GT(gap(1), 0.5);
    EXPECT_LE(gap(1), 0.5 + kStep);
    for (size_t i : {2u, 3u, 4u})
    {
        EXPECT_GT(gap(i), 0.1) << i;
        EXPECT_LE(gap(i), 0.1 + kStep) << i;
    }
    // The first move after reversing: one step after the last, then the repeat delay again.
    const size_t reversed = std::find_if(moves.begin(), moves.end(), [](double t) { return t > 1.0; }) - moves.begin();
    // The first loop ends at exactly 1.0 (256 steps of 1/256), so a time above 1.0 belongs to the
    // reversed direction. The check also fails when no such move was found, before gap would read
    // past the end.
    ASSERT_LT(reversed + 1, moves.size());
    EXPECT_GT(gap(reversed), 0.1);
    EXPECT_LE(gap(reversed), 0.1 + kStep);
    EXPECT_GT(gap(reversed + 1), 0.5);
    EXPECT_LE(gap(reversed + 1), 0.5 + kStep);
}

TEST_F(InputModuleTest, SubmitAndCancelInOneFrameBothReachTheSelectedObject)
{
    ActiveStandalone();
    ZorvaEngine::GameObject* selected = UIObject("selected", nullptr);
    selected->AddComponent<eventtest::AllEvents>();
    m_System->SetSelectedGameObject(selected);
    TakeEvents();
    m_Input->submit = m_Input->cancel = true;
    Step(m_System);
    // Both are set for the same frame, and handling the submit must not use up the cancel.
    EXPECT_EQ((Events{"selected Submit", "selected Cancel"}), Only(TakeEvents(), {"Submit", "Cancel"}));
}

TEST_F(InputModuleTest, ATouchThatBeginsAndEndsInOneFrameIsPressedReleasedAndClicked)
{
    StandaloneInputModule* module = ActiveStandalone();
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    Target("image", canvas, V2(100, 100), V2(200, 150));
    DrawCanvases();
    // No earlier frame shows touch 7, so the module first meets it in its last phase and has to
    // press and release it in one Step. The scripted touch is not cleared at the end of the frame;
    // a second Step would present it again.
    m_Input->SetTouch(0, 7, V2(210, 140), ZorvaEngine::TouchPhase::Ended);
    Step(m_System);
    EXPECT_EQ((Events{"image PointerDown", "image PointerUp", "image PointerClick 1"}),
              Only(TakeEvents(), {"PointerDown", "PointerUp", "PointerClick"}));
    EXPECT_EQ(nullptr, module->GetLastPointerEventData(7)) << "the released touch's data is dropped";
}

TEST_F(InputModuleTest, TheTouchModuleWithoutTouchFollowsTheLeftButtonAndMovesOnlyWhileItIsHeld)
{
    m_System = NewEventSystem();
    NewInput();
    // The scripted input reports no touch support, so the module is forced active and falls back
    // to the mouse.
    AddModule<TouchInputModule>(m_System)->set_forceModuleActive(true);
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    Target("image", canvas, V2(100, 100), V2(200, 150));
    DrawCanvases();
    Step(m_System);
    TakeEvents();

    // Both positions lie on the image, so a module that followed the bare mouse would send an
    // enter here.
    MoveTo(V2(200, 150));
    MoveTo(V2(230, 150));
    EXPECT_TRUE(TakeEvents().empty()) << "no button: the pointer neither enters nor moves";
    m_Input->down[1] = m_Input->held[1] = true;
    Step(m_System);
    EXPECT_TRUE(TakeEvents().empty()) << "the right button";
    // Held buttons outlive the frame, so this one is let go by hand before the left button is
    // tried.
    m_Input->held[1] = false;

    Press(V2(200, 150));
    MoveTo(V2(230, 150));
    EXPECT_EQ((Events{"image PointerDown", "image BeginDrag", "image Drag"}),
              Only(TakeEvents(), {"PointerDown", "BeginDrag", "Drag"}));
    Release(V2(230, 150));
    TakeEvents();
    // Still over the image and 50 pixels away, so only the released button keeps the pointer from
    // dragging or entering.
    MoveTo(V2(180, 150));
    EXPECT_TRUE(Only(TakeEvents(), {"BeginDrag", "Drag", "PointerEnter"}).empty()) << "released: no drag, no hover";
}
