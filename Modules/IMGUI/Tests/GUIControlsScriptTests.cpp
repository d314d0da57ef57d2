// The script side's GUI passes and controls, run inside passes the module dispatches: pass checks and the
// begin and end of a pass, state objects, contents, push and hold buttons, labels and clip groups, sliders
// and scrollbars with their repeat timing on an injected clock.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TargetInvocationException.h"

#include <gtest/gtest.h>

namespace imguitest
{
class StateA : public Tarvik::Object
{
    TARVIK_CLASS(StateA, Tarvik::Object)
};
class StateB : public Tarvik::Object
{
    TARVIK_CLASS(StateB, Tarvik::Object)
};
class ExitSubclass : public ZorvaEngine::GuiExitException
{
    TARVIK_CLASS(ExitSubclass, ZorvaEngine::GuiExitException)
};
} // namespace imguitest

TARVIK_REGISTER(imguitest::StateA, "ZorvaEngine.IMGUIModule.dll", "Tests", "StateA") {}
TARVIK_REGISTER(imguitest::StateB, "ZorvaEngine.IMGUIModule.dll", "Tests", "StateB") {}
TARVIK_REGISTER(imguitest::ExitSubclass, "ZorvaEngine.IMGUIModule.dll", "Tests", "ExitSubclass") {}

// A namespace of its own: the script types named below would hide the engine's in the files compiled after it.
namespace controlstest
{
using ZorvaEngine::FocusType;
using ZorvaEngine::GUI;
using ZorvaEngine::GUIContent;
using ZorvaEngine::GuiExitException;
using ZorvaEngine::GUISkin;
using ZorvaEngine::GUIStyle;
using ZorvaEngine::GUIUtility;
using ZorvaEngine::Rect;
using ZorvaEngine::SliderHandler;
using imguitest::MakeEvent;
using scriptingtest::RaisedBy;

class GUIControlsTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        s_Ticks = Tarvik::DateTime::Now().Ticks();
        GUI::s_Now = &Clock;
        m_Receiver = std::make_unique<imguitest::Receiver>("Controls");
        m_Receiver->layout = false;
        m_Receiver->body = [this](GUIState&, int32_t)
        {
            GUIUtility::BeginGUI(0, 0, 0);
            m_Answers.push_back(m_Controls());
            GUIUtility::EndGUI(0);
        };
        m_Receiver->Join();
    }
    void TearDown() override
    {
        m_Receiver.reset();
        GUI::s_Now = &Tarvik::DateTime::Now;
        GUIUtility::set_hotControl(0);
        IMGUITest::TearDown();
    }
    // One pass of the controls over the event; answers what the controls answered and the type after.
    float Run(int32_t type, float x = 0, float y = 0, char16_t character = 0)
    {
        GUIEvent event = MakeEvent(type, x, y);
        event.character = character;
        m_Answers.clear();
        m_TypeAfter = Dispatch(event);
        return m_Answers.empty() ? -1.0f : m_Answers.back();
    }
    static Tarvik::DateTime Clock() { return Tarvik::DateTime::FromTicks(s_Ticks, Tarvik::DateTime::kLocal); }
    static void Advance(int milliseconds) { s_Ticks += int64_t(milliseconds) * 10000; }

    static inline int64_t s_Ticks = 0;
    std::function<float()> m_Controls;
    std::vector<float> m_Answers;
    int32_t m_TypeAfter = 0;
    std::unique_ptr<imguitest::Receiver> m_Receiver;
};

