// The signal bus: delivery in subscription order to the subscribers of the record's class, handlers that
// leave while a record is delivered, and the generic fire of a payload-free record class.

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "ScriptAPI/Core/ListenerCall.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <string>
#include <vector>

namespace SignalBusTests
{
using Zorva::Kits::SignalBus;

std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

class ValueSignal final : public Tarvik::Object
{
    TARVIK_CLASS(ValueSignal, Tarvik::Object)

public:
    int32_t Value = 0;
};

class BoardNoticeSignal final : public Tarvik::Object
{
    TARVIK_CLASS(BoardNoticeSignal, Tarvik::Object)
};

class Listener final : public Tarvik::Object
{
    TARVIK_CLASS(Listener, Tarvik::Object)

public:
    void OnValue(ValueSignal* signal) { Heard().push_back(name + ":" + std::to_string(signal->Value)); }
    // Leaves the bus on its first record.
    void OnValueOnce(ValueSignal* signal)
    {
        Heard().push_back(name + " once:" + std::to_string(signal->Value));
        bus->Unsubscribe<ValueSignal>(self);
    }
    void OnNotice() { Heard().push_back(name + ": notice"); }
    void OnValueAgain(ValueSignal* signal) { Heard().push_back(name + " again:" + std::to_string(signal->Value)); }

    std::string name;
    SignalBus* bus = nullptr;
    Tarvik::Action<ValueSignal*>* self = nullptr;
};
} // namespace SignalBusTests

TARVIK_REGISTER(SignalBusTests::ValueSignal, kitstest::kTestImage, "KitsTests", "ValueSignal")
{
    r.Field("Value", &SignalBusTests::ValueSignal::Value);
}
TARVIK_REGISTER(SignalBusTests::BoardNoticeSignal, kitstest::kTestImage, "KitsTests", "BoardNoticeSignal") {}
TARVIK_REGISTER(SignalBusTests::Listener, kitstest::kTestImage, "KitsTests", "Listener") {}

namespace
{
using namespace SignalBusTests;
using Tarvik::Action;

class SignalBusTest : public kitstest::KitsTest
{
protected:
    void SetUp() override
    {
        KitsTest::SetUp();
        Heard().clear();
        m_Bus = Tarvik::New<SignalBus>();
    }
    Listener* MakeListener(const char* name)
    {
        Listener* listener = Tarvik::New<Listener>();
        listener->name = name;
        listener->bus = m_Bus;
        return listener;
    }
    void FireValue(int32_t value)
    {
        ValueSignal* signal = Tarvik::New<ValueSignal>();
        signal->Value = value;
        m_Bus->Fire(signal);
    }
    SignalBus* m_Bus = nullptr;
};

TEST_F(SignalBusTest, SubscribersHearTheirClassInSubscriptionOrderUntilTheyLeave)
{
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    auto* bHandler = Action<ValueSignal*>::Create(b, &Listener::OnValue);
    m_Bus->Subscribe<ValueSignal>(bHandler);
    m_Bus->Subscribe<ValueSignal>(Action<ValueSignal*>::Create(a, &Listener::OnValue));
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice));

    FireValue(7);
    EXPECT_EQ((std::vector<std::string>{"b:7", "a:7"}), Heard());

    // An equal delegate (same target and method) names the subscription.
    EXPECT_TRUE(m_Bus->Unsubscribe<ValueSignal>(Action<ValueSignal*>::Create(b, &Listener::OnValue)));
    EXPECT_FALSE(m_Bus->Unsubscribe<ValueSignal>(bHandler));
    Heard().clear();
    FireValue(8);
    EXPECT_EQ(std::vector<std::string>{"a:8"}, Heard());
}

