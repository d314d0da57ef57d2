#include "Runtime/Threads/Posix/PlatformThread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <csignal>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
const char* const kSourceFile = "Runtime/Threads/Posix/PlatformThread";
// Linux keeps thread names to 15 characters and a NUL; the engine keeps the full one.
constexpr size_t kMaxOSThreadNameLength = 15;

pid_t CurrentTid()
{
    return (pid_t)syscall(SYS_gettid);
}

bool ReadNice(pid_t tid, int& nice)
{
    errno = 0;
    int value = getpriority(PRIO_PROCESS, (id_t)tid);
    if (value == -1 && errno != 0)
        return false;
    nice = value;
    return true;
}

// The thread's own alternate signal stack while it runs: mapped apart from the heap (a fault handler may run
// while the heap is damaged). The stack in place before (a sanitizer runtime's, or none) is put back before
// the thread ends, since whoever installed it also takes it down.
class AlternateSignalStack
{
public:
    explicit AlternateSignalStack(size_t size)
    {
        if (size == 0)
            return;
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack = {};
        stack.ss_sp = memory;
        stack.ss_size = size;
        if (sigaltstack(&stack, &m_Previous) != 0)
        {
            munmap(memory, size);
            return;
        }
        m_Memory = memory;
        m_Size = size;
    }
    ~AlternateSignalStack()
    {
        if (m_Memory == nullptr)
            return;
        if ((m_Previous.ss_flags & SS_DISABLE) != 0)
        {
            stack_t none = {};
            none.ss_flags = SS_DISABLE;
            sigaltstack(&none, nullptr);
        }
        else
            sigaltstack(&m_Previous, nullptr);
        munmap(m_Memory, m_Size);
    }
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    void* m_Memory = nullptr;
    size_t m_Size = 0;
    stack_t m_Previous = {};
};
} // namespace

// Applies the thread's level from inside or outside the thread. When the platform settles on another value,
// the thread's level follows it if that value is in the table.
void PlatformThread::ApplyPriority(Thread* thread, pid_t tid)
{
    int level = thread->GetPriority();
    int wanted = PlatformThread::PriorityForLevel(level);
    int currentNice = 0;
    if (!ReadNice(tid, currentNice))
        return;
    int wantedNice = std::clamp(PlatformThread::NiceForPriority(wanted), -20, 19);
    if (wantedNice == currentNice)
        return;
    setpriority(PRIO_PROCESS, (id_t)tid, wantedNice);
    int appliedNice = currentNice;
    ReadNice(tid, appliedNice);
    if (appliedNice != wantedNice)
    {
        int appliedLevel = PlatformThread::LevelForPriority(PlatformThread::PriorityForNice(appliedNice));
        if (appliedLevel >= 0)
            __atomic_store_n(&thread->m_Priority, appliedLevel, __ATOMIC_RELEASE);
    }
}

int PlatformThread::PriorityForLevel(int level)
{
    static const int kTable[] = {15, 20, 25, 25, 35, 45};
    if (level < 0 || level > 5)
        return 25;
    return kTable[level];
}

int PlatformThread::LevelForPriority(int priority)
{
    switch (priority)
    {
    case 15:
        return 0;
    case 20:
        return 1;
    case 25:
        return 2;
    case 35:
        return 4;
    case 45:
        return 5;
    default:
        return -1;
    }
}

// Five platform-priority steps per nice step: 25 is nice 0, 15 nice 2, 45 nice -4.
int PlatformThread::NiceForPriority(int priority)
{
    return (25 - priority) / 5;
}

int PlatformThread::PriorityForNice(int nice)
{
    return 25 - 5 * nice;
}

int PlatformThread::GetCurrentPlatformPriority() const
{
    pid_t tid = m_Tid.load(std::memory_order_acquire);
    int nice = 0;
    if (tid == 0 || !ReadNice(tid, nice))
        return m_BasePriority;
    return PriorityForNice(nice);
}

void* PlatformThreadEntry(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    AlternateSignalStack alternateStack(Thread::GetAlternateSignalStackSize());
    int stackMarker = 0;
    Thread::SetCurrentThreadStackMarker(&stackMarker);
    thread->m_Thread.m_Tid.store(CurrentTid(), std::memory_order_seq_cst);

    GetMemoryManager().ThreadInitialize(thread->GetTempAllocatorBlockSize());

    // Processor affinity is not applied on this platform; the mask is only kept.
    if (thread->GetPriority() != Thread::kNormalPriority)
        PlatformThread::ApplyPriority(thread, CurrentTid());

    if (!thread->m_Name.empty())
    {
        char osName[kMaxOSThreadNameLength + 1];
        size_t length = std::min(thread->m_Name.size(), kMaxOSThreadNameLength);
        memcpy(osName, thread->m_Name.c_str(), length);
        osName[length] = 0;
        pthread_setname_np(pthread_self(), osName);
    }

    void* result = thread->m_EntryPoint(thread->m_UserData);

    __atomic_store_n(&thread->m_Running, 0, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);

    GetMemoryManager().ThreadCleanup();
    Thread::SetCurrentThreadStackMarker(nullptr);
    return result;
}

void PlatformThread::Create(Thread* thread, uint32_t stackSize, int processorMask)
{
    m_BasePriority = 0;
    m_ProcessorMask = processorMask;
    m_Tid.store(0, std::memory_order_relaxed);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    // Published before the thread starts: its entry may already ask about its own handle.
    m_HasHandle.store(true, std::memory_order_release);
    if (pthread_create(&m_Handle, &attr, PlatformThreadEntry, thread) == 0)
    {
        // A new thread inherits the creator's nice value; the entry applies any other level itself.
        int nice = 0;
        ReadNice(CurrentTid(), nice);
        m_BasePriority = PriorityForNice(nice);
    }
    else
        m_HasHandle.store(false, std::memory_order_release);
    pthread_attr_destroy(&attr);
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    // Before the thread has published its id, its entry applies the level it finds then.
    pid_t tid = m_Tid.load(std::memory_order_seq_cst);
    if (tid != 0)
        ApplyPriority(thread, tid);
}

void PlatformThread::Join(Thread* thread)
{
    // The thread knows itself by its kernel id, which it publishes first thing; the handle may still be
    // being written by its creator.
    bool self = m_Tid.load(std::memory_order_acquire) == CurrentTid();
    if (self)
        DebugStringToFilePrintf(kSourceFile, 126, kLogModeError, "***Thread '%s' tried to join itself!***",
                                thread->GetName().c_str());
    // A thread joining itself may run before its creator has published the handle; it joins by its own
    // id, so that the error is reported whatever the timing.
    if (!self && !m_HasHandle.load(std::memory_order_acquire))
        return;
    int error = pthread_join(self ? pthread_self() : m_Handle, nullptr);
    if (error != 0)
        DebugStringToFilePrintf(kSourceFile, 133, kLogModeError, "Error joining threads: %d", error);
    m_HasHandle.store(false, std::memory_order_release);
}
