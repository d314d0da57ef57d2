// Engine events: the order of persistent and run-time listeners, removal, skipped destroyed targets, the
// argument modes of persistent listeners, the reflection rules that find their methods, and the execution
// list that is built only after a change.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace scriptlogging
{
namespace
{
using namespace ZorvaEngine::Events;

// Log shared by the listeners below, which append one line per call, so comparing it checks order,
// arguments and count at once. SetUp empties it, and tests that invoke twice clear it in between
// when they want the second run alone.
std::vector<std::string> g_EventCalls;

// A listener whose base class also answers an integer, so that the search of base classes shows.
class EventListenerBase : public ZorvaEngine::Object
{
    TARVIK_CLASS(EventListenerBase, ZorvaEngine::Object)

public:
    void OnValue(int32_t value) { g_EventCalls.push_back("base int " + std::to_string(value)); }
};

// Target of the persistent listeners, which name their method as text. The methods are therefore
// also registered by name at the end of the file.
class EventListener final : public EventListenerBase
{
    TARVIK_CLASS(EventListener, EventListenerBase)

public:
    void OnFire() { g_EventCalls.push_back("fire"); }
    void OnInt(int32_t value) { g_EventCalls.push_back("int " + std::to_string(value)); }
    void OnText(Tarvik::String* text) { g_EventCalls.push_back("text " + (text ? text->ToUtf8() : "null")); }
    void OnObject(ZorvaEngine::Object* object) { g_EventCalls.push_back(object == nullptr ? "object null" : "object"); }
    // An object parameter where an integer is asked for: found by name, refused for not being primitive.
    void OnValue(Tarvik::Object*) { g_EventCalls.push_back("derived object"); }
};

void RuntimeListener()
{
    g_EventCalls.push_back("runtime");
}

void RuntimeTextListener(Tarvik::String* text)
{
    g_EventCalls.push_back("runtime " + text->ToUtf8());
}

// Runs the call and returns the full class name of the script exception it raises, such as
// "System.ArgumentException", or an empty string when none is raised.
template <class F> std::string EventsRaised(F call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return e.Get()->GetClass()->FullName();
    }
    return "";
}
} // namespace

class EngineEventsTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        g_EventCalls.clear();
        m_Native = &NewGameObject("listener");
        m_Listener = Tarvik::New<EventListener>();
        // Ties the script object to a live native one. With a null pointer it would count as
        // destroyed, and its listeners would be skipped.
        m_Listener->m_CachedPtr = m_Native;
    }
    void TearDown() override
    {
        DestroyGameObject(*m_Native);
        ScriptLoggingTest::TearDown();
    }

    // Adds a listener to the event's stored list as if it had been loaded with it. The returned
    // listener may still be changed, for instance given an argument or switched off, because the
    // calls are built at the next Invoke.
    PersistentListener* Persistent(ZorvaEventBase* theEvent, const char* method, ListenerMode mode)
    {
        auto* listener = Tarvik::New<PersistentListener>();
        listener->m_Target = m_Listener;
        listener->m_MethodName = Tarvik::String::New(method);
        listener->m_Mode = mode;
        theEvent->m_PersistentCalls->m_Calls->Add(listener);
        // Marks the stored calls as changed; without it, an event that was already invoked would
        // go on using its old list.
        theEvent->OnAfterDeserialize();
        return listener;
    }

    ::GameObject* m_Native = nullptr;
    EventListener* m_Listener = nullptr;
};

TEST_F(EngineEventsTest, PersistentListenersRunFirstAndSurviveRemoveAll)
{
    auto* onFire = Tarvik::New<ZorvaEvent>();
    // The run-time listener is added first on purpose: the persistent one must still run before
    // it.
    onFire->AddListener(EventCallback::Create<EventCallback>(&RuntimeListener));
    Persistent(onFire, "OnFire", ListenerMode::Void);
    onFire->Invoke();
    EXPECT_EQ((std::vector<std::string>{"fire", "runtime"}), g_EventCalls);

    // Drops the run-time listeners and leaves the persistent ones, so "fire" is still heard.
    onFire->RemoveAllListeners();
    g_EventCalls.clear();
    onFire->Invoke();
    EXPECT_EQ((std::vector<std::string>{"fire"}), g_EventCalls);
}

