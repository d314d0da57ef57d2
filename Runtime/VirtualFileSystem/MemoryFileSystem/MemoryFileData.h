#pragma once
// The bytes of a memory file, shared by reference between file nodes and open memory files. The count
// starts at 1 and changes atomically; the holder that drops the last reference destroys the contents and
// frees them under their label.

#include "Runtime/Utilities/SharedObject.h"

#include <cstdint>

class MemoryFileData : public ThreadSharedObject<MemoryFileData>
{
public:
    explicit MemoryFileData(MemLabelId label) : ThreadSharedObject<MemoryFileData>(label) {}

    // A pointer to all bytes at once (null for empty contents); the contents stay locked until
    // ReleaseDataPointer. False when the kind cannot hand out one.
    virtual bool GetDataPointer(void*& data) = 0;
    virtual void ReleaseDataPointer(void* data) = 0;
    // Bytes copied.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes stored.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t Size() = 0;
    // New contents with reference count 1, or null when the kind cannot be copied.
    virtual MemoryFileData* Clone() = 0;
};
