/*
 * Tests the open-file cache, the threaded reader and the player folders against real files in a
 * temporary folder. Cache tests replace a file on disk under the same name, so old bytes prove a
 * cached handle and new bytes a fresh open. The order test blocks the reading thread inside its
 * first callback until the other requests are queued, which makes the completion order
 * predictable. Requests without a callback are polled through their status.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/File/PlayerFolders.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
class AsyncReadTests : public VirtualFileSystemFixture
{
protected:
    core::string P(const std::string& relative) { return core::string(m_Folder.Path(relative).c_str()); }

    // Replaces the file by a new one under the same name: a file still open keeps reading the old bytes.
    void Replace(const std::string& relative, const std::string& contents)
    {
        // Writing over the file in place would change the bytes behind the open handle as well,
        // and a cached file could not be told from a reopened one.
        m_Folder.WriteFile(relative + ".new", contents);
        ASSERT_EQ(0, rename(m_Folder.Path(relative + ".new").c_str(), m_Folder.Path(relative).c_str()));
    }

    static std::string ReadThrough(OpenFileCache& cache, const core::string& path)
    {
        File* file = cache.OpenForRead(path);
        if (file == nullptr)
            return "<null>";
        // At most 15 of the 16 zeroed bytes are filled, so the text stays terminated. The test
        // files are shorter than that, so the short read is expected.
        char bytes[16] = {};
        file->Read(0, bytes, sizeof(bytes) - 1);
        return bytes;
    }
};

TEST_F(AsyncReadTests, OpenFileCacheKeepsTheTenMostRecentlyUsedFiles)
{
    OpenFileCache cache(kMemFile);
    for (int i = 0; i < 11; ++i)
        m_Folder.WriteFile("f" + std::to_string(i), "old" + std::to_string(i));
    // Eleven files for ten slots: f0 to f9 take stamps 1 to 10, then f10 replaces f0, whose stamp
    // 1 is the lowest.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ("old" + std::to_string(i), ReadThrough(cache, P("f" + std::to_string(i))));

    Replace("f0", "new0");
    Replace("f2", "new2");
    // f0 made room for f10 and is opened again (in place of f1); f2 is still the cached old file.
    EXPECT_EQ("new0", ReadThrough(cache, P("f0")));
    EXPECT_EQ("old2", ReadThrough(cache, P("f2")));

    // Drops the handle to the old bytes, so the next read opens the name again and finds the new
    // file.
    cache.Close(P("f2"));
    EXPECT_EQ("new2", ReadThrough(cache, P("f2")));

    LogCapture log;
    EXPECT_EQ("<null>", ReadThrough(cache, P("missing")));
    EXPECT_EQ(1, log.Count("Could not open file " + m_Folder.Path("missing") + " for read"));
}

// Completion order of asynchronous requests, recorded by their callbacks.
struct Recorder
{
    // The reading thread writes order and threadName under this mutex; WaitFor and Release take it
    // from the test's thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> order;
    bool released = false;
    std::string threadName;

    static void OnComplete(AsyncReadRequest& request, int status)
    {
        Recorder* self = static_cast<Recorder*>(request.userData);
        std::unique_lock<std::mutex> lock(self->mutex);
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        self->threadName = name;
        // Keeps only what follows the last slash, so the expected order can be written with bare
        // file names.
        self->order.push_back(request.path.c_str() + request.path.rfind('/') + 1);
        // The reader leaves the status alone when there is a callback, so it must be stored here.
        // Stored under the mutex, it is visible to a test that WaitFor has let through.
        request.status.store(status);
        // Wakes WaitFor. The wait below gives up the mutex meanwhile, so the test can go on to
        // Release; the flag stays true, and later callbacks pass straight through.
        self->changed.notify_all();
        // The first request holds the thread until the others are queued.
        self->changed.wait(lock, [&] { return self->released; });
    }
    void WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so completions that came earlier are not
        // missed.
        changed.wait(lock, [&] { return order.size() >= count; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST_F(AsyncReadTests, HighPriorityRequestOvertakesWaitingNormalOnes)
{
    AsyncReadManagerThreaded reader;
    EXPECT_STREQ("Loading.AsyncRead", reader.GetThread().GetName().c_str());

    const char* names[] = {"first", "normal1", "normal2", "urgent"};
    for (const char* name : names)
        m_Folder.WriteFile(name, name);
    Recorder recorder;
    AsyncReadRequest requests[4];
    char buffers[4][8] = {};
    for (int i = 0; i < 4; ++i)
    {
        requests[i].path = P(names[i]);
        requests[i].buffer = buffers[i];
        // Each file has at least five bytes, so the reads succeed: "first" is read whole, while
        // "normal1" is cut to "norma".
        requests[i].size = 5;
        requests[i].callback = Recorder::OnComplete;
        requests[i].userData = &recorder;
    }
    requests[3].highPriority = 1;

    reader.Request(&requests[0]);
    // Once the first completion is recorded, the thread is held in that callback. The next three
    // requests must then wait together, and their status is sure to be Queued below.
    recorder.WaitFor(1);
    for (int i = 1; i < 4; ++i)
    {
        reader.Request(&requests[i]);
        EXPECT_EQ(AsyncReadRequest::kStatusQueued, requests[i].status.load());
    }
    recorder.Release();
    recorder.WaitFor(4);

    // The thread sorts all three waiting requests before its next read: "urgent" goes to the
    // high-priority list and is taken first, then the normal ones as submitted.
    EXPECT_EQ((std::vector<std::string>{"first", "urgent", "normal1", "normal2"}), recorder.order);
    // The platform keeps 15 characters of the name.
    EXPECT_EQ("Loading.AsyncRe", recorder.threadName);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(AsyncReadRequest::kStatusDone, requests[i].status.load());
        EXPECT_EQ(std::string(names[i]).substr(0, 5), std::string(buffers[i], 5));
    }
}

// Requests without callbacks store their status; the test polls it.
void WaitForStatus(AsyncReadRequest& request)
{
    // Ends on Done as well as on Failed, so the caller must still check which one it was.
    while (request.status.load() == AsyncReadRequest::kStatusQueued)
        std::this_thread::yield();
}

TEST_F(AsyncReadTests, FailuresAndPartialReads)
{
    m_Folder.WriteFile("data", "0123456789");
    AsyncReadManagerThreaded reader;
    LogCapture log;

    char untouched[4] = {'u', 'u', 'u', 0};
    AsyncReadRequest cancelled;
    cancelled.path = P("data");
    cancelled.buffer = untouched;
    cancelled.size = 3;
    // Set before the request is queued, so the thread is certain to see it and leaves the buffer
    // alone.
    cancelled.cancelled = 1;
    reader.Request(&cancelled);
    WaitForStatus(cancelled);
    EXPECT_EQ(AsyncReadRequest::kStatusFailed, cancelled.status.load());
    EXPECT_STREQ("uuu", untouched);

    AsyncReadRequest missing;
    char sink[4];
    missing.path = P("missing");
    missing.buffer = sink;
    missing.size = 1;
    reader.Request(&missing);
    WaitForStatus(missing);
    EXPECT_EQ(AsyncReadRequest::kStatusFailed, missing.status.load());
    EXPECT_EQ(1, log.Count("Could not open file"));

    // The second piece runs past the end: the third is never read.
    char a[3] = {}, b[8] = {}, c[3] = {'c', 'c', 'c'};
    // The file has ten bytes, so only five remain from offset 5 and a piece of eight comes back
    // short.
    AsyncReadRequest::PartialRead pieces[] = {{a, 0, 3}, {b, 5, 8}, {c, 1, 3}};
    AsyncReadRequest partial;
    partial.path = P("data");
    partial.partialReads = pieces;
    partial.partialReadCount = 3;
    reader.Request(&partial);
    WaitForStatus(partial);
    EXPECT_EQ(AsyncReadRequest::kStatusFailed, partial.status.load());
    EXPECT_EQ(0, memcmp(a, "012", 3));
    EXPECT_EQ(0, memcmp(c, "ccc", 3));

    // Offset 5 plus size 5 ends exactly at the file's tenth byte, so the piece now succeeds. The
    // same request may be queued again because its status has left Queued.
    pieces[1].size = 5;
    reader.Request(&partial);
    WaitForStatus(partial);
    EXPECT_EQ(AsyncReadRequest::kStatusDone, partial.status.load());
    EXPECT_EQ(0, memcmp(b, "56789", 5));
    EXPECT_EQ(0, memcmp(c, "123", 3));
}

TEST_F(AsyncReadTests, SynchronousReadsUseTheirOwnCache)
{
    m_Folder.WriteFile("data", "before");
    AsyncReadManagerThreaded reader;
    char bytes[7] = {};
    AsyncReadRequest request;
    request.path = P("data");
    request.buffer = bytes;
    request.size = 6;
    request.cancelled = 1; // not looked at by synchronous reads
    reader.SyncRequest(&request);
    EXPECT_EQ(AsyncReadRequest::kStatusDone, request.status.load());
    EXPECT_STREQ("before", bytes);

    Replace("data", "after!");
    // The cached handle still points at the replaced file, so the old text comes back until
    // CloseCachedFile drops it.
    reader.SyncRequest(&request);
    EXPECT_STREQ("before", bytes);
    reader.CloseCachedFile(P("data"));
    reader.SyncRequest(&request);
    EXPECT_STREQ("after!", bytes);

    // One byte more than the file holds: a short read fails the request, although six bytes were
    // available.
    request.size = 7;
    reader.SyncRequest(&request);
    EXPECT_EQ(AsyncReadRequest::kStatusFailed, request.status.load());
}

TEST_F(AsyncReadTests, PlayerFolders)
{
    EXPECT_EQ(m_Folder.Path("Bundle.app/Data"), GetDataFolder().c_str());
    EXPECT_EQ(m_Folder.Path("Bundle.app/Data/Raw"), GetStreamingAssetsFolder().c_str());
    // Shows that the folder is absent beforehand, so the getter itself must have created it.
    EXPECT_FALSE(m_Folder.Exists("Documents"));
    EXPECT_EQ(m_Folder.Path("Documents"), GetPersistentDataFolder().c_str());
    EXPECT_TRUE(m_Folder.Exists("Documents"));
    EXPECT_EQ(m_Folder.Path("Library/Caches"), GetTemporaryCacheFolder().c_str());
    EXPECT_TRUE(m_Folder.Exists("Library/Caches"));
    EXPECT_STREQ("Shared", GetSharedFolderName());

    // Default host folders name no documents folder, so the result is empty and nothing is
    // created.
    SetHostFolders(HostFolders());
    EXPECT_TRUE(GetPersistentDataFolder().empty());
}
} // namespace
