// System.Threading as script code uses it: monitor locks, manual-reset events, the per-thread current
// synchronization context and managed thread IDs.
//
// Monitors live in a side table keyed by the object's address (objects never move), not in the object
// header: an entry exists while some thread holds or waits for the lock, and a few idle ones stay keyed to
// the objects last locked.
#pragma once

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Tarvik
{

class Thread;

// The calling thread's System.Threading.Thread (attaching the thread when it is not attached yet) and its
// managed ID, which stays the same for the thread's life and is never reused.
Thread* CurrentThread();
int32_t CurrentManagedThreadId();

// System.Threading.Monitor. Enter blocks until the calling thread owns the object's lock (a thread may
// enter again what it owns); Exit leaves one level. Null raises ArgumentNullException "obj"; Exit of a
// lock the thread does not own raises SynchronizationLockException.
class Monitor
{
public:
    static void Enter(Object* obj);
    static bool TryEnter(Object* obj);
    static void Exit(Object* obj);
    static bool IsEntered(Object* obj);

    // The script `lock (obj) { ... }` statement: entered here, left when the scope ends, also by an exception.
    class Lock
    {
    public:
        explicit Lock(Object* obj) : m_object(obj) { Monitor::Enter(obj); }
        ~Lock() { Monitor::Exit(m_object); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Object* m_object; // on the stack, where the collector sees it
    };
};

// System.Threading.WaitHandle / EventWaitHandle / ManualResetEvent. A manual-reset event stays signalled
// from Set until Reset and releases every waiter. Each member of a disposed event raises
// ObjectDisposedException.
class WaitHandle : public Object
{
    TARVIK_CLASS(WaitHandle, Object)

public:
    WaitHandle() = default;
    virtual bool WaitOne() = 0;
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

protected:
    void CheckNotDisposed() const;
    bool m_disposed = false;
};

class EventWaitHandle : public WaitHandle
{
    TARVIK_CLASS(EventWaitHandle, WaitHandle)

public:
    EventWaitHandle() = default;
    explicit EventWaitHandle(bool initialState) : m_signalled(initialState) {}
    bool Set();
    bool Reset();
    bool WaitOne() override;
    // Waits at most that many milliseconds (-1: without limit); true when signalled.
    bool WaitOne(int32_t millisecondsTimeout);

private:
    // Plain pthread objects in collector memory: they own no other memory, so no destructor is missed.
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_signalled = false;
};

class ManualResetEvent final : public EventWaitHandle
{
    TARVIK_CLASS(ManualResetEvent, EventWaitHandle)

public:
    ManualResetEvent() = default;
    explicit ManualResetEvent(bool initialState) : EventWaitHandle(initialState) {}
};

// System.Threading.SendOrPostCallback.
using SendOrPostCallbackBase = Delegate<void(Object*)>;
class SendOrPostCallback final : public SendOrPostCallbackBase
{
    TARVIK_CLASS(SendOrPostCallback, SendOrPostCallbackBase)
};

// System.Threading.SynchronizationContext: where work handed to a context runs. The base class runs Send
// inline; it has no thread pool to post to, so its Post refuses with NotSupportedException. The current
// context is the calling thread's own (null until one is set).
class SynchronizationContext : public Object
{
    TARVIK_CLASS(SynchronizationContext, Object)

public:
    SynchronizationContext() = default;
    virtual void Send(SendOrPostCallback* callback, Object* state);
    virtual void Post(SendOrPostCallback* callback, Object* state);
    virtual SynchronizationContext* CreateCopy();

    static SynchronizationContext* get_Current();
    static void SetSynchronizationContext(SynchronizationContext* context);
};

} // namespace Tarvik
