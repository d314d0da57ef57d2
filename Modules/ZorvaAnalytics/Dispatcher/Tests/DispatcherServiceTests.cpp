// The dispatcher service's folders, files and configuration download, and the REST client under it.

#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherService.h"
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/WebRequest/WebRequest.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherTestSupport.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Tests two layers of the download path. The service tests point the host's documents folder into
// a temporary folder, let a loopback server answer by request path, and check both the listener's
// record and the files left on disk. The REST client tests leave the service out: one posts to a
// server that echoes the body, the other calls the upload and download handlers by hand with no
// network at all. Results arrive asynchronously, so tests wait on a counter or drain the worker
// before they read them.
struct Fetched
{
    std::string fileName, etag;
    bool changed;
    uint32_t code;
};

// Records downloads and file reads; the dispatcher's own callbacks are left empty because these
// tests send no events.
class RecordingServiceListener : public IDispatcherServiceListener
{
public:
    void OnConfigFetched(const core::string& fileName, const core::string& etag, bool changed, uint32_t code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        fetched.push_back({fileName.c_str(), etag.c_str(), changed, code});
    }
    void OnFileRead(const core::string& fileName, const core::string& content, bool success) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // One string for each read, "name=content" with a trailing "!" on failure: "sub/inner=abc"
        // is a success and "missing=!" a failure without content.
        reads.push_back(std::string(fileName.c_str()) + "=" + content.c_str() + (success ? "" : "!"));
    }
    int OnStatsDue() override { return 0; }
    void OnBeforeSend(const core::string&, const core::string&, uint32_t) override {}
    void OnAfterResponse(const core::string&, const core::string&, uint32_t, uint32_t) override {}
    void OnContainerReady(const core::string&, const dynamic_array<core::string>&,
                          const dynamic_array<uint32_t>&) override
    {
    }
    // Takes the lock so that Fetch can poll while a callback may be adding an entry.
    size_t FetchCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return fetched.size();
    }
    std::mutex mutex;
    std::vector<Fetched> fetched;
    std::vector<std::string> reads;
};

class DispatcherServiceTest : public dispatchertest::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        // This setting is shared by the whole process, so TearDown puts back empty folders;
        // otherwise later tests would write below this test's temporary folder.
        SetHostFolders(folders);
        m_Server = std::make_unique<LoopbackHttpServer>(
            [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
            {
                // The path picks the answer. The 304 is written out by hand so that it has no
                // body, and an unknown path returns the request's own body.
                if (request.target == "/etag")
                    connection.Send(LoopbackHttpServer::Response(200, "{\"v\":2}", "ETag: \"e1\"\r\n"));
                else if (request.target == "/upper")
                    connection.Send(LoopbackHttpServer::Response(200, "{}", "ETAG: \"up\"\r\n"));
                else if (request.target == "/notmodified")
                    connection.Send("HTTP/1.1 304 X\r\nETag: \"e1\"\r\nConnection: close\r\n\r\n");
                else if (request.target == "/broken")
                    connection.Send(LoopbackHttpServer::Response(500, "oops"));
                else
                    connection.Send(LoopbackHttpServer::Response(200, request.body));
            });
        m_Service.SetType(1);
        m_Service.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // The service shuts down while the server and the listener still exist, as a download
        // could be under way.
        m_Service.Shutdown();
        m_Server.reset();
        SetHostFolders(HostFolders());
        PipelineTest::TearDown();
    }
    WebRequestRestHeaderMap Headers(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        WebRequestRestHeaderMap map(kMemWebRequest);
        for (const auto& pair : pairs)
        {
            WebRequestRestHeader header;
            header.name = pair.first;
            header.value = pair.second;
            map.push_back(header);
        }
        return map;
    }
    // True only if the service took the request and exactly one new result arrived in time; a
    // refused request returns at once, since no callback would end the wait.
    bool Fetch(const std::string& path, WebRequestRestHeaderMap headers)
    {
        // Read before the request is made, because the callback may come before FetchConfig has
        // returned.
        size_t before = m_Listener.FetchCount();
        if (!m_Service.FetchConfig(core::string("config"), core::string(m_Server->Url(path).c_str()), headers,
                                   core::string()))
            return false;
        return dispatchertest::WaitFor([&] { return m_Listener.FetchCount() == before + 1; });
    }

    std::string m_Documents;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    RecordingServiceListener m_Listener;
    // Declared after the listener it points to, so it is destroyed first.
    DispatcherService m_Service;
};

