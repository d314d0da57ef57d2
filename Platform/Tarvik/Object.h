// The root of every script object, and the ways to make and reach one.
//
// A script object is an ordinary C++ object in memory the collector owns. Its 16-byte header is the
// C++ vtable pointer (word 0) followed by its class record (word 1); fields start at offset 16. Script
// classes derive from Object by single inheritance; interfaces are data-less abstract classes mixed in
// by C++ multiple inheritance (never into classes whose field offsets the engine reads directly).
//
// Objects are made only through New<T> (or the runtime's reflective creation): `new T` is refused at
// compile time, since plain `new` would neither use the collector nor set the class record.
#pragma once

#include "Tarvik/GC.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace Tarvik
{

class Class;
class Object;
class String;

// Selects the constructor that builds only the C++ part of an object (its vtable pointer), for objects
// created without running a script constructor. Every script class has one (TARVIK_CLASS declares it).
struct UninitTag
{
    explicit UninitTag() = default;
};

namespace detail
{
// The leading words of a class record, visible here so checked references can read them inline.
struct ClassHead
{
    void* userData;                            // the engine's slot, at offset 0 of every class record
    bool (*isDestroyed)(const Object* object); // optional: an object the engine considers gone
};

// Class of the object under construction on this thread: the root constructor picks it up, so the
// class record is right even while derived constructors run.
extern constinit thread_local Class* t_constructingClass;

// Zeroed, collector-scanned memory for one object of the class; registers its finalizer when the class
// has one. Aborts when the calling thread is not registered with the collector.
void* AllocateObject(Class* klass, std::size_t size);

[[noreturn]] void ThrowNullReference();
struct ObjectAccess;
[[noreturn]] void ThrowInvalidCast();
// The class is `base` or has it in its chain of base classes (Class::DerivesFrom).
bool ClassDerivesFrom(const Class* klass, const Class* base);
// A record cast and the C++ cast disagreed: an object's class record out of step with its C++ class.
[[noreturn]] void CastsDisagree(const Object* object, const Class* target);
} // namespace detail

class Object
{
public:
    Object() noexcept : m_class(TakeConstructingClass()) {}
    explicit Object(UninitTag) noexcept : m_class(TakeConstructingClass()) {}

    // The class record of System.Object.
    static Class* StaticClass();

    Class* GetClass() const { return m_class; }

    virtual bool Equals(Object* other) { return other == this; }
    virtual int32_t GetHashCode();
    virtual String* ToString();
    // Runs on the main thread when the engine drains the finalizer queue (GC::RunPendingFinalizers),
    // never on the collector's thread. Only classes that override it are registered for finalization.
    virtual void Finalize() {}

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;
    static void operator delete(void*) = delete;
    static void operator delete[](void*) = delete;
    static void* operator new(std::size_t, void* place) noexcept { return place; }

private:
    template <class T, class... A> friend T* New(A&&... args);
    friend struct detail::ObjectAccess;

    static Class* TakeConstructingClass() noexcept
    {
        Class* k = detail::t_constructingClass;
        detail::t_constructingClass = nullptr;
        return k;
    }

    Class* m_class;
};

static_assert(sizeof(Object) == 16, "the object header is two words");

// Creates a script object of class T and runs its constructor.
namespace detail
{
// A class may declare `static void AfterConstruction(Base* object)`: it runs once the whole object,
// derived classes included, is constructed, by whichever path constructed it. Work that script code
// would do in a base constructor but that must see every field initialised goes there.
template <class T> void AfterConstruction(T* object)
{
    if constexpr (requires { T::AfterConstruction(object); })
        T::AfterConstruction(object);
}
} // namespace detail

namespace detail
{
// T or a base of it overrides Finalize: its class record then asks for finalization (a class's record inherits
// its base's). Known when New<T> is compiled, so objects of the other classes take their memory inline.
template <class T> constexpr bool IsFinalized()
{
    return !std::is_same_v<decltype(&T::Finalize), void (Object::*)()>;
}

template <class T> void* AllocateObjectOf(Class* klass)
{
    if constexpr (!IsFinalized<T>() && sizeof(T) <= kLargestListedBytes)
        return TakeSmallBlock(GranulesFor(sizeof(T)));
    else
        return AllocateObject(klass, sizeof(T));
}
} // namespace detail

template <class T, class... A> T* New(A&&... args)
{
    static_assert(std::is_base_of_v<Object, T>, "New<T> makes script objects");
    Class* klass = T::StaticClass();
    void* memory = detail::AllocateObjectOf<T>(klass);
    detail::t_constructingClass = klass;
    T* object = ::new (memory) T(std::forward<A>(args)...);
    object->Object::m_class = klass;
    detail::AfterConstruction(object);
    return object;
}

namespace detail
{
// Runtime-internal access to the class word of an object.
struct ObjectAccess
{
    static void SetClass(Object* object, Class* klass) { object->m_class = klass; }
};

// Builds the C++ part of an uninitialised T (its tag constructor) in zeroed memory.
template <class T> Object* ConstructUninitialized(void* memory)
{
    return ::new (memory) T(UninitTag{});
}
} // namespace detail

// True when the object is null or the engine declared it destroyed (see SetDestroyedTest).
inline bool IsNullOrDestroyed(const Object* object)
{
    if (object == nullptr)
        return true;
    auto* head = reinterpret_cast<const detail::ClassHead*>(object->GetClass());
    return head->isDestroyed != nullptr && head->isDestroyed(object);
}

// A checked reference: calling through null (or through an object the engine destroyed) raises
// System.NullReferenceException instead of crashing. One pointer wide, so it can be a field.
template <class T> class Ref
{
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : m_ptr(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U> other) noexcept : m_ptr(other.Get())
    {
    }

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    T* Get() const noexcept { return m_ptr; }
    operator T*() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

private:
    T* Checked() const
    {
        if constexpr (std::is_base_of_v<Object, T>)
        {
            if (IsNullOrDestroyed(m_ptr))
                detail::ThrowNullReference();
        }
        else if (m_ptr == nullptr)
            detail::ThrowNullReference();
        return m_ptr;
    }

    T* m_ptr = nullptr;
};

// The object an interface pointer belongs to (its start, where the header is).
inline Object* AsObject(Object* object)
{
    return object;
}
template <class I> Object* AsObject(I* iface)
{
    return iface == nullptr ? nullptr : static_cast<Object*>(dynamic_cast<void*>(iface));
}

namespace detail
{
// T has a class record of its own (its TARVIK_CLASS), not one inherited from a base.
template <class T, class = void> struct OwnsRecord : std::false_type
{
};
template <class T> struct OwnsRecord<T, std::void_t<typename T::TarvikSelf>> : std::is_same<typename T::TarvikSelf, T>
{
};
} // namespace detail

// Script casts: As<T> gives null when the object is not a T; Cast<T> raises InvalidCastException. A script
// class with a record of its own is told by the object's class record (one comparison for a sealed class, a
// walk up the record's bases otherwise) instead of the C++ cast's walk of the type hierarchy; interfaces and
// template classes take the C++ cast. Builds with assertions check the two against each other.
template <class T, class U> T* As(U* object)
{
    if (object == nullptr)
        return nullptr;
    if constexpr (std::is_base_of_v<T, U>)
        return object;
    else if constexpr (std::is_base_of_v<Object, U> && std::is_base_of_v<U, T> && detail::OwnsRecord<T>::value)
    {
        const Class* klass = static_cast<const Object*>(object)->GetClass();
        const Class* target = T::StaticClass();
        bool derives;
        if constexpr (std::is_final_v<T>)
            derives = klass == target;
        else
            derives = klass == target || detail::ClassDerivesFrom(klass, target);
        T* found = derives ? static_cast<T*>(object) : nullptr;
#ifndef NDEBUG
        if (found != dynamic_cast<T*>(object))
            detail::CastsDisagree(object, target);
#endif
        return found;
    }
    else
        return dynamic_cast<T*>(object);
}
template <class T, class U> T* Cast(U* object)
{
    if (object == nullptr)
        return nullptr;
    T* result = As<T>(object);
    if (result == nullptr)
        detail::ThrowInvalidCast();
    return result;
}

} // namespace Tarvik
