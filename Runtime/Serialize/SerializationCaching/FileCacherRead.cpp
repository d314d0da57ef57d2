#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
core::string ResolvePath(const core::string& path)
{
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
}

uint64_t FileLength(const core::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenRead))
        return 0;
    const uint64_t size = file.Size();
    file.Close();
    return size;
}
} // namespace

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize), m_FileLength(0), m_Path(ResolvePath(path)), m_ReadAhead(readAhead),
      m_Pending()
{
    m_FileLength = (size_t)FileLength(m_Path);
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Slots[i].data = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(label, blockSize, 16));
        m_Slots[i].block = -1;
        m_Slots[i].locked = 0;
        m_Requests[i].path = m_Path;
        m_Requests[i].buffer = m_Slots[i].data;
        m_Requests[i].userData = &m_Semaphores[i];
        m_Requests[i].size = 0;
    }
    m_UncachedRequest.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        WaitPending(i);
        ZORVA_FREE(m_Label, m_Slots[i].data);
    }
    if (AsyncReadManagerThreaded* reader = GetAsyncReadManager())
        reader->CloseCachedFile(m_Path);
}

void FileCacherRead::OnReadDone(AsyncReadRequest& request, int status)
{
    // The semaphore pointer is read before the status is published: the owner may reuse the request as
    // soon as it sees the status.
    Semaphore* semaphore = static_cast<Semaphore*>(request.userData);
    request.status.store(status);
    semaphore->Signal();
}

void FileCacherRead::WaitPending(int slot)
{
    if (m_Pending[slot])
    {
        m_Semaphores[slot].Wait();
        m_Pending[slot] = false;
    }
}

bool FileCacherRead::LoadBlock(int slot, size_t index, bool async)
{
    const size_t position = m_BlockSize * index;
    if (position >= m_FileLength || GetAsyncReadManager() == nullptr)
        return false;
    WaitPending(slot);
    AsyncReadRequest& request = m_Requests[slot];
    request.size = std::min(m_BlockSize, m_FileLength - position);
    request.offset = position;
    m_Slots[slot].block = (int64_t)index;
    if (!async)
    {
        request.callback = nullptr;
        GetAsyncReadManager()->SyncRequest(&request);
        return request.status.load() == AsyncReadRequest::kStatusDone;
    }
    request.callback = &OnReadDone;
    m_Pending[slot] = true;
    GetAsyncReadManager()->Request(&request);
    return true;
}

void FileCacherRead::LockBlock(size_t index, uint8_t*& start, uint8_t*& end)
{
    int slot = -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].block == (int64_t)index)
            slot = i;
    bool loaded = true;
    if (slot < 0)
    {
        slot = 0;
        for (int i = 0; i < kSlotCount; ++i)
            if (!IsRunning(i))
                slot = i;
        WaitPending(slot);
        loaded = LoadBlock(slot, index, false);
    }
    WaitPending(slot);
    m_Slots[slot].locked = 1;
    start = m_Slots[slot].data;
    // A block at or past the end of the file, or one that failed to load, holds no bytes.
    end = start + (loaded && m_Slots[slot].block == (int64_t)index ? m_Requests[slot].size : 0);

    if (m_ReadAhead)
    {
        const int other = 1 - slot;
        if (!IsRunning(other) && m_Slots[other].locked == 0 && m_Slots[other].block != (int64_t)index + 1)
            LoadBlock(other, index + 1, true);
    }
}

void FileCacherRead::UnlockBlock(size_t index)
{
    for (int i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].block == (int64_t)index && m_Slots[i].locked == 1)
        {
            m_Slots[i].locked = 0;
            return;
        }
}

void FileCacherRead::ReadUncached(void* dst, size_t position, size_t size)
{
    if (position > m_FileLength || m_FileLength - position < size)
        ErrorString("m_FileSize - position < size");
    if (GetAsyncReadManager() == nullptr)
    {
        memset(dst, 0, size);
        return;
    }
    m_UncachedRequest.buffer = dst;
    m_UncachedRequest.size = size;
    m_UncachedRequest.offset = position;
    m_UncachedRequest.callback = nullptr;
    GetAsyncReadManager()->SyncRequest(&m_UncachedRequest);
}

ResourceImage::ResourceImage(const core::string& path) : m_Data(nullptr), m_Size(0)
{
    FileAccessor file;
    const bool opened = file.Open(ResolvePath(path).c_str(), kFileOpenRead);
    const uint64_t size = opened ? file.Size() : 0;
    m_Size = (uint32_t)std::min<uint64_t>(size, UINT32_MAX);
    m_Data = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemResource, std::max<size_t>(m_Size, 1), 16));
    uint64_t read = 0;
    if (!opened || !file.ReadAt(0, m_Size, m_Data, read) || read != m_Size)
        ErrorString("Resource image couldn't be loaded completely");
    file.Close();
}

ResourceImage::~ResourceImage()
{
    ZORVA_FREE(kMemResource, m_Data);
}
