/*
 * Reads file pieces on one background thread or directly on the caller's. Request appends to a
 * shared queue under its mutex and signals the semaphore; the thread then sorts the queue into two
 * private lists, reads one request at a time and reports through the callback or the status. The
 * two routes have separate file caches and mutexes, so a synchronous read does not wait for a
 * background one.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
AsyncReadManagerThreaded* s_AsyncReadManager = nullptr;

AsyncReadRequest* PopFront(dynamic_array<AsyncReadRequest*>& list)
{
    // The list must not be empty; ThreadLoop checks both lists before it calls.
    AsyncReadRequest* first = list[0];
    std::memmove(list.data(), list.data() + 1, (list.size() - 1) * sizeof(AsyncReadRequest*));
    list.resize_uninitialized(list.size() - 1);
    return first;
}

void Complete(AsyncReadRequest& request, bool ok)
{
    int status = ok ? AsyncReadRequest::kStatusDone : AsyncReadRequest::kStatusFailed;
    // The plain store is the last touch of the request, because its owner may free it once the
    // status leaves Queued. Release order lets a thread that loads the status with acquire see the
    // bytes read.
    if (request.callback)
        request.callback(request, status);
    else
        request.status.store(status, std::memory_order_release);
}
} // namespace

AsyncReadManagerThreaded* GetAsyncReadManager()
{
    return s_AsyncReadManager;
}

void CreateAsyncReadManager()
{
    if (s_AsyncReadManager == nullptr)
        s_AsyncReadManager = ZORVA_NEW(AsyncReadManagerThreaded, kMemFile)();
}

void DestroyAsyncReadManager()
{
    ZORVA_DELETE(s_AsyncReadManager, kMemFile);
    s_AsyncReadManager = nullptr;
}

AsyncReadManagerThreaded::AsyncReadManagerThreaded()
    : m_Queue(kMemFile), m_ThreadCache(kMemFile), m_SyncCache(kMemFile), m_HighPriority(kMemFile), m_Normal(kMemFile)
{
    m_Thread.SetName("Loading.AsyncRead");
    // Started from the constructor body, when the lists declared after the thread exist too.
    m_Thread.Run(ThreadEntry, this);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    if (m_Thread.IsRunning())
    {
        // The quit flag is raised before the wake-up, so the woken thread cannot go back to sleep.
        m_Thread.SignalQuit();
        m_Semaphore.Signal();
        m_Thread.WaitForExit(true);
    }
}

void AsyncReadManagerThreaded::Request(AsyncReadRequest* request)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Stored before the thread can see the request; stored later, it could overwrite a
        // finished status with Queued.
        request->status.store(AsyncReadRequest::kStatusQueued, std::memory_order_release);
        m_Queue.push_back(request);
    }
    m_Semaphore.Signal();
}

bool AsyncReadManagerThreaded::ReadPieces(AsyncReadRequest& request, OpenFileCache& cache)
{
    File* file = cache.OpenForRead(request.path);
    if (file == nullptr)
        return false;
    if (request.partialReadCount == 0)
        return file->Read(request.offset, request.buffer, request.size) == request.size;
    // Stops at the first short piece; the pieces before it keep their bytes.
    for (uint32_t i = 0; i < request.partialReadCount; ++i)
    {
        const AsyncReadRequest::PartialRead& piece = request.partialReads[i];
        if (file->Read(piece.offset, piece.buffer, piece.size) != piece.size)
            return false;
    }
    return true;
}

void AsyncReadManagerThreaded::SyncRequest(AsyncReadRequest* request)
{
    // Held through the read, because the file belongs to the cache and another caller could
    // otherwise evict it.
    Mutex::AutoLock lock(m_SyncCacheMutex);
    File* file = m_SyncCache.OpenForRead(request->path);
    bool ok = file != nullptr && file->Read(request->offset, request->buffer, request->size) == request->size;
    Complete(*request, ok);
}

void AsyncReadManagerThreaded::CloseCachedFile(const core::string& path)
{
    {
        Mutex::AutoLock lock(m_ThreadCacheMutex);
        m_ThreadCache.Close(path);
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.Close(path);
}

void* AsyncReadManagerThreaded::ThreadEntry(void* self)
{
    static_cast<AsyncReadManagerThreaded*>(self)->ThreadLoop();
    return nullptr;
}

void AsyncReadManagerThreaded::TakeSubmitted()
{
    // Held only while pointers move, so submitters do not wait for a read.
    Mutex::AutoLock lock(m_QueueMutex);
    for (size_t i = 0; i < m_Queue.size(); ++i)
    {
        AsyncReadRequest* request = m_Queue[i];
        (request->highPriority ? m_HighPriority : m_Normal).push_back(request);
    }
    m_Queue.resize_uninitialized(0);
}

void AsyncReadManagerThreaded::ThreadLoop()
{
    while (!m_Thread.IsQuitSignaled())
    {
        // One wake-up can serve several requests; the signals left over then find empty lists and
        // lead back here.
        m_Semaphore.Wait();
        for (;;)
        {
            // Sorted in before every read, so a high-priority request overtakes waiting normal ones.
            TakeSubmitted();
            if (m_Thread.IsQuitSignaled() || (m_HighPriority.size() == 0 && m_Normal.size() == 0))
                break;
            AsyncReadRequest* request = PopFront(m_HighPriority.size() > 0 ? m_HighPriority : m_Normal);

            bool ok = false;
            // Looked at once, just before the read. A cancelled request leaves ok false and
            // completes as failed.
            if (request->cancelled.load(std::memory_order_acquire) == 0)
            {
                Mutex::AutoLock lock(m_ThreadCacheMutex);
                ok = ReadPieces(*request, m_ThreadCache);
            }
            // Runs after the cache lock is released, so a slow callback does not hold up
            // CloseCachedFile.
            Complete(*request, ok);
        }
    }
}
