#include "Tarvik/Threading.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <chrono>
#include <thread>
#include <vector>

namespace Tarvik
{

namespace
{
constexpr const char* kCorlib = "mscorlib.dll";

// One monitor of the side table: its object, who owns it, how often, and how many threads wait for it.
struct MonitorRecord
{
    const Object* object = nullptr;
    std::thread::id owner;
    int32_t recursion = 0;
    int32_t waiting = 0;
    std::condition_variable released;
};

struct MonitorTable
{
    static constexpr std::size_t kSpares = 8;

    MonitorTable()
    {
        active.reserve(4 * kSpares);
        spares.reserve(kSpares);
    }

    std::mutex mutex;
    // The monitors held or waited for: few at any time, so a short list searched from its newest end is
    // quicker than a hashed map (the main thread's work queue is locked several times a frame).
    std::vector<MonitorRecord*> active;
    // Released records for the next objects locked: a lock taken and released once per posted task would
    // otherwise allocate and free a record every time.
    std::vector<MonitorRecord*> spares;
};

// The object's monitor while it is in use; null when it is not. The table's mutex is held.
MonitorRecord* Find(MonitorTable& table, const Object* obj)
{
    for (auto it = table.active.rbegin(); it != table.active.rend(); ++it)
        if ((*it)->object == obj)
            return *it;
    return nullptr;
}

// The object's monitor, made (or taken from the spares) when it has none; the table's mutex is held.
MonitorRecord* Slot(MonitorTable& table, const Object* obj)
{
    if (MonitorRecord* record = Find(table, obj))
        return record;
    MonitorRecord* record = nullptr;
    if (!table.spares.empty())
    {
        record = table.spares.back();
        table.spares.pop_back();
    }
    else
        record = new MonitorRecord();
    record->object = obj;
    table.active.push_back(record);
    return record;
}

// The monitor is neither held nor waited for any more: out of the list; the table's mutex is held.
void Release(MonitorTable& table, MonitorRecord* record)
{
    for (std::size_t i = table.active.size(); i-- > 0;)
        if (table.active[i] == record)
        {
            table.active[i] = table.active.back();
            table.active.pop_back();
            break;
        }
    record->object = nullptr;
    if (table.spares.size() < MonitorTable::kSpares)
        table.spares.push_back(record);
    else
        delete record;
}

MonitorTable& Monitors()
{
    static MonitorTable* const table = new MonitorTable(); // outlives every thread that still exits
    return *table;
}

void CheckLockObject(Object* obj)
{
    if (obj == nullptr)
        Throw<ArgumentNullException>("obj");
}
} // namespace

Thread* CurrentThread()
{
    // An attached thread has its record: the root domain (behind the domains' lock) is asked only to attach.
    if (IsThreadAttached())
        return ThreadAttach(nullptr);
    return ThreadAttach(GetRootDomain());
}

int32_t CurrentManagedThreadId()
{
    return CurrentThread()->ManagedThreadId();
}

Thread* Thread::get_CurrentThread()
{
    return CurrentThread();
}

// ---- Monitor ----

void Monitor::Enter(Object* obj)
{
    CheckLockObject(obj);
    MonitorTable& table = Monitors();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(table.mutex);
    MonitorRecord* record = Slot(table, obj);
    if (record->recursion > 0 && record->owner == self)
    {
        ++record->recursion;
        return;
    }
    ++record->waiting;
    record->released.wait(lock, [record] { return record->recursion == 0; });
    --record->waiting;
    record->owner = self;
    record->recursion = 1;
}

bool Monitor::TryEnter(Object* obj)
{
    CheckLockObject(obj);
    MonitorTable& table = Monitors();
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(table.mutex);
    MonitorRecord* slot = Slot(table, obj);
    if (slot->recursion > 0 && slot->owner != self)
        return false;
    slot->owner = self;
    ++slot->recursion;
    return true;
}

void Monitor::Exit(Object* obj)
{
    CheckLockObject(obj);
    MonitorTable& table = Monitors();
    {
        std::lock_guard lock(table.mutex);
        MonitorRecord* record = Find(table, obj);
        if (record != nullptr && record->recursion > 0 && record->owner == std::this_thread::get_id())
        {
            if (--record->recursion > 0)
                return;
            record->owner = std::thread::id();
            if (record->waiting > 0)
                record->released.notify_one();
            else
                Release(table, record);
            return;
        }
    }
    Throw<SynchronizationLockException>();
}

bool Monitor::IsEntered(Object* obj)
{
    CheckLockObject(obj);
    MonitorTable& table = Monitors();
    std::lock_guard lock(table.mutex);
    const MonitorRecord* record = Find(table, obj);
    return record != nullptr && record->recursion > 0 && record->owner == std::this_thread::get_id();
}

// ---- Wait handles ----

void WaitHandle::Dispose()
{
    m_disposed = true;
}

void WaitHandle::CheckNotDisposed() const
{
    if (m_disposed)
        Throw<ObjectDisposedException>(String::New(GetClass()->FullName()));
}

bool EventWaitHandle::Set()
{
    CheckNotDisposed();
    // Notified under the lock: a waiter that wakes and disposes the event cannot overtake this call.
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_signal.notify_all();
    return true;
}

bool EventWaitHandle::Reset()
{
    CheckNotDisposed();
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return true;
}

bool EventWaitHandle::WaitOne()
{
    return WaitOne(-1);
}

bool EventWaitHandle::WaitOne(int32_t millisecondsTimeout)
{
    CheckNotDisposed();
    if (millisecondsTimeout < -1)
        Throw<ArgumentOutOfRangeException>("millisecondsTimeout");
    std::unique_lock lock(m_mutex);
    if (millisecondsTimeout == -1)
    {
        m_signal.wait(lock, [this] { return m_signalled; });
        return true;
    }
    return m_signal.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), [this] { return m_signalled; });
}

