#include "Runtime/Misc/BatchDelete.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// Batches travel to the thread through a ring: a 32-bit object count, then (aligned to 8) that many object
// pointers; a count of 0 ends the thread. The ring is smaller on devices with little memory.
const size_t kSmallDeviceStreamSize = 256 * 1024;
const size_t kStreamSize = 1024 * 1024;
const int kSmallDeviceMemoryMB = 2048;

struct BatchDeleteQueue
{
    ThreadedStreamBuffer* stream = nullptr;
    Thread* thread = nullptr;
    // Batches published and batches deleted; WaitForBatchDeletes waits for the two to meet.
    std::mutex mutex;
    std::condition_variable drained;
    uint64_t published = 0;
    uint64_t deleted = 0;
};
// Never destroyed: a process that exits while someone waits must not wait on a destroyed condition variable.
BatchDeleteQueue& s_Queue = *new BatchDeleteQueue();

void DeleteUnregistered(Object* const* objects, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr)
            Object::DestroyUnregistered(objects[i]);
}

void* BatchDeleteThreadMain(void*)
{
    ThreadedStreamBuffer& stream = *s_Queue.stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
        {
            stream.ReadReleaseData();
            break;
        }
        DeleteUnregistered(static_cast<Object* const*>(stream.GetReadPointer(count * sizeof(Object*), 8)), count);
        stream.ReadReleaseData();
        {
            std::lock_guard<std::mutex> lock(s_Queue.mutex);
            ++s_Queue.deleted;
        }
        s_Queue.drained.notify_all();
    }
    return nullptr;
}

// Main thread only: the stream has one writer.
void PublishBatch(Object* const* objects, uint32_t count)
{
    ThreadedStreamBuffer& stream = *s_Queue.stream;
    stream.WriteValueType<uint32_t>(count);
    if (count > 0)
        memcpy(stream.GetWritePointer(count * sizeof(Object*), 8), objects, count * sizeof(Object*));
    {
        std::lock_guard<std::mutex> lock(s_Queue.mutex);
        s_Queue.published += count > 0 ? 1 : 0;
    }
    stream.WriteSubmitData();
}
} // namespace

void StartBatchDeleteThread()
{
    if (s_Queue.thread != nullptr)
        return;
    const size_t size = GetPhysicalMemoryMB() < kSmallDeviceMemoryMB ? kSmallDeviceStreamSize : kStreamSize;
    s_Queue.stream = ZORVA_NEW(ThreadedStreamBuffer, kMemGarbageCollector)(ThreadedStreamBuffer::kModeThreaded, size,
                                                                           kMemGarbageCollector);
    s_Queue.thread = ZORVA_NEW(Thread, kMemGarbageCollector)();
    s_Queue.thread->SetName("BatchDeleteObjects");
    s_Queue.thread->SetPriority(Thread::kBelowNormalPriority);
    s_Queue.thread->Run(&BatchDeleteThreadMain, nullptr);
}

void StopBatchDeleteThread()
{
    if (s_Queue.thread == nullptr)
        return;
    // The thread deletes every batch before it reads the end mark.
    PublishBatch(nullptr, 0);
    s_Queue.thread->WaitForExit(false);
    ZORVA_DELETE(s_Queue.thread, kMemGarbageCollector);
    s_Queue.thread = nullptr;
    ZORVA_DELETE(s_Queue.stream, kMemGarbageCollector);
    s_Queue.stream = nullptr;
}

size_t GetBatchDeleteStreamSize()
{
    return s_Queue.stream != nullptr ? s_Queue.stream->GetAllocatedSize() : 0;
}

bool IsBatchDeleteThreadRunning()
{
    return s_Queue.thread != nullptr;
}

BatchDelete BeginBatchDelete(size_t count)
{
    BatchDelete batch;
    batch.capacity = std::min<size_t>(count, kMaxBatchDeleteObjects);
    batch.objects.reserve(batch.capacity);
    return batch;
}

namespace
{
// Hands unregistered objects to the thread in batches of at most 256, or deletes them here without one.
void DeleteOrPublish(Object* const* objects, size_t count)
{
    if (s_Queue.thread == nullptr)
        DeleteUnregistered(objects, count);
    else
        for (size_t first = 0; first < count; first += kMaxBatchDeleteObjects)
            PublishBatch(objects + first,
                         static_cast<uint32_t>(std::min<size_t>(kMaxBatchDeleteObjects, count - first)));
}
} // namespace

void CommitBatchDelete(BatchDelete& batch)
{
    LockObjectRegistry();
    for (Object* object : batch.objects)
        if (object != nullptr)
            Object::Unregister(object);
    UnlockObjectRegistry();
    // The rest of the batch's capacity travels as null slots.
    if (batch.objects.size() < batch.capacity)
        batch.objects.resize_initialized(batch.capacity, nullptr);
    DeleteOrPublish(batch.objects.data(), batch.objects.size());
    batch.objects.clear();
}

size_t BatchDeleteObjects(const InstanceID* instanceIDs, size_t count)
{
    // Every object is unregistered before the thread gets the first batch: unregistering one runs its
    // PrepareDestroy, which reaches other objects of the call (a transform its parent and the parent's game
    // object), and those must not be freed under it. Each ID is looked up just before its object is
    // unregistered, so that an object a PrepareDestroy already destroyed is skipped.
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.resize_initialized(count, nullptr);
    LockObjectRegistry();
    for (size_t i = 0; i < count; ++i)
        if (Object* object = Object::IDToPointer(instanceIDs[i]))
        {
            Object::Unregister(object);
            objects[i] = object;
        }
    UnlockObjectRegistry();
    DeleteOrPublish(objects.data(), objects.size());
    return (count + kMaxBatchDeleteObjects - 1) / kMaxBatchDeleteObjects;
}

void WaitForBatchDeletes()
{
    std::unique_lock<std::mutex> lock(s_Queue.mutex);
    s_Queue.drained.wait(lock, [] { return s_Queue.deleted == s_Queue.published; });
}