TEST_F(DispatcherServiceTest, FoldersAndTheOptionsThatClearThem)
{
    ASSERT_TRUE(m_Service.Init(core::string("1234"), 0));
    // A second Init is refused while the service is running; the later ones work because Shutdown
    // comes before them.
    EXPECT_FALSE(m_Service.Init(core::string("1234"), 0));
    EXPECT_EQ(m_Documents + "/Zorva/1234/Analytics/ArchivedEvents", m_Service.GetArchiveFolder().c_str());
    EXPECT_TRUE(m_Folder.Exists("Documents/Zorva/1234/Analytics/ArchivedEvents"));
    EXPECT_STREQ("CloudJob.Worker 0", m_Service.GetScheduler().GetQueue()->GetWorkerThread(0)->GetName().c_str());

    const char* text = "{\"cfg\":1}";
    ASSERT_TRUE(m_Service.WriteFile(core::string("config"), text, strlen(text)));
    // Stands in for a container left by an earlier run, so the next Init has something to clear.
    m_Folder.MakeFolder("Documents/Zorva/1234/Analytics/ArchivedEvents/1.00000000");
    m_Service.Shutdown();

    // This option empties the archive only: the container folder goes, while the configuration
    // file beside it can still be read.
    ASSERT_TRUE(m_Service.Init(core::string("1234"), DispatcherService::kClearArchive));
    EXPECT_FALSE(m_Folder.Exists("Documents/Zorva/1234/Analytics/ArchivedEvents/1.00000000"));
    core::string read;
    EXPECT_TRUE(m_Service.ReadFile(core::string("config"), read));
    EXPECT_STREQ(text, read.c_str());
    m_Service.Shutdown();

    // The wider option removes the configuration file too, but the archive folder is made again,
    // so the service is usable straight away.
    ASSERT_TRUE(m_Service.Init(core::string("1234"), DispatcherService::kClearBaseFolder));
    EXPECT_FALSE(m_Folder.Exists("Documents/Zorva/1234/Analytics/config"));
    EXPECT_TRUE(m_Folder.Exists("Documents/Zorva/1234/Analytics/ArchivedEvents"));

    // Empty writes leave an empty file; empty and missing files read as failures.
    ASSERT_TRUE(m_Service.WriteFile(core::string("empty"), "", 0));
    EXPECT_TRUE(m_Folder.Exists("Documents/Zorva/1234/Analytics/empty"));
    EXPECT_EQ("", m_Folder.ReadFile("Documents/Zorva/1234/Analytics/empty"));
    EXPECT_FALSE(m_Service.ReadFile(core::string("empty"), read));
    // The name contains a folder that does not exist yet, so the write has to create it.
    ASSERT_TRUE(m_Service.WriteFile(core::string("sub/inner"), "abc", 3));
    ASSERT_TRUE(m_Service.ReadFileAsync(core::string("sub/inner")));
    ASSERT_TRUE(m_Service.ReadFileAsync(core::string("missing")));
    // The asynchronous reads are jobs on the service's own worker, so one drain covers both. They
    // run in the order they were asked for, which is why the expected list has a fixed order.
    ASSERT_TRUE(dispatchertest::Drain(m_Service.GetScheduler()));
    std::lock_guard<std::mutex> lock(m_Listener.mutex);
    EXPECT_EQ((std::vector<std::string>{"sub/inner=abc", "missing=!"}), m_Listener.reads);
}

TEST_F(DispatcherServiceTest, WithoutDataOrCacheFolderNothingIsWritten)
{
    // Takes back the folder set in SetUp, leaving the service with no place to write. Init still
    // succeeds; it is the later writes and downloads that are refused.
    SetHostFolders(HostFolders());
    ASSERT_TRUE(m_Service.Init(core::string("1234"), 0));
    EXPECT_STREQ("", m_Service.GetArchiveFolder().c_str()) << "never below the file system's root";
    EXPECT_FALSE(m_Service.WriteFile(core::string("config"), "x", 1));
    EXPECT_FALSE(m_Service.FetchConfig(core::string("config"), core::string(m_Server->Url("/etag").c_str()),
                                       Headers({}), core::string()));
    // This container has no archive folder, so archiving fails instead of writing to a path
    // relative to nothing.
    EventContainer container;
    container.AddEvent(core::string("{}"), 0);
    EXPECT_FALSE(container.Archive());
    // With an empty name the path would be the given folder itself. The test passes the temporary
    // folder's root, so a deletion would take ArchivedEvents with it, and the next check would
    // notice.
    EXPECT_FALSE(EventContainer::Delete(core::string(m_Folder.Path().c_str()), core::string()));
    EXPECT_TRUE(m_Folder.Exists("ArchivedEvents"));
}

