// The engine's web request: codes and texts, header rules, response records and redirect counting, the
// handlers, local and loopback transfers, and the lifecycle rules (begin, abort, module clean-up).

#include "Modules/TLS/Public/TLS.h"
#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"
#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"
#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"
#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/FixtureCertificate.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/WebRequestTestScope.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <strings.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Gives each test an engine, a web request scope and a temporary folder, with helpers that build a
// GET, wait for its end and read what arrived.
class WebRequestTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_WebScope = std::make_unique<WebRequestTestScope>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the web request scope ends while the engine
        // beneath it still exists.
        m_WebScope.reset();
        EngineTest::TearDown();
    }

    // Waits at most five seconds, running the main-thread jobs as the player loop would.
    static bool WaitDone(ZorvaWebRequest& request)
    {
        // 2500 rounds of 2 ms make up the five seconds. The jobs must be run here because the test
        // occupies the main thread and no player loop is turning.
        for (int i = 0; i < 2500 && !request.IsDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more run picks up jobs queued while the last round slept, and covers a request that
        // was done on entry, for which the loop body does not run.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return request.IsDone();
    }

    // A GET into a fresh buffer handler; the caller releases both.
    static ZorvaWebRequest& Get(const std::string& url, DownloadHandlerBuffer*& buffer)
    {
        // The request is returned before it begins, so a test can still set a method, a timeout or
        // further handlers.
        ZorvaWebRequest& request = *NewZorvaWebRequest();
        request.SetUrl(core::string(url.c_str()));
        buffer = NewDownloadHandlerBuffer();
        request.SetDownloadHandler(buffer);
        return request;
    }

    // The length is passed along, so zero bytes in the body are kept and an empty body gives "".
    static std::string Body(DownloadHandler& handler)
    {
        dynamic_array<uint8_t> bytes;
        handler.CopyData(bytes);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // A member of the fixture, so the files outlive TearDown and any request still reading them
    // there.
    TemporaryFolder m_Folder;
    std::unique_ptr<WebRequestTestScope> m_WebScope;
};

// The two lookups treat unknown numbers differently. Error codes without a text, such as 0, 1 and
// 39, give null, which script sees as a null string; statuses such as 306 and 509 give a
// placeholder.
TEST(WebRequestTexts, ErrorAndStatusTexts)
{
    EXPECT_EQ(nullptr, WebErrorCodeToText(0));
    EXPECT_EQ(nullptr, WebErrorCodeToText(1));
    EXPECT_EQ(nullptr, WebErrorCodeToText(39));
    EXPECT_STREQ("Unknown Error", WebErrorCodeToText(2));
    EXPECT_STREQ("Request aborted", WebErrorCodeToText(17));
    EXPECT_STREQ("Cannot modify request at this time", WebErrorCodeToText(31));
    EXPECT_STREQ("Request already transmitted", WebErrorCodeToText(35));
    EXPECT_STREQ("No Internet Connection", WebErrorCodeToText(38));
    EXPECT_STREQ("Unknown HTTP status", HttpStatusCodeToText(306));
    EXPECT_STREQ("I'm a teapot", HttpStatusCodeToText(418));
    EXPECT_STREQ("Network Authentication Required", HttpStatusCodeToText(511));
    EXPECT_STREQ("Unknown HTTP status", HttpStatusCodeToText(509));
}

// Three refusals are told apart: 34 for names the caller may not set, 32 for malformed names and
// 33 for bad values. Reserved names match in any case, and "Sec-Foo" and "PROXY-x" show that
// prefixes count too. Balanced parentheses pass in X-Comment but not in Accept-Language, unless
// they are inside quotes. A line break is accepted when a space follows it and refused at the end
// of the value.
TEST(WebRequestHeaders, CallerRulesAsATable)
{
    struct Case
    {
        const char* name;
        const char* value;
        int32_t code;
    } cases[] = {
        {"Content-Length", "1", 34},
        {"content-length", "1", 34},
        {"host", "example", 34},
        {"transfer-encoding", "chunked", 34},
        {"Sec-Foo", "x", 34},
        {"PROXY-x", "x", 34},
        {"X-Zorva-Version", "1", 34},
        {"With Space", "x", 32},
        {"With:Colon", "x", 32},
        {"Caf\xC3\xA9", "x", 32},
        {"", "x", 32},
        {"X-Comment", "a (balanced (nested)) b", 0},
        {"X-Comment", "a (unclosed", 33},
        {"X-Comment", "a ) b", 33},
        {"Accept-Language", "en (US)", 33},
        {"accept-language", "en)", 33},
        {"X-Quoted", "\"a)b\"", 0},
        {"Accept-Language", "\"a)b\"", 0},
        {"X-Tab", "a\tb", 33},
        {"X-Fold", "a\r\n b", 0},
        {"X-Fold", "a\r\n", 33},
        {"X-Empty", "", 0},
        {"X-Byte", "caf\xC3\xA9", 33},
    };
    for (const Case& c : cases)
    {
        // A fresh list for every row, so the expected count is 1 or 0 whatever the earlier rows
        // did.
        HeaderHelper headers;
        EXPECT_EQ(c.code, SetCallerRequestHeader(headers, c.name, c.value, true)) << c.name << ": " << c.value;
        EXPECT_EQ(c.code == 0 ? 1u : 0u, headers.Entries().size()) << "a refused header leaves the list unchanged";
    }
}

// With false as the last argument a repeated name is joined to the old value by a bare comma,
// "a=1" and "b=2" giving "a=1,b=2", and the first spelling of the name is kept. With true the new
// value replaces the old one.
TEST(WebRequestHeaders, RepeatedResponseHeadersJoinAndLookupIgnoresCase)
{
    HeaderHelper headers;
    headers.SetHeader("Set-Cookie", "a=1", false);
    headers.SetHeader("set-cookie", "b=2", false);
    ASSERT_EQ(1u, headers.Entries().size());
    EXPECT_STREQ("Set-Cookie", headers.Entries()[0].name.c_str());
    EXPECT_STREQ("a=1,b=2", headers.Find("SET-COOKIE")->c_str());
    headers.SetHeader("SET-COOKIE", "c", true);
    EXPECT_STREQ("c", headers.Find("Set-Cookie")->c_str());
}

TEST(WebRequestResponses, StatusClassesAndTheRedirectLimit)
{
    StatusHelper record;
    // 304 and 306 lie in the 3xx range but are answers in themselves, so a test on the range alone
    // would be wrong.
    for (uint64_t status : {200u, 304u, 306u, 404u})
    {
        record.SetStatus(status);
        EXPECT_TRUE(record.IsFinal()) << status;
        EXPECT_FALSE(record.IsFollowableRedirect()) << status;
    }
    record.SetStatus(300);
    EXPECT_FALSE(record.IsFollowableRedirect()) << "300 without a Location is the answer";
    // The same record turns from an answer into a redirect once it has a target; for 300 the
    // status by itself does not decide.
    record.Headers().SetHeader("Location", "/x", true);
    EXPECT_TRUE(record.IsFollowableRedirect());
    for (uint64_t status : {100u, 101u, 301u})
    {
        // A new record each time, because the one above now carries a Location.
        StatusHelper other;
        other.SetStatus(status);
        EXPECT_FALSE(other.IsFinal()) << status;
    }

    RedirectHelper redirects;
    // A status that is no redirect leaves the count alone. Had it been counted, the loop below
    // would reach the limit on its last round.
    EXPECT_EQ(0, redirects.CountRedirect(200));
    for (int i = 1; i <= 32; ++i)
        ASSERT_EQ(0, redirects.CountRedirect(302)) << i;
    EXPECT_EQ(18, redirects.CountRedirect(307)) << "the 33rd redirect";
    // 129 is refused as too high and 5 as too low after the redirects counted above. A negative
    // limit is accepted, and -7 reads back as -1.
    EXPECT_EQ(29, redirects.SetLimit(129));
    EXPECT_EQ(29, redirects.SetLimit(5)) << "below the redirects already counted";
    EXPECT_EQ(0, redirects.SetLimit(-7));
    EXPECT_EQ(-1, redirects.GetLimit());
}

TEST(WebRequestHandlers, ContentLengthUploadAndBufferProgress)
{
    // Leading blanks are skipped and digits are read up to the first other character, so "12ab"
    // gives 12. A negative or blank value counts as 0.
    EXPECT_EQ(42u, DownloadHandler::ParseContentLength(" 42"));
    EXPECT_EQ(0u, DownloadHandler::ParseContentLength("-5"));
    EXPECT_EQ(12u, DownloadHandler::ParseContentLength("12ab"));
    EXPECT_EQ(0u, DownloadHandler::ParseContentLength("  "));

    UploadHandlerRaw* empty = NewUploadHandlerRaw(nullptr, 0);
    // An upload of no bytes is complete from the start, which avoids dividing 0 by 0.
    EXPECT_EQ(1.0f, empty->GetProgress());
    EXPECT_EQ(0u, empty->GetRemaining());
    EXPECT_EQ(nullptr, empty->GetData());
    uint32_t count = 1024;
    // count goes in as the most the caller wants and comes back as what it got, here 1024 and then
    // 0.
    EXPECT_EQ(nullptr, empty->GetNextChunk(&count));
    EXPECT_EQ(0u, count);
    uint8_t byte = 0;
    // Reading past the end answers the largest 32-bit value, which keeps it apart from a read of 0
    // bytes.
    EXPECT_EQ(0xFFFFFFFFu, empty->Read(&byte, 1, 1));
    empty->Release();

    DownloadHandlerBuffer* buffer = NewDownloadHandlerBuffer();
    buffer->OnContentLength(1000);
    const std::string quarter(250, 'q');
    buffer->OnReceiveData(reinterpret_cast<const uint8_t*>(quarter.data()), 250);
    // 250 of the 1000 announced bytes give 0.25. Completion then sets the progress to 1 although
    // the other 750 never came.
    EXPECT_FLOAT_EQ(0.25f, buffer->GetProgress());
    buffer->OnCompleteContent();
    EXPECT_EQ(1.0f, buffer->GetProgress());
    buffer->Release();

    // An announced length is a promise, not a size to allocate.
    DownloadHandlerBuffer* huge = NewDownloadHandlerBuffer();
    // 2^40 bytes are announced, yet the buffer reserves no more than its limit. Progress is still
    // measured against the announcement: 250 / 2^40 is about 2e-10, above 0 and far below 0.001.
    huge->OnContentLength(uint64_t(1) << 40);
    EXPECT_LE(huge->GetCapacity(), DownloadHandlerBuffer::kMaxReserve);
    huge->OnReceiveData(reinterpret_cast<const uint8_t*>(quarter.data()), 250);
    EXPECT_GT(huge->GetProgress(), 0.0f);
    EXPECT_LT(huge->GetProgress(), 0.001f);
    huge->Release();
}

TEST_F(WebRequestTest, AsyncOperationProgressAveragesTheHandlers)
{
    ZorvaWebRequest& request = *NewZorvaWebRequest();
    const uint8_t body[2] = {1, 2};
    UploadHandlerRaw* upload = NewUploadHandlerRaw(body, 2);
    // One of two bytes sent makes the upload 0.5 and the completed download counts as 1, so the
    // average is (0.5 + 1) / 2 = 0.75. The request is not begun; the handlers alone supply the
    // numbers.
    upload->Advance(1);
    DownloadHandlerBuffer* download = NewDownloadHandlerBuffer();
    download->OnCompleteContent();
    request.SetUploadHandler(upload);
    request.SetDownloadHandler(download);
    auto* operation = SharedObjectFactory<AsyncOperation>::Create<ZorvaWebRequestAsyncOperation>(kMemWebRequest, &request);
    EXPECT_FLOAT_EQ(0.75f, operation->GetProgress());
    // Each object was created here and holds a reference of the test's own, so each needs its own
    // Release; the operation goes before the request it was built on.
    operation->Release();
    upload->Release();
    download->Release();
    request.Release();
}

TEST(WebRequestTransports, LocalFileUrlsAndPlatformErrors)
{
    struct Case
    {
        const char* url;
        bool local;
        const char* path;
    } cases[] = {
        {"file:///data/a.txt", true, "/data/a.txt"},
        {"FILE://LOCALHOST/data/a.txt", true, "/data/a.txt"},
        {"file://127.0.0.1/data/a.txt", true, "/data/a.txt"},
        {"file://localhost", true, ""},
        {"file:////data/a.txt", false, "//data/a.txt"},
        {"file://other/data/a.txt", false, "other/data/a.txt"},
        {"file://localhost.example/x", false, "localhost.example/x"},
        {"file://127.0.0.10/x", false, "127.0.0.10/x"},
        {"http://localhost/x", false, "http://localhost/x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.local, IsLocalFileUrl(c.url)) << c.url;
        EXPECT_STREQ(c.path, GetLocalFilePath(c.url).c_str()) << c.url;
    }

    // Several platform codes share one web error: -1001 and -72007 both give 14. Codes without a
    // mapping, such as 0 and -1, fall back to 2, "Unknown Error", and the pair -1206 and -1207
    // shows that neighbouring codes can differ.
    const std::pair<int64_t, int32_t> errors[] = {{-999, 17}, {-1001, 14}, {-72007, 14}, {-1003, 7},  {-1004, 8},
                                                  {-1005, 8}, {-1011, 4},  {-1200, 16},  {-1202, 23}, {-1206, 23},
                                                  {-1207, 2}, {0, 2},      {-1, 2}};
    for (const auto& [platform, web] : errors)
        EXPECT_EQ(web, MapPlatformError(platform)) << platform;
}

TEST_F(WebRequestTest, LocalFilesReadThroughTheFileSystem)
{
    m_Folder.WriteFile("a.txt", "local bytes");
    const std::string path = m_Folder.Path("a.txt");
    // Three spellings of the same path: no host, the host name in capitals and the loopback
    // address.
    for (const std::string& url : {"file://" + path, "file://LOCALHOST" + path, "file://127.0.0.1" + path})
    {
        DownloadHandlerBuffer* buffer = nullptr;
        ZorvaWebRequest& request = Get(url, buffer);
        ASSERT_EQ(0, request.Begin());
        ASSERT_TRUE(WaitDone(request)) << url;
        EXPECT_EQ(kWebRequestDone, request.GetState());
        // No server is involved, yet a file that was read reports 200, so callers can treat it
        // like a web answer.
        EXPECT_EQ(200u, request.GetResponseCode());
        EXPECT_EQ("local bytes", Body(*buffer));
        EXPECT_EQ(1.0f, request.GetDownloadProgress());
        // A finished request keeps its code.
        request.Abort();
        EXPECT_EQ(0, request.GetErrorCode());
        EXPECT_EQ(kWebRequestDone, request.GetState());
        // A request can be sent once: a second Begin answers 35 and leaves the result as it is.
        EXPECT_EQ(35, request.Begin());
        buffer->Release();
        request.Release();
    }

    DownloadHandlerBuffer* buffer = nullptr;
    ZorvaWebRequest& post = Get("file://" + path, buffer);
    // A file can only be fetched, so POST ends with 36. Begin itself still answers 0, because the
    // refusal comes as the outcome of the attempt.
    post.SetMethod(kWebRequestMethodPost);
    ASSERT_EQ(0, post.Begin());
    ASSERT_TRUE(WaitDone(post));
    EXPECT_EQ(36, post.GetErrorCode());
    EXPECT_EQ(kWebRequestNetworkError, post.GetState());
    EXPECT_EQ("", Body(*buffer)) << "refused before the file is touched";
    buffer->Release();
    post.Release();

    // buffer is assigned anew by Get, so the previous handler has to be released before this line.
    ZorvaWebRequest& missing = Get("file://" + m_Folder.Path("missing.txt"), buffer);
    ASSERT_EQ(0, missing.Begin());
    ASSERT_TRUE(WaitDone(missing));
    EXPECT_EQ(10, missing.GetErrorCode());
    // A file that does not exist counts as an HTTP error with status 404, not as a network error,
    // in line with what a server would answer.
    EXPECT_EQ(kWebRequestHttpError, missing.GetState());
    EXPECT_EQ(404u, missing.GetResponseCode());
    buffer->Release();
    missing.Release();
}

// An early abort is remembered, not acted on. The state changes when Begin finds the mark and
// answers 17. From then on the setters refuse with 31 and another Begin with 35, so the request
// cannot be used again.
TEST_F(WebRequestTest, AbortBeforeBeginEndsWithNetworkErrorAndSettersRefuseLater)
{
    ZorvaWebRequest& request = *NewZorvaWebRequest();
    request.SetUrl("file:///nothing");
    request.Abort();
    EXPECT_TRUE(request.IsModifiable()) << "an abort never changes the state itself";
    EXPECT_EQ(17, request.Begin());
    EXPECT_EQ(kWebRequestNetworkError, request.GetState());
    EXPECT_EQ(31, request.SetUrl("file:///other"));
    EXPECT_EQ(31, request.SetRequestHeader("X-A", "b"));
    EXPECT_EQ(31, request.SetMethod(kWebRequestMethodPut));
    EXPECT_EQ(35, request.Begin());
    request.Release();
}

TEST_F(WebRequestTest, LoopbackAnswersHeadersAndBodies)
{
    // The target selects the answer; any other target sends the request body back, which lets the
    // uploads below check what arrived.
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/missing")
                connection.Send(LoopbackHttpServer::Response(404, "not here"));
            else if (request.target == "/twice")
                connection.Send(LoopbackHttpServer::Response(200, "ok", "X-Twice: a\r\nx-twice: b\r\n"));
            else if (request.target == "/moved")
                connection.Send(LoopbackHttpServer::Response(301, "moved body"));
            else
                connection.Send(LoopbackHttpServer::Response(200, request.body));
        });

    DownloadHandlerBuffer* buffer = nullptr;
    ZorvaWebRequest& missing = Get(server.Url("/missing"), buffer);
    ASSERT_EQ(0, missing.Begin());
    ASSERT_TRUE(WaitDone(missing));
    EXPECT_EQ(10, missing.GetErrorCode());
    EXPECT_EQ(kWebRequestHttpError, missing.GetState());
    EXPECT_EQ(404u, missing.GetResponseCode());
    EXPECT_EQ("not here", Body(*buffer)) << "an error answer keeps its body";
    buffer->Release();
    missing.Release();

    ZorvaWebRequest& twice = Get(server.Url("/twice"), buffer);
    ASSERT_EQ(0, twice.Begin());
    ASSERT_TRUE(WaitDone(twice));
    // ASSERT and not EXPECT, since the lines below read the last response record and need it to
    // exist.
    ASSERT_EQ(kWebRequestDone, twice.GetState());
    // The URL session already hands repeated fields over as one, joined as the platform joins them.
    const HeaderHelper& received = twice.GetResponses().Last()->Headers();
    const core::string* joined = received.Find("X-Twice");
    ASSERT_NE(nullptr, joined);
    EXPECT_STREQ("a, b", joined->c_str());
    int entries = 0;
    // The comparison yields 1 or 0, so the sum counts entries of that name in any case; 1 means
    // the two fields did not stay separate.
    for (const HeaderEntry& entry : received.Entries())
        entries += strcasecmp(entry.name.c_str(), "X-Twice") == 0;
    EXPECT_EQ(1, entries);
    buffer->Release();
    twice.Release();

    ZorvaWebRequest& moved = Get(server.Url("/moved"), buffer);
    ASSERT_EQ(0, moved.Begin());
    ASSERT_TRUE(WaitDone(moved));
    EXPECT_EQ(30, moved.GetErrorCode());
    EXPECT_EQ(kWebRequestNetworkError, moved.GetState());
    EXPECT_EQ("", Body(*buffer)) << "a redirect's body never reaches the handler";
    buffer->Release();
    moved.Release();

    // Every request carries the version and a length; an upload without a type is octet-stream.
    ZorvaWebRequest& get = Get(server.Url("/echo"), buffer);
    ASSERT_EQ(0, get.Begin());
    ASSERT_TRUE(WaitDone(get));
    buffer->Release();
    get.Release();

    const uint8_t body[] = {'p', 'o', 's', 't'};
    for (bool chunked : {false, true})
    {
        ZorvaWebRequest& post = Get(server.Url(chunked ? "/chunked" : "/post"), buffer);
        post.SetMethod(kWebRequestMethodPost);
        post.SetChunked(chunked);
        UploadHandlerRaw* upload = NewUploadHandlerRaw(body, sizeof(body));
        post.SetUploadHandler(upload);
        // The request keeps a reference of its own, so the test can give up its own before the
        // body has been sent.
        upload->Release();
        ASSERT_EQ(0, post.Begin());
        ASSERT_TRUE(WaitDone(post));
        EXPECT_EQ(kWebRequestDone, post.GetState()) << post.GetErrorCode();
        EXPECT_EQ("post", Body(*buffer));
        buffer->Release();
        post.Release();
    }

    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    // Six requests in the order they were sent: missing, twice, moved, echo, post, chunked. The
    // indexes 3, 4 and 5 below depend on that order, so a request added above shifts them.
    ASSERT_EQ(6u, seen.size());
    const LoopbackHttpRequest& plainGet = seen[3];
    EXPECT_EQ("0", plainGet.Header("Content-Length"));
    EXPECT_EQ(SerializedFile::GetEngineVersionString(), plainGet.Header("X-Zorva-Version"));
    // Without an upload there is nothing to describe, so no type is sent although the length 0 is.
    EXPECT_FALSE(plainGet.HasHeader("Content-Type"));
    EXPECT_EQ("4", seen[4].Header("Content-Length"));
    EXPECT_EQ("application/octet-stream", seen[4].Header("Content-Type"));
    // In chunked form the sizes travel inside the body, so the total length is left out.
    EXPECT_EQ("chunked", seen[5].Header("Transfer-Encoding"));
    EXPECT_FALSE(seen[5].HasHeader("Content-Length"));
}

