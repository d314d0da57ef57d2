#include "Runtime/Misc/BatchDelete.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Runtime/Threads/Thread.h"

namespace
{
struct BatchDeleteQueue
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<dynamic_array<Object*>> batches;
    bool busy = false;
    bool quit = false;
    Thread* thread = nullptr;
};
// Never destroyed: a process that exits with the thread still waiting must not wait on a destroyed
// condition variable.
BatchDeleteQueue& s_Queue = *new BatchDeleteQueue();

void DeleteUnregistered(const dynamic_array<Object*>& objects)
{
    for (Object* object : objects)
        if (object != nullptr)
            Object::DestroyUnregistered(object);
}

void* BatchDeleteThreadMain(void*)
{
    std::unique_lock<std::mutex> lock(s_Queue.mutex);
    for (;;)
    {
        s_Queue.wake.wait(lock, [] { return s_Queue.quit || !s_Queue.batches.empty(); });
        if (s_Queue.batches.empty())
            break; // quit with nothing left
        dynamic_array<Object*> batch(std::move(s_Queue.batches.front()));
        s_Queue.batches.pop_front();
        s_Queue.busy = true;
        lock.unlock();
        DeleteUnregistered(batch);
        lock.lock();
        s_Queue.busy = false;
        if (s_Queue.batches.empty())
            s_Queue.drained.notify_all();
    }
    s_Queue.drained.notify_all();
    return nullptr;
}
} // namespace

void StartBatchDeleteThread()
{
    if (s_Queue.thread != nullptr)
        return;
    s_Queue.quit = false;
    s_Queue.thread = ZORVA_NEW(Thread, kMemGarbageCollector)();
    s_Queue.thread->SetName("BatchDeleteObjects");
    s_Queue.thread->SetPriority(Thread::kBelowNormalPriority);
    s_Queue.thread->Run(&BatchDeleteThreadMain, nullptr);
}

void StopBatchDeleteThread()
{
    if (s_Queue.thread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(s_Queue.mutex);
        s_Queue.quit = true;
    }
    s_Queue.wake.notify_all();
    s_Queue.thread->WaitForExit(false);
    ZORVA_DELETE(s_Queue.thread, kMemGarbageCollector);
    s_Queue.thread = nullptr;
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

void CommitBatchDelete(BatchDelete& batch)
{
    LockObjectRegistry();
    for (Object* object : batch.objects)
        if (object != nullptr)
            Object::Unregister(object);
    UnlockObjectRegistry();
    if (s_Queue.thread == nullptr)
    {
        DeleteUnregistered(batch.objects);
        batch.objects.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_Queue.mutex);
        s_Queue.batches.push_back(std::move(batch.objects));
    }
    s_Queue.wake.notify_one();
    batch.objects = dynamic_array<Object*>(kMemDynamicArray);
}

size_t BatchDeleteObjects(const InstanceID* instanceIDs, size_t count)
{
    size_t batches = 0;
    while (count > 0)
    {
        BatchDelete batch = BeginBatchDelete(count);
        for (size_t i = 0; i < batch.capacity; ++i)
            batch.objects.push_back(Object::IDToPointer(instanceIDs[i]));
        CommitBatchDelete(batch);
        instanceIDs += batch.capacity;
        count -= batch.capacity;
        ++batches;
    }
    return batches;
}

void WaitForBatchDeletes()
{
    std::unique_lock<std::mutex> lock(s_Queue.mutex);
    s_Queue.drained.wait(lock, [] { return s_Queue.batches.empty() && !s_Queue.busy; });
}
