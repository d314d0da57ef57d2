#pragma once
// A byte stream with one writer and one reader. Mode 0 is a ring between a writer thread and a reader
// thread; mode 1 reads one recorded block; mode 2 records on one thread into a buffer that grows.
//
// Data moves in packets: both sides apply the same rule to the same sequence of sizes and alignments, so
// they wrap at the same packets. Positions published to the other side are absolute stream offsets (lap
// base + position, wrapping 32-bit). A side that must wait spins, then sleeps on its semaphore after waking
// the other side if that one sleeps; the waiting flags are claimed by exchange, so every sleep is matched
// by exactly one signal.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };
    static constexpr int kSpinPasses = 10000;
    static constexpr uint32_t kUnlimitedPacket = 0x7FFFFFFF;

    typedef void (*WaitCallback)(int sleeping);
    typedef bool (*PollCallback)();
    typedef void (*ReaderHook)(ThreadedStreamBuffer* buffer);

    ThreadedStreamBuffer(Mode mode, size_t size, MemLabelId label);
    explicit ThreadedStreamBuffer(MemLabelId label);
    // A read-only view of a block the caller owns.
    ThreadedStreamBuffer(const void* data, size_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, size_t size);

    // Writer: places a packet (not yet visible); WriteSubmitData publishes everything written so far.
    void WritePacket(const void* data, uint32_t size, uint32_t alignment = 4)
    {
        memcpy(GetWritePointer(size, alignment), data, size);
    }
    void* GetWritePointer(uint32_t size, uint32_t alignment = 4);
    template <class T> void WriteValueType(const T& value)
    {
        WritePacket(&value, sizeof(T), alignof(T) > 4 ? alignof(T) : 4);
    }
    void WriteSubmitData();

    // Reader: waits until the packet is there; ReadReleaseData gives the space back to the writer.
    void ReadPacket(void* destination, uint32_t size, uint32_t alignment = 4)
    {
        const void* p = GetReadPointer(size, alignment);
        if (destination)
            memcpy(destination, p, size);
    }
    const void* GetReadPointer(uint32_t size, uint32_t alignment = 4);
    template <class T> T ReadValueType()
    {
        T value;
        ReadPacket(&value, sizeof(T), alignof(T) > 4 ? alignof(T) : 4);
        return value;
    }
    void ReadReleaseData();

    // A block of any size in chunks, preceded by its length word.
    void WriteStreamingData(const void* data, uint32_t size, bool flush = false, uint32_t alignment = 4,
                            uint32_t chunkSize = 4096);
    // A null destination skips the data.
    void ReadStreamingData(void* destination, uint32_t size, bool flush = false, uint32_t alignment = 4,
                           uint32_t chunkSize = 4096);

    virtual void SendWriteSignal();
    void SendReadSignal();
    void ResetWriter();

    void* GetBuffer() const { return m_Reader.buffer; }
    size_t GetAllocatedSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size; }
    uint32_t GetMaxPacketSize() const { return m_MaxPacketSize; }
    Mode GetMode() const { return m_Mode; }

    void SetReaderWaitCallback(WaitCallback callback) { m_Reader.waitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_Writer.waitCallback = callback; }
    void SetReaderPollCallback(PollCallback callback) { m_Reader.pollCallback = callback; }
    void SetReaderHook(ReaderHook hook) { m_ReaderHook.store(hook, std::memory_order_release); }

protected:
    struct Range
    {
        uint32_t start;
        uint32_t end;
    };
    virtual Range HandleReadOverflow(Range range);
    virtual Range HandleWriteOverflow(Range range);

private:
    struct Side
    {
        char* buffer = nullptr;
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t size = 0;
        uint32_t lapBase = 0;
        WaitCallback waitCallback = nullptr;
        PollCallback pollCallback = nullptr;
    };
    static Range PacketRange(uint32_t position, uint32_t size, uint32_t alignment);
    void CallReaderHook();
    void SetBuffers(char* buffer, uint32_t size);

    Mode m_Mode = kModeThreaded;
    uint32_t m_MaxPacketSize = 0;
    char* m_OwnedBuffer = nullptr;
    MemLabelId m_Label;
    Semaphore* m_WriterSemaphore = nullptr;
    Semaphore* m_ReaderSemaphore = nullptr;

    alignas(64) std::atomic<uint32_t> m_ReaderPublished{0};
    std::atomic<uint32_t> m_WriterWaiting{0};
    alignas(64) std::atomic<uint32_t> m_WriterPublished{0};
    std::atomic<uint32_t> m_ReaderWaiting{0};
    alignas(64) Side m_Reader;
    alignas(64) Side m_Writer;
    std::atomic<ReaderHook> m_ReaderHook{nullptr};
};
