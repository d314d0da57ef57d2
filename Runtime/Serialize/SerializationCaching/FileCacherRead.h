#pragma once
// A file of the virtual file system read through two block slots, each loaded by the asynchronous read
// service; with read-ahead the slot not in use is filled with the next block in the background.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Threads/Semaphore.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadUncached(void* dst, size_t position, size_t size) override;
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(size_t index) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetStreamName() const override { return m_Path; }
    size_t GetStreamLength() const override { return m_FileLength; }

private:
    static constexpr int kSlotCount = 2;
    struct Slot
    {
        uint8_t* data;
        int64_t block;
        int locked;
    };

    static void OnReadDone(AsyncReadRequest& request, int status);
    bool LoadBlock(int slot, size_t index, bool async);
    void WaitPending(int slot);
    bool IsRunning(int slot) const { return m_Requests[slot].status.load() == AsyncReadRequest::kStatusQueued; }

    MemLabelId m_Label;
    size_t m_BlockSize;
    size_t m_FileLength;
    core::string m_Path;
    bool m_ReadAhead;
    Slot m_Slots[kSlotCount];
    AsyncReadRequest m_Requests[kSlotCount];
    AsyncReadRequest m_UncachedRequest;
    Semaphore m_Semaphores[kSlotCount];
    bool m_Pending[kSlotCount];
};

// A whole companion file in one buffer.
class ResourceImage
{
public:
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data;
    uint32_t m_Size;
};
