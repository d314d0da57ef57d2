#pragma once
// The engine's reader of file pieces by path, offset and size: queued to the thread "Loading.AsyncRead",
// or read at once on the caller's thread. Both keep recently used files open in their own open-file
// cache. High-priority requests are served before waiting normal ones; within a priority, in submission
// order.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct AsyncReadRequest
{
    enum Status
    {
        kStatusDone = 0,
        kStatusQueued = 1,
        kStatusFailed = 2,
    };

    struct PartialRead
    {
        void* buffer;
        uint64_t offset;
        uint64_t size;
    };

    // Called on the reading thread (or the caller's, for synchronous reads) instead of storing the
    // status; it stores the status itself.
    typedef void (*Callback)(AsyncReadRequest& request, int status);

    core::string path;
    // Owned by the caller; it and the request stay alive until the status leaves Queued or the callback
    // has run.
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int> status{kStatusDone};
    // Non-zero: do not read.
    std::atomic<int> cancelled{0};
    // When the count is not zero these replace the single buffer, offset and size.
    PartialRead* partialReads = nullptr;
    uint32_t partialReadCount = 0;
    // Free for the request's owner.
    void* userData = nullptr;
    Callback callback = nullptr;
    // Non-zero: served before normal requests.
    int highPriority = 0;
};

class AsyncReadManagerThreaded
{
public:
    // Starts the reading thread.
    AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;
    // Stops the thread; requests still queued are not completed.
    ~AsyncReadManagerThreaded();

    // Queues the request and returns at once.
    void Request(AsyncReadRequest* request);
    // Reads now on the calling thread: the single buffer only, whatever the cancelled flag says.
    void SyncRequest(AsyncReadRequest* request);
    // Closes the path in both caches, so the file can be replaced on disk.
    void CloseCachedFile(const core::string& path);

    const Thread& GetThread() const { return m_Thread; }

private:
    static void* ThreadEntry(void* self);
    void ThreadLoop();
    // Moves the submitted requests into the thread's two lists, in submission order.
    void TakeSubmitted();
    bool ReadPieces(AsyncReadRequest& request, OpenFileCache& cache);

    dynamic_array<AsyncReadRequest*> m_Queue;
    Mutex m_QueueMutex;
    Thread m_Thread;
    Semaphore m_Semaphore;
    OpenFileCache m_ThreadCache;
    Mutex m_ThreadCacheMutex;
    OpenFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
    // Used by the reading thread only.
    dynamic_array<AsyncReadRequest*> m_HighPriority;
    dynamic_array<AsyncReadRequest*> m_Normal;
};

// The one reader of the player, from start-up to shutdown; null outside.
AsyncReadManagerThreaded* GetAsyncReadManager();
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
