#pragma once
// A byte ring into which any number of threads post length-prefixed messages for one reader. Writers claim
// space by compare-and-swap; each publishes its own message by marking its length word, without waiting for
// the writers before it. The reader takes messages in the order their space was claimed and stops at the
// first one not yet published. A message is a 32-bit length word and the data rounded up to 4 bytes; data
// may wrap at the buffer end, the length word never does. The offsets count bytes since the start and are
// masked only to address the ring.

#include <atomic>
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // size: a power of two.
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // The new message's length word (already written), or null when the ring is full.
    uint32_t* ReserveSpaceForData(uint32_t length);
    void WriteData(uint32_t* message, const void* data, uint32_t offset, uint32_t length);
    // Optionally copies, then publishes; the reader sees it once every earlier reservation is published too.
    void CommitWrite(uint32_t* message, const void* data = nullptr, uint32_t offset = 0, uint32_t length = 0);
    uint32_t GetNextMessageSize() const;
    // Copies the data rounded up to 4 bytes into destination and consumes the message.
    bool ReadNextMessage(void* destination);

private:
    // The published mark in a length word; lengths stay far below it.
    static constexpr uint32_t kPublished = 0x80000000u;

    static uint32_t MessageBytes(uint32_t length) { return 4 + ((length + 3) & ~3u); }
    void CopyIn(uint32_t offset, const void* data, uint32_t length);

    char* m_Start;
    char* m_End;
    uint32_t m_Size;
    // A cache line apart (padding, not alignment: the ring lives inside objects allocated 16-aligned): the
    // shared read offset, which the writers read at every reservation and the reader moves seldom; the
    // reader's own position, written at every message; the writers' reservations, last so that a holder
    // can keep writer-side state on their line.
    std::atomic<uint32_t> m_ReadOffset{0};
    [[maybe_unused]] char m_ReadPadding[60];
    // The reader's own position, ahead of the shared one by what it has not given back yet.
    uint32_t m_ReaderOffset = 0;
    [[maybe_unused]] char m_ReaderPadding[60];
    std::atomic<uint32_t> m_ReservedOffset{0};
};
