// The recursive mutex counts its own recursion over a plain lock, and constructs as a constant: these
// statics compile only while it does, and the callback array's lock is one of them.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constinit Mutex s_StaticMutex;
constinit ThreadSafeCallbackArray<int> s_StaticCallbacks;

// Probes from a new thread because TryLock succeeds for the holder itself. A lock it gains is
// released on that same thread, so the probe leaves the mutex as it was.
bool TryFromAnotherThread(Mutex& mutex)
{
    bool locked = false;
    std::thread other(
        [&]
        {
            locked = mutex.TryLock();
            if (locked)
                mutex.Unlock();
        });
    // The join also makes the plain bool safe to read here.
    other.join();
    return locked;
}

TEST(MutexTest, TheHolderMayLockAgainAndOthersWaitUntilItsLastUnlock)
{
    struct Case
    {
        int locks;
        bool lastByTryLock;
    };
    const Case cases[] = {{1, false}, {2, false}, {5, false}, {2, true}, {4, true}};
    // Runs the same cases on the constant-initialized static and on one constructed at run time.
    for (Mutex* mutex : {&s_StaticMutex, new Mutex()})
    {
        for (const Case& c : cases)
        {
            for (int i = 0; i < c.locks; ++i)
            {
                // A TryLock that nests must count like a Lock and need its own unlock.
                if (c.lastByTryLock && i == c.locks - 1)
                    ASSERT_TRUE(mutex->TryLock()) << c.locks;
                else
                    mutex->Lock();
            }
            // Undoes all locks but one, probing before each unlock. With 5 locks this makes 4
            // probes and 4 unlocks, and the last lock is probed and undone below; with 1 lock the
            // loop does not run.
            for (int i = 0; i < c.locks - 1; ++i)
            {
                EXPECT_FALSE(TryFromAnotherThread(*mutex)) << c.locks << " locks, " << i << " unlocks";
                mutex->Unlock();
            }
            EXPECT_FALSE(TryFromAnotherThread(*mutex)) << c.locks << " locks, one left";
            mutex->Unlock();
            EXPECT_TRUE(TryFromAnotherThread(*mutex)) << c.locks << " locks, all undone";
        }
        if (mutex != &s_StaticMutex)
            delete mutex;
    }
}

TEST(MutexTest, NestedLocksOnSeveralThreadsExcludeEachOther)
{
    Mutex mutex;
    int64_t counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    Mutex::AutoLock outer(mutex);
                    // Reading here and writing under the nested lock leaves a gap in which a
                    // second thread, if let in, would cause a lost update.
                    const int64_t seen = counter;
                    {
                        Mutex::AutoLock inner(mutex);
                        counter = seen + 1;
                    }
                    // The outer lock is still held after the inner one ends, so this must succeed
                    // in every round.
                    if (mutex.TryLock())
                    {
                        ++counter;
                        mutex.Unlock();
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // Two additions per round: 2 * 4 * 20000 = 160000.
    EXPECT_EQ(int64_t(2) * kThreads * kRounds, counter);
}

std::atomic<int> s_Calls{0};
// Runs inside Invoke, so Unregister enters the array again on the same thread.
void RemovesItself(int)
{
    s_Calls.fetch_add(1);
    s_StaticCallbacks.Unregister(&RemovesItself);
}

TEST(MutexTest, AStaticCallbackArrayLetsAFunctionRemoveItselfWhileInvokedFromTwoThreads)
{
    ASSERT_TRUE(s_StaticCallbacks.Register(&RemovesItself));
    std::thread first([] { s_StaticCallbacks.Invoke(1); });
    std::thread second([] { s_StaticCallbacks.Invoke(2); });
    first.join();
    second.join();
    // Either thread may come first; only the total of one call is fixed.
    EXPECT_EQ(1, s_Calls.load()) << "the second invocation finds it gone";
    EXPECT_EQ(0u, s_StaticCallbacks.GetNumRegistered());
}
} // namespace
