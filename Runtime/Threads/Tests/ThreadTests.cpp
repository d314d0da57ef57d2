/*
 * Runs engine threads and checks what they see from inside and what the Thread object reports from
 * outside. Entry functions receive a record or the Thread itself as user data; records are read
 * only after WaitForExit, which also keeps these stack objects alive long enough. Loops that run
 * until the quit flag is set need WaitForExit(true), as a plain wait would never return. Tests
 * that change process-wide state, such as the signal stack size, put it back.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>

namespace
{
// The defaults are values the test rejects, so a field the entry never wrote fails its check.
struct EntryRecord
{
    char osName[32] = {};
    size_t stackBlockSize = 0;
    bool mainThread = true;
    void* stackMarker = nullptr;
};

void* RecordingEntry(void* userData)
{
    EntryRecord* record = static_cast<EntryRecord*>(userData);
    pthread_getname_np(pthread_self(), record->osName, sizeof(record->osName));
    StackAllocator* stack = GetMemoryManager().GetCurrentThreadStackAllocator();
    // A thread without a temporary stack allocator records 0 instead of dereferencing null.
    record->stackBlockSize = stack ? stack->GetBlockSize() : 0;
    record->mainThread = Thread::CurrentThreadIsMainThread();
    record->stackMarker = Thread::GetCurrentThreadStackMarker();
    return (void*)0x1234;
}

TEST(Thread, EntryRunsWithOwnTempStackAndNameCutForTheSystem)
{
    Thread thread;
    thread.SetName("Background Job.Worker 15");
    // Name and block size are set before Run, since the entry reads both as soon as it starts.
    thread.SetTempAllocatorBlockSize(32 * 1024);
    EntryRecord record;
    thread.Run(RecordingEntry, &record);
    thread.WaitForExit(false);

    EXPECT_FALSE(thread.IsRunning());
    // Linux holds 15 characters and a terminator for a thread name, and "Background Job." is
    // exactly 15. GetName still returns the full name.
    EXPECT_STREQ("Background Job.", record.osName);
    EXPECT_EQ("Background Job.Worker 15", std::string(thread.GetName().c_str()));
    EXPECT_EQ(32u * 1024, record.stackBlockSize);
    EXPECT_FALSE(record.mainThread);
    EXPECT_NE(nullptr, record.stackMarker);
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
}

// While a size is set (the crash reporter's, when enabled), every engine thread runs with an alternate signal
// stack of that size, so that a fault handler still runs after the thread's own stack overflowed.
TEST(Thread, RunsOnAnAlternateSignalStackOfTheSetSizeWhileOneIsSet)
{
    constexpr size_t kSize = 96 * 1024;
    // The second pass, with 0, shows that the setting from the first no longer reaches new
    // threads.
    for (size_t size : {kSize, size_t(0)})
    {
        SCOPED_TRACE(size);
        Thread::SetAlternateSignalStackSize(size);
        stack_t inside = {};
        Thread thread;
        thread.Run([](void* seen) -> void* {
            // With a null first argument sigaltstack changes nothing and only reports the calling
            // thread's current alternate stack.
            sigaltstack(nullptr, static_cast<stack_t*>(seen));
            return nullptr;
        }, &inside);
        thread.WaitForExit(false);
        if (size != 0)
        {
            EXPECT_EQ(0, inside.ss_flags & SS_DISABLE);
            EXPECT_EQ(kSize, inside.ss_size);
        }
        else
        {
            // None of its own (a sanitizer runtime may have one of another size).
            EXPECT_TRUE((inside.ss_flags & SS_DISABLE) != 0 || inside.ss_size != kSize);
        }
    }
    Thread::SetAlternateSignalStackSize(0);
}

TEST(Thread, StackMarkerDoesNotOutliveTheRecreatedKeys)
{
    // Kept because recreating the keys clears this thread's marker, which must be put back for
    // code that runs later on the thread.
    void* saved = Thread::GetCurrentThreadStackMarker();
    int here = 0;
    Thread::SetCurrentThreadStackMarker(&here);
    EXPECT_EQ(&here, Thread::GetCurrentThreadStackMarker());
    ThreadSpecificKey::RecreateAll();
    EXPECT_EQ(nullptr, Thread::GetCurrentThreadStackMarker());
    Thread::SetCurrentThreadStackMarker(saved);
    EXPECT_EQ(saved, Thread::GetCurrentThreadStackMarker());
}

void* PollQuitFlag(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    // Yields between looks at the flag, so the thread ends only after someone signals it to quit.
    while (!thread->IsQuitSignaled())
        Thread::YieldThread();
    return nullptr;
}

TEST(Thread, WaitForExitSignalsTheLoopToQuitAndNextRunClearsTheFlag)
{
    Thread thread;
    thread.Run(PollQuitFlag, &thread);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    // The flag outlives the thread; it is the next Run that clears it.
    EXPECT_TRUE(thread.IsQuitSignaled());

    EntryRecord record;
    thread.Run(RecordingEntry, &record);
    // Checked before the wait, so the clearing is seen to come from Run and not from the thread's
    // exit.
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(false);
}

pthread_t s_SelfJoiner;
void* JoinSelf(void* userData)
{
    // Saved first, because the handle in the Thread object is gone once WaitForExit returns.
    s_SelfJoiner = pthread_self();
    static_cast<Thread*>(userData)->WaitForExit(false);
    return nullptr;
}

TEST(Thread, JoiningItselfReportsBothErrorsAndDoesNotBlock)
{
#if ZORVA_TSAN
    GTEST_SKIP() << "ThreadSanitizer's join bookkeeping breaks on a self-join";
#endif
    // In place before the thread starts, so that both of its error reports are captured.
    LogCapture capture;
    Thread thread;
    thread.SetName("Selfish");
    thread.Run(JoinSelf, &thread);
    while (thread.IsRunning())
        Thread::YieldThread();
    // The failed self-join dropped the handle; reclaim the thread here.
    pthread_join(s_SelfJoiner, nullptr);
    auto entries = capture.Entries();
    // The self-join is reported first, then the failed platform join. Texts and line numbers are
    // both compared, so moving either report in its source means updating the numbers here.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("***Thread 'Selfish' tried to join itself!***", entries[0].message);
    EXPECT_EQ(126, entries[0].line);
    EXPECT_EQ("Runtime/Threads/Posix/PlatformThread", entries[1].file);
    EXPECT_EQ("Error joining threads: 35", entries[1].message);
    EXPECT_EQ(133, entries[1].line);
}

TEST(Thread, PriorityLevelsMapToPlatformPrioritiesAndBack)
{
    struct Case
    {
        int level, priority, levelBack;
    };
    // Not every level survives the round trip: 3 and the out-of-range 9 both give 25, which maps
    // back to 2.
    const Case cases[] = {{0, 15, 0}, {1, 20, 1}, {2, 25, 2}, {3, 25, 2}, {4, 35, 4}, {5, 45, 5}, {9, 25, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.priority, PlatformThread::PriorityForLevel(c.level)) << c.level;
        EXPECT_EQ(c.levelBack, PlatformThread::LevelForPriority(PlatformThread::PriorityForLevel(c.level))) << c.level;
        // Each priority in the table must also come back unchanged from its nice value.
        EXPECT_EQ(c.priority, PlatformThread::PriorityForNice(PlatformThread::NiceForPriority(c.priority)));
    }
    // No level in the table has priority 30, and the answer is -1 rather than the nearest level.
    EXPECT_EQ(-1, PlatformThread::LevelForPriority(30));
}

void* WaitForQuit(void* userData)
{
    return PollQuitFlag(userData);
}

TEST(Thread, LowerPriorityIsAppliedAsNiceValueAndNormalKeepsCreationPriority)
{
    // A new thread starts at its creator's nice value: 25 at nice 0, less under a niced test run.
    const int creatorPriority = PlatformThread::PriorityForNice(getpriority(PRIO_PROCESS, 0));
    Thread normal;
    normal.Run(WaitForQuit, &normal);
    // No level was set, so the base priority is the one inherited from the creating thread.
    EXPECT_EQ(creatorPriority, normal.GetPlatformThread().GetBasePriority());
    normal.SetPriority(Thread::kNormalPriority);
    EXPECT_EQ(Thread::kNormalPriority, normal.GetPriority());
    normal.WaitForExit(true);

    Thread low;
    // Set before Run, so the level is stored first and reaches the platform only when the thread
    // starts.
    low.SetPriority(Thread::kLowestPriority);
    low.Run(WaitForQuit, &low);
    // The entry applies the level; wait until the platform reports it.
    for (int i = 0; i < 100000 && low.GetPlatformThread().GetCurrentPlatformPriority() != 15; ++i)
        Thread::YieldThread();
    // The wait above gives up after 100000 tries, so a priority that never arrives fails here
    // instead of hanging.
    EXPECT_EQ(15, low.GetPlatformThread().GetCurrentPlatformPriority());
    EXPECT_EQ(Thread::kLowestPriority, low.GetPriority());
    low.WaitForExit(true);
}
} // namespace
