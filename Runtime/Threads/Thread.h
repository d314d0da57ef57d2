#pragma once
// Engine thread: a named platform thread that brings the memory manager up for itself on entry and down
// on exit. Its loop polls the quit flag; WaitForExit joins it.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Posix/PlatformThread.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>

typedef pthread_t ThreadId;

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    enum
    {
        kLowestPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4,
        kHighestPriority = 5,
    };
    static constexpr uint32_t kDefaultTempAllocatorBlockSize = 64 * 1024;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the platform's default; processorMask -1 allows any processor.
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processorMask = -1);
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();
    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_ACQUIRE) != 0; }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitSignaled, __ATOMIC_ACQUIRE) != 0; }

    void SetPriority(int level);
    int GetPriority() const { return __atomic_load_n(&m_Priority, __ATOMIC_ACQUIRE); }

    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }

    void SetTempAllocatorBlockSize(uint32_t size) { m_TempAllocatorBlockSize = size; }
    uint32_t GetTempAllocatorBlockSize() const { return m_TempAllocatorBlockSize; }

    PlatformThread& GetPlatformThread() { return m_Thread; }

    static void Sleep(double seconds);
    static void YieldProcessor() { __builtin_ia32_pause(); }
    static void YieldThread();
    static ThreadId GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return pthread_equal(id, pthread_self()) != 0; }
    static ThreadId GetMainThreadID();
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(GetMainThreadID()); }

    // Bytes of the alternate signal stack every engine thread started from now on installs for its life, so
    // that a fault handler still runs after a stack overflow on it; 0 (the default): none.
    static void SetAlternateSignalStackSize(size_t bytes);
    static size_t GetAlternateSignalStackSize();

    // Address of a local of the current engine thread's entry function; tells stack slots from heap slots.
    static void* GetCurrentThreadStackMarker();
    static void SetCurrentThreadStackMarker(void* marker);

private:
    friend class PlatformThread;
    friend void* PlatformThreadEntry(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    volatile uint8_t m_Running = 0;
    volatile uint8_t m_QuitSignaled = 0;
    int m_Priority = kNormalPriority;
    uint32_t m_TempAllocatorBlockSize = kDefaultTempAllocatorBlockSize;
    core::string m_Name;
};
