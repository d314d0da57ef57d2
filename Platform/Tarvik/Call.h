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
};

// Called from a catch (...) handler: the exception in flight into the slot (a forced unwind goes on).
[[gnu::cold]] void CatchInto(Exception** slot);
} // namespace detail

// Invoke, with its common case inline.
[[gnu::always_inline]] inline Object* InvokeInline(const Method* method, void* target, void* const* args,
                                                   Exception** exception)
{
    using Head = detail::MethodHead;
    const Head* head = reinterpret_cast<const Head*>(method);
    // The common call, an instance method on an object of exactly its class, tested first; a null target
    // goes the long way to its NullReferenceException.
    if (method != nullptr) [[likely]]
    {
        const uint8_t kind = head->m_kind & (Head::kKindSlowCall | Head::kKindChecksTarget);
        if ((kind == Head::kKindChecksTarget && target != nullptr &&
             static_cast<Object*>(target)->GetClass() == head->m_class) ||
            kind == 0) [[likely]]
        {
            if (exception != nullptr)
                *exception = nullptr;
            try
            {
                return head->m_invoker(method, target, args);
            }
            catch (...)
            {
                Exception* discarded = nullptr;
                detail::CatchInto(exception != nullptr ? exception : &discarded);
            }
            return nullptr;
        }
    }
    return Invoke(method, target, args, exception);
}

} // namespace Tarvik