TEST_F(WebRequestTest, AnswersCutShortOrNotInHttpReportWhatWentWrong)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/cut")
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
            else if (request.target == "/cut-chunked")
                connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\nabc");
            else if (request.target == "/not-http")
                connection.Send("hello there\r\n\r\n");
            else if (request.target == "/bad-version")
                connection.Send("HTTP/7.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            // "/nothing": closed without a byte.
        });
    struct Case
    {
        const char* path;
        int64_t code;
        const char* text;
        uint64_t status;
        const char* body;
    };
    // Once a valid header has arrived, its status and the partial body are kept beside the error.
    // Where no usable header came the status stays 0 and the body empty.
    const Case cases[] = {
        {"/cut", 12, "Unable to read data", 200, "abc"},
        {"/cut-chunked", 12, "Unable to read data", 200, "abc"},
        {"/not-http", 4, "Unsupported Protocol", 0, ""},
        {"/bad-version", 4, "Unsupported Protocol", 0, ""},
        // No answer began: the connection itself failed.
        {"/nothing", 8, "Cannot connect to destination host", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        DownloadHandlerBuffer* buffer = nullptr;
        ZorvaWebRequest& request = Get(server.Url(c.path), buffer);
        ASSERT_EQ(0, request.Begin());
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(c.code, request.GetErrorCode());
        EXPECT_STREQ(c.text, WebErrorCodeToText(request.GetErrorCode()));
        // Holds for the rows with status 200 too: a good status does not make a broken transfer
        // done.
        EXPECT_EQ(kWebRequestNetworkError, request.GetState());
        EXPECT_EQ(c.status, request.GetResponseCode());
        EXPECT_EQ(c.body, Body(*buffer));
        buffer->Release();
        request.Release();
    }
}