// ---- Synchronization context ----

void SynchronizationContext::Send(SendOrPostCallback* callback, Object* state)
{
    Ref<SendOrPostCallback>(callback)->Invoke(state);
}

void SynchronizationContext::Post(SendOrPostCallback*, Object*)
{
    Throw<NotSupportedException>("This runtime has no thread pool to post work to.");
}

SynchronizationContext* SynchronizationContext::CreateCopy()
{
    return New<SynchronizationContext>();
}

SynchronizationContext* SynchronizationContext::get_Current()
{
    return static_cast<SynchronizationContext*>(CurrentThread()->m_synchronizationContext);
}

void SynchronizationContext::SetSynchronizationContext(SynchronizationContext* context)
{
    CurrentThread()->m_synchronizationContext = context;
}

TARVIK_REGISTER(WaitHandle, kCorlib, "System.Threading", "WaitHandle")
{
    r.Method("WaitOne", static_cast<bool (WaitHandle::*)()>(&WaitHandle::WaitOne));
    r.Method("Dispose", &WaitHandle::Dispose);
}
TARVIK_REGISTER(EventWaitHandle, kCorlib, "System.Threading", "EventWaitHandle")
{
    r.Constructor<bool>();
    r.Method("Set", &EventWaitHandle::Set);
    r.Method("Reset", &EventWaitHandle::Reset);
    r.Method("WaitOne", static_cast<bool (EventWaitHandle::*)(int32_t)>(&EventWaitHandle::WaitOne));
}
TARVIK_REGISTER(ManualResetEvent, kCorlib, "System.Threading", "ManualResetEvent")
{
    r.Constructor<bool>();
}
TARVIK_REGISTER(SendOrPostCallback, kCorlib, "System.Threading", "SendOrPostCallback") {}
TARVIK_REGISTER(SynchronizationContext, kCorlib, "System.Threading", "SynchronizationContext")
{
    r.Method("Send", &SynchronizationContext::Send);
    r.Method("Post", &SynchronizationContext::Post);
    r.Method("CreateCopy", &SynchronizationContext::CreateCopy);
    r.Method("get_Current", &SynchronizationContext::get_Current);
    r.Method("SetSynchronizationContext", &SynchronizationContext::SetSynchronizationContext);
}

} // namespace Tarvik
