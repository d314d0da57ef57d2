// The internal-call table: native functions that script code calls by name. Names are registered as
// "Namespace.Class::Method"; script code asks with the parameter types appended in parentheses, and
// resolution tries the exact name, then the name cut before the first "(". The last registration of
// a name wins. Registration happens once at scripting start; resolution may run on any thread.
#pragma once

#include <atomic>

namespace Tarvik
{

using NativeFunction = void (*)();

void AddInternalCall(const char* name, NativeFunction function);
template <class F> void AddInternalCall(const char* name, F* function)
{
    AddInternalCall(name, reinterpret_cast<NativeFunction>(function));
}
// Exact name, else the name cut before the first "(", else null.
NativeFunction ResolveInternalCall(const char* name);
// As ResolveInternalCall, but raises System.MissingMethodException (message: the requested name)
// into the calling script code when the name is unknown.
NativeFunction ResolveInternalCallOrThrow(const char* name);

// The script side of one internal call: resolved on its first successful call and kept. A failed
// resolution raises and leaves the slot empty, so the next call tries again.
//
//     static Tarvik::InternalCall<int32_t(Tarvik::Object*)> s_getLayer("ZorvaEngine.GameObject::get_layer()");
//     int32_t GameObject::get_layer() { return s_getLayer(this); }
template <class Sig> class InternalCall;
template <class R, class... A> class InternalCall<R(A...)>
{
public:
    constexpr explicit InternalCall(const char* name) : m_name(name) {}

    R operator()(A... args)
    {
        NativeFunction fn = m_slot.load(std::memory_order_relaxed);
        if (fn == nullptr)
        {
            fn = ResolveInternalCallOrThrow(m_name);
            m_slot.store(fn, std::memory_order_relaxed);
        }
        return reinterpret_cast<R (*)(A...)>(fn)(args...);
    }

private:
    const char* m_name;
    std::atomic<NativeFunction> m_slot{nullptr};
};

} // namespace Tarvik