TEST_F(SignalBusTest, LeavingTakesTheFirstSubscriptionOfAnEqualHandlerAndNoOther)
{
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    using Value = Action<ValueSignal*>;
    m_Bus->Subscribe<ValueSignal>(Value::Create(a, &Listener::OnValue));
    m_Bus->Subscribe<ValueSignal>(Value::Create(a, &Listener::OnValueAgain));
    m_Bus->Subscribe<ValueSignal>(Value::Create(b, &Listener::OnValue));
    m_Bus->Subscribe<ValueSignal>(Value::Create(a, &Listener::OnValue));
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice));

    // Each handler is made anew, so none is the very delegate that subscribed.
    struct Case
    {
        const char* what;
        std::function<Tarvik::DelegateBase*()> handler;
        bool removed;
        std::vector<std::string> heardAfter;
    };
    const Case cases[] = {
        {"a multicast delegate equals no single subscription",
         [&] {
             return Tarvik::DelegateBase::Combine(Value::Create(a, &Listener::OnValue),
                                                  Value::Create(b, &Listener::OnValue));
         },
         false,
         {"a:1", "a again:1", "b:1", "a:1"}},
        {"the same target with another method passes the subscriptions before it",
         [&] { return Value::Create(a, &Listener::OnValueAgain); },
         true,
         {"a:2", "b:2", "a:2"}},
        {"of two equal subscriptions the first one leaves",
         [&] { return Value::Create(a, &Listener::OnValue); },
         true,
         {"b:3", "a:3"}},
        {"another target with the method leaves alone",
         [&] { return Value::Create(b, &Listener::OnValueAgain); },
         false,
         {"b:4", "a:4"}},
    };
    int32_t value = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.removed, m_Bus->Unsubscribe(Tarvik::TypeOf<ValueSignal>(), c.handler()));
        Heard().clear();
        FireValue(++value);
        EXPECT_EQ(c.heardAfter, Heard());
    }

    // A delegate of another class with the same target and method is not equal, though it calls the same.
    auto* callback = Action<>::Create<ZorvaEngine::Events::EventCallback>(a, &Listener::OnNotice);
    EXPECT_FALSE(m_Bus->Unsubscribe<BoardNoticeSignal>(callback));
    EXPECT_TRUE(m_Bus->Unsubscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice)));
    EXPECT_EQ(0, m_Bus->SubscriberCount(Tarvik::TypeOf<BoardNoticeSignal>()));
}

namespace
{
// Listeners whose handlers only the bus holds, each watched through a weak handle.
[[gnu::noinline]] std::vector<Tarvik::GCHandle> SubscribeOnlyThroughTheBus(SignalBus* bus, int32_t count)
{
    std::vector<Tarvik::GCHandle> watched;
    for (int32_t i = 0; i < count; ++i)
    {
        Listener* listener = Tarvik::New<Listener>();
        listener->name = "l" + std::to_string(i);
        auto* handler = Action<ValueSignal*>::Create(listener, &Listener::OnValue);
        bus->Subscribe<ValueSignal>(handler);
        watched.push_back(Tarvik::NewWeakHandle(handler));
    }
    return watched;
}

[[gnu::noinline]] void UnsubscribeWatched(SignalBus* bus, const std::vector<Tarvik::GCHandle>& watched)
{
    for (Tarvik::GCHandle handle : watched)
        bus->Unsubscribe<ValueSignal>(static_cast<Tarvik::DelegateBase*>(Tarvik::HandleTarget(handle)));
}

int32_t CountAlive(const std::vector<Tarvik::GCHandle>& watched)
{
    int32_t alive = 0;
    for (Tarvik::GCHandle handle : watched)
        alive += Tarvik::HandleTarget(handle) != nullptr ? 1 : 0;
    return alive;
}
} // namespace

TEST_F(SignalBusTest, HandlersThatOnlyTheBusHoldsOutliveACollectionAndStillHear)
{
    constexpr int32_t kCount = 200;
    const std::vector<Tarvik::GCHandle> watched = SubscribeOnlyThroughTheBus(m_Bus, kCount);
    Tarvik::GC::Collect();
    EXPECT_EQ(kCount, CountAlive(watched));
    FireValue(5);
    ASSERT_EQ(static_cast<std::size_t>(kCount), Heard().size());
    EXPECT_EQ("l0:5", Heard().front());
    EXPECT_EQ("l199:5", Heard().back());
    // Nothing but the bus held them: once they left, a collection takes them.
    UnsubscribeWatched(m_Bus, watched);
    EXPECT_EQ(0, m_Bus->SubscriberCount(Tarvik::TypeOf<ValueSignal>()));
    Tarvik::GC::Collect();
    EXPECT_LT(CountAlive(watched), kCount / 2);
    for (Tarvik::GCHandle handle : watched)
        Tarvik::FreeHandle(handle);
}

TEST_F(SignalBusTest, HandlerThatUnsubscribesItselfDuringAFireLeavesTheOthersCalled)
{
    Listener* first = MakeListener("first");
    Listener* second = MakeListener("second");
    first->self = Action<ValueSignal*>::Create(first, &Listener::OnValueOnce);
    m_Bus->Subscribe<ValueSignal>(first->self);
    m_Bus->Subscribe<ValueSignal>(Action<ValueSignal*>::Create(second, &Listener::OnValue));

    FireValue(1);
    FireValue(2);
    EXPECT_EQ((std::vector<std::string>{"first once:1", "second:1", "second:2"}), Heard());
    EXPECT_EQ(1, m_Bus->SubscriberCount(Tarvik::TypeOf<ValueSignal>()));
}