TEST_F(GUIControlsTest, PassesCheckTheDepthInstallTheDefaultSkinAndRecogniseTheExitException)
{
    EXPECT_EQ("ArgumentException", RaisedBy([] { GUIUtility::EnsureInGuiPass(); }).className);
    EXPECT_EQ("ArgumentException",
              RaisedBy([] { GUI::DrawBox(Rect(0, 0, 10, 10), GUIContent::get_Empty(), GUIStyle::get_Empty()); })
                  .className);
    EXPECT_EQ("ArgumentException", RaisedBy([] { GUI::get_activeSkin(); }).className);

    GUISkin* seen = nullptr;
    bool changedAtStart = true;
    m_Controls = [&]
    {
        GUIUtility::EnsureInGuiPass();
        seen = GUI::get_activeSkin();
        changedAtStart = State().m_Changed != 0;
        GUIContent::TempText("kept until the end of the pass");
        return 0.0f;
    };
    State().m_Changed = 1;
    Run(GUIEvent::kRepaint);
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(GUIUtility::GetDefaultSkin(), seen);
    EXPECT_FALSE(changedAtStart);
    EXPECT_EQ(nullptr, GUIContent::s_Text->m_Text) << "the pass's end cleared the temporaries";

    // The end of a pass with layout kind 1 in a repaint clears the temporaries.
    GUIContent::TempText("left over");
    State().m_OnGUIDepth = 1;
    GUIUtility::EndGUI(1);
    State().m_OnGUIDepth = 0;
    EXPECT_EQ(nullptr, GUIContent::s_Text->m_Text);

    // A destroyed skin is replaced by the default one.
    GUISkin* gone = Tarvik::New<GUISkin>();
    ZorvaEngine::Object::DestroyImmediate(gone);
    State().m_OnGUIDepth = 1;
    GUI::set_activeSkin(gone);
    EXPECT_EQ(GUIUtility::GetDefaultSkin(), GUI::get_activeSkin());
    State().m_OnGUIDepth = 0;

    Tarvik::Exception* exit = Tarvik::New<GuiExitException>();
    Tarvik::Exception* wrapped = Tarvik::New<Tarvik::TargetInvocationException>(
        Tarvik::String::New("outer"),
        Tarvik::New<Tarvik::TargetInvocationException>(Tarvik::String::New("inner"), exit));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(wrapped));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(exit));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(Tarvik::New<imguitest::ExitSubclass>()));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(Tarvik::New<Tarvik::TargetInvocationException>()));
    EXPECT_FALSE(GUIUtility::EndContainerGUIFromException(exit));
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, nullptr));
}

TEST_F(GUIControlsTest, StateObjectsAreKeptPerControlAndReplacedForAnotherClass)
{
    Tarvik::Object* a = GUIUtility::StateObjectFor<imguitest::StateA>(5);
    EXPECT_EQ(a, GUIUtility::StateObjectFor<imguitest::StateA>(5));
    Tarvik::Object* b = GUIUtility::StateObjectFor<imguitest::StateB>(5);
    EXPECT_NE(a, b);
    EXPECT_EQ(imguitest::StateB::StaticClass(), b->GetClass());
    Tarvik::Object* again = GUIUtility::StateObjectFor<imguitest::StateA>(5);
    EXPECT_NE(a, again);
    EXPECT_EQ(imguitest::StateA::StaticClass(), again->GetClass());
}

TEST_F(GUIControlsTest, ContentsAndTheirTemporaries)
{
    GUIContent* first = GUIContent::TempText("one");
    first->m_Tooltip = Tarvik::String::New("set by a caller");
    GUIContent* second = GUIContent::TempText("two");
    EXPECT_EQ(first, second);
    EXPECT_EQ("two", second->get_text()->ToUtf8());
    EXPECT_EQ("", second->get_tooltip()->ToUtf8());
    GUIContent::ClearTemporaries();
    EXPECT_EQ(nullptr, second->get_text());
    EXPECT_EQ(nullptr, Tarvik::New<GUIContent>(static_cast<Tarvik::String*>(nullptr))->get_text());
    EXPECT_EQ("", Tarvik::New<GUIContent>()->get_text()->ToUtf8());
    EXPECT_EQ("", GUIContent::get_Empty()->get_text()->ToUtf8());
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { Tarvik::New<GUIContent>(static_cast<GUIContent*>(nullptr)); }).className);
}