TEST_F(DispatcherServiceTest, ConfigurationDownloadsCompareTheirETag)
{
    ASSERT_TRUE(m_Service.Init(core::string("1234"), 0));
    const std::string file = "Documents/Zorva/1234/Analytics/config";
    // The rows run in order and share one file, so each starts from what the row before it left:
    // the 304 row keeps the text written by the third row, and the row after it replaces that text
    // with "oops".
    const struct
    {
        const char* path;
        const char* ifNoneMatch; // null: none sent
        // Tells whether the answer's ETag differs from the one sent, not whether the file's text
        // does. Sending "e1" and getting "e1" gives false even with status 200; sending "e0" gives
        // true although the same text is written again. An answer without an ETag counts as
        // changed.
        bool changed;
        uint32_t code;
        const char* etag;
        const char* fileAfter;
    } cases[] = {
        {"/etag", nullptr, true, 200, "\"e1\"", "{\"v\":2}"},
        {"/etag", "\"e1\"", false, 200, "\"e1\"", "{\"v\":2}"},
        {"/etag", "\"e0\"", true, 200, "\"e1\"", "{\"v\":2}"},
        {"/notmodified", "\"e1\"", false, 304, "\"e1\"", "{\"v\":2}"}, // no body: the file stays
        {"/broken", "\"e1\"", true, 500, "", "oops"},                  // an error body replaces it
        {"/upper", nullptr, true, 200, "\"up\"", "{}"},                // "ETAG" is found as "ETag"
    };
    for (const auto& c : cases)
    {
        WebRequestRestHeaderMap headers(kMemWebRequest);
        if (c.ifNoneMatch != nullptr)
            headers = Headers({{"If-None-Match", c.ifNoneMatch}});
        ASSERT_TRUE(Fetch(c.path, headers)) << c.path;
        // The reference holds until the next Fetch, whose new entry may move the vector's
        // contents.
        const Fetched& got = m_Listener.fetched.back();
        EXPECT_EQ("config", got.fileName);
        EXPECT_EQ(c.changed, got.changed) << c.path << " " << (c.ifNoneMatch ? c.ifNoneMatch : "-");
        EXPECT_EQ(c.code, got.code) << c.path;
        EXPECT_EQ(c.etag, got.etag) << c.path;
        // Polls instead of reading once, so the test does not depend on the file being complete
        // when the callback arrives.
        ASSERT_TRUE(dispatchertest::WaitFor([&] { return m_Folder.ReadFile(file) == c.fileAfter; }))
            << c.path << ": " << m_Folder.ReadFile(file);
        EXPECT_EQ(c.code, m_Service.GetConfigResponse());
    }
    // Index 1 is the second row, the first to send the header; this proves it reached the server
    // and was not merely compared locally.
    EXPECT_EQ("\"e1\"", m_Server->GetRequests()[1].Header("If-None-Match"));
}

class RestClientTest : public dispatchertest::PipelineTest
{
protected:
    // Counts completions across several requests, so the second post is awaited with 2. It is
    // atomic because the test thread polls it.
    struct Finished : IRestDownloaderListener
    {
        void OnDownloadFinished(RestDownloader&) override { ++count; }
        std::atomic<int> count{0};
    };
};

