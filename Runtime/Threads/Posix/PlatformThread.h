#pragma once
// The POSIX side of an engine thread. Priority levels map to nice values through the table of platform
// priorities (15, 20, 25, 25, 35, 45 for levels 0 to 5); real-time scheduling is never asked for, since it
// starves the main thread when the process may use it.

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sys/types.h>

class Thread;

class PlatformThread
{
public:
    void Create(Thread* thread, uint32_t stackSize, int processorMask);
    void UpdatePriority(Thread* thread);
    void Join(Thread* thread);

    bool IsCreated() const { return m_HasHandle; }
    // Platform priority read back after creation (25 for a normal thread).
    int GetBasePriority() const { return m_BasePriority; }
    int GetProcessorMask() const { return m_ProcessorMask; }
    // Platform priority the thread runs with now.
    int GetCurrentPlatformPriority() const;

    static int PriorityForLevel(int level);
    // Level of a platform priority; -1 for a value that is not in the table.
    static int LevelForPriority(int priority);
    static int NiceForPriority(int priority);
    static int PriorityForNice(int nice);

private:
    friend void* PlatformThreadEntry(void* thread);
    static void ApplyPriority(Thread* thread, pid_t tid);

    pthread_t m_Handle{};
    bool m_HasHandle = false;
    int m_BasePriority = 0;
    int m_ProcessorMask = -1;
    std::atomic<pid_t> m_Tid{0};
};

void* PlatformThreadEntry(void* thread);