TEST_F(EngineEventsTest, ADelegateAddedTwiceAndRemovedOnceLeavesNone)
{
    auto* onFire = Tarvik::New<ZorvaEvent>();
    EventCallback* callback = EventCallback::Create<EventCallback>(&RuntimeListener);
    onFire->AddListener(callback);
    // A second delegate object for the same function. Removal compares delegates by what they
    // call, not by identity, and takes out both matches.
    onFire->AddListener(EventCallback::Create<EventCallback>(&RuntimeListener));
    onFire->RemoveListener(callback);
    onFire->Invoke();
    EXPECT_TRUE(g_EventCalls.empty());
}

TEST_F(EngineEventsTest, ListenersOnADestroyedObjectAreSkippedSilently)
{
    auto* onFire = Tarvik::New<ZorvaEvent>();
    Persistent(onFire, "OnFire", ListenerMode::Void);
    // The same method on the same target as the persistent listener, so both kinds are checked
    // against a destroyed object.
    onFire->AddListener(EventCallback::Create<EventCallback>(static_cast<EventListener*>(m_Listener), &EventListener::OnFire));
    onFire->Invoke();
    EXPECT_EQ(2u, g_EventCalls.size());

    m_Listener->m_CachedPtr = nullptr; // as the engine does when the native object goes
    // Forces the persistent call to be built again, now with its target gone.
    onFire->OnAfterDeserialize();
    g_EventCalls.clear();
    EXPECT_EQ("", EventsRaised([&] { onFire->Invoke(); }));
    EXPECT_TRUE(g_EventCalls.empty());
}

TEST_F(EngineEventsTest, StoredArgumentModesPassTheirValue)
{
    auto* onText = Tarvik::New<ZorvaEventOf<Tarvik::String*>>();
    onText->AddListener(ZorvaEventOf<Tarvik::String*>::Callback::Create<ZorvaEventOf<Tarvik::String*>::Callback>(
        &RuntimeTextListener));
    // The stored 7 is passed on, and the text given to Invoke is ignored in this mode.
    Persistent(onText, "OnInt", ListenerMode::Int)->m_Arguments->m_IntArgument = 7;
    Persistent(onText, "OnText", ListenerMode::EventDefined);
    // The stored object is not of the asked type: it arrives as null.
    PersistentListener* byObject = Persistent(onText, "OnObject", ListenerMode::Object);
    byObject->m_Arguments->m_ObjectArgument = Tarvik::New<ZorvaEngine::Object>();
    // The stored object gets a live native pointer, so that it arrives as null because of its type
    // and not because it counts as destroyed.
    byObject->m_Arguments->m_ObjectArgument->m_CachedPtr = m_Native;
    byObject->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        Tarvik::String::New("ZorvaEngine.GameObject, ZorvaEngine.CoreModule, Version=0.0.0.0");
    onText->Invoke(Tarvik::String::New("go"));
    // Persistent listeners run in the order they were added, then the run-time one, although that
    // was added before them.
    EXPECT_EQ((std::vector<std::string>{"int 7", "text go", "object null", "runtime go"}), g_EventCalls);
}

