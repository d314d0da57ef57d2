// Delegates: System.Delegate and System.MulticastDelegate, with the typed Delegate<R(A...)> that
// script code creates and calls (its class is System.Action / Action`N / Func`N). A delegate calls a
// plain function, a member function on a target, or a captureless-to-the-collector closure (a lambda
// whose captures are copied into collector memory, so captured references stay visible).
// A multicast delegate runs its entries in order and stops at the first exception, which propagates.
// Named delegate types derive from a Delegate<Sig> with TARVIK_CLASS and are created with
// Delegate<Sig>::Create<Named>(...).
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"

#include <atomic>
#include <cstring>
#include <span>
#include <type_traits>

namespace Tarvik
{

class DelegateBase : public Object
{
    TARVIK_CLASS(DelegateBase, Object)

public:
    DelegateBase() = default;

    // Combine: the entries of a then of b (null when both are null). Remove: without the last
    // occurrence of value's entries; null when nothing is left. Both need delegates of one class
    // (ArgumentException otherwise).
    static DelegateBase* Combine(DelegateBase* a, DelegateBase* b);
    static DelegateBase* Remove(DelegateBase* source, DelegateBase* value);

    // The entries (a single delegate is its own only entry).
    int32_t EntryCount() const { return m_invocationList == nullptr ? 1 : m_invocationList->Length(); }
    DelegateBase* EntryAt(int32_t index) const;
    Object* GetTarget() const { return m_target; }

    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    // The C function behind a delegate made from a plain function (or from a function pointer);
    // ArgumentException for any other delegate.
    void* ToFunctionPointer() const;
    // Whether both delegates call the same method on the same target (single entries compared).
    bool SameTargetAndMethod(const DelegateBase* other) const { return other != nullptr && SameEntry(other); }

protected:
    bool SameEntry(const DelegateBase* other) const;
    // A new delegate of the class of `model` with these entries (a single entry stands alone; none
    // gives null).
    static DelegateBase* FromEntries(const DelegateBase* model, std::span<DelegateBase* const> entries);
    void SetInvocationList(Array<DelegateBase*>* list);

