// The script event over its native record: a new record, the fields' widths, using an event, the type as a
// control sees it, the master event made current per display, a queued event popped into a script event,
// key descriptions, equality and hashing, and calls on an event without record; a skin's settings.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Export/IMGUI/IMGUIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUISettings.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

namespace
{
using ZorvaEngine::Event;
using ZorvaEngine::EventModifiers;
using ZorvaEngine::EventType;
using ZorvaEngine::KeyCode;
using scriptingtest::RaisedBy;

// Script events reach their native GUIEvent through m_Ptr. The tests write that record directly
// where they need a position, delta or command name, then read it back through the script getters.
class EventScriptTest : public IMGUITest
{
protected:
    static Event* NewEvent(EventType type, int32_t display = 0)
    {
        Event* event = Tarvik::New<Event>(display);
        event->set_type(type);
        return event;
    }
    // Valid only while the event has its record: Finalize leaves m_Ptr null, and there is then
    // nothing to refer to.
    static GUIEvent& RecordOf(Event* event) { return *static_cast<GUIEvent*>(event->m_Ptr); }
};

TEST_F(EventScriptTest, ANewEventAndTheWidthsOfItsFields)
{
    // Without an argument the event belongs to display 0 and has type Ignore, so it acts as no
    // input until a type is set.
    Event* event = Tarvik::New<Event>();
    EXPECT_EQ(EventType::Ignore, event->get_rawType());
    EXPECT_EQ(0, event->get_clickCount());
    EXPECT_EQ(EventModifiers::None, event->get_modifiers());
    EXPECT_EQ("", event->get_commandName()->ToUtf8());
    EXPECT_EQ(0, RecordOf(event).displayIndex);
    EXPECT_EQ(3, RecordOf(Tarvik::New<Event>(3)).displayIndex);

    // The key code is kept in 16 bits: 70000 - 65536 = 4464.
    event->set_keyCode(KeyCode(70000));
    EXPECT_EQ(4464, int32_t(event->get_keyCode()));
    // The binding answers a signed 16-bit value, 0x8000 - 0x10000 = -32768; the script getter
    // turns it back into the same character.
    event->set_character(char16_t(0x8000));
    EXPECT_EQ(-32768, Event_CUSTOM_get_character(ZorvaEngine::ToScriptingObject(event)));
    EXPECT_EQ(char16_t(0x8000), event->get_character());
    RecordOf(event).SetCommandName("Copy");
    EXPECT_EQ("Copy", event->get_commandName()->ToUtf8());
    RecordOf(event).mousePosition = Vector2f(3, 4);
    RecordOf(event).delta = Vector2f(-1, 2);
    EXPECT_TRUE(event->get_mousePosition().Equals(ZorvaEngine::Vector2(3, 4)));
    EXPECT_TRUE(event->get_delta().Equals(ZorvaEngine::Vector2(-1, 2)));
}

TEST_F(EventScriptTest, UseMarksEveryEventUsedAndWarnsOnlyForRepaintAndLayout)
{
    struct Case
    {
        EventType type;
        int warnings;
    };
    const Case cases[] = {{EventType::Layout, 1}, {EventType::Repaint, 1}, {EventType::MouseDown, 0},
                          {EventType::KeyDown, 0}};
    for (const Case& c : cases)
    {
        // Emptied per case, so the count below covers this one Use call.
        m_Log->Clear();
        Event* event = NewEvent(c.type);
        event->Use();
        // The warning does not stop the change: layout and repaint events end up used as well.
        EXPECT_EQ(EventType::Used, event->get_rawType()) << int(c.type);
        EXPECT_EQ(c.warnings, m_Log->Count("should not be called")) << int(c.type);
    }
    // A used event reads used whatever the state: disabled input leaves 7, 8 and 12 alone.
    Event* used = NewEvent(EventType::MouseDown);
    used->Use();
    State().m_Enabled = 0;
    EXPECT_EQ(EventType::Used, used->get_type());
    // The same disabled state turns a fresh mouse-down into Ignore, which shows that the filter
    // was active when the used event passed it.
    EXPECT_EQ(EventType::Ignore, NewEvent(EventType::MouseDown)->get_type());
    State().m_Enabled = 1;
}

TEST_F(EventScriptTest, AControlSeesTheTypeOfTheScriptEventsOwnRecordFilteredByItsDisplay)
{
    // The state's own event is a repaint; the script event, a mouse-down outside the visible rectangle.
    GUIState& state = State(2);
    GUIEvent& current = state.GetEvent();
    // The mouse at x 50 lies outside the clip pushed below, which spans 0 to 10. Both the event
    // and the state belong to display 2, whose clips and controls do the filtering.
    current = imguitest::MakeEvent(GUIEvent::kRepaint, 50.0f, 5.0f, 2);
    state.m_GUIClipState.BeginFrame(current);
    state.m_GUIClipState.Push(current, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    ASSERT_FALSE(state.m_GUIClipState.IsMouseInsideVisibleRect());
    state.GetGlobalState().hotControl = 5;
    Event* click = NewEvent(EventType::MouseDown, 2);
    // Control 7 is not hot, so a press outside the visible rectangle is hidden from it. Control 5
    // is hot and receives the press wherever the mouse is.
    EXPECT_EQ(EventType::Ignore, click->GetTypeForControl(7));
    EXPECT_EQ(EventType::MouseDown, click->GetTypeForControl(5));
    // No control is named here, so the hot control's exemption does not apply.
    EXPECT_EQ(EventType::Ignore, click->get_type());
    // A key event goes to the hot and the keyboard control only, whatever the state's own event is.
    state.m_KeyboardControl = 7;
    Event* key = NewEvent(EventType::KeyDown, 2);
    EXPECT_EQ(EventType::KeyDown, key->GetTypeForControl(7));
    EXPECT_EQ(EventType::KeyDown, key->GetTypeForControl(5));
    // Control 8 is neither the hot control, 5, nor the keyboard control, 7.
    EXPECT_EQ(EventType::Ignore, key->GetTypeForControl(8));
    state.m_KeyboardControl = 0;
    state.GetGlobalState().hotControl = 0;
    // The clip was pushed without a matching pop, so the stack is emptied here.
    state.m_GUIClipState.Clear();
}

TEST_F(EventScriptTest, TheMasterEventIsMadeOnceAndBecomesEachDisplaysCurrentEvent)
{
    Event::Internal_MakeMasterEventCurrent(0);
    Event* master = Event::get_current();
    ASSERT_NE(nullptr, master);
    // The master event points at the state's own event, not at a copy: what a script changes
    // through the current event, the state sees.
    EXPECT_EQ(master->m_Ptr, static_cast<void*>(&State(0).GetEvent()));
    Event::Internal_MakeMasterEventCurrent(3);
    // Changing display redirects m_Ptr and keeps the script object, so a reference a script has
    // held since display 0 now reads display 3.
    EXPECT_EQ(master, Event::get_current());
    EXPECT_EQ(3, RecordOf(master).displayIndex);
    EXPECT_EQ(master->m_Ptr, static_cast<void*>(&State(3).GetEvent()));
}

TEST_F(EventScriptTest, PopEventMovesTheOldestQueuedEventIntoTheScriptEvent)
{
    // The queue is shared beyond this test, so leftovers would be popped in place of the event
    // queued below.
    GetEventQueue().ClearEvents();
    Event* target = Tarvik::New<Event>();
    // An empty queue is an ordinary answer of false, not an exception.
    EXPECT_FALSE(Event::PopEvent(target));
    GUIEvent key(1);
    key.type = GUIEvent::kKeyDown;
    key.keyCode = 97;
    key.SetCommandName("Paste");
    GetEventQueue().QueueEvent(key);
    EXPECT_TRUE(Event::PopEvent(target));
    EXPECT_EQ(EventType::KeyDown, target->get_rawType());
    EXPECT_EQ(KeyCode(97), target->get_keyCode());
    EXPECT_EQ("Paste", target->get_commandName()->ToUtf8());
    EXPECT_EQ(0, GetEventQueue().GetEventCount());

    // A null event or one without record is refused and the queue keeps its event.
    GetEventQueue().QueueEvent(key);
    Event* released = Tarvik::New<Event>();
    released->Finalize();
    EXPECT_EQ("ArgumentException", RaisedBy([] { Event::PopEvent(nullptr); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { Event::PopEvent(released); }).className);
    // The target is checked before anything is taken from the queue, so a refused call loses no
    // input.
    EXPECT_EQ(1, GetEventQueue().GetEventCount());
    GetEventQueue().ClearEvents();
}

TEST_F(EventScriptTest, CallsOnAnEventWithoutRecordRaiseArgumentNullForSelf)
{
    Event* event = NewEvent(EventType::KeyDown);
    event->Finalize();
    EXPECT_EQ(nullptr, event->m_Ptr);
    event->Finalize(); // nothing left to free
    // The native destroy call accepts null.
    Event_CUSTOM_Internal_Destroy(nullptr);
    // Each failure is compared as a pair of exception class and parameter name, so another null
    // argument could not pass for the missing record.
    const std::pair<std::string, std::string> nullSelf("ArgumentNullException", "_zorva_self");
    auto raised = [](auto&& call)
    {
        const scriptingtest::RaisedException e = RaisedBy(call);
        return std::make_pair(e.className, e.paramName);
    };
    EXPECT_EQ(nullSelf, raised([&] { event->get_rawType(); }));
    EXPECT_EQ(nullSelf, raised([&] { event->set_type(EventType::Used); }));
    EXPECT_EQ(nullSelf, raised([&] { event->Use(); }));
    EXPECT_EQ(nullSelf, raised([&] { event->get_mousePosition(); }));
    // A null script object raises the same exception as a script event whose record is gone.
    EXPECT_EQ(nullSelf, raised([] { Event_CUSTOM_get_rawType(nullptr); }));
}

TEST_F(EventScriptTest, KeyDescriptionsBecomeKeyDownEvents)
{
    // One description, the modifiers, key code and character expected from it, and how many
    // unknown-name errors it logs.
    struct Case
    {
        const char* description;
        int32_t modifiers;
        int32_t keyCode;
        char16_t character;
        int errors;
    };
    // Prefixes add modifier bits: # is 0x01, ^ 0x02, & 0x04 and % 0x08. Arrow, paging and F keys
    // add 0x40, so "^up" gives 0x42. Prefixes with no name after them, as in "#^&%", keep their
    // bits, 0x0f, but log an error. A plain "a" carries its character and "#a" does not, while
    // "#return" keeps its newline.
    const Case cases[] = {
        {nullptr, 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"#a", 0x01, 97, 0, 0},
        {"a", 0, 97, u'a', 0},
        {"A", 0, 97, u'a', 0},
        {"#^&%", 0x0f, 0, 0, 1},
        {"nosuchkey", 0, 0, 0, 1},
        {"^up", 0x02 | 0x40, 273, 0, 0},
        {"%PGDOWN", 0x08 | 0x40, 281, 0, 0},
        {"page up", 0x40, 280, 0, 0},
        {"f15", 0x40, 296, 0, 0},
        {"[5]", 0, 261, u'5', 0},
        {"[enter]", 0, 271, u'\n', 0},
        {"[equals]", 0, 272, u'=', 0},
        {"tab", 0, 9, 0, 0},
        {"&escape", 0x04, 27, 0, 0},
        {"#return", 0x01, 13, u'\n', 0},
        {"space", 0, 32, u' ', 0},
    };
    for (const Case& c : cases)
    {
        m_Log->Clear();
        Event* event =
            Event::ParseKeyDescription(c.description != nullptr ? imguitest::Text(c.description) : nullptr);
        const std::string name = c.description != nullptr ? c.description : "null";
        // Holds for null, empty and unknown names too: the caller gets a key-down event with key
        // code 0, never a null event.
        EXPECT_EQ(EventType::KeyDown, event->get_rawType()) << name;
        EXPECT_EQ(c.modifiers, int32_t(event->get_modifiers())) << name;
        EXPECT_EQ(c.keyCode, int32_t(event->get_keyCode())) << name;
        EXPECT_EQ(c.character, event->get_character()) << name;
        EXPECT_EQ(c.errors, m_Log->Count("Unable to find key name")) << name;
    }
    // Entries that clear the function-key bit clear it even when it was set before.
    Event* event = Event::ParseKeyDescription(imguitest::Text("space"));
    EXPECT_EQ(0, int32_t(event->get_modifiers()) & 0x40);
}

TEST_F(EventScriptTest, EqualityIgnoresCapsLockAndNeverHoldsForOtherTypes)
{
    Event* a = Event::ParseKeyDescription(imguitest::Text("#a"));
    Event* b = Event::ParseKeyDescription(imguitest::Text("#a"));
    // Bit 0x20 is caps lock. Equals leaves it out, while the hash takes in the modifiers as they
    // are, so the two events are equal with different hashes.
    b->set_modifiers(EventModifiers(int32_t(b->get_modifiers()) | 0x20));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
    // Assigning Shift alone drops the caps lock bit, and the hashes meet again.
    b->set_modifiers(EventModifiers::Shift);
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(Event::ParseKeyDescription(imguitest::Text("#b"))));
    EXPECT_FALSE(a->Equals(Event::ParseKeyDescription(imguitest::Text("^a"))));
    EXPECT_FALSE(a->Equals(nullptr));
    // The text the event was parsed from is a different type and never equals it.
    EXPECT_FALSE(a->Equals(imguitest::Text("#a")));
    EXPECT_TRUE(a->Equals(a));

    Event* repaint = NewEvent(EventType::Repaint);
    // Two separate repaints differ even with the same fields; for such types only key or pointer
    // data could make them equal.
    EXPECT_FALSE(repaint->Equals(NewEvent(EventType::Repaint)));
    // Moves: a pointer type no visible rectangle filters.
    Event* move = NewEvent(EventType::MouseMove);
    Event* moveToo = NewEvent(EventType::MouseMove);
    RecordOf(move).mousePosition = RecordOf(moveToo).mousePosition = Vector2f(4, 5);
    EXPECT_TRUE(move->Equals(moveToo));
    EXPECT_EQ(move->GetHashCode(), moveToo->GetHashCode());
    // One unit on one axis is enough to make two moves unequal.
    RecordOf(moveToo).mousePosition = Vector2f(4, 6);
    EXPECT_FALSE(move->Equals(moveToo));
    // With no key, no position and no modifiers, the hash comes down to this constant.
    EXPECT_EQ(37 * 1, NewEvent(EventType::Layout)->GetHashCode());
}

TEST_F(EventScriptTest, TheTextFormNamesWhatTheEventCarries)
{
    // A repaint prints its bare type name, without the "Event:" prefix that key and command events
    // have.
    EXPECT_EQ("Repaint", NewEvent(EventType::Repaint)->ToString()->ToUtf8());
    Event* key = Event::ParseKeyDescription(imguitest::Text("#a"));
    // Modifiers and key code are printed as decimal numbers, not as names: Shift is 1 and the A
    // key 97.
    EXPECT_EQ("Event:KeyDown Modifiers:1 KeyCode:97", key->ToString()->ToUtf8());
    Event* command = NewEvent(EventType::ExecuteCommand);
    RecordOf(command).SetCommandName("Copy");
    EXPECT_EQ("Event:ExecuteCommand \"Copy\"", command->ToString()->ToUtf8());
}
TEST_F(EventScriptTest, NewSettingsAndTheFlashSpeedThatAsksThePlayerWhenNegative)
{
    ZorvaEngine::GUISettings* settings = Tarvik::New<ZorvaEngine::GUISettings>();
    EXPECT_TRUE(settings->get_wordOnDoubleClick());
    EXPECT_TRUE(settings->get_lineOnTripleClick());
    EXPECT_TRUE(settings->get_caretColor().Equals(ZorvaEngine::Color(1, 1, 1, 1)));
    EXPECT_TRUE(settings->get_highlightColor().Equals(ZorvaEngine::Color(0.5f, 0.5f, 1, 1)));
    // Stored speed and speed read. Only a negative value is replaced by the player's, 2 in these
    // tests; zero is a real setting and comes back as it is.
    const std::pair<float, float> speeds[] = {{-1.0f, 2.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}};
    for (const auto& [stored, read] : speeds)
    {
        settings->m_CursorFlashSpeed = stored;
        EXPECT_EQ(read, settings->get_cursorFlashSpeed()) << stored;
    }
}
} // namespace