TEST_F(SignalBusTest, GenericFireBuildsAPayloadFreeRecord)
{
    Listener* a = MakeListener("a");
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice));
    m_Bus->Fire<BoardNoticeSignal>();
    m_Bus->Fire(Tarvik::TypeOf<BoardNoticeSignal>());
    // A record of a class nobody listens to goes nowhere.
    FireValue(3);
    EXPECT_EQ((std::vector<std::string>{"a: notice", "a: notice"}), Heard());
}
TEST_F(SignalBusTest, AClassFiredBeforeAnyoneListensIsHeardByEverySubscriptionMadeLater)
{
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    FireValue(1);
    m_Bus->Subscribe<ValueSignal>(Action<ValueSignal*>::Create(a, &Listener::OnValue));
    FireValue(2);
    m_Bus->Fire<BoardNoticeSignal>();
    // A subscription to a class already fired to its subscribers joins them.
    m_Bus->Subscribe<ValueSignal>(Action<ValueSignal*>::Create(b, &Listener::OnValue));
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(b, &Listener::OnNotice));
    FireValue(3);
    m_Bus->Fire<BoardNoticeSignal>();
    EXPECT_EQ((std::vector<std::string>{"a:2", "a:3", "b:3", "b: notice"}), Heard());
}

// A handler subscribed with its method is called on its own target, in subscription order among the others, and
// leaves through an equal delegate as any handler does.
TEST_F(SignalBusTest, AHandlerSubscribedWithItsMethodIsCalledOnItsTargetAndLeavesAsAnyOther)
{
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    Listener* c = MakeListener("c");
    m_Bus->Subscribe<BoardNoticeSignal, &Listener::OnNotice>(Action<>::Create(a, &Listener::OnNotice));
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(b, &Listener::OnNotice));
    m_Bus->Subscribe<BoardNoticeSignal, &Listener::OnNotice>(Action<>::Create(c, &Listener::OnNotice));
    m_Bus->Fire<BoardNoticeSignal>();
    EXPECT_EQ((std::vector<std::string>{"a: notice", "b: notice", "c: notice"}), Heard());
    EXPECT_TRUE(m_Bus->Unsubscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice)));
    EXPECT_FALSE(m_Bus->Unsubscribe<BoardNoticeSignal>(Action<>::Create(a, &Listener::OnNotice)));
    Heard().clear();
    m_Bus->Fire<BoardNoticeSignal>();
    EXPECT_EQ((std::vector<std::string>{"b: notice", "c: notice"}), Heard());
    EXPECT_EQ(2, m_Bus->SubscriberCount(Tarvik::TypeOf<BoardNoticeSignal>()));
}

// A sender that keeps a class's delivery list: taken before anyone listens, it is the list every later
// subscription of that class joins, and firing through it is a Fire of the record, leaving included.
TEST_F(SignalBusTest, AKeptDeliveryListHearsWhatFireWouldAndStaysTheClasssList)
{
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    SignalBus::DeliveryList* values = m_Bus->DeliveryListOf(Tarvik::TypeOf<ValueSignal>());
    ASSERT_NE(nullptr, values);
    EXPECT_FALSE(m_Bus->IsHeard(Tarvik::TypeOf<ValueSignal>()));
    ValueSignal* record = Tarvik::New<ValueSignal>();
    record->Value = 1;
    m_Bus->FireTo(values, record); // nobody yet
    a->self = Action<ValueSignal*>::Create(a, &Listener::OnValueOnce);
    m_Bus->Subscribe<ValueSignal>(a->self);
    m_Bus->Subscribe<ValueSignal>(Action<ValueSignal*>::Create(b, &Listener::OnValue));
    // Another class's first list forgets the bus's remembered answers, not this list.
    m_Bus->Subscribe<BoardNoticeSignal>(Action<>::Create(b, &Listener::OnNotice));
    EXPECT_EQ(values, m_Bus->DeliveryListOf(Tarvik::TypeOf<ValueSignal>()));
    record->Value = 2;
    m_Bus->FireTo(values, record);
    record->Value = 3;
    m_Bus->FireTo(values, record);
    FireValue(4);
    EXPECT_EQ((std::vector<std::string>{"a once:2", "b:2", "b:3", "b:4"}), Heard());
    EXPECT_EQ(1, m_Bus->SubscriberCount(Tarvik::TypeOf<ValueSignal>()));
    // Each bus has lists of its own.
    EXPECT_NE(values, Tarvik::New<SignalBus>()->DeliveryListOf(Tarvik::TypeOf<ValueSignal>()));
    EXPECT_THROW(m_Bus->FireTo(values, nullptr), Tarvik::ThrownException);
}