// A request of 400 ms is rounded up to one second for the attempt, while the getter still reports
// the 400 that was set.
TEST_F(WebRequestTest, ATimeoutEndsARequestToASilentServer)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.StaySilent(); });
    DownloadHandlerBuffer* buffer = nullptr;
    ZorvaWebRequest& request = Get(server.Url("/silent"), buffer);
    // Below a second the task still gets a limit: the whole second it starts.
    ASSERT_EQ(0, request.SetTimeoutMsec(400));
    EXPECT_EQ(400u, request.GetTimeoutMsec());
    // Started just before Begin, so the time spent on starting the request is included.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, request.Begin());
    EXPECT_EQ(31, request.SetTimeoutMsec(0)) << "only while new";
    ASSERT_TRUE(WaitDone(request));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(14, request.GetErrorCode());
    EXPECT_EQ(kWebRequestNetworkError, request.GetState());
    // The window from 0.5 to 1.5 seconds tells the cases apart: ending after the bare 400 ms would
    // fall below it, a second attempt after a timeout would exceed it.
    EXPECT_NEAR(1.0, seconds, 0.5);
    EXPECT_EQ(1u, server.GetRequests().size());
    buffer->Release();
    request.Release();
}

// Answers as told and keeps what it was shown: the number of certificates in the list and the first one's DER.
class RecordingCertificateHandler : public CertificateHandler
{
public:
    explicit RecordingCertificateHandler(int32_t answer) : m_Answer(answer) {}
    // Runs as the request's own check and records what it is given. The answer was fixed at
    // construction, so the certificate has no influence on it.
    int32_t ValidateCertificate(void* certificateList) override
    {
        TlsErrorState state = TlsErrorStateCreate();
        const TlsRef list = TlsX509ListGetRef(static_cast<TlsX509List*>(certificateList), &state);
        certificates = 0;
        // The list has no length call here, so it is walked until a lookup gives the invalid
        // reference; the index reached is the count.
        while (TlsX509ListGetX509(list, certificates, &state) != kTlsInvalidRef)
            ++certificates;
        // The walk above ends in a failed lookup, so a new state keeps whatever that left behind
        // out of the export.
        state = TlsErrorStateCreate();
        const TlsRef first = TlsX509ListGetX509(list, 0, &state);
        // Called twice: with no buffer it returns the size needed, and then it fills a buffer of
        // exactly that size.
        leafDER.resize(TlsX509ExportDer(first, nullptr, 0, &state));
        TlsX509ExportDer(first, leafDER.data(), leafDER.size(), &state);
        ++asked;
        return m_Answer;
    }

