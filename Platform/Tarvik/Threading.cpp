#include "Tarvik/Threading.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Registration.h"

#include <algorithm>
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
    std::condition_variable_any released;
};

struct MonitorTable
{
    static constexpr std::size_t kIdleKept = 8;

    MonitorTable() { records.reserve(4 * kIdleKept); }

    // Each post to the main thread's work queue enters and leaves its monitor: the table's lock is short.
    detail::ShortLock lock;
    // The monitors held or waited for, and up to kIdleKept idle ones still keyed to the object they last
    // locked: few at any time, so a short list searched from its newest end is quicker than a hashed map.
    // The same objects are locked again and again (the work queue at every post and every drain), and an
    // idle record is found again where it was, without being made or moved.
    std::vector<MonitorRecord*> records;
    std::size_t idle = 0;
};

bool IsIdle(const MonitorRecord* record)
{
    return record->recursion == 0 && record->waiting == 0;
}

// The object's record; null when it has none. The table's lock is held.
MonitorRecord* Find(MonitorTable& table, const Object* obj)
{
    for (auto it = table.records.rbegin(); it != table.records.rend(); ++it)
        if ((*it)->object == obj)
            return *it;
    return nullptr;
}

// The object's record, about to be held or waited for: its idle one, else the oldest idle record keyed
// anew (or a new one while few are idle). The table's lock is held.
MonitorRecord* Slot(MonitorTable& table, const Object* obj)
{
    if (MonitorRecord* record = Find(table, obj))
    {
        if (IsIdle(record))
            --table.idle;
        return record;
    }
    MonitorRecord* record = nullptr;
    if (table.idle >= MonitorTable::kIdleKept)
    {
        auto oldest = std::find_if(table.records.begin(), table.records.end(), IsIdle);
        record = *oldest;
        table.records.erase(oldest);
        --table.idle;
    }
    else
        record = new MonitorRecord();
    record->object = obj;
    table.records.push_back(record);
    return record;
}

// The record is neither held nor waited for any more: it stays idle, unless the table keeps enough idle
// ones already. The table's lock is held.
void Release(MonitorTable& table, MonitorRecord* record)
{
    if (table.idle < MonitorTable::kIdleKept)
    {
        ++table.idle;
        return;
    }
    table.records.erase(std::find(table.records.begin(), table.records.end(), record));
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
    std::unique_lock lock(table.lock);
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
    std::lock_guard lock(table.lock);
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
        std::lock_guard lock(table.lock);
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
    std::lock_guard lock(table.lock);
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
