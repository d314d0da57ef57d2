#pragma once
// Reader/writer spin lock in one word: 0 free, n > 0 held by n readers, -15 held by a writer.
// Readers never wait for waiting writers; keep critical sections short.

#include <atomic>
#include <cstdint>

class ReadWriteSpinLock
{
public:
    static constexpr int64_t kWriterHeld = -15;

    ReadWriteSpinLock() = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void ReadLock();
    void ReadUnlock() { m_Word.fetch_sub(1, std::memory_order_release); }
    void WriteLock();
    void WriteUnlock() { m_Word.store(0, std::memory_order_release); }

    int64_t GetValue() const { return m_Word.load(std::memory_order_relaxed); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }

    private:
        ReadWriteSpinLock& m_Lock;
    };
    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }

    private:
        ReadWriteSpinLock& m_Lock;
    };

private:
    std::atomic<int64_t> m_Word{0};
};
