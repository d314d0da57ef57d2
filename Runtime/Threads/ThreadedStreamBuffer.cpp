/*
 * Moves packets between a writer and a reader that each keep a private position and a limit up to
 * which they may go without looking at the other side. A packet within the limit costs one
 * comparison; beyond it the overflow handlers wrap, grow the buffer or wait, and refresh the limit
 * from the offset the other side published. Publishing always comes before the check of the other
 * side's waiting flag, and a side about to sleep sets its flag before it reads the published
 * offset again. Create resets both sides without any locking, so no other thread may be using the
 * stream then.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, size_t size, MemLabelId label) : m_Label(label)
{
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label) : m_Label(label) {}

// The limit covers the whole block from the start, so reads inside it never reach the overflow
// handler. m_OwnedBuffer stays null, which keeps the destructor from freeing the caller's memory.
ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, size_t size) : m_Mode(kModeReadOnly)
{
    m_Reader.buffer = (char*)data;
    m_Reader.size = (uint32_t)size;
    m_Reader.limit = (uint32_t)size;
    m_MaxPacketSize = kUnlimitedPacket;
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_OwnedBuffer)
        ZORVA_FREE(m_Label, m_OwnedBuffer);
    ZORVA_DELETE(m_WriterSemaphore, kMemThread);
    ZORVA_DELETE(m_ReaderSemaphore, kMemThread);
}

// The reader's limit is left alone: new capacity does not mean new data. Positions stay valid too,
// as they are offsets and not pointers.
void ThreadedStreamBuffer::SetBuffers(char* buffer, uint32_t size)
{
    m_Reader.buffer = m_Writer.buffer = buffer;
    m_Reader.size = m_Writer.size = m_Writer.limit = size;
}

void ThreadedStreamBuffer::Create(Mode mode, size_t size)
{
    m_Mode = mode;
    m_Reader.position = m_Writer.position = 0;
    m_Reader.lapBase = m_Writer.lapBase = 0;
    // A limit of 0 sends the first read to the overflow handler, which looks up what has been
    // published.
    m_Reader.limit = 0;
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
    if (size > 0)
    {
        m_OwnedBuffer = static_cast<char*>(ZORVA_REALLOC_ALIGNED(m_Label, m_OwnedBuffer, size, 64));
        SetBuffers(m_OwnedBuffer, (uint32_t)size);
    }
    // Made once and kept when Create is called again; the other modes never sleep and need none.
    if (mode == kModeThreaded && !m_WriterSemaphore)
    {
        m_WriterSemaphore = ZORVA_NEW_ALIGNED(Semaphore, kMemThread, 16)();
        m_ReaderSemaphore = ZORVA_NEW_ALIGNED(Semaphore, kMemThread, 16)();
    }
    // Half the buffer, because a wrapping packet also gives up the rest of the lap. In a ring of
    // 4096, a packet of 3000 at position 1500 would wrap to 0 and need 3000 free bytes, but even a
    // fully drained ring could offer only the 1500 before the old position. Callers must keep to
    // this limit.
    m_MaxPacketSize = mode == kModeThreaded ? (uint32_t)(size / 2) : kUnlimitedPacket;
}

// Aligns the start and rounds the length up to the same step, at least 4. Position 4, size 10
// gives 4 to 16 with alignment 4, and 16 to 32 with alignment 16. Ends are therefore multiples of
// 4, which is why smaller alignments need no rounding of the start. The masks require a power of
// two.
ThreadedStreamBuffer::Range ThreadedStreamBuffer::PacketRange(uint32_t position, uint32_t size, uint32_t alignment)
{
    uint32_t start = position;
    if (alignment > 4)
        start = (start + alignment - 1) & ~(alignment - 1);
    uint32_t step = std::max<uint32_t>(4, alignment);
    return Range{start, start + ((size + step - 1) & ~(step - 1))};
}

// ---- writer

void* ThreadedStreamBuffer::GetWritePointer(uint32_t size, uint32_t alignment)
{
    Range range = PacketRange(m_Writer.position, size, alignment);
    if (range.end > m_Writer.limit)
        range = HandleWriteOverflow(range);
    m_Writer.position = range.end;
    // The buffer pointer is read only now, since growing may have moved the block. For the same
    // reason an earlier write pointer of a growable stream is invalid after the next call.
    return m_Writer.buffer + range.start;
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    m_WriterPublished.store(m_Writer.lapBase + m_Writer.position);
    SendWriteSignal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    // The exchange lets just one party claim the flag: either this side, which then signals, or
    // the sleeper taking it back.
    if (m_ReaderWaiting.exchange(0) != 0)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_WriterWaiting.exchange(0) != 0)
        m_WriterSemaphore->Signal();
}

// Lap base and limit are not touched. A growable stream never wraps, so its lap base is 0 and 0 is
// the matching published offset.
void ThreadedStreamBuffer::ResetWriter()
{
    m_Writer.position = 0;
    m_WriterPublished.store(0);
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::HandleWriteOverflow(Range range)
{
    if (m_Mode == kModeGrowable)
    {
        // The packet's end counts as well, for a packet that doubling would not hold: a buffer of
        // 4096 and an end of 20000 give 20000.
        size_t grown = std::max<size_t>({(size_t)m_Writer.size * 2, range.end, 4096});
        m_OwnedBuffer = static_cast<char*>(ZORVA_REALLOC_ALIGNED(m_Label, m_OwnedBuffer, grown, 64));
        SetBuffers(m_OwnedBuffer, (uint32_t)grown);
        return range;
    }
    if (range.end > m_Writer.size)
    {
        // The rest of the buffer after the last packet is skipped; the reader skips it at the same packet.
        range = Range{0, range.end - range.start};
        m_Writer.position = 0;
        m_Writer.lapBase += m_Writer.size;
    }
    uint32_t seen = m_ReaderPublished.load(std::memory_order_acquire);
    int passes = 0;
    for (;;)
    {
        // Bytes of the current lap the reader has given back. With size 4096 and lap base 4096, a
        // reader at 1000 leaves 1000 free; with lap base 8192 and the reader at 2050 the result is
        // -2046, taken as 0. The signed difference stays right when the 32-bit offsets wrap
        // around.
        int32_t free = (int32_t)(seen + m_Writer.size - m_Writer.lapBase);
        m_Writer.limit = std::min<uint32_t>(m_Writer.size, (uint32_t)std::max<int32_t>(0, free));
        if (range.end <= m_Writer.limit)
            return range;
        // Space comes back only for what the reader saw: a writer that had not published yet would wait for
        // ever. What is written so far becomes visible before the wait.
        if (passes == 0)
            m_WriterPublished.store(m_Writer.lapBase + m_Writer.position);
        if (passes < kSpinPasses)
        {
            ++passes;
            Thread::YieldProcessor();
            seen = m_ReaderPublished.load(std::memory_order_acquire);
            continue;
        }
        // Flag first, then the second look at the offset. In the other order the reader could
        // release and find no flag in between, and the writer would sleep through it.
        m_WriterWaiting.store(1);
        uint32_t now = m_ReaderPublished.load();
        if (now != seen)
        {
            seen = now;
            // If the flag is already gone, the reader has claimed it and its signal is on the way.
            // The code then goes on to Wait to use that signal up; left over, it would end a later
            // sleep too early.
            if (m_WriterWaiting.exchange(0) != 0)
                continue;
        }
        // Never both asleep: wake the reader before sleeping.
        if (m_ReaderWaiting.exchange(0) != 0)
            m_ReaderSemaphore->Signal();
        if (m_Writer.waitCallback)
            m_Writer.waitCallback(1);
        m_WriterSemaphore->Wait();
        if (m_Writer.waitCallback)
            m_Writer.waitCallback(0);
        // The release may have been too small for this packet, so the loop checks again, now
        // without spinning.
        seen = m_ReaderPublished.load(std::memory_order_acquire);
    }
}

// ---- reader

const void* ThreadedStreamBuffer::GetReadPointer(uint32_t size, uint32_t alignment)
{
    // The returned pointer leads straight into the buffer and holds until the space is released.
    Range range = PacketRange(m_Reader.position, size, alignment);
    if (range.end > m_Reader.limit)
        range = HandleReadOverflow(range);
    m_Reader.position = range.end;
    return m_Reader.buffer + range.start;
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    m_ReaderPublished.store(m_Reader.lapBase + m_Reader.position);
    SendReadSignal();
}

void ThreadedStreamBuffer::CallReaderHook()
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // changes the hook.
    if (ReaderHook hook = m_ReaderHook.load(std::memory_order_acquire))
        hook(this);
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::HandleReadOverflow(Range range)
{
    if (range.end > m_Reader.size)
    {
        // Same condition as in the writer, so the tail is skipped at the same packet without any
        // marker in the stream.
        range = Range{0, range.end - range.start};
        m_Reader.position = 0;
        m_Reader.lapBase += m_Reader.size;
    }
    if (m_Mode == kModeReadOnly)
    {
        m_Reader.limit = m_Reader.size;
        return range;
    }
    uint32_t seen = m_WriterPublished.load(std::memory_order_acquire);
    int passes = 0;
    for (;;)
    {
        // Negative when the reader has wrapped and the writer has not: with size 4096, 4000
        // published and lap base 4096 it is -96, so nothing is readable yet.
        int32_t available = (int32_t)(seen - m_Reader.lapBase);
        m_Reader.limit = std::min<uint32_t>(m_Reader.size, (uint32_t)std::max<int32_t>(0, available));
        if (range.end <= m_Reader.limit)
            return range;
        CallReaderHook();
        if (m_Reader.pollCallback)
        {
            if (m_Reader.pollCallback())
            {
                // A true result starts the spin count over, so the reader does not sleep while its
                // callback keeps returning true.
                passes = 0;
                seen = m_WriterPublished.load(std::memory_order_acquire);
                continue;
            }
            Thread::YieldProcessor();
        }
        if (passes < kSpinPasses)
        {
            ++passes;
            Thread::YieldProcessor();
            seen = m_WriterPublished.load(std::memory_order_acquire);
            continue;
        }
        m_ReaderWaiting.store(1);
        uint32_t now = m_WriterPublished.load();
        if (now != seen)
        {
            seen = now;
            // As in the writer: a flag already claimed means a signal that must be consumed by the
            // Wait below.
            if (m_ReaderWaiting.exchange(0) != 0)
                continue;
        }
        // The reader does not publish its own position here, as packets handed out since the last
        // release may still be in use. A caller that reads on without releasing can leave the
        // writer without space.
        if (m_WriterWaiting.exchange(0) != 0)
            m_WriterSemaphore->Signal();
        if (m_Reader.waitCallback)
            m_Reader.waitCallback(1);
        CallReaderHook();
        m_ReaderSemaphore->Wait();
        CallReaderHook();
        if (m_Reader.waitCallback)
            m_Reader.waitCallback(0);
        seen = m_WriterPublished.load(std::memory_order_acquire);
    }
}

// ---- streaming

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, bool flush, uint32_t alignment,
                                              uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size);
    const char* source = static_cast<const char*>(data);
    for (uint32_t done = 0; done < size;)
    {
        // Chunk size and alignment decide padding and wraps, so the reader must pass the same
        // values.
        uint32_t chunk = std::min(chunkSize, size - done);
        WritePacket(source + done, chunk, alignment);
        done += chunk;
        // Published per chunk, so that a block larger than the ring can pass through while the
        // reader drains it.
        m_WriterPublished.store(m_Writer.lapBase + m_Writer.position);
        // The plain load spares the costlier exchange while nobody waits.
        if (m_ReaderWaiting.load() && m_ReaderWaiting.exchange(0) != 0)
            m_ReaderSemaphore->Signal();
    }
    // For an empty block the loop does not run, and this store is what makes the length word
    // visible.
    m_WriterPublished.store(m_Writer.lapBase + m_Writer.position);
    if ((flush || m_ReaderWaiting.load()) && m_ReaderWaiting.exchange(0) != 0)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, bool flush, uint32_t alignment,
                                             uint32_t chunkSize)
{
    GetReadPointer(4, 4); // the length word; the caller knows the size
    char* target = static_cast<char*>(destination);
    for (uint32_t done = 0; done < size;)
    {
        uint32_t chunk = std::min(chunkSize, size - done);
        // Skipping still waits for and consumes each chunk; the test avoids adding an offset to a
        // null pointer.
        ReadPacket(target ? target + done : nullptr, chunk, alignment);
        done += chunk;
        // Gives back everything read so far, not just this chunk, so pointers from earlier
        // GetReadPointer calls end here.
        m_ReaderPublished.store(m_Reader.lapBase + m_Reader.position);
        if (m_WriterWaiting.load() && m_WriterWaiting.exchange(0) != 0)
            m_WriterSemaphore->Signal();
    }
    m_ReaderPublished.store(m_Reader.lapBase + m_Reader.position);
    if ((flush || m_WriterWaiting.load()) && m_WriterWaiting.exchange(0) != 0)
        m_WriterSemaphore->Signal();
}
