#pragma once
// The prepared calls of engine events (ZorvaEngine.Events): a delegate call per listener, with zero to four
// event arguments, a call that always passes one stored argument, and the list that joins the persistent
// calls with the run-time ones. Calls on a destroyed engine object are skipped silently.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

#include <cstdint>
#include <type_traits>

namespace Tarvik
{
class Method;
}

namespace ZorvaEngine::Events
{
// ZorvaEngine.Events.EventCallback and EventCallback`1 to `4: the listener delegates.
class EventCallback final : public Tarvik::Delegate<void()>
{
    TARVIK_CLASS(EventCallback, Tarvik::Delegate<void()>)
};

namespace detail
{
constexpr const char* kGenericNames[][5] = {
    {"", "EventCallback`1", "EventCallback`2", "EventCallback`3", "EventCallback`4"},
    {"", "DelegateCall`1", "DelegateCall`2", "DelegateCall`3", "DelegateCall`4"},
    {"", "ZorvaEvent`1", "ZorvaEvent`2", "ZorvaEvent`3", "ZorvaEvent`4"},
};
enum GenericKind
{
    kEventCallbackKind = 0,
    kDelegateCallKind = 1,
    kZorvaEventKind = 2,
};

// A value as an element of an object array: references as they are, values boxed.
template <class T> Tarvik::Object* ToObject(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return Tarvik::AsObject(value);
    else
        return Tarvik::Box(value);
}

// An element of an object array as the type argument (checked before): null for a value type raises
// NullReferenceException.
template <class T> T FromObject(Tarvik::Object* object)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<T>(object);
    else
    {
        if (object == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        return *static_cast<const T*>(Tarvik::Unbox(object));
    }
}

// Whether an element of an object array may stand for the type argument (null always may).
bool IsInstanceOf(Tarvik::Object* object, Tarvik::Class* klass);
[[noreturn]] void ThrowWrongArgumentCount();
[[noreturn]] void ThrowWrongArgumentType(Tarvik::Object* object, Tarvik::Class* expected);
} // namespace detail

template <class... T> class EventCallbackOf final : public Tarvik::Delegate<void(T...)>
{
    TARVIK_CLASS_BODY(EventCallbackOf, Tarvik::Delegate<void(T...)>)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<EventCallbackOf, T...>(
            kCoreModuleImage, "ZorvaEngine.Events", detail::kGenericNames[detail::kEventCallbackKind][sizeof...(T)]);
    }
};

// The listener delegate of an event with these argument types.
template <class... T> struct CallbackFor
{
    using Type = EventCallbackOf<T...>;
};
template <> struct CallbackFor<>
{
    using Type = EventCallback;
};

// ZorvaEngine.Events.ListenerCall: one prepared call.
class ListenerCall : public Tarvik::Object
{
    TARVIK_CLASS(ListenerCall, Tarvik::Object)

public:
    ListenerCall() = default;
    // Raises ArgumentNullException ("target", "function") for a missing target or method.
    ListenerCall(Tarvik::Object* target, const Tarvik::Method* function);

    virtual void Invoke(Tarvik::Array<Tarvik::Object*>* args) = 0;
    // Whether this call's delegate calls the same method on the same target as `listener`.
    virtual bool Find(const Tarvik::DelegateBase* listener) = 0;

    // False only for a delegate whose target is a destroyed (or missing) engine object.
    static bool AllowInvoke(const Tarvik::DelegateBase* callback);
};

// ZorvaEngine.Events.DelegateCall and DelegateCall`1 to `4: a call of a listener delegate.
template <class... T> class DelegateCallOf : public ListenerCall
{
    TARVIK_CLASS_BODY(DelegateCallOf, ListenerCall)

public:
    using Callback = typename CallbackFor<T...>::Type;

    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<DelegateCallOf, T...>(
            kCoreModuleImage, "ZorvaEngine.Events", detail::kGenericNames[detail::kDelegateCallKind][sizeof...(T)]);
    }

    DelegateCallOf() = default;
    DelegateCallOf(Tarvik::Object* target, const Tarvik::Method* function) : ListenerCall(target, function)
    {
        add_Callback(Tarvik::Delegate<void(T...)>::template CreateForMethod<Callback>(target, function));
    }
    explicit DelegateCallOf(Callback* callback) { add_Callback(callback); }

    virtual void Invoke(T... args)
    {
        if (AllowInvoke(callback))
            callback->Invoke(args...);
    }

    void Invoke(Tarvik::Array<Tarvik::Object*>* args) override
    {
        Tarvik::Ref<Tarvik::Array<Tarvik::Object*>> checked(args);
        if (checked->Length() != static_cast<int32_t>(sizeof...(T)))
            detail::ThrowWrongArgumentCount();
        int32_t index = 0;
        (CheckArgument<T>((*args)[index++]), ...);
        InvokeUnpacked(args, std::index_sequence_for<T...>{});
    }

    bool Find(const Tarvik::DelegateBase* listener) override
    {
        return callback != nullptr && callback->SameTargetAndMethod(listener);
    }

    void add_Callback(Callback* value) { Tarvik::AddHandler(callback, value); }
    void remove_Callback(Callback* value) { Tarvik::RemoveHandler(callback, value); }

    Callback* callback = nullptr;

