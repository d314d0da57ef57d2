// Event execution on handler components: which components qualify, their order, the walk up the hierarchy,
// failures and event data of the wrong kind; the pointer's press memory, the raycast result, the event trigger
// and the selection through the event system.

#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/EventTrigger.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <vector>

namespace executetest
{
// Sends events to components on test objects through ExecuteEvents and compares the lines that
// their handlers append to one shared list. The recorders cover an ordinary behaviour, a component
// that cannot be disabled, and a handler that expects another kind of event data. The fixture
// holds one pointer event for each test, which the tests reuse from call to call. Pointer data,
// raycast results, the event trigger and the selection are then tested directly or through the
// same recorders.
constexpr const char* kTestImage = "UIPackageTests.dll";

// Static, so it is cleared before each test, and again within a test wherever a new comparison
// starts.
std::vector<std::string> s_EventCalls;

// Handles clicks and selection, naming itself in the record; may fail on a click.
class ClickRecorder final : public ZorvaEngine::MonoBehaviour,
                            public ZorvaEngine::UI::IPointerClickHandler,
                            public ZorvaEngine::UI::ISelectHandler,
                            public ZorvaEngine::UI::IDeselectHandler
{
    TARVIK_CLASS(ClickRecorder, ZorvaEngine::MonoBehaviour)

public:
    // Records before it fails, so a failing click still appears in the list.
    void OnPointerClick(ZorvaEngine::UI::PointerEventData*) override
    {
        s_EventCalls.push_back(std::string(label) + " click");
        if (fails)
            Tarvik::Throw<Tarvik::InvalidOperationException>("click handler failed");
    }
    void OnSelect(ZorvaEngine::UI::BaseEventData*) override { s_EventCalls.push_back(std::string(label) + " select"); }
    void OnDeselect(ZorvaEngine::UI::BaseEventData*) override
    {
        s_EventCalls.push_back(std::string(label) + " deselect");
    }

    // Holds the pointer without copying the text; the tests pass literals, which outlive the
    // component.
    const char* label = "";
    bool fails = false;
};

// A component that is not a behaviour: nothing can disable it.
class PlainClickComponent final : public ZorvaEngine::Component, public ZorvaEngine::UI::IPointerClickHandler
{
    TARVIK_CLASS(PlainClickComponent, ZorvaEngine::Component)

public:
    void OnPointerClick(ZorvaEngine::UI::PointerEventData*) override { s_EventCalls.push_back("plain click"); }
};

// Takes AxisEventData, so a move sent with pointer data has to fail before OnMove is reached and
// leaves no line.
class MoveRecorder final : public ZorvaEngine::MonoBehaviour, public ZorvaEngine::UI::IMoveHandler
{
    TARVIK_CLASS(MoveRecorder, ZorvaEngine::MonoBehaviour)

public:
    void OnMove(ZorvaEngine::UI::AxisEventData*) override { s_EventCalls.push_back("move"); }
};
} // namespace executetest

TARVIK_REGISTER(executetest::ClickRecorder, executetest::kTestImage, "UIPackageTests", "ClickRecorder")
{
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISelectHandler>();
    r.Implements<ZorvaEngine::UI::IDeselectHandler>();
    // The common handler interface is declared beside the specific ones, here and in the two
    // registrations below.
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}
TARVIK_REGISTER(executetest::PlainClickComponent, executetest::kTestImage, "UIPackageTests", "PlainClickComponent")
{
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}
TARVIK_REGISTER(executetest::MoveRecorder, executetest::kTestImage, "UIPackageTests", "MoveRecorder")
{
    r.Implements<ZorvaEngine::UI::IMoveHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}