    // Read by the test after the request is done. asked grows with each call, whereas the other
    // two are overwritten.
    size_t certificates = 0;
    int asked = 0;
    std::vector<uint8_t> leafDER;

private:
    int32_t m_Answer;
};

// The same server is tried with both answers, 0 to refuse and 1 to accept. Either way the handler
// must be asked once and be shown the server's own certificate, byte for byte.
TEST_F(WebRequestTest, TheCertificateHandlerDecidesOnTheServersLeaf)
{
    // Self-signed for the server's address and trusted by nobody: only the handler can let it through.
    const FixtureCertificate certificate = FixtureCertificate::Make();
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, "secret")); },
                              certificate);
    for (int32_t answer : {0, 1})
    {
        SCOPED_TRACE(answer);
        DownloadHandlerBuffer* buffer = nullptr;
        ZorvaWebRequest& request = Get(server.Url("/"), buffer);
        RecordingCertificateHandler* handler = ZORVA_NEW(RecordingCertificateHandler, kMemWebRequest)(answer);
        ASSERT_EQ(0, request.SetCertificateHandler(handler));
        ASSERT_EQ(0, request.Begin());
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(1, handler->asked);
        EXPECT_EQ(1u, handler->certificates);
        EXPECT_EQ(certificate.certificateDER, handler->leafDER);
        if (answer == 0)
        {
            EXPECT_EQ(kWebRequestNetworkError, request.GetState());
            EXPECT_EQ("", Body(*buffer));
        }
        else
        {
            EXPECT_EQ(kWebRequestDone, request.GetState()) << request.GetErrorCode();
            EXPECT_EQ(200u, request.GetResponseCode());
            EXPECT_EQ("secret", Body(*buffer));
        }
        // Released after the checks above, because they still read the fields the handler
        // recorded.
        handler->Release();
        buffer->Release();
        request.Release();
    }
    // Two requests were made but one arrived: the refusal comes during the TLS handshake, before
    // any HTTP is sent.
    EXPECT_EQ(1u, server.GetRequests().size()) << "a refused server never sees the request";
}

