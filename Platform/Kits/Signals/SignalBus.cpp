/*
 * Keeps a list of handlers per signal class and calls them in turn when a signal of that class is
 * fired. A list is looked up in two small caches, one keyed by the type object and one by the
 * class record, before the dictionary is asked. Fire and FireTo both end in Deliver, which counts
 * its nesting in m_firing; while that is above zero, Unsubscribe only empties entries, and the
 * outermost delivery has Compact drop them. A list is never replaced once made, so the caches and
 * the callers of DeliveryListOf can hold on to it.
 */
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

// Equals for delegates: the very delegate, or one of its class with the same entries. Every step leaves the
// lists at each level's end, past the subscriptions of the steps before it: single delegates (all of them,
// in practice) are compared without the virtual call and its class test of the other.
bool SameHandler(Tarvik::DelegateBase* subscribed, Tarvik::DelegateBase* handler)
{
    if (subscribed == handler)
        return true;
    if (subscribed->EntryCount() == 1 && handler->EntryCount() == 1)
        return subscribed->GetClass() == handler->GetClass() && subscribed->SameTargetAndMethod(handler);
    return subscribed->Equals(handler);
}
} // namespace

SignalBus::SignalBus() : m_subscriptions(Tarvik::New<Tarvik::Dictionary<SystemType*, Subscriptions*>>()) {}

void SignalBus::Subscribe(SystemType* signalType, Tarvik::DelegateBase* handler,
                          void (*invoke)(Tarvik::DelegateBase* handler, Object* signal))
{
    if (signalType == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signalType");
    if (handler == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("handler");
    Subscriptions* list = ListOf(signalType);
    if (list == nullptr)
        list = NewList(signalType);
    SignalSubscription subscription;
    subscription.handler = handler;
    subscription.invoke = invoke;
    list->Add(subscription);
}

SignalBus::Subscriptions* SignalBus::NewList(SystemType* signalType)
{
    auto* list = Tarvik::New<Subscriptions>();
    m_subscriptions->Add(signalType, list);
    // The slot may remember the class as one without a list; so may its class slot.
    m_slots[SlotOf(signalType)] = {signalType, list};
    // These slots are keyed by the class record's address, not the type object's, so all are
    // cleared instead of searching for the one concerned. A null left behind would make Fire pass
    // over the new list.
    for (ClassSlot& slot : m_classSlots)
        slot = {};
    return list;
}

SignalBus::DeliveryList* SignalBus::DeliveryListOf(SystemType* signalType)
{
    if (signalType == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signalType");
    Subscriptions* list = ListOf(signalType);
    return list != nullptr ? list : NewList(signalType);
}

bool SignalBus::Unsubscribe(SystemType* signalType, Tarvik::DelegateBase* handler)
{
    if (signalType == nullptr || handler == nullptr)
        return false;
    Subscriptions* list = ListOf(signalType);
    if (list == nullptr)
        return false;
    // Stops at the first match, so a handler subscribed twice needs two calls. An entry already
    // emptied during a delivery cannot match again.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Tarvik::DelegateBase* subscribed = (*list)[i].handler;
        if (subscribed == nullptr || !SameHandler(subscribed, handler))
            continue;
        // RemoveAt would shift the list under Deliver's index: with A, B, C and A removing itself
        // at index 0, index 1 would read C and B would be missed. The count covers deliveries of
        // every class, so a list nobody is walking is treated the same way.
        if (m_firing > 0)
        {
            // A delivery may be walking this list: empty the slot, compact once it is over.
            (*list)[i].handler = nullptr;
            m_hasRemoved = true;
        }
        else
            list->RemoveAt(i);
        return true;
    }
    return false;
}

SignalBus::Subscriptions* SignalBus::Lookup(SystemType* signalType)
{
    Subscriptions* list = nullptr;
    if (!m_subscriptions->TryGetValue(signalType, list))
        list = nullptr;
    m_slots[SlotOf(signalType)] = {signalType, list};
    return list;
}

SignalBus::Subscriptions* SignalBus::LookupClass(const Tarvik::Class* klass)
{
    Subscriptions* list = ListOf(const_cast<Tarvik::Class*>(klass)->GetSystemType());
    m_classSlots[SlotOf(klass)] = {klass, list};
    return list;
}

int32_t SignalBus::LiveCount(Subscriptions* list)
{
    if (!m_hasRemoved)
        return list->Count();
    int32_t count = 0;
    for (int32_t i = 0; i < list->Count(); ++i)
        count += (*list)[i].handler != nullptr ? 1 : 0;
    return count;
}

void SignalBus::Fire(Object* signal)
{
    if (signal == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signal");
    if (Subscriptions* list = ListOfClass(signal->GetClass()))
        Deliver(list, signal);
}

// Skips the lookup by class, so the signal must be of the list's class: the typed Subscribe
// overloads cast it without a check.
void SignalBus::FireTo(DeliveryList* list, Object* signal)
{
    if (signal == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("signal");
    Deliver(list, signal);
}

void SignalBus::Deliver(Subscriptions* list, Object* signal)
{
    // Handlers added during this delivery lie beyond the count taken here.
    const int32_t count = list->Count();
    ++m_firing;
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Copied out of the list, since the handler may subscribe to the same class and so
            // make the list move its storage.
            const SignalSubscription subscription = (*list)[i];
            if (subscription.handler == nullptr)
                continue;
            subscription.invoke(subscription.handler, signal);
        }
    }
    catch (...)
    {
        // The depth must come down on a throw as well, or later removals would only empty entries
        // and never be compacted. Handlers after the throwing one do not get this signal.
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
    // A constructor's exception arrives through error and is raised again here; a null without one
    // is reported as a bad argument.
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
    if (signalType == nullptr)
        return 0;
    Subscriptions* list = ListOf(signalType);
    return list != nullptr ? LiveCount(list) : 0;
}

bool SignalBus::IsHeard(SystemType* signalType)
{
    return SubscriberCount(signalType) > 0;
}

void SignalBus::Compact()
{
    m_hasRemoved = false;
    for (auto& entry : *m_subscriptions)
    {
        Subscriptions* list = entry.value;
        if (list == nullptr)
            continue;
        // Runs backwards so that a removal shifts only entries already checked. A list that ends
        // up empty stays in the dictionary.
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if ((*list)[i].handler == nullptr)
                list->RemoveAt(i);
    }
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::SignalSubscription, Zorva::Kits::kImage, "Zorva.Kits.Signals", "SignalSubscription")
{
    r.Field("handler", &Zorva::Kits::SignalSubscription::handler);
}
TARVIK_REGISTER(Zorva::Kits::SignalBus, Zorva::Kits::kImage, "Zorva.Kits.Signals", "SignalBus")
{
    using Zorva::Kits::SignalBus;
    // The cast picks the overload that takes a signal, as Fire has several.
    r.Method("Fire", static_cast<void (SignalBus::*)(Tarvik::Object*)>(&SignalBus::Fire));
}
