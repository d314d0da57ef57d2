#pragma once
// The signal bus: parts of the game exchange small records through it instead of holding each other.
// Subscribers register a handler for a record class; Fire hands a record synchronously to every handler
// of exactly its class, in subscription order. A handler may unsubscribe itself (or another) while a
// record is being delivered: a handler removed during delivery is not called afterwards, one added
// during delivery first hears the next record. Main thread only.

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/TypeOf.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace Zorva::Kits
{
// One subscription, kept by value in its class's list: a delivery reads the handler and its call from the
// list's own storage, and subscribing makes no object. A handler removed during a delivery is left null.
struct SignalSubscription
{
    TARVIK_STRUCT(SignalSubscription)
    Tarvik::DelegateBase* handler = nullptr;
    // Calls the handler through its own delegate type.
    void (*invoke)(Tarvik::DelegateBase* handler, Tarvik::Object* signal) = nullptr;
};

class SignalBus final : public Tarvik::Object
{
    TARVIK_CLASS(SignalBus, Tarvik::Object)

public:
    SignalBus();

    // Handlers take the record (as its class or any base of it), or nothing.
    template <class S, class H = S> void Subscribe(Tarvik::Action<H*>* handler)
    {
        static_assert(std::is_base_of_v<H, S>, "the handler takes the record's class or a base of it");
        Subscribe(Tarvik::TypeOf<S>(), handler,
                  [](Tarvik::DelegateBase* d, Tarvik::Object* signal)
                  { static_cast<Tarvik::Action<H*>*>(d)->Invoke(static_cast<S*>(signal)); });
    }
    template <class S> void Subscribe(Tarvik::Action<>* handler)
    {
        Subscribe(Tarvik::TypeOf<S>(), handler,
                  [](Tarvik::DelegateBase* d, Tarvik::Object*) { static_cast<Tarvik::Action<>*>(d)->Invoke(); });
    }
    // A handler made as Action<>::Create(target, Method) with this very Method: a delivery calls the method on the
    // handler's target itself, without the delegate's own call. It is the handler, and leaves, as any other.
    template <class S, auto Method> void Subscribe(Tarvik::Action<>* handler)
    {
        using C = typename MemberOf<decltype(Method)>::Class;
        static_assert(std::is_base_of_v<Tarvik::Object, C>, "the method's class is an object's");
        assert(handler != nullptr && handler->EntryCount() == 1 && handler->GetTarget() != nullptr &&
               handler->SameTargetAndMethod(Tarvik::Action<>::Create(static_cast<C*>(handler->GetTarget()), Method)));
        Subscribe(Tarvik::TypeOf<S>(), handler,
                  [](Tarvik::DelegateBase* d, Tarvik::Object*) { (static_cast<C*>(d->GetTarget())->*Method)(); });
    }
    void Subscribe(Tarvik::SystemType* signalType, Tarvik::DelegateBase* handler,
                   void (*invoke)(Tarvik::DelegateBase* handler, Tarvik::Object* signal));

    // Removes the first subscription of an equal handler; false when there is none.
    bool Unsubscribe(Tarvik::SystemType* signalType, Tarvik::DelegateBase* handler);
    template <class S> bool Unsubscribe(Tarvik::DelegateBase* handler)
    {
        return Unsubscribe(Tarvik::TypeOf<S>(), handler);
    }

    // Delivers the record to the subscribers of its class; ArgumentNullException for null.
    void Fire(Tarvik::Object* signal);

    // The subscriptions of one record class, made empty now when the class has none. A class's list stays its
    // list for the bus's life, so a sender that fires one class at every turn of a loop keeps the list and
    // fires through FireTo, without finding it by the record's class each time.
    using DeliveryList = Tarvik::List<SignalSubscription>;
    DeliveryList* DeliveryListOf(Tarvik::SystemType* signalType);
    // Fire for a record whose class's list this is (from DeliveryListOf of this bus).
    void FireTo(DeliveryList* list, Tarvik::Object* signal);
    // Builds a new record of the (payload-free) class with its parameterless constructor and fires it.
    void Fire(Tarvik::SystemType* signalType);
    // A record that nobody hears is not built.
    template <class S> void Fire()
    {
        if (IsHeard(Tarvik::TypeOf<S>()))
            Fire(Tarvik::New<S>());
    }
    // Builds the record, has fill set its fields, and fires it; not built when nobody hears its class.
    template <class S, class Fill> void Fire(Fill&& fill)
    {
        if (!IsHeard(Tarvik::TypeOf<S>()))
            return;
        S* signal = Tarvik::New<S>();
        fill(signal);
        Fire(signal);
    }

    int32_t SubscriberCount(Tarvik::SystemType* signalType);

    // SubscriberCount(signalType) > 0.
    bool IsHeard(Tarvik::SystemType* signalType);

private:
    template <class M> struct MemberOf;
    template <class C> struct MemberOf<void (C::*)()>
    {
        using Class = C;
    };
    using Subscriptions = DeliveryList;
    void Compact();
    Subscriptions* NewList(Tarvik::SystemType* signalType);
    void Deliver(Subscriptions* list, Tarvik::Object* signal);
    // The subscriptions of the record class; null when it has none.
    Subscriptions* ListOf(Tarvik::SystemType* signalType)
    {
        const Slot& slot = m_slots[SlotOf(signalType)];
        return slot.type == signalType ? slot.list : Lookup(signalType);
    }
    // ListOf from the dictionary, remembered in the class's slot.
    Subscriptions* Lookup(Tarvik::SystemType* signalType);
    // Subscriptions still in the list: emptied slots are there only while m_hasRemoved.
    int32_t LiveCount(Subscriptions* list);

    Tarvik::Dictionary<Tarvik::SystemType*, Subscriptions*>* m_subscriptions = nullptr;
    // Read and written by every delivery: on the object's first line, ahead of the slot tables.
    int32_t m_firing = 0;      // nesting depth of deliveries under way
    bool m_hasRemoved = false; // emptied slots wait for the outermost delivery to end
    // A class's list, once made, stays its list for the bus's life. Every class asked of the bus keeps its
    // answer (its list, or none yet) in the slot its address maps to, overwritten only by a class of the same
    // slot or by its own first subscription: a delivery reads its handlers with one comparison, not the
    // dictionary's hashing, while nothing subscribes to a new class.
    static constexpr int kSlotBits = 8;
    static constexpr int kSlots = 1 << kSlotBits;
    static int SlotOf(const void* signalType)
    {
        // The top bits of a Fibonacci hash: type records lie at regular strides, which low bits would map
        // to few slots.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(signalType));
        return static_cast<int>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    struct Slot
    {
        Tarvik::SystemType* type = nullptr;
        Subscriptions* list = nullptr;
    };
    Slot m_slots[kSlots] = {};
    // The same answers keyed by the record's class, which a delivery reads from the record's header without
    // going through the class's type object. Forgotten whenever a class gets its first list.
    struct ClassSlot
    {
        const Tarvik::Class* klass = nullptr;
        Subscriptions* list = nullptr;
    };
    ClassSlot m_classSlots[kSlots] = {};
    Subscriptions* ListOfClass(const Tarvik::Class* klass)
    {
        const ClassSlot& slot = m_classSlots[SlotOf(klass)];
        return slot.klass == klass ? slot.list : LookupClass(klass);
    }
    Subscriptions* LookupClass(const Tarvik::Class* klass);
};
} // namespace Zorva::Kits