TEST_F(GUIControlsTest, PushAndHoldButtonsAnswerTheirEventSequences)
{
    const Rect rect(10, 10, 50, 20);
    bool hold = false;
    m_Controls = [&]
    {
        return hold ? float(GUI::HoldButton(rect, GUIContent::get_Empty(), GUIStyle::get_Empty(), FocusType::Passive))
                    : float(GUI::PushButton(rect, GUIContent::get_Empty(), GUIStyle::get_Empty()));
    };
    struct Step
    {
        int32_t type;
        float x, y;
        char16_t character;
        float answer;
        bool used;
    };
    struct Case
    {
        const char* name;
        bool hold;
        bool keyboardFocus;
        std::vector<Step> steps;
        bool changed;
    };
    const Case cases[] = {
        {"released outside", false, false, {{0, 20, 20, 0, 0, true}, {1, 90, 90, 0, 0, true}}, false},
        {"released inside", false, false, {{0, 20, 20, 0, 0, true}, {3, 25, 20, 0, 0, true}, {1, 25, 20, 0, 1, true}},
         true},
        {"space with focus", false, true, {{4, 0, 0, u' ', 1, true}}, true},
        {"space without focus", false, false, {{4, 0, 0, u' ', 0, false}}, false},
        {"return with focus", false, true, {{4, 0, 0, u'\n', 0, false}}, false},
        {"hold", true, false,
         {{0, 20, 20, 0, 0, true}, {7, 20, 20, 0, 1, false}, {7, 90, 90, 0, 1, false}, {1, 20, 20, 0, 1, true}},
         false},
        {"hold released outside", true, false, {{0, 20, 20, 0, 0, true}, {1, 90, 90, 0, 0, true}, {7, 20, 20, 0, 0, false}},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hold = c.hold;
        GUIUtility::set_hotControl(0);
        State().m_Changed = 0;
        // The button's ID is the first the receiver asks for.
        Run(GUIEvent::kLayout);
        const int32_t id = m_Receiver->list.entries.empty() ? 0 : m_Receiver->list.entries[0].id;
        GetGUIManager().GetFocusState(0).keyboardControl = c.keyboardFocus ? id : 0;
        for (const Step& step : c.steps)
        {
            EXPECT_EQ(step.answer, Run(step.type, step.x, step.y, step.character)) << "event " << step.type;
            EXPECT_EQ(step.used, m_TypeAfter == GUIEvent::kUsed) << "event " << step.type;
        }
        EXPECT_EQ(c.changed, State().m_Changed != 0);
    }
}

TEST_F(GUIControlsTest, LabelsGroupsAndScrollbarsAskForWhatTheyNeed)
{
    GUIContent* tipped = Tarvik::New<GUIContent>(Tarvik::String::New(""), nullptr, Tarvik::String::New("tip"));
    m_Controls = [&]
    {
        GUI::BeginClipGroup(Rect(0, 0, 30, 30), GUIContent::get_Empty(), GUIStyle::get_Empty());
        GUI::DrawLabel(Rect(0, 0, 100, 20), tipped, GUIStyle::get_Empty());
        GUI::EndClipGroup();
        // The pass's end clears the tooltips: look before it.
        return float(State().GetMouseTooltip() != nullptr && !State().GetMouseTooltip()->IsEmpty());
    };
    struct Case
    {
        float x, y;
        bool registered;
    };
    // Inside the label but outside the group's visible rect, inside both, outside the label.
    for (const Case& c : {Case{40, 5, false}, Case{5, 5, true}, Case{5, 25, false}})
    {
        EXPECT_EQ(c.registered ? 1.0f : 0.0f, Run(GUIEvent::kRepaint, c.x, c.y)) << c.x << "," << c.y;
    }
    // The shared empty content and style: one group ID, no mouse use with the pointer inside; a style of its
    // own marks the pointer used. Both push their clip (the tooltip test above saw the group's visible rect).
    ASSERT_EQ(1u, m_Receiver->list.entries.size());
    EXPECT_EQ(GUI::groupHint, m_Receiver->list.entries[0].hint);
    GUIStyle* groupStyle = GUIStyle::get_Empty();
    m_Controls = [&]
    {
        GUI::BeginClipGroup(Rect(0, 0, 30, 30), GUIContent::get_Empty(), groupStyle);
        GUI::EndClipGroup();
        return float(State().m_IsMouseUsed);
    };
    EXPECT_EQ(0.0f, Run(GUIEvent::kMouseDown, 5, 5));
    groupStyle = Tarvik::New<GUIStyle>();
    EXPECT_EQ(1.0f, Run(GUIEvent::kMouseDown, 5, 5));

    m_Receiver->list.entries.clear_dealloc();
    GUISkin* skin = GUIUtility::GetDefaultSkin();
    m_Controls = [&] { return GUI::HScrollbar(Rect(0, 0, 100, 15), 0, 10, 0, 100, skin->get_hScrollbarStyle()); };
    Run(GUIEvent::kLayout);
    ASSERT_EQ(3u, m_Receiver->list.entries.size());
    EXPECT_EQ(GUI::sliderHint, m_Receiver->list.entries[0].hint);
    EXPECT_EQ(GUI::holdButtonHint, m_Receiver->list.entries[1].hint);
    EXPECT_EQ(GUI::holdButtonHint, m_Receiver->list.entries[2].hint);
}

// A slider style with a given thumb width and no padding.
GUIStyle* ThumbStyle(float width)
{
    GUIStyle* style = Tarvik::New<GUIStyle>();
    style->set_fixedWidth(width);
    return style;
}

TEST_F(GUIControlsTest, SlidersJumpDragAndHitTheirThumbs)
{
    GUIStyle* trough = Tarvik::New<GUIStyle>();
    float value = 0;
    float start = 0, end = 100, size = 0;
    GUIStyle* thumb = ThumbStyle(10);
    m_Controls = [&]
    {
        value = GUI::SliderControl(Rect(0, 0, 110, 20), value, size, start, end, trough, thumb, true, 0);
        return value;
    };
    // 100 pixels of travel for 100 units: the thumb at value v spans v to v + 10.
    Run(GUIEvent::kMouseDown, 55, 10);
    EXPECT_FLOAT_EQ(50, value) << "a trough press jumps to the pointer";
    Run(GUIEvent::kMouseDrag, 65, 10);
    EXPECT_FLOAT_EQ(60, value) << "then drags from there";
    Run(GUIEvent::kMouseUp, 65, 10);

    // A press on the thumb keeps the value; dragging back to the press gives it back.
    Run(GUIEvent::kMouseDown, 63, 10);
    EXPECT_FLOAT_EQ(60, value);
    Run(GUIEvent::kMouseDrag, 80, 10);
    EXPECT_FLOAT_EQ(77, value);
    Run(GUIEvent::kMouseDrag, 63, 10);
    EXPECT_FLOAT_EQ(60, value);
    Run(GUIEvent::kMouseUp, 63, 10);

    // A thumb 4 wide is hit 6 either side of its centre.
    thumb = ThumbStyle(4);
    value = 50;
    const SliderHandler narrow(Rect(0, 0, 104, 20), 50, 0, 0, 100, trough, thumb, true, 1);
    EXPECT_FLOAT_EQ(4, narrow.ThumbRect().get_width());
    EXPECT_FLOAT_EQ(12, narrow.ThumbHitRect().get_width());
    EXPECT_FLOAT_EQ(narrow.ThumbRect().get_center().x - 6, narrow.ThumbHitRect().get_x());

    // A reversed slider's thumb takes the full height (no top padding); start equal to end is inert.
    GUIStyle* padded = Tarvik::New<GUIStyle>();
    padded->get_padding()->set_top(3);
    padded->get_padding()->set_bottom(3);
    const SliderHandler reversed(Rect(0, 5, 110, 20), 50, 0, 100, 0, padded, ThumbStyle(10), true, 1);
    EXPECT_FLOAT_EQ(5, reversed.ThumbRect().get_y());
    EXPECT_FLOAT_EQ(20, reversed.ThumbRect().get_height());
    const SliderHandler forward(Rect(0, 5, 110, 20), 50, 0, 0, 100, padded, ThumbStyle(10), true, 1);
    EXPECT_FLOAT_EQ(14, forward.ThumbRect().get_height());
    thumb = ThumbStyle(10);
    start = end = 40;
    value = 40;
    Run(GUIEvent::kMouseDown, 55, 10);
    EXPECT_FLOAT_EQ(40, value);
    EXPECT_NE(GUIEvent::kUsed, m_TypeAfter);

    // Input clamps to the range less the size: a thumb 20 units long dragged far right stops at 80.
    start = 0, end = 100, size = 20, value = 0;
    Run(GUIEvent::kMouseDown, 15, 10);
    EXPECT_FLOAT_EQ(0, value) << "a press on the long thumb";
    Run(GUIEvent::kMouseDrag, 300, 10);
    EXPECT_FLOAT_EQ(80, value);
    Run(GUIEvent::kMouseUp, 300, 10);
}

TEST_F(GUIControlsTest, ScrollbarsStepAndPageOnTheRepeatTiming)
{
    GUISkin* skin = GUIUtility::GetDefaultSkin();
    GUIStyle* left = skin->StyleByName("horizontalscrollbarleftbutton");
    GUIStyle* right = skin->StyleByName("horizontalscrollbarrightbutton");
    left->set_fixedWidth(10);
    right->set_fixedWidth(10);
    GUIStyle* thumb = skin->StyleByName("horizontalscrollbarthumb");
    thumb->set_fixedWidth(0);
    float value = 50, leftValue = 0, rightValue = 1000, size = 100;
    m_Controls = [&]
    {
        value = GUI::HScrollbar(Rect(0, 0, 220, 15), value, size, leftValue, rightValue, skin->get_hScrollbarStyle());
        return value;
    };
    // A press on the right step button: one step at the first repaint, none until 250 ms, then every 30 ms.
    Run(GUIEvent::kMouseDown, 215, 5);
    Run(GUIEvent::kRepaint, 215, 5);
    EXPECT_FLOAT_EQ(60, value);
    Advance(200);
    Run(GUIEvent::kRepaint, 215, 5);
    EXPECT_FLOAT_EQ(60, value);
    Advance(60);
    Run(GUIEvent::kRepaint, 215, 5);
    EXPECT_FLOAT_EQ(70, value);
    Advance(10);
    Run(GUIEvent::kRepaint, 215, 5);
    EXPECT_FLOAT_EQ(70, value);
    Advance(25);
    Run(GUIEvent::kRepaint, 215, 5);
    EXPECT_FLOAT_EQ(80, value);
    Run(GUIEvent::kMouseUp, 215, 5);
    EXPECT_EQ(0, GUI::scrollerControlId);

    // A trough press right of the thumb pages by 0.9 of the size at once, then every 30 ms after 250 ms.
    value = 0;
    Run(GUIEvent::kMouseDown, 150, 5);
    EXPECT_FLOAT_EQ(90, value);
    Advance(100);
    Run(GUIEvent::kRepaint, 150, 5);
    EXPECT_FLOAT_EQ(90, value);
    Advance(200);
    Run(GUIEvent::kRepaint, 150, 5);
    EXPECT_FLOAT_EQ(180, value);
    Advance(31);
    Run(GUIEvent::kRepaint, 150, 5);
    EXPECT_FLOAT_EQ(270, value);
    Run(GUIEvent::kMouseUp, 150, 5);

    // Left equal to right clamps between right and left less the size.
    leftValue = rightValue = 50;
    value = 500;
    Run(GUIEvent::kRepaint, 300, 300);
    EXPECT_FLOAT_EQ(-50, value);
}
} // namespace controlstest
