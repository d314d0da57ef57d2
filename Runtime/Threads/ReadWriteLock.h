#pragma once
// Reader/writer lock that prefers writers: once a writer is counted, new readers wait. One 64-bit word holds
// three 21-bit counts (active readers, waiting readers, writers active or waiting); sleepers wait on two
// platform semaphores.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    static constexpr int kCountBits = 21;
    static constexpr uint64_t kCountMask = (1ull << kCountBits) - 1;
    static constexpr int kActiveReadersShift = 0;
    static constexpr int kWaitingReadersShift = kCountBits;
    static constexpr int kWritersShift = 2 * kCountBits;

    static uint64_t ActiveReaders(uint64_t w) { return (w >> kActiveReadersShift) & kCountMask; }
    static uint64_t WaitingReaders(uint64_t w) { return (w >> kWaitingReadersShift) & kCountMask; }
    static uint64_t Writers(uint64_t w) { return (w >> kWritersShift) & kCountMask; }
    uint64_t GetWord() const { return m_Word.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_Word{0};
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
};