private:
    template <class A> static void CheckArgument(Tarvik::Object* element)
    {
        if (!detail::IsInstanceOf(element, Tarvik::ClassOf<A>()))
            detail::ThrowWrongArgumentType(element, Tarvik::ClassOf<A>());
    }
    template <std::size_t... I> void InvokeUnpacked(Tarvik::Array<Tarvik::Object*>* args, std::index_sequence<I...>)
    {
        if (AllowInvoke(callback))
            callback->Invoke(detail::FromObject<T>((*args)[static_cast<int32_t>(I)])...);
    }
};

// The parameterless form: its object-array Invoke ignores the array.
template <> class DelegateCallOf<> : public ListenerCall
{
    TARVIK_CLASS(DelegateCallOf, ListenerCall)

public:
    DelegateCallOf() = default;
    DelegateCallOf(Tarvik::Object* target, const Tarvik::Method* function);
    explicit DelegateCallOf(EventCallback* callback);

    void Invoke();
    void Invoke(Tarvik::Array<Tarvik::Object*>* args) override;
    bool Find(const Tarvik::DelegateBase* listener) override;

    void add_Callback(EventCallback* value);
    void remove_Callback(EventCallback* value);

    EventCallback* callback = nullptr;
};
using DelegateCall = DelegateCallOf<>;

// ZorvaEngine.Events.FixedArgumentCall`1: always calls with its stored argument, whatever it is given.
template <class T> class FixedArgumentCall final : public DelegateCallOf<T>
{
    TARVIK_CLASS_BODY(FixedArgumentCall, DelegateCallOf<T>)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<FixedArgumentCall, T>(kCoreModuleImage, "ZorvaEngine.Events",
                                                             "FixedArgumentCall`1");
    }

    FixedArgumentCall() = default;
    FixedArgumentCall(Tarvik::Object* target, const Tarvik::Method* function, T value)
        : DelegateCallOf<T>(target, function), argument(value)
    {
    }

    void Invoke(T) override { DelegateCallOf<T>::Invoke(argument); }
    void Invoke(Tarvik::Array<Tarvik::Object*>*) override { DelegateCallOf<T>::Invoke(argument); }

    T argument{};
};

// ZorvaEngine.Events.ListenerCallList: persistent calls, run-time calls and the execution list, rebuilt only
// after a change.
class ListenerCallList final : public Tarvik::Object
{
    TARVIK_CLASS(ListenerCallList, Tarvik::Object)

public:
    ListenerCallList() = default;

    void AddPersistentCall(ListenerCall* call);
    void AddListener(ListenerCall* call);
    // Removes every run-time call of the same method on the same target.
    void RemoveListener(const Tarvik::DelegateBase* listener);
    void Clear();
    void ClearPersistent();
    // The persistent calls, then the run-time calls, each in the order added.
    Tarvik::List<ListenerCall*>* PrepareInvoke();

    int32_t Count() const { return m_PersistentCalls->Count() + m_RuntimeCalls->Count(); }

    Tarvik::List<ListenerCall*>* m_PersistentCalls = Tarvik::New<Tarvik::List<ListenerCall*>>();
    Tarvik::List<ListenerCall*>* m_RuntimeCalls = Tarvik::New<Tarvik::List<ListenerCall*>>();
    Tarvik::List<ListenerCall*>* m_ExecutingCalls = Tarvik::New<Tarvik::List<ListenerCall*>>();
    bool m_NeedsUpdate = true;
};
} // namespace ZorvaEngine::Events
