#include "Tarvik/Threading.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Tarvik
{

namespace
{
constexpr const char* kCorlib = "mscorlib.dll";

// One monitor of the side table: who owns it, how often, and how many threads wait for it.
struct MonitorRecord
{
    std::thread::id owner;
    int32_t recursion = 0;
    int32_t waiting = 0;
    std::condition_variable released;
};

using MonitorMap = std::unordered_map<const Object*, MonitorRecord*>;

struct MonitorTable
{
    static constexpr std::size_t kSpares = 8;

    MonitorTable() { spares.reserve(kSpares); }

    std::mutex mutex;
    MonitorMap records;
    // Released monitors with their map entries, for the next objects locked: a lock taken and released
    // once per posted task would otherwise allocate and free a record and a map node every time.
    std::vector<MonitorMap::node_type> spares;
};

// The object's monitor, made (or taken from the spares) when it has none; the table's mutex is held.
MonitorRecord* Slot(MonitorTable& table, const Object* obj)
{
    if (auto it = table.records.find(obj); it != table.records.end())
        return it->second;
    if (!table.spares.empty())
    {
        MonitorMap::node_type node = std::move(table.spares.back());
        table.spares.pop_back();
        node.key() = obj;
        return table.records.insert(std::move(node)).position->second;
    }
    return table.records.emplace(obj, new MonitorRecord()).first->second;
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
        auto it = table.records.find(obj);
        if (it != table.records.end() && it->second->recursion > 0 &&
            it->second->owner == std::this_thread::get_id())
        {
            MonitorRecord* record = it->second;
            if (--record->recursion > 0)
                return;
            record->owner = std::thread::id();
            if (record->waiting > 0)
                record->released.notify_one();
            else if (table.spares.size() < MonitorTable::kSpares)
                table.spares.push_back(table.records.extract(it));
            else
            {
                table.records.erase(it);
                delete record;
            }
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
    auto it = table.records.find(obj);
    return it != table.records.end() && it->second->recursion > 0 && it->second->owner == std::this_thread::get_id();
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