TEST_F(EngineEventsTest, AMethodMustAgreeOnPrimitiveParametersOrTheBaseClassAnswers)
{
    auto* onValue = Tarvik::New<ZorvaEvent>();
    // The search for OnValue with an integer meets the derived method first, rejects its object
    // parameter, and goes on to the base class, hence "base int 3".
    Persistent(onValue, "OnValue", ListenerMode::Int)->m_Arguments->m_IntArgument = 3;
    // Off, unknown methods and unknown modes are skipped without a word.
    Persistent(onValue, "OnFire", ListenerMode::Void)->m_CallState = ListenerCallState::Off;
    Persistent(onValue, "NoSuchMethod", ListenerMode::Void);
    Persistent(onValue, "OnFire", static_cast<ListenerMode>(9));
    // Emptied just before Invoke, so that any entry found afterwards comes from the skipped
    // listeners.
    m_Log->Clear();
    onValue->Invoke();
    EXPECT_EQ((std::vector<std::string>{"base int 3"}), g_EventCalls);
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(EngineEventsTest, InvokingWithoutChangesBuildsTheListOnce)
{
    auto* onFire = Tarvik::New<ZorvaEvent>();
    Persistent(onFire, "OnFire", ListenerMode::Void);
    onFire->AddListener(EventCallback::Create<EventCallback>(&RuntimeListener));
    onFire->Invoke();
    // The list's version number changes whenever the list is modified, so an equal number after
    // the second Invoke shows that it was not rebuilt.
    const int32_t version = onFire->m_Calls->m_ExecutingCalls->m_version;
    onFire->Invoke();
    EXPECT_EQ(version, onFire->m_Calls->m_ExecutingCalls->m_version);
    // Two listeners, invoked twice.
    EXPECT_EQ(4u, g_EventCalls.size());
    onFire->AddListener(EventCallback::Create<EventCallback>(&RuntimeListener));
    onFire->Invoke();
    // A new listener makes the next Invoke refill the list, which moves the version on.
    EXPECT_NE(version, onFire->m_Calls->m_ExecutingCalls->m_version);
}

TEST_F(EngineEventsTest, ObjectArrayCallsCheckCountAndTypes)
{
    // Wraps a delegate taking one integer; the arguments come as an object array and are checked
    // and unboxed before the call.
    auto* call = Tarvik::New<DelegateCallOf<int32_t>>(
        EventCallbackOf<int32_t>::Create<EventCallbackOf<int32_t>>(static_cast<EventListener*>(m_Listener), &EventListener::OnInt));
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = Tarvik::Box(int32_t{4});
    call->Invoke(args);
    EXPECT_EQ((std::vector<std::string>{"int 4"}), g_EventCalls);
    (*args)[0] = Tarvik::String::New("four");
    // A string in place of the integer, and then an array of two for one parameter, are both
    // refused with the same exception.
    EXPECT_EQ("System.ArgumentException", EventsRaised([&] { call->Invoke(args); }));
    EXPECT_EQ("System.ArgumentException", EventsRaised([&] { call->Invoke(Tarvik::Array<Tarvik::Object*>::New(2)); }));
    (*args)[0] = nullptr; // passes the check, but a value type cannot be null
    EXPECT_EQ("System.NullReferenceException", EventsRaised([&] { call->Invoke(args); }));
}

TEST(ListenerArgumentsTypeName, StoredNamesLoseVersionAndNameTheCoreModule)
{
    struct Case
    {
        const char* stored;
        const char* tidy;
    };
    // The version, culture and key parts are cut off, and the assembly ZorvaEngine becomes
    // ZorvaEngine.CoreModule. Other assemblies keep their name, and a name that is already tidy
    // stays as it is.
    const Case cases[] = {
        {"ZorvaEngine.GameObject, ZorvaEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
         "ZorvaEngine.GameObject, ZorvaEngine.CoreModule"},
        {"Game.Card, Assembly-CSharp, Culture=neutral", "Game.Card, Assembly-CSharp"},
        {"ZorvaEngine.Transform, ZorvaEngine.CoreModule", "ZorvaEngine.Transform, ZorvaEngine.CoreModule"},
    };
    for (const Case& c : cases)
    {
        auto* arguments = Tarvik::New<ListenerArguments>();
        arguments->m_ObjectArgumentAssemblyTypeName = Tarvik::String::New(c.stored);
        // The stored name is rewritten in place, so the result is read from the same field.
        arguments->OnAfterDeserialize();
        EXPECT_EQ(c.tidy, arguments->m_ObjectArgumentAssemblyTypeName->ToUtf8());
    }
}
} // namespace scriptlogging

TARVIK_REGISTER(scriptlogging::EventListenerBase, scriptlogging::kTestImage, "Tests", "EventListenerBase")
{
    // Registered on the base class itself, so the lookup reaches it after the derived class has
    // been tried.
    r.Method("OnValue", &scriptlogging::EventListenerBase::OnValue);
}
TARVIK_REGISTER(scriptlogging::EventListener, scriptlogging::kTestImage, "Tests", "EventListener")
{
    using scriptlogging::EventListener;
    r.Method("OnFire", &EventListener::OnFire);
    r.Method("OnInt", &EventListener::OnInt);
    r.Method("OnText", &EventListener::OnText);
    r.Method("OnObject", &EventListener::OnObject);
    // The cast spells out the object signature. The name is the same as in the base class, which
    // is what the test of primitive parameters relies on.
    r.Method("OnValue", static_cast<void (EventListener::*)(Tarvik::Object*)>(&EventListener::OnValue));
}
