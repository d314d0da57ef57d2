#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
namespace
{
using Tarvik::Object;
using Tarvik::SystemType;
} // namespace

SignalBus::SignalBus() : m_subscriptions(Tarvik::New<Tarvik::Dictionary<SystemType*, Subscriptions*>>()) {}

void SignalBus::Subscribe(SystemType* signalType, Tarvik::DelegateBase* handler,
                          void (*invoke)(Tarvik::DelegateBase* handler, Object* signal))
{
    if (signalType == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signalType");
    if (handler == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("handler");
    Subscriptions* list = nullptr;
    if (!m_subscriptions->TryGetValue(signalType, list))
    {
        list = Tarvik::New<Subscriptions>();
        m_subscriptions->Add(signalType, list);
    }
    auto* subscription = Tarvik::New<SignalSubscription>();
    subscription->handler = handler;
    subscription->invoke = invoke;
    list->Add(subscription);
}

bool SignalBus::Unsubscribe(SystemType* signalType, Tarvik::DelegateBase* handler)
{
    Subscriptions* list = nullptr;
    if (signalType == nullptr || handler == nullptr || !m_subscriptions->TryGetValue(signalType, list))
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        SignalSubscription* subscription = (*list)[i];
        if (subscription == nullptr || !subscription->handler->Equals(handler))
            continue;
        if (m_firing > 0)
        {
            // A delivery may be walking this list: empty the slot, compact once it is over.
            (*list)[i] = nullptr;
            m_hasRemoved = true;
        }
        else
            list->RemoveAt(i);
        return true;
    }
    return false;
}

SignalBus::Subscriptions* SignalBus::ListOf(SystemType* signalType)
{
    if (m_recentTypes[0] == signalType)
        return m_recentLists[0];
    // A hit moves one slot towards the front: the classes fired most (a board's delay requests, its state
    // changes) end up found by the first comparisons.
    for (int i = 1; i < kRecent; ++i)
        if (m_recentTypes[i] == signalType)
        {
            Subscriptions* list = m_recentLists[i];
            m_recentTypes[i] = m_recentTypes[i - 1];
            m_recentLists[i] = m_recentLists[i - 1];
            m_recentTypes[i - 1] = signalType;
            m_recentLists[i - 1] = list;
            return list;
        }
    Subscriptions* list = nullptr;
    // A class without a list gets one at its first subscription: only found lists are remembered.
    if (!m_subscriptions->TryGetValue(signalType, list))
        return nullptr;
    m_recentTypes[m_nextRecent] = signalType;
    m_recentLists[m_nextRecent] = list;
    m_nextRecent = (m_nextRecent + 1) % kRecent;
    return list;
}

void SignalBus::Fire(Object* signal)
{
    if (signal == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signal");
    SystemType* type = signal->GetClass()->GetSystemType();
    // The class fired last is asked here, without the call: a board fires runs of the same class.
    Subscriptions* list = m_recentTypes[0] == type ? m_recentLists[0] : ListOf(type);
    if (list == nullptr)
        return;
    // Handlers added during this delivery lie beyond the count taken here.
    const int32_t count = list->Count();
    ++m_firing;
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            SignalSubscription* subscription = (*list)[i];
            if (subscription == nullptr)
                continue;
            subscription->invoke(subscription->handler, signal);
        }
    }
    catch (...)
    {
        if (--m_firing == 0 && m_hasRemoved)
            Compact();
        throw;
    }
    if (--m_firing == 0 && m_hasRemoved)
        Compact();
}

void SignalBus::Fire(SystemType* signalType)
{
    if (signalType == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signalType");
    Tarvik::Exception* error = nullptr;
    Object* signal = Tarvik::NewObjectAndConstruct(signalType->TypeClass(), &error);
    if (error != nullptr)
        Tarvik::Raise(error);
    if (signal == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("a signal class with a parameterless constructor is expected",
                                                 "signalType");
    Fire(signal);
}

int32_t SignalBus::SubscriberCount(SystemType* signalType)
{
    Subscriptions* list = nullptr;
    if (signalType == nullptr || !m_subscriptions->TryGetValue(signalType, list))
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < list->Count(); ++i)
        count += (*list)[i] != nullptr ? 1 : 0;
    return count;
}

void SignalBus::Compact()
{
    m_hasRemoved = false;
    for (auto& entry : *m_subscriptions)
    {
        Subscriptions* list = entry.value;
        if (list == nullptr)
            continue;
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if ((*list)[i] == nullptr)
                list->RemoveAt(i);
    }
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::SignalSubscription, Zorva::Kits::kImage, "Zorva.Kits.Signals", "SignalSubscription") {}
TARVIK_REGISTER(Zorva::Kits::SignalBus, Zorva::Kits::kImage, "Zorva.Kits.Signals", "SignalBus")
{
    using Zorva::Kits::SignalBus;
    r.Method("Fire", static_cast<void (SignalBus::*)(Tarvik::Object*)>(&SignalBus::Fire));
}
