#pragma once
// Memory-file contents in one contiguous array, possibly a caller's buffer used in place. While it uses a
// caller's buffer it never writes past that buffer. Every operation runs under the contents' own recursive
// mutex.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer and a length above 0 the buffer is used in place; with takeOwnership it is freed under
    // the label when the contents end. Without a buffer, the length only reserves room.
    SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool GetDataPointer(void*& data) override;
    void ReleaseDataPointer(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

private:
    // Moves the bytes into owned storage of at least the capacity.
    void Grow(uint64_t capacity);

    uint8_t* m_Data;
    uint64_t m_Length;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};
