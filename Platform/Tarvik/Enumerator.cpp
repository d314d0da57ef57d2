/*
 * Drives C++20 coroutines as script enumerators. Calling a coroutine creates its frame and a
 * CoroutineEnumerator that points to it, and each MoveNext then resumes the frame and copies out
 * the yielded object. A null m_frame marks the end, whether by completion, exception or Dispose.
 */
#include "Tarvik/Enumerator.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

namespace Tarvik
{

namespace
{
using Handle = std::coroutine_handle<Enumerator::promise_type>;
}

void* Enumerator::promise_type::operator new(std::size_t bytes)
{
    // Collector memory, scanned: coroutine locals keep what they reference alive across yields.
    return GC::Alloc(bytes);
}

Enumerator Enumerator::promise_type::get_return_object()
{
    enumerator = New<CoroutineEnumerator>(Handle::from_promise(*this).address());
    return Enumerator(enumerator);
}

std::suspend_always Enumerator::promise_type::yield_value(const Enumerator& nested) noexcept
{
    current = nested.ToObject();
    return {};
}

bool CoroutineEnumerator::MoveNext()
{
    if (m_frame == nullptr)
        return false;
    // Reached when the body calls MoveNext on its own enumerator; resuming a coroutine that is not
    // suspended is undefined behaviour.
    if (m_running)
        Throw<InvalidOperationException>("A coroutine cannot resume itself.");
    Handle handle = Handle::from_address(m_frame);
    m_running = true;
    handle.resume();
    m_running = false;
    Enumerator::promise_type& promise = handle.promise();
    if (promise.error)
    {
        // The promise dies with the frame, so the error is copied out before destroy().
        std::exception_ptr error = promise.error;
        promise.error = nullptr;
        m_current = nullptr;
        m_frame = nullptr;
        handle.destroy();
        std::rethrow_exception(error);
    }
    if (handle.done())
    {
        m_current = nullptr;
        m_frame = nullptr;
        handle.destroy();
        return false;
    }
    m_current = promise.current;
    return true;
}

void CoroutineEnumerator::Reset()
{
    Throw<NotSupportedException>();
}

void CoroutineEnumerator::Dispose()
{
    // A second call finds null here, and a running frame must not be destroyed under itself.
    if (m_frame == nullptr || m_running)
        return;
    Handle handle = Handle::from_address(m_frame);
    m_frame = nullptr;
    m_current = nullptr;
    handle.destroy();
}

} // namespace Tarvik
