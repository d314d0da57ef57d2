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
#include "Tarvik/String.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <span>
#include <tuple>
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

    // A new delegate of the class whose one entry calls the native function through `wrapper`, the class's
    // delegate wrapper (see detail::NativeCallWrapperOf). Its function pointer is the native function.
    static DelegateBase* FromNativeFunction(Class* delegateClass, void* wrapper, void* function);

protected:
    bool SameEntry(const DelegateBase* other) const;
    // A new delegate of the class of `model` with these entries (a single entry stands alone; none
    // gives null).
    static DelegateBase* FromEntries(const DelegateBase* model, std::span<DelegateBase* const> entries);
    void SetInvocationList(Array<DelegateBase*>* list);

    void* m_thunk = nullptr;    // R (*)(const DelegateBase*, A...)
    Object* m_target = nullptr; // the receiver of a member function
    void* m_closure = nullptr;  // the copied lambda: in m_function when it fits, else a block of its own
    bool m_isStatic = false;    // calls a plain function kept in m_function
    Array<DelegateBase*>* m_invocationList = nullptr;
    static constexpr std::size_t kFunctionSlotAlignment = 16;
    alignas(kFunctionSlotAlignment) unsigned char m_function[16] = {};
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

// The delegate wrapper of a delegate class: what a delegate of the class made from a native function
// pointer runs. Registered by each delegate signature that can call native code; found from the class or
// its nearest base that has one (null when none has).
void SetNativeCallWrapper(Class* delegateClass, void* wrapper);
void* NativeCallWrapperOf(const Class* delegateClass);

// How the delegate wrapper hands one script argument to a native function: a string as a fresh UTF-8 copy
// (freed after the call), a boolean widened to 32 bits from its low byte, an array of plain elements as the
// address of its first element (null for null), a structure by value as a copy and by reference by its
// address, every other plain value unchanged. Other reference types cannot cross.
template <class T>
inline constexpr bool
    kPlainNative = (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> ||
                   (std::is_pointer_v<T> && !kIsReferenceClass<std::remove_cv_t<std::remove_pointer_t<T>>>) ||
                   (std::is_class_v<T> && HasStaticClass<T>::value && !std::is_polymorphic_v<T> && !IsRef<T>::value);

// The UTF-8 copies of one native call, freed in argument order when the call is over.
template <std::size_t N> class NativeStringCopies
{
public:
    NativeStringCopies() = default;
    NativeStringCopies(const NativeStringCopies&) = delete;
    NativeStringCopies& operator=(const NativeStringCopies&) = delete;
    ~NativeStringCopies()
    {
        for (std::size_t i = 0; i < m_count; ++i)
            MarshalFree(m_copies[i]);
    }
    char* Add(const String* s)
    {
        char* copy = StringToUtf8Alloc(s);
        m_copies[m_count++] = copy;
        return copy;
    }

private:
    char* m_copies[N == 0 ? 1 : N] = {};
    std::size_t m_count = 0;
};

template <class T> struct NativeArgument
{
    static constexpr bool kSupported = kPlainNative<T>;
    using Type = T;
    template <class S> static T To(T value, S&) { return value; }
};
template <> struct NativeArgument<String*>
{
    static constexpr bool kSupported = true;
    using Type = char*;
    template <class S> static char* To(String* value, S& strings) { return strings.Add(value); }
};
template <> struct NativeArgument<bool>
{
    static constexpr bool kSupported = true;
    using Type = int32_t;
    template <class S> static int32_t To(bool value, S&)
    {
        uint8_t low;
        std::memcpy(&low, &value, 1);
        return low;
    }
};
template <class E> struct NativeArgument<Array<E>*>
{
    static constexpr bool kSupported = kPlainNative<E>;
    using Type = E*;
    template <class S> static E* To(Array<E>* value, S&) { return value == nullptr ? nullptr : value->Items(); }
};
template <class U> struct NativeArgument<U&>
{
    static constexpr bool kSupported = kPlainNative<U>;
    using Type = U*;
    template <class S> static U* To(U& value, S&) { return &value; }
};

// How the native result comes back: a 32-bit boolean as 0 or 1; a pointer to an array of plain elements,
// when not null, as a new one-element array holding a copy of the first element, the native buffer freed;
// plain results unchanged.
template <class R> struct NativeResult
{
    static constexpr bool kSupported = kPlainNative<R>;
    using Type = R;
    static R From(R value) { return value; }
};
template <> struct NativeResult<void>
{
    static constexpr bool kSupported = true;
    using Type = void;
};
template <> struct NativeResult<bool>
{
    static constexpr bool kSupported = true;
    using Type = int32_t;
    static bool From(int32_t value) { return value != 0; }
};
template <class E> struct NativeResult<Array<E>*>
{
    static constexpr bool kSupported = kPlainNative<E>;
    using Type = E*;
    static Array<E>* From(E* buffer)
    {
        if (buffer == nullptr)
            return nullptr;
        Array<E>* array = Array<E>::New(1);
        std::memcpy(static_cast<void*>(array->Items()), buffer, sizeof(E));
        MarshalFree(buffer);
        return array;
    }
};

template <class R, class... A>
inline constexpr bool kNativeCallable = NativeResult<R>::kSupported && (NativeArgument<A>::kSupported && ...);

// Calls the native function with the arguments converted in order (a braced list runs left to right).
template <class R, class... A> R CallNativeFunction(void* function, A... args)
{
    NativeStringCopies<(std::size_t{0} + ... + std::size_t{std::is_same_v<A, String*>})> strings;
    using Native = typename NativeResult<R>::Type (*)(typename NativeArgument<A>::Type...);
    Native native = reinterpret_cast<Native>(function);
    std::tuple<typename NativeArgument<A>::Type...> converted{NativeArgument<A>::To(args, strings)...};
    if constexpr (std::is_void_v<R>)
        std::apply(native, converted);
    else
        return NativeResult<R>::From(std::apply(native, converted));
}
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
            Class* klass;
            if constexpr (std::is_void_v<R>)
                klass = detail::DelegateClass(true, {ClassOf<A>()...}, sizeof(Delegate),
                                              &detail::ConstructUninitialized<Delegate>);
            else
                klass = detail::DelegateClass(false, {ClassOf<A>()..., ClassOf<R>()}, sizeof(Delegate),
                                              &detail::ConstructUninitialized<Delegate>);
            if constexpr (detail::kNativeCallable<R, A...>)
                detail::SetNativeCallWrapper(klass, reinterpret_cast<void*>(&NativeThunk));
            return klass;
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
        // A delegate made from a lambda keeps no function in its function slot: a closure that fits there lives
        // in it, and the delegate is one block. A larger one takes a block of its own.
        void* closure;
        if constexpr (sizeof(L) <= sizeof(d->m_function) && alignof(L) <= kFunctionSlotAlignment)
            closure = d->m_function;
        else
            closure = detail::AllocateClosure(sizeof(L));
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
    // The delegate wrapper: the entry of a delegate made from a native function pointer.
    static R NativeThunk(const DelegateBase* self, A... args)
    {
        void* function;
        std::memcpy(static_cast<void*>(&function), static_cast<const Delegate*>(self)->m_function, sizeof(function));
        return detail::CallNativeFunction<R, A...>(function, args...);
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
