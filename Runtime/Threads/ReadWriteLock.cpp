#include "Runtime/Threads/ReadWriteLock.h"

void ReadWriteLock::ReadLock()
{
    uint64_t old = m_Word.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = old;
        if (Writers(old) > 0)
            next += 1ull << kWaitingReadersShift;
        else
            next += 1ull << kActiveReadersShift;
    } while (!m_Word.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));

    if (Writers(old) > 0)
    {
        m_ReaderSemaphore.Wait();
        // The writer that woke us released the word; reading it makes its writes ours.
        (void)m_Word.load(std::memory_order_acquire);
    }
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t old = m_Word.fetch_sub(1ull << kActiveReadersShift, std::memory_order_release);
    if (ActiveReaders(old) == 1 && Writers(old) > 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t old = m_Word.fetch_add(1ull << kWritersShift, std::memory_order_acquire);
    if (ActiveReaders(old) > 0 || Writers(old) > 0)
    {
        m_WriterSemaphore.Wait();
        // Only the last reader (or the writer before) signals: the word's release sequence carries every
        // reader's unlock, so this load orders their reads before what the writer does next.
        (void)m_Word.load(std::memory_order_acquire);
    }
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = m_Word.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t wakeReaders;
    do
    {
        next = old - (1ull << kWritersShift);
        wakeReaders = WaitingReaders(old);
        if (wakeReaders > 0)
        {
            next &= ~(kCountMask << kWaitingReadersShift);
            next += wakeReaders << kActiveReadersShift;
        }
    } while (!m_Word.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));

    if (wakeReaders > 0)
    {
        for (uint64_t i = 0; i < wakeReaders; ++i)
            m_ReaderSemaphore.Signal();
    }
    else if (Writers(old) > 1)
        m_WriterSemaphore.Signal();
}
