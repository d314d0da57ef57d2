#include "Runtime/Threads/Thread.h"

#include "Runtime/Threads/ThreadSpecificValue.h"

#include <atomic>
#include <cmath>
#include <sched.h>
#include <time.h>

namespace
{
// Recorded by the thread that runs static initialisation: the main thread.
struct MainThreadRecord
{
    ThreadId id;
    ThreadSpecificValue<void*> stackMarker;
    MainThreadRecord() : id(pthread_self()) {}
};

MainThreadRecord& GetMainThreadRecord()
{
    static MainThreadRecord record;
    return record;
}

// Touch the record during static initialisation so that the main thread is the one recorded.
[[maybe_unused]] MainThreadRecord& s_MainThreadRecordAtStartup = GetMainThreadRecord();

// Every reference store into script memory reads the marker: this copy answers while the keys are the
// generation it was read under, so a recreation at the engine's clean-up still empties it.
struct StackMarkerCopy
{
    uint64_t generation;
    void* marker;
};
thread_local constinit StackMarkerCopy t_StackMarkerCopy{0, nullptr};

std::atomic<size_t> s_AlternateSignalStackSize{0};
} // namespace

void Thread::SetAlternateSignalStackSize(size_t bytes)
{
    s_AlternateSignalStackSize.store(bytes, std::memory_order_release);
}

size_t Thread::GetAlternateSignalStackSize()
{
    return s_AlternateSignalStackSize.load(std::memory_order_acquire);
}

Thread::Thread() : m_Name(kMemThread) {}

Thread::~Thread() = default;

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processorMask)
{
    m_EntryPoint = entry;
    m_UserData = userData;
    __atomic_store_n(&m_QuitSignaled, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&m_Running, 1, __ATOMIC_SEQ_CST);
    m_Thread.Create(this, stackSize, processorMask);
    if (!m_Thread.IsCreated())
        __atomic_store_n(&m_Running, 0, __ATOMIC_SEQ_CST);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Thread.Join(this);
    __atomic_store_n(&m_Running, 0, __ATOMIC_SEQ_CST);
}

void Thread::SignalQuit()
{
    __atomic_store_n(&m_QuitSignaled, 1, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

void Thread::SetPriority(int level)
{
    if (GetPriority() == level)
        return;
    __atomic_store_n(&m_Priority, level, __ATOMIC_SEQ_CST);
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::SetName(const char* name)
{
    m_Name.assign(name ? name : "");
}

void Thread::Sleep(double seconds)
{
    double whole = std::floor(seconds);
    long microseconds = (long)((seconds - whole) * 1000000.0);
    timespec request;
    request.tv_sec = (time_t)whole;
    request.tv_nsec = microseconds * 1000;
    nanosleep(&request, nullptr);
}

void Thread::YieldThread()
{
    sched_yield();
}

ThreadId Thread::GetMainThreadID()
{
    return GetMainThreadRecord().id;
}

void* Thread::GetCurrentThreadStackMarker()
{
    StackMarkerCopy& copy = t_StackMarkerCopy;
    const uint64_t generation = ThreadSpecificKey::GetGeneration();
    if (copy.generation != generation)
        copy = StackMarkerCopy{generation, GetMainThreadRecord().stackMarker.Get()};
    return copy.marker;
}

void Thread::SetCurrentThreadStackMarker(void* marker)
{
    // The generation first: a recreation in between leaves the copy stale, never the key's old value.
    const uint64_t generation = ThreadSpecificKey::GetGeneration();
    GetMainThreadRecord().stackMarker.Set(marker);
    t_StackMarkerCopy = StackMarkerCopy{generation, marker};
}
