// A serialised engine event travels with its owner: its persistent listeners are written and read back.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

namespace
{
class EventOwner final : public Tarvik::Object
{
    TARVIK_CLASS(EventOwner, Tarvik::Object)

public:
    EventOwner() = default;
    // Made with the owner, so the helper below can add a listener without creating the event.
    ZorvaEngine::Events::ZorvaEvent* onEvent = Tarvik::New<ZorvaEngine::Events::ZorvaEvent>();
};

class EventFieldTest : public ScriptFieldTest
{
};

// Leaves m_CallState as the new listener has it; the check after reading expects that default,
// RuntimeOnly, to come back too.
EventOwner* OwnerWithOneListener()
{
    using namespace ZorvaEngine::Events;
    auto* written = fieldtest::New<EventOwner>();
    auto* listener = Tarvik::New<PersistentListener>();
    listener->m_MethodName = Tarvik::String::New("OnRelayed");
    listener->m_Mode = ListenerMode::Int;
    listener->m_Arguments->m_IntArgument = 42;
    written->onEvent->m_PersistentCalls->m_Calls->Add(listener);
    return written;
}

void ExpectTheOneListener(EventOwner* read)
{
    using namespace ZorvaEngine::Events;
    ASSERT_NE(nullptr, read->onEvent);
    // The count has to be 1 before element 0 is read; otherwise the assertion leaves the helper
    // here.
    ASSERT_EQ(1, read->onEvent->GetPersistentEventCount());
    PersistentListener* back = (*read->onEvent->m_PersistentCalls->m_Calls)[0];
    EXPECT_EQ("OnRelayed", back->m_MethodName->ToUtf8());
    EXPECT_EQ(ListenerMode::Int, back->m_Mode);
    EXPECT_EQ(42, back->m_Arguments->m_IntArgument);
    EXPECT_EQ(ListenerCallState::RuntimeOnly, back->m_CallState);
}

// Writes and reads with the fast passes alone, so no description takes part.
TEST_F(EventFieldTest, PersistentListenersOfAnEventFieldRoundTripThroughTheFastPasses)
{
    auto* read = fieldtest::New<EventOwner>();
    ASSERT_TRUE(fieldtest::Read(fieldtest::Script(read), fieldtest::Write(fieldtest::Script(OwnerWithOneListener()))));
    ExpectTheOneListener(read);
}

// Scenes are read through their description: the list of listener classes must come back there too.
TEST_F(EventFieldTest, PersistentListenersOfAnEventFieldSurviveDescriptionAndTolerantRead)
{
    // The description and the bytes come from the same object, because the tolerant read
    // interprets the bytes by the tree it is given.
    EventOwner* written = OwnerWithOneListener();
    TypeTree tree;
    fieldtest::Describe(fieldtest::Script(written), tree);
    auto* read = fieldtest::New<EventOwner>();
    ASSERT_TRUE(fieldtest::SafeRead(fieldtest::Script(read), tree, fieldtest::Write(fieldtest::Script(written))));
    ExpectTheOneListener(read);
}
} // namespace

// The tests reach onEvent through this registration: the class is marked serializable and the
// field is entered under its name, with its place in the object taken from the member pointer.
TARVIK_REGISTER(EventOwner, FieldTests::kImage, "FieldTests", "EventOwner")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("onEvent", &EventOwner::onEvent);
}