// The caller writes the name in lower case, and the request must recognise it as the same header
// and not add application/octet-stream. No download handler is set, so this also shows that a
// request can finish without one.
TEST_F(WebRequestTest, ACallerContentTypeOfAnyCaseSuppressesTheDefault)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, "")); });
    ZorvaWebRequest& request = *NewZorvaWebRequest();
    request.SetUrl(core::string(server.Url("/typed").c_str()));
    request.SetMethod(kWebRequestMethodPut);
    const uint8_t body[] = {1};
    UploadHandlerRaw* upload = NewUploadHandlerRaw(body, 1);
    request.SetUploadHandler(upload);
    upload->Release();
    ASSERT_EQ(0, request.SetRequestHeader("content-type", "text/x-mine"));
    ASSERT_EQ(0, request.Begin());
    ASSERT_TRUE(WaitDone(request));
    request.Release();
    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("text/x-mine", seen[0].Header("Content-Type"));
}

// The creator aborts at staggered moments while the answer arrives, the attempt completes and the finish step
// releases the session: each request ends once, with the answer or with 17.
TEST_F(WebRequestTest, AbortsWhileTheAnswerArrivesEndEachRequestOnce)
{
    // 64 KiB, so that the answer takes some time to arrive and an abort has a chance to fall in
    // the middle of it.
    const std::string body(64 * 1024, 'x');
    LoopbackHttpServer server([&body](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, body)); });
    int aborted = 0;
    for (int i = 0; i < 40; ++i)
    {
        DownloadHandlerBuffer* buffer = nullptr;
        ZorvaWebRequest& request = Get(server.Url("/body"), buffer);
        ASSERT_EQ(0, request.Begin());
        // The delays run from 0 to 9.75 ms in steps of 250 microseconds, spreading the aborts from
        // before the answer to after its end.
        std::this_thread::sleep_for(std::chrono::microseconds(250 * i));
        request.Abort();
        ASSERT_TRUE(WaitDone(request)) << "attempt " << i;
        // Both outcomes are valid, but nothing in between: either 17 with the handler told of the
        // abort, or no error and the whole body.
        if (request.GetErrorCode() == 17)
        {
            ++aborted;
            EXPECT_EQ(kWebRequestNetworkError, request.GetState());
            EXPECT_TRUE(buffer->IsAborted());
        }
        else
        {
            EXPECT_EQ(0, request.GetErrorCode()) << "attempt " << i;
            EXPECT_EQ(body.size(), Body(*buffer).size());
        }
        buffer->Release();
        request.Release();
    }
    // Guards the test itself: if every request had finished before its abort, the loop would have
    // proved nothing about aborting.
    EXPECT_GT(aborted, 0);
}

