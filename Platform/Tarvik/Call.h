// The inline part of a call through a method record. A method that needs nothing but its call wrapper (a
// wrapper, no class initialisation, a target of exactly its class or none to check) is called in the
// caller's frame: one flag and one class are tested. Everything else goes through Invoke (Invoke.h).
#pragma once

#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{

class Exception;
class Method;

// The generated call wrapper of a method. `target` is the object (instance methods of reference types),
// the address of the value (instance methods of value types) or null (static methods). Each argument
// pointer is the object itself for reference types, else the address of the value (or of the variable
// for by-reference parameters). Script exceptions leave as C++ exceptions; Invoke catches them.
using Invoker = Object* (*)(const Method* method, void* target, void* const* args);

Object* Invoke(const Method* method, void* target, void* const* args, Exception** exception);

namespace detail
{
// The leading words of every method record, visible here so that a call can be made inline. The kind bits
// are derived once, when registration sets the name, flags and wrapper.
struct MethodHead
{
    enum : uint8_t
    {
        kKindConstructor = 1,
        kKindInitializesClass = 2,
        kKindChecksTarget = 4, // an instance method of a reference type: the target must be of its class
        kKindSlowCall = 8,     // no call wrapper, or the class is initialised first
    };

    Invoker m_invoker = nullptr;
    Class* m_class = nullptr;
    uint8_t m_kind = 0;
    // The parameter count, up to 255: what a call's argument array must hold.
    uint8_t m_paramCount = 0;
    // The kind bits a ready call tests (slow call, target check) with the parameter count in the high byte,
    // derived with the kind: a call compares it with one constant, unmasked.
    uint16_t m_readyKey = 0;

    static constexpr uint16_t ReadyKey(uint8_t kind, uint8_t paramCount)
    {
        return static_cast<uint16_t>((kind & (kKindSlowCall | kKindChecksTarget)) | paramCount << 8);
    }
};

// Called from a catch (...) handler: the exception in flight (a forced unwind goes on). Returned rather than
// written through a pointer, so that a caller's slot stays out of the call's reach.
[[gnu::cold]] Exception* CaughtException();
} // namespace detail

// Whether the method's wrapper can be called at once on the target: an instance method on an object of
// exactly its class (a null target goes the long way to its NullReferenceException), or a method that checks
// nothing.
[[gnu::always_inline]] inline bool IsReadyCall(const Method* method, const void* target)
{
    using Head = detail::MethodHead;
    const Head* head = reinterpret_cast<const Head*>(method);
    if (method == nullptr) [[unlikely]]
        return false;
    const uint8_t kind = head->m_kind & (Head::kKindSlowCall | Head::kKindChecksTarget);
    return (kind == Head::kKindChecksTarget && target != nullptr &&
            static_cast<const Object*>(target)->GetClass() == head->m_class) ||
           kind == 0;
}

// The same, and the method takes exactly `count` parameters (up to 255): a caller with that many arguments
// needs nothing cleared past them. The kind and the count are tested together.
[[gnu::always_inline]] inline bool IsReadyCallWith(const Method* method, const void* target, int32_t count)
{
    using Head = detail::MethodHead;
    const Head* head = reinterpret_cast<const Head*>(method);
    if (method == nullptr) [[unlikely]]
        return false;
    const uint32_t key = head->m_readyKey;
    const uint32_t exact = static_cast<uint32_t>(count) << 8;
    // The expectation on the whole test keeps the call in line after it.
    const auto* object = static_cast<const Object*>(target);
    if (key == (exact | Head::kKindChecksTarget)) [[likely]]
        return __builtin_expect(object != nullptr && object->GetClass() == head->m_class, 1);
    return key == exact;
}

// The wrapper's call for a ready method (IsReadyCall): a script exception into the slot, which is cleared
// once the call has returned, so that a caller testing it next knows it null. The slot's address reaches no
// call: a caller's slot that nothing else sees stays in a register, and its clear and test fold away.
[[gnu::always_inline]] inline Object* CallReady(const Method* method, void* target, void* const* args,
                                                Exception** exception)
{
    const detail::MethodHead* head = reinterpret_cast<const detail::MethodHead*>(method);
    Object* result;
    try
    {
        result = head->m_invoker(method, target, args);
    }
    catch (...)
    {
        Exception* caught = detail::CaughtException();
        if (exception != nullptr)
            *exception = caught;
        return nullptr;
    }
    // Most callers hand in a slot they have just cleared: it is written only when it is not.
    if (exception != nullptr && *exception != nullptr)
        *exception = nullptr;
    return result;
}

// Invoke, with its common case inline.
[[gnu::always_inline]] inline Object* InvokeInline(const Method* method, void* target, void* const* args,
                                                   Exception** exception)
{
    if (IsReadyCall(method, target)) [[likely]]
        return CallReady(method, target, args, exception);
    return Invoke(method, target, args, exception);
}

} // namespace Tarvik
