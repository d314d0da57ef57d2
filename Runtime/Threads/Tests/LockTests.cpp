/*
 * Runs the locks and semaphores against real threads. Most tests bring a primitive into a known
 * state, poll its word or count until the other threads show up as waiting, then release it and
 * check who got in. The Mutex and Semaphore tests use a short sleep instead. Where a lock's word
 * or a semaphore's count is read at the end, it must be back at its idle value, which shows that
 * no waiter or holder was left counted.
 */
#include "Runtime/Threads/LightweightSemaphore.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
TEST(Mutex, IsRecursiveAndBlockUntilUnlockedWaitsForTheHolder)
{
    Mutex mutex;
    mutex.Lock();
    // The holder's second lock must succeed; the unlock after it undoes only that one, so the
    // mutex is still held when the other thread starts.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();

    std::atomic<bool> released{false};
    std::thread other(
        [&]
        {
            mutex.BlockUntilUnlocked();
            EXPECT_TRUE(released.load());
        });
    // Gives the other thread time to block. If it starts later than this, the flag is already set
    // and the test still passes.
    Thread::Sleep(0.01);
    // Set before the unlock: in the other order the waiter could return and still read false.
    released = true;
    mutex.Unlock();
    other.join();
}

TEST(ReadWriteSpinLock, WritersExcludeEveryoneAndReadersShare)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    // Both read locks come from this one thread: the word counts locks, not threads.
    EXPECT_EQ(2, lock.GetValue());
    lock.ReadUnlock();
    lock.ReadUnlock();

    // A plain integer on purpose of the check: only the lock keeps its readers and writers apart.
    int64_t shared = 0;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    if (t % 2 == 0)
                    {
                        lock.WriteLock();
                        // The word must be exactly -15 here, since readers that try meanwhile may
                        // not change it.
                        EXPECT_EQ(ReadWriteSpinLock::kWriterHeld, lock.GetValue());
                        // Writers add 2, so a reader that finds an odd value has seen something no
                        // writer stored.
                        shared += 2;
                        lock.WriteUnlock();
                    }
                    else
                    {
                        lock.ReadLock();
                        if (shared % 2 != 0)
                            torn = true;
                        lock.ReadUnlock();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Threads 0 and 2 write: 2 threads * 2000 rounds * 2 = 8000. A lost update would leave less.
    EXPECT_EQ(8000, shared);
    EXPECT_FALSE(torn.load());
    EXPECT_EQ(0, lock.GetValue());
}

TEST(ReadWriteLock, WriteUnlockLetsEveryWaitingReaderIn)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<int> inside{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
    {
        readers.emplace_back(
            [&]
            {
                lock.ReadLock();
                inside++;
                lock.ReadUnlock();
            });
    }
    // Once all three are counted as waiting, the single unlock below has to let in every one of
    // them.
    while (ReadWriteLock::WaitingReaders(lock.GetWord()) != 3)
        Thread::YieldThread();
    EXPECT_EQ(0, inside.load());
    lock.WriteUnlock();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(3, inside.load());
    EXPECT_EQ(0u, lock.GetWord());
}

TEST(ReadWriteLock, CountedWriterMakesNewReadersWait)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> writerIn{false}, readerIn{false};
    std::thread writer(
        [&]
        {
            // Blocks behind the main thread's read lock, but is counted in the word at once, which
            // the loop below watches for.
            lock.WriteLock();
            writerIn = true;
            EXPECT_FALSE(readerIn.load());
            lock.WriteUnlock();
        });
    while (ReadWriteLock::Writers(lock.GetWord()) != 1)
        Thread::YieldThread();
    // Started only after the writer is counted, so this reader has to queue although the lock is
    // still held just for reading.
    std::thread reader(
        [&]
        {
            lock.ReadLock();
            readerIn = true;
            EXPECT_TRUE(writerIn.load());
            lock.ReadUnlock();
        });
    while (ReadWriteLock::WaitingReaders(lock.GetWord()) != 1)
        Thread::YieldThread();
    // The last active reader leaves with one writer and one reader waiting. The writer must go
    // first: it checks that the reader is not in yet, and the reader checks that the writer has
    // been.
    lock.ReadUnlock();
    writer.join();
    reader.join();
    EXPECT_TRUE(readerIn.load());
}

// A writer that waits for two readers is woken by the last one only; the first one's unlock reaches it through the
// lock word alone. Nothing else orders the first reader's read before the writer's write (the threads only watch
// the word, with relaxed loads, and stay until the writer is done, since a thread's end orders its past too), so
// the thread sanitizer's run reports it unless the woken writer acquires the word.
TEST(ReadWriteLock, AWriterWokenByTheLastReaderComesAfterEveryReadersRead)
{
    ReadWriteLock lock;
    int shared = 1;
    int seen[2] = {0, 0};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back(
            [&, i]
            {
                // Reader 0 stays until it sees a writer and 2 active readers, reader 1 until it
                // sees a writer and 1, so they leave in that order.
                lock.ReadLock();
                seen[i] = shared;
                // The first reader leaves once the writer waits, the second once the first has left.
                while (ReadWriteLock::Writers(lock.GetWord()) != 1 ||
                       ReadWriteLock::ActiveReaders(lock.GetWord()) != uint64_t(2 - i))
                    Thread::YieldThread();
                lock.ReadUnlock();
                while (!done.load(std::memory_order_relaxed))
                    Thread::YieldThread();
            });
    // Both readers must be in before the writer starts. A reader arriving after it would wait
    // behind it, and reader 0 would never see 2 active readers.
    while (ReadWriteLock::ActiveReaders(lock.GetWord()) != 2)
        Thread::YieldThread();
    std::thread writer(
        [&]
        {
            lock.WriteLock();
            shared = 2;
            lock.WriteUnlock();
        });
    writer.join();
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(1, seen[0]);
    EXPECT_EQ(1, seen[1]);
    EXPECT_EQ(2, shared);
    EXPECT_EQ(0u, lock.GetWord());
}

TEST(LightweightSemaphore, SignalStopsAtTheMaximumAndWakesSleepers)
{
    // Starts at 0 with a maximum of 4, so a signal of 5 leaves 4.
    LightweightSemaphore capped(0, 4);
    capped.Signal(5);
    EXPECT_EQ(4, capped.GetCount());

    LightweightSemaphore semaphore;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back(
            [&]
            {
                semaphore.Wait();
                woken++;
            });
    }
    // Each waiter takes the count one lower, so -3 means that all three have entered Wait.
    while (semaphore.GetCount() != -3)
        Thread::YieldThread();
    // Raises the count from -3 to -1: two waiters go on and one stays, until the signal of 1
    // brings the count to 0.
    semaphore.Signal(2);
    while (woken.load() != 2)
        Thread::YieldThread();
    semaphore.Signal(1);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(3, woken.load());
    EXPECT_EQ(0, semaphore.GetCount());
}

TEST(Semaphore, WaitReturnsOncePerSignalAndResetStartsAtZero)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Wait();
    // Two signals less one wait leave a count of 1, which the reset must discard or the waiter
    // below would pass at once. No thread is waiting yet, as destroying a semaphore in use
    // requires.
    semaphore.Reset();
    std::atomic<bool> passed{false};
    std::thread waiter(
        [&]
        {
            semaphore.Wait();
            passed = true;
        });
    // Time for the waiter to pass if it wrongly could; a waiter that starts late cannot fail the
    // check.
    Thread::Sleep(0.01);
    EXPECT_FALSE(passed.load());
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(passed.load());
}
} // namespace