TEST_F(RestClientTest, HeadersUploadsAndTheResponse)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(201, request.body, "ETAG: big\r\n")); });
    // Declared before the downloader and the client that point to it, so it is destroyed after
    // them.
    Finished finished;
    RestDownloader downloader;
    downloader.SetListener(&finished);
    WebRequestRestClient client;
    client.SetDownloader(&downloader);
    client.SetUrl(core::string(server.Url("/post").c_str()));
    client.SetRequestHeader(core::string("Content-Type"), core::string("text/plain"));
    // Setting the same name again replaces the value: one header remains, and the later value is
    // the one sent.
    client.SetRequestHeader(core::string("Content-Type"), core::string("application/x-test"));
    ASSERT_EQ(1u, client.GetRequestHeaders().size());
    const char body[] = "payload";
    // Seven bytes, leaving out the terminating zero of the array.
    client.SetUploadData(body, 7);
    // Zero means the request was started; the result is an error code, not a truth value.
    ASSERT_EQ(0, client.Post());
    ASSERT_NE(nullptr, client.GetRequest()->GetUploadHandler());
    EXPECT_STREQ("application/x-test", client.GetRequest()->GetUploadHandler()->GetContentType().c_str());
    // Waits for both signals, since the downloader's callback and the client's own state need not
    // change at the same moment.
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return finished.count.load() == 1 && client.IsDone(); }));
    EXPECT_FALSE(downloader.HasFailed());
    EXPECT_EQ(201u, client.GetResponseCode());
    // The server sent "ETAG", so the lookup ignores case. A header that is missing gives null,
    // which is why the pointer is checked before use.
    const core::string* etag = client.GetResponseHeader("ETag");
    ASSERT_NE(nullptr, etag);
    EXPECT_STREQ("big", etag->c_str());
    EXPECT_EQ(nullptr, client.GetResponseHeader("X-None"));

    // The same client is used again without its data. No upload handler is made, yet the request
    // is still a POST and announces a length of 0.
    client.SetUploadData(nullptr, 0);
    ASSERT_EQ(0, client.Post());
    EXPECT_EQ(nullptr, client.GetRequest()->GetUploadHandler()) << "no data, no upload handler";
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return finished.count.load() == 2 && client.IsDone(); }));
    client.Cleanup();

    std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("application/x-test", seen[0].Header("Content-Type"));
    EXPECT_EQ("payload", seen[0].body);
    EXPECT_EQ("POST", seen[1].method);
    EXPECT_EQ("0", seen[1].Header("Content-Length"));
}

TEST_F(RestClientTest, HandlerProgress)
{
    RestDownloader downloader;
    // The handlers are created with one reference, which each Release below gives back. The
    // downloader is shared by both, so its state carries over from the first handler to the
    // second.
    WebRequestDownloadHandler* unknown = ZORVA_NEW(WebRequestDownloadHandler, kMemWebRequest)(&downloader);
    const uint8_t bytes[25] = {};
    unknown->OnReceiveData(bytes, 25);
    // With no length there is nothing to divide by, so progress stays at a fixed half until the
    // content is complete.
    EXPECT_FLOAT_EQ(0.5f, unknown->GetProgress()) << "length never announced";
    unknown->OnCompleteContent();
    EXPECT_FLOAT_EQ(1.0f, unknown->GetProgress());
    EXPECT_TRUE(downloader.IsDone());
    unknown->Release();

    WebRequestDownloadHandler* known = ZORVA_NEW(WebRequestDownloadHandler, kMemWebRequest)(&downloader);
    known->OnContentLength(100);
    known->OnReceiveData(bytes, 25);
    // 25 of the 100 announced bytes.
    EXPECT_FLOAT_EQ(0.25f, known->GetProgress());
    known->Cancel();
    // The first handler left the downloader done. Clearing that shows whether the abort below gets
    // through: it would mark the downloader done again, but Cancel has already cut the link.
    downloader.Reset();
    known->OnAbort();
    EXPECT_FALSE(downloader.IsDone()) << "a cancelled handler reaches nobody";
    known->Release();

    WebRequestUploadHandler* upload = ZORVA_NEW(WebRequestUploadHandler, kMemWebRequest)("abcdef", 6);
    EXPECT_FLOAT_EQ(0.0f, upload->GetProgress());
    char out[8];
    // The arguments are an element size and a count, as with fread: 1 times 4 takes "abcd" and
    // leaves "ef".
    EXPECT_EQ(4u, upload->Read(out, 1, 4));
    uint32_t count = 1;
    // Hands out the remaining bytes without moving the read position, as the next Read still
    // returns the same two.
    ASSERT_NE(nullptr, upload->GetNextChunk(&count));
    EXPECT_EQ(2u, count) << "all that remains, whatever was asked";
    // Up to 2 times 4 bytes are asked for and two remain. The result counts bytes, not elements,
    // or it would be 1.
    EXPECT_EQ(2u, upload->Read(out, 2, 4));
    EXPECT_EQ(0u, upload->Read(out, 1, 4));
    EXPECT_FLOAT_EQ(1.0f, upload->GetProgress());
    upload->Release();
    WebRequestUploadHandler* empty = ZORVA_NEW(WebRequestUploadHandler, kMemWebRequest)(nullptr, 0);
    // A handler without data returns the largest 32-bit value, unlike one that has been read to
    // its end, which returns 0.
    EXPECT_EQ(4294967295u, empty->Read(out, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, empty->GetProgress());
    empty->Release();
}
} // namespace