// Records of many classes, asked before and after their first subscriptions and in turn: each class's
// handlers hear its records only, however the bus remembers the classes it was asked about.
TEST_F(SignalBusTest, EveryClassHearsOnlyItsOwnRecordsBeforeAndAfterItsFirstSubscription)
{
    using Tarvik::List;
    using Tarvik::Object;
    using Tarvik::String;
    // Held where the collector looks; the plain vectors below only name them.
    auto* held = Tarvik::New<List<Object*>>();
    held->Add(Tarvik::New<ValueSignal>());
    held->Add(Tarvik::New<BoardNoticeSignal>());
    held->Add(Tarvik::New<List<int32_t>>());
    held->Add(Tarvik::New<List<float>>());
    held->Add(Tarvik::New<List<double>>());
    held->Add(Tarvik::New<List<bool>>());
    held->Add(Tarvik::New<List<int64_t>>());
    held->Add(Tarvik::New<List<Object*>>());
    held->Add(Tarvik::New<List<String*>>());
    held->Add(Tarvik::New<List<ValueSignal*>>());
    held->Add(Tarvik::New<List<Listener*>>());
    held->Add(Tarvik::New<List<BoardNoticeSignal*>>());
    held->Add(Tarvik::New<List<List<int32_t>*>>());
    held->Add(Tarvik::New<List<uint8_t>>());
    std::vector<Object*> records;
    for (Object* record : *held)
        records.push_back(record);
    static std::vector<Object*> s_Delivered;
    s_Delivered.clear();
    const auto deliver = [](Tarvik::DelegateBase*, Object* signal) { s_Delivered.push_back(signal); };
    Listener* listener = MakeListener("l");
    const auto fireAll = [&]
    {
        s_Delivered.clear();
        for (Object* record : records)
            m_Bus->Fire(record);
        return s_Delivered;
    };
    // Nobody listens yet: every class is asked and found without subscribers.
    EXPECT_TRUE(fireAll().empty());
    for (Object* record : records)
        EXPECT_FALSE(m_Bus->IsHeard(record->GetClass()->GetSystemType()));
    // Every other class gets a subscriber.
    std::vector<Object*> expected;
    for (size_t i = 0; i < records.size(); i += 2)
    {
        m_Bus->Subscribe(records[i]->GetClass()->GetSystemType(), Action<>::Create(listener, &Listener::OnNotice),
                         deliver);
        expected.push_back(records[i]);
    }
    EXPECT_EQ(expected, fireAll());
    // Then the rest, twice each.
    expected.clear();
    for (size_t i = 1; i < records.size(); i += 2)
        for (int k = 0; k < 2; ++k)
            m_Bus->Subscribe(records[i]->GetClass()->GetSystemType(), Action<>::Create(listener, &Listener::OnNotice),
                             deliver);
    for (size_t i = 0; i < records.size(); ++i)
    {
        expected.push_back(records[i]);
        if (i % 2 == 1)
            expected.push_back(records[i]);
        EXPECT_EQ(i % 2 == 1 ? 2 : 1, m_Bus->SubscriberCount(records[i]->GetClass()->GetSystemType()));
    }
    EXPECT_EQ(expected, fireAll());
    // Leaving: each class loses one subscription, the lone ones fall silent.
    expected.clear();
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_TRUE(m_Bus->Unsubscribe(records[i]->GetClass()->GetSystemType(),
                                       Action<>::Create(listener, &Listener::OnNotice)));
        EXPECT_EQ(i % 2 == 1, m_Bus->IsHeard(records[i]->GetClass()->GetSystemType()));
        if (i % 2 == 1)
            expected.push_back(records[i]);
    }
    EXPECT_EQ(expected, fireAll());
}

TEST_F(SignalBusTest, ARecordBuiltOnDemandIsBuiltOnlyWhenItsClassIsHeard)
{
    int32_t built = 0;
    const auto fill = [&built](ValueSignal* signal)
    {
        ++built;
        signal->Value = 5;
    };
    m_Bus->Fire<ValueSignal>(fill);
    EXPECT_EQ(0, built);
    Listener* a = MakeListener("a");
    a->self = Action<ValueSignal*>::Create(a, &Listener::OnValueOnce);
    m_Bus->Subscribe<ValueSignal>(a->self);
    m_Bus->Fire<ValueSignal>(fill);
    // The handler left during its delivery: the next record is not built.
    m_Bus->Fire<ValueSignal>(fill);
    EXPECT_EQ(1, built);
    EXPECT_EQ(std::vector<std::string>{"a once:5"}, Heard());
}
} // namespace
