// The signal bus: delivery in subscription order to the subscribers of the record's class, handlers that
// leave while a record is delivered, and the generic fire of a payload-free record class.

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Tarvik/Registration.h"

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
} // namespace
