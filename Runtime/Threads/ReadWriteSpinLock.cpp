/*
 * Both lock calls claim the word with one compare-and-swap whose acquire order pairs with the
 * release in the unlocks, and spin while the word bars them.
 */
#include "Runtime/Threads/ReadWriteSpinLock.h"

#include "Runtime/Threads/Thread.h"

namespace
{
// Spin politely: a pause hint, and every 100th try give the processor to another thread.
inline void SpinWait(int& tries)
{
    if (++tries % 100 == 0)
        Thread::YieldThread();
    else
        Thread::YieldProcessor();
}
} // namespace

void ReadWriteSpinLock::ReadLock()
{
    int tries = 0;
    int64_t seen = 0;
    for (;;)
    {
        if (seen != kWriterHeld &&
            m_Word.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (seen == kWriterHeld)
        {
            SpinWait(tries);
            // Only the exchange refreshes seen, and it is skipped while seen is -15, so keeping
            // that value would spin forever.
            seen = 0;
        }
    }
}

void ReadWriteSpinLock::WriteLock()
{
    int tries = 0;
    for (;;)
    {
        // A failed exchange overwrites expected, so each try starts from 0 again; otherwise a
        // writer could replace a reader count.
        int64_t expected = 0;
        if (m_Word.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        SpinWait(tries);
    }
}
