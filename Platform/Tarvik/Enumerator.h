// System.Collections.IEnumerator and IEnumerable, System.IDisposable, and script coroutines: a C++20
// coroutine that returns Tarvik::Enumerator is a script enumerator whose MoveNext resumes it until the next co_yield
// (Current is the yielded object) or its end. Frames are allocated by the collector, so references in
// coroutine locals stay alive across yields.
//
//     Tarvik::Enumerator Enemy::Blink()
//     {
//         for (int32_t i = 0; i < 3; ++i)
//             co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(0.5f);
//     }
//
// As with script iterators, a coroutine abandoned before its end runs no destructors of its locals
// unless it is disposed; keep native resources out of coroutine locals across yields.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <coroutine>
#include <cstddef>
#include <exception>

namespace Tarvik
{

class IEnumerator
{
    TARVIK_INTERFACE(IEnumerator)

public:
    virtual bool MoveNext() = 0;
    virtual Object* get_Current() = 0;
    virtual void Reset() = 0;

protected:
    ~IEnumerator() = default;
};

// A sequence that hands out a new enumerator, from its start, on every call.
class IEnumerable
{
    TARVIK_INTERFACE(IEnumerable)

public:
    virtual IEnumerator* GetEnumerator() = 0;

protected:
    ~IEnumerable() = default;
};

class IDisposable
{
    TARVIK_INTERFACE(IDisposable)

public:
    virtual void Dispose() = 0;

protected:
    ~IDisposable() = default;
};

class Enumerator;

// The script object of a running coroutine.
class CoroutineEnumerator final : public Object, public IEnumerator, public IDisposable
{
    TARVIK_CLASS(CoroutineEnumerator, Object)

public:
    explicit CoroutineEnumerator(void* frame) : m_frame(frame) {}

    // Resumes the coroutine; false once it has finished. An exception it throws ends it and propagates.
    bool MoveNext() override;
    Object* get_Current() override { return m_current; }
    // NotSupportedException, as for script iterators.
    void Reset() override;
    // Ends the coroutine early, running the destructors of its live locals.
    void Dispose() override;

private:
    void* m_frame = nullptr; // the coroutine frame (collector memory)
    Object* m_current = nullptr;
    bool m_running = false;
};

// The return type of script coroutines; converts to the enumerator object.
class Enumerator
{
public:
    struct promise_type
    {
        CoroutineEnumerator* enumerator = nullptr;
        Object* current = nullptr;
        std::exception_ptr error;

        static void* operator new(std::size_t bytes);
        static void operator delete(void*) noexcept {}

        Enumerator get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            current = nullptr;
            return {};
        }
        std::suspend_always yield_value(Object* value) noexcept
        {
            current = value;
            return {};
        }
        template <class T> std::suspend_always yield_value(T* value) noexcept
        {
            current = AsObject(value);
            return {};
        }
        std::suspend_always yield_value(const Enumerator& nested) noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    explicit Enumerator(CoroutineEnumerator* enumerator) : m_enumerator(enumerator) {}

    // The class script code sees for a coroutine's result: System.Collections.IEnumerator.
    static Class* StaticClass() { return IEnumerator::StaticClass(); }

    CoroutineEnumerator* Get() const { return m_enumerator; }
    CoroutineEnumerator* operator->() const { return m_enumerator; }
    operator IEnumerator*() const { return m_enumerator; }
    Object* ToObject() const { return m_enumerator; }

private:
    CoroutineEnumerator* m_enumerator;
};

} // namespace Tarvik