TEST_F(WebRequestTest, ModuleCleanUpAbortsExecutingRequestsAndLaterRequestsStillRun)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) { connection.StaySilent(); });
    DownloadHandlerBuffer* buffer = nullptr;
    ZorvaWebRequest& silent = Get(server.Url("/silent"), buffer);
    ASSERT_EQ(0, silent.Begin());
    // Waits up to a second until the server has seen the request, so that the clean-up meets one
    // that is really under way.
    for (int i = 0; i < 500 && server.GetRequests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    CleanupZorvaWebRequestModule();
    // Clean-up just asks for the abort; the request still has to reach its end, and that needs the
    // main-thread jobs run by WaitDone.
    ASSERT_TRUE(WaitDone(silent));
    EXPECT_EQ(17, silent.GetErrorCode());
    EXPECT_EQ(kWebRequestNetworkError, silent.GetState());
    EXPECT_TRUE(buffer->IsAborted());
    buffer->Release();
    silent.Release();

    m_Folder.WriteFile("late.txt", "late");
    {
        LogCapture log;
        ZorvaWebRequest& late = Get("file://" + m_Folder.Path("late.txt"), buffer);
        // The message comes from making the request, when the manager refuses to list it. It
        // appears once, and the request itself works as usual.
        EXPECT_EQ(1, log.Count("Cannot create web request without initializing the system"));
        ASSERT_EQ(0, late.Begin());
        ASSERT_TRUE(WaitDone(late));
        EXPECT_EQ("late", Body(*buffer));
        buffer->Release();
        late.Release();
    }
    // Brings the module back after the clean-up above, so that TearDown and later tests find it
    // initialised.
    InitializeZorvaWebRequestModule();
}
} // namespace