    void* m_thunk = nullptr;    // R (*)(const DelegateBase*, A...)
    Object* m_target = nullptr; // the receiver of a member function
    void* m_closure = nullptr;  // collector block holding a copied lambda
    bool m_isStatic = false;    // calls a plain function kept in m_function
    Array<DelegateBase*>* m_invocationList = nullptr;
    alignas(16) unsigned char m_function[16] = {};
};

class MulticastDelegate : public DelegateBase
{
    TARVIK_CLASS(MulticastDelegate, DelegateBase)

public:
    MulticastDelegate() = default;
};

namespace detail
{
Class* DelegateClass(bool isAction, std::initializer_list<Class*> arguments, int32_t instanceSize,
                     Object* (*construct)(void*));
[[noreturn]] void ThrowNullDelegateTarget();
// How a reflected call takes one argument: a reference as the object itself, a value by its address.
template <class T> void* ArgumentPointer(T& value)
{
    if constexpr (std::is_pointer_v<T> && kIsReferenceClass<std::remove_cv_t<std::remove_pointer_t<T>>>)
        return AsObject(value);
    else
        return static_cast<void*>(&value);
}
void* AllocateClosure(std::size_t bytes);
} // namespace detail

template <class Sig> class Delegate;

template <class R, class... A> class Delegate<R(A...)> : public MulticastDelegate
{
    TARVIK_CLASS_BODY(Delegate, MulticastDelegate)

public:
    using Thunk = R (*)(const DelegateBase*, A...);

    static Class* StaticClass()
    {
        static Class* const k = []
        {
            if constexpr (std::is_void_v<R>)
                return detail::DelegateClass(true, {ClassOf<A>()...}, sizeof(Delegate),
                                             &detail::ConstructUninitialized<Delegate>);
            else
                return detail::DelegateClass(false, {ClassOf<A>()..., ClassOf<R>()}, sizeof(Delegate),
                                             &detail::ConstructUninitialized<Delegate>);
        }();
        return k;
    }

    Delegate() = default;

    template <class D = Delegate> static D* Create(R (*fn)(A...))
    {
        D* d = New<D>();
        d->m_thunk = reinterpret_cast<void*>(&StaticThunk);
        d->m_isStatic = true;
        std::memcpy(d->m_function, static_cast<const void*>(&fn), sizeof(fn));
        return d;
    }

    template <class D = Delegate, class C, class M> static D* Create(C* target, M C::*member)
    {
        if (target == nullptr)
            detail::ThrowNullDelegateTarget();
        using Pmf = M C::*;
        static_assert(sizeof(Pmf) <= sizeof(m_function));
        D* d = New<D>();
        d->m_thunk = reinterpret_cast<void*>(&MemberThunk<C, Pmf>);
        d->m_target = AsObject(target);
        std::memcpy(d->m_function, static_cast<const void*>(&member), sizeof(Pmf));
        return d;
    }

    template <class D = Delegate, class L> static D* FromLambda(L lambda)
    {
        static_assert(std::is_trivially_destructible_v<L>,
                      "closure state lives in collector memory, which runs no destructors");
        D* d = New<D>();
        void* closure = detail::AllocateClosure(sizeof(L));
        ::new (closure) L(lambda);
        d->m_thunk = reinterpret_cast<void*>(&LambdaThunk<L>);
        d->m_closure = closure;
        return d;
    }

    // A delegate that calls a method found through reflection on the target (null for a static method), the
    // way script code binds a method it found by name. Only for methods without a result.
    template <class D = Delegate> static D* CreateForMethod(Object* target, const Method* method)
    {
        static_assert(std::is_void_v<R>, "reflected calls here return nothing");
        D* d = New<D>();
        d->m_thunk = reinterpret_cast<void*>(&MethodRecordThunk);
        d->m_target = target;
        std::memcpy(d->m_function, static_cast<const void*>(&method), sizeof(method));
        return d;
    }

    R Invoke(A... args) const
    {
        if (m_invocationList == nullptr)
            return CallEntry(this, args...);
        int32_t count = m_invocationList->Length();
        for (int32_t i = 0; i + 1 < count; ++i)
            CallEntry((*m_invocationList)[i], args...);
        return CallEntry((*m_invocationList)[count - 1], args...);
    }
    R operator()(A... args) const { return Invoke(args...); }

private:
    static R CallEntry(const DelegateBase* entry, A... args)
    {
        return reinterpret_cast<Thunk>(static_cast<const Delegate*>(entry)->m_thunk)(entry, args...);
    }

    static R StaticThunk(const DelegateBase* self, A... args)
    {
        R (*fn)(A...);
        std::memcpy(static_cast<void*>(&fn), static_cast<const Delegate*>(self)->m_function, sizeof(fn));
        return fn(args...);
    }
    template <class C, class Pmf> static R MemberThunk(const DelegateBase* self, A... args)
    {
        auto* d = static_cast<const Delegate*>(self);
        Pmf member;
        std::memcpy(static_cast<void*>(&member), d->m_function, sizeof(Pmf));
        C* target;
        if constexpr (std::is_base_of_v<Object, C>)
            target = static_cast<C*>(d->m_target);
        else
            target = dynamic_cast<C*>(d->m_target);
        return (target->*member)(args...);
    }
    static R MethodRecordThunk(const DelegateBase* self, A... args)
    {
        const Method* method;
        std::memcpy(static_cast<void*>(&method), static_cast<const Delegate*>(self)->m_function, sizeof(method));
        void* argumentPointers[sizeof...(A) + 1] = {detail::ArgumentPointer(args)..., nullptr};
        method->GetInvoker()(method, static_cast<const Delegate*>(self)->m_target, argumentPointers);
    }
    template <class L> static R LambdaThunk(const DelegateBase* self, A... args)
    {
        return (*static_cast<L*>(static_cast<const Delegate*>(self)->m_closure))(args...);
    }
};

template <class... A> using Action = Delegate<void(A...)>;
template <class R, class... A> using Func = Delegate<R(A...)>;

// Event add and remove on a delegate field: combine (or remove) and publish with a compare-and-exchange,
// retrying when another thread changed the field meanwhile.
template <class D> void AddHandler(D*& field, D* handler)
{
    std::atomic_ref<D*> slot(field);
    D* current = slot.load();
    for (;;)
    {
        D* combined = static_cast<D*>(DelegateBase::Combine(current, handler));
        if (slot.compare_exchange_weak(current, combined))
            return;
    }
}
template <class D> void RemoveHandler(D*& field, D* handler)
{
    std::atomic_ref<D*> slot(field);
    D* current = slot.load();
    for (;;)
    {
        D* remaining = static_cast<D*>(DelegateBase::Remove(current, handler));
        if (slot.compare_exchange_weak(current, remaining))
            return;
    }
}

} // namespace Tarvik