namespace
{
using executetest::ClickRecorder;
using executetest::s_EventCalls;
using ZorvaEngine::UI::ExecuteEvents;
using ZorvaEngine::UI::IPointerClickHandler;
using ZorvaEngine::UI::PointerEventData;
using Calls = std::vector<std::string>;

class ExecuteEventsTest : public UIPackageTest
{
protected:
    void SetUp() override
    {
        UIPackageTest::SetUp();
        s_EventCalls.clear();
        // Made without an event system, which the execution tests do not need. The strong handle
        // keeps it alive while the fixture has just a raw pointer to it.
        m_Data = Tarvik::New<PointerEventData>(nullptr);
        m_Kept.push_back(Tarvik::NewStrongHandle(m_Data));
    }
    // The order of these calls is the order of the components on the object, and so the expected
    // order of the events.
    ClickRecorder* Recorder(ZorvaEngine::GameObject* go, const char* label)
    {
        auto* recorder = go->AddComponent<ClickRecorder>();
        recorder->label = label;
        return recorder;
    }
    // The result tells whether a handler qualified on the target, not whether it succeeded.
    bool Click(ZorvaEngine::GameObject* target)
    {
        return ExecuteEvents::Execute<IPointerClickHandler>(target, m_Data, ExecuteEvents::get_pointerClickHandler());
    }
    PointerEventData* m_Data = nullptr;
};

TEST_F(ExecuteEventsTest, EveryQualifyingHandlerRunsInComponentOrder)
{
    ZorvaEngine::GameObject* go = UIObject("button");
    Recorder(go, "first");
    ClickRecorder* disabled = Recorder(go, "disabled");
    Recorder(go, "second");
    // The disabled one sits between the other two, so the test shows that the walk continues past
    // it.
    disabled->set_enabled(false);
    EXPECT_TRUE(Click(go));
    EXPECT_EQ((Calls{"first click", "second click"}), s_EventCalls) << "the disabled behaviour is skipped";

    s_EventCalls.clear();
    ZorvaEngine::GameObject* bare = UIObject("bare");
    EXPECT_FALSE(Click(bare)) << "no handler";
    go->SetActive(false);
    EXPECT_FALSE(Click(go)) << "an inactive target";
    EXPECT_FALSE(Click(nullptr));
    EXPECT_TRUE(s_EventCalls.empty());

    // Components that are not behaviours always qualify; behaviours only while active and enabled.
    auto* plain = Tarvik::New<executetest::PlainClickComponent>();
    // This component is attached to no object and still qualifies, because the active and enabled
    // test applies to behaviours alone.
    EXPECT_TRUE(ExecuteEvents::ShouldSendToComponent<IPointerClickHandler>(plain));
    EXPECT_FALSE(ExecuteEvents::ShouldSendToComponent<IPointerClickHandler>(disabled));
    // Even a component that cannot be disabled has to implement the requested interface.
    EXPECT_FALSE(ExecuteEvents::ShouldSendToComponent<ZorvaEngine::UI::IMoveHandler>(plain));
}

TEST_F(ExecuteEventsTest, AFailingHandlerIsLoggedAndTheOthersStillRun)
{
    ZorvaEngine::GameObject* go = UIObject("button");
    Recorder(go, "failing")->fails = true;
    Recorder(go, "after");
    // True although the first handler failed: the failure is caught and logged for that handler,
    // and the next one still gets its turn.
    EXPECT_TRUE(Click(go));
    EXPECT_EQ((Calls{"failing click", "after click"}), s_EventCalls);
    EXPECT_EQ(1, m_Log->Count("click handler failed"));

    // Event data of the wrong kind fails inside the loop, once per handler, and the walk goes on.
    s_EventCalls.clear();
    go->AddComponent<executetest::MoveRecorder>();
    go->AddComponent<executetest::MoveRecorder>();
    // The data is a PointerEventData where the move handler expects AxisEventData. Both recorders
    // qualify, so the result is true, but each conversion fails before OnMove runs; hence an empty
    // list and two log entries.
    EXPECT_TRUE(ExecuteEvents::Execute<ZorvaEngine::UI::IMoveHandler>(go, m_Data, ExecuteEvents::get_moveHandler()));
    EXPECT_TRUE(s_EventCalls.empty());
    EXPECT_EQ(2, m_Log->Count("AxisEventData")) << "the error names the expected data";
    // Called outside the execution loop, the same check lets its exception through. Its message
    // also names the kind of data that was passed in.
    const scriptingtest::RaisedException raised =
        scriptingtest::RaisedBy([&] { ExecuteEvents::ValidateEventData<ZorvaEngine::UI::AxisEventData>(m_Data); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_NE(std::string::npos, raised.message.find("PointerEventData"));
}

TEST_F(ExecuteEventsTest, TheHierarchyWalkStopsAtTheFirstObjectThatHandles)
{
    ZorvaEngine::GameObject* top = UIObject("top");
    ZorvaEngine::GameObject* parent = UIObject("parent", top);
    ZorvaEngine::GameObject* child = UIObject("child", parent);
    // The child itself gets no recorder, so the walk has to go up one level; the one on top would
    // show in the list if the walk went too far.
    Recorder(top, "top");
    Recorder(parent, "parent");
    EXPECT_EQ(parent, ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(child, m_Data,
                                                                            ExecuteEvents::get_pointerClickHandler()));
    EXPECT_EQ((Calls{"parent click"}), s_EventCalls);
    // This lookup just finds the object and sends nothing.
    EXPECT_EQ(parent, ExecuteEvents::GetEventHandler<IPointerClickHandler>(child));
    // No object on the way up handles moves, so the walk runs past the root and ends with null.
    EXPECT_EQ(nullptr, ExecuteEvents::GetEventHandler<ZorvaEngine::UI::IMoveHandler>(child));
    EXPECT_EQ(nullptr, ExecuteEvents::ExecuteHierarchy<ZorvaEngine::UI::IMoveHandler>(
                           child, m_Data, ExecuteEvents::get_moveHandler()));
    // A null start is accepted and gives null.
    EXPECT_EQ(nullptr, ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(nullptr, m_Data,
                                                                             ExecuteEvents::get_pointerClickHandler()));

    auto* chain = NewList<ZorvaEngine::Transform*>();
    // Fills the list from the object upwards: child, parent, top.
    ExecuteEvents::GetEventChain(child, chain);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(3, chain->Count());
    EXPECT_EQ(child->get_transform(), (*chain)[0]);
    EXPECT_EQ(top->get_transform(), (*chain)[2]);
}

TEST_F(ExecuteEventsTest, PointerPressMovesTheOldObjectIntoLastPressOnlyOnAChange)
{
    ZorvaEngine::GameObject* a = UIObject("a");
    ZorvaEngine::GameObject* b = UIObject("b");
    struct Step
    {
        ZorvaEngine::GameObject* set;
        ZorvaEngine::GameObject* press;
        ZorvaEngine::GameObject* last;
    };
    // Setting "a" a second time leaves the last press at null; without the check for a change it
    // would become "a". Setting "b" moves "a" there, the repeat keeps it, and setting null moves
    // "b" there.
    for (const Step& step :
         {Step{a, a, nullptr}, Step{a, a, nullptr}, Step{b, b, a}, Step{b, b, a}, Step{nullptr, nullptr, b}})
    {
        m_Data->set_pointerPress(step.set);
        EXPECT_EQ(step.press, m_Data->get_pointerPress());
        EXPECT_EQ(step.last, m_Data->lastPress);
    }
}

TEST_F(ExecuteEventsTest, ScriptsReachThePointerFieldsByTheirAccessorNames)
{
    Tarvik::Class* klass = PointerEventData::StaticClass();
    // Methods are looked up by name and number of parameters, so renaming an accessor breaks this
    // even where the C++ callers still compile.
    const Tarvik::Method* setter = klass->FindMethod("set_pointerId", 1);
    const Tarvik::Method* getter = klass->FindMethod("get_pointerId", 0);
    ASSERT_NE(nullptr, setter);
    ASSERT_NE(nullptr, getter);
    int32_t id = -2;
    // Each argument is passed as the address of its value, not as a boxed object.
    void* args[] = {&id};
    Tarvik::Exception* exception = nullptr;
    // A failure inside the method comes back through the last argument, so it has to be checked
    // after the call.
    Tarvik::InvokeOnObject(setter, m_Data, args, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(-2, m_Data->pointerId);
    // The getter's integer comes back boxed and has to be unboxed before it can be compared.
    Tarvik::Object* boxed = Tarvik::InvokeOnObject(getter, m_Data, nullptr, &exception);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(-2, Tarvik::Unbox<int32_t>(boxed));
}

TEST_F(ExecuteEventsTest, ClearingARaycastResultKeepsTheDisplayAndPointsTheNormalUp)
{
    ZorvaEngine::UI::RaycastResult result{};
    result.m_GameObject = UIObject("hit");
    result.distance = 3;
    result.depth = 7;
    result.sortingOrder = 2;
    result.displayIndex = 5;
    result.worldNormal = ZorvaEngine::Vector3(0, 0, -1);
    // A result needs both an object and a module to be valid, and an invalid one gives an empty
    // text.
    EXPECT_FALSE(result.get_isValid()) << "an object without a module";
    EXPECT_TRUE(result.ToString()->ToUtf8().empty());
    result.Clear();
    EXPECT_EQ(nullptr, result.m_GameObject);
    EXPECT_EQ(0, result.distance);
    EXPECT_EQ(0, result.depth);
    EXPECT_EQ(0, result.sortingOrder);
    // The display index survives clearing, while the other fields checked here are reset; the
    // normal goes to (0, 1, 0) and not to zero.
    EXPECT_EQ(5, result.displayIndex);
    EXPECT_TRUE(result.worldNormal.Equals(ZorvaEngine::Vector3(0, 1, 0)));
}

TEST_F(ExecuteEventsTest, ATriggerInvokesEveryEntryOfTheKindInOrderAndSkipsAMissingCallback)
{
    using ZorvaEngine::UI::EventTrigger;
    using ZorvaEngine::UI::EventTriggerType;
    ZorvaEngine::GameObject* go = UIObject("trigger");
    auto* trigger = go->AddComponent<EventTrigger>();
    struct EntryPlan
    {
        EventTriggerType kind;
        const char* label; // null: no callback
    };
    // Three of the four entries are clicks. The one of another kind must not fire, and the one
    // without a callback stands before "two", so stopping there would lose the last line.
    const EntryPlan plans[] = {{EventTriggerType::PointerClick, "one"},
                               {EventTriggerType::PointerDown, "down"},
                               {EventTriggerType::PointerClick, nullptr},
                               {EventTriggerType::PointerClick, "two"}};
    for (const EntryPlan& plan : plans)
    {
        auto* entry = Tarvik::New<EventTrigger::Entry>();
        // A new entry also comes with a callback object, which is why a listener can be added
        // below without making one.
        EXPECT_EQ(EventTriggerType::PointerClick, entry->eventID) << "a new entry is a click";
        entry->eventID = plan.kind;
        if (plan.label == nullptr)
            entry->callback = nullptr;
        else
        {
            // A local copy of the pointer, so that the lambda does not depend on the loop
            // variable, which is gone by the time of the click.
            const char* label = plan.label;
            entry->callback->AddListener(
                EventTrigger::TriggerEvent::Callback::FromLambda<EventTrigger::TriggerEvent::Callback>(
                    [label](ZorvaEngine::UI::BaseEventData*) { s_EventCalls.push_back(label); }));
        }
        trigger->get_triggers()->Add(entry);
    }
    // The trigger itself is the click handler on the object; it passes the event on to its entries
    // in list order.
    EXPECT_TRUE(Click(go));
    EXPECT_EQ((Calls{"one", "two"}), s_EventCalls);
    // The missing callback is skipped without a log entry.
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ExecuteEventsTest, SelectingSendsDeselectThenSelectOnlyOnAChange)
{
    ZorvaEngine::GameObject* host = UIObject("event system");
    auto* system = host->AddComponent<ZorvaEngine::UI::EventSystem>();
    ZorvaEngine::GameObject* a = UIObject("a");
    ZorvaEngine::GameObject* b = UIObject("b");
    Recorder(a, "a");
    Recorder(b, "b");
    // The selection is held by the event system; this data passes each change on to it.
    auto* data = Tarvik::New<ZorvaEngine::UI::BaseEventData>(system);
    data->set_selectedObject(a);
    data->set_selectedObject(a);
    data->set_selectedObject(b);
    // The second selection of "a" leaves no line, and "a" is deselected before "b" is selected.
    EXPECT_EQ((Calls{"a select", "a deselect", "b select"}), s_EventCalls);
    EXPECT_EQ(b, data->get_selectedObject());
}
} // namespace
