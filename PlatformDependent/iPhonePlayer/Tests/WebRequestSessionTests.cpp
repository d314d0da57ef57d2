#include "PlatformDependent/iPhonePlayer/WebRequestSession.h"

#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"
#include "Tests/Support/FixtureCertificate.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Records every call of the glue as a line of text; serves an upload body from memory.
class RecordingWebTransport : public TransportiPhone
{
public:
    explicit RecordingWebTransport(std::string upload = {}, bool acceptCertificate = false)
        : m_Upload(std::move(upload)), m_AcceptCertificate(acceptCertificate) {}

    void OnResponseStatus(int32_t status) override { Record("status " + std::to_string(status)); }
    void OnResponseHeader(const char* name, const char* value) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Headers.emplace_back(name, value);
    }
    void OnResponseHeadersDone(uint32_t expectedLength) override { Record("headers-done " + std::to_string(expectedLength)); }
    void OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t expectedLength) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Body.append(reinterpret_cast<const char*>(bytes), length);
        m_DataEstimates.push_back(expectedLength);
    }
    const uint8_t* GetBodyChunk(uint32_t* count) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        uint32_t available = (uint32_t)std::min<size_t>(*count, m_Upload.size() - m_UploadPosition);
        *count = available;
        m_Events.push_back("chunk " + std::to_string(available));
        return available ? reinterpret_cast<const uint8_t*>(m_Upload.data() + m_UploadPosition) : nullptr;
    }
    void BodyChunkSent(uint32_t count) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_UploadPosition += count;
        m_Events.push_back("sent " + std::to_string(count));
    }
    void OnTaskError(int64_t platformCode) override { Record("error " + std::to_string(platformCode)); }
    void OnTaskComplete() override { Record("complete"); }
    bool OnServerCertificate(const uint8_t* der, uint32_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_CertificateDER.assign(der, der + length);
        return m_AcceptCertificate;
    }

    // Waits until an event with the given text was recorded.
    bool WaitFor(const std::string& event, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, limit, [&] {
            return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end();
        });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Events;
    }
    std::string Header(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const auto& [key, value] : m_Headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return value;
        return "<none>";
    }
    std::string Body()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Body;
    }
    std::vector<uint32_t> DataEstimates()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_DataEstimates;
    }
    std::vector<uint8_t> CertificateDER()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_CertificateDER;
    }

private:
    void Record(std::string event)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Events.push_back(std::move(event));
        m_Changed.notify_all();
    }

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Events;
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::string m_Body;
    std::vector<uint32_t> m_DataEstimates;
    std::string m_Upload;
    size_t m_UploadPosition = 0;
    std::vector<uint8_t> m_CertificateDER;
    bool m_AcceptCertificate;
};

// One request through the glue, destroyed at the end of the test.
struct WebSession
{
    WebSession(RecordingWebTransport& transport, const char* method, const std::string& url,
               ios::HTTPHeaderFields headers = {}, int32_t uploadSize = 0, bool wantCertificateCallback = false,
               int timeoutSeconds = -1)
    {
        session = ZorvaCreateWebRequestSession(&transport, method, headers, url.c_str());
        ZorvaStartWebRequestTask(session, uploadSize, timeoutSeconds, wantCertificateCallback);
    }
    ~WebSession() { ZorvaDestroyWebRequestSession(session); }
    WebRequestSession* session;
};

class WebRequestSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { ios::URLSessionConfiguration::SetDefaultIdleTimeout(1.0); }
    void TearDown() override { ios::URLSessionConfiguration::SetDefaultIdleTimeout(60.0); }
};

TEST_F(WebRequestSessionTest, ResponsesReachTheTransportInOrderWithTheirLengthEstimate)
{
    struct Case
    {
        const char* name;
        std::string rawResponse;
        std::vector<std::string> events;
        uint32_t dataEstimate;
    };
    const Case cases[] = {
        {"known length", LoopbackHttpServer::Response(200, "hello", "X-Twice: a\r\nX-Twice: b\r\n"),
            {"status 200", "headers-done 5", "complete"}, 5},
        // Without a length the estimate stays 0: the platform reports an unknown length as negative.
        {"unknown length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", {"status 200", "headers-done 0", "complete"}, 0},
        // An error status is a response like any other: the body still arrives.
        {"not found", LoopbackHttpServer::Response(404, "hello"), {"status 404", "headers-done 5", "complete"}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
            connection.Send(c.rawResponse);
        });
        RecordingWebTransport transport;
        WebSession request(transport, "GET", server.Url("/file"), {{"Content-Length", "0"}, {"X-Ask", "1"}});
        ASSERT_TRUE(transport.WaitFor("complete"));
        EXPECT_EQ(c.events, transport.Events());
        EXPECT_EQ("hello", transport.Body());
        for (uint32_t estimate : transport.DataEstimates())
            EXPECT_EQ(c.dataEstimate, estimate);
        if (std::string(c.name) == "known length")
        {
            EXPECT_EQ("a, b", transport.Header("X-Twice"));
        }
        auto requests = server.GetRequests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("GET", requests[0].method);
        EXPECT_EQ("/file", requests[0].target);
        EXPECT_EQ("1", requests[0].Header("X-Ask"));
        EXPECT_EQ("0", requests[0].Header("Content-Length"));
    }
}

// The session's callbacks driven as the session would: the estimate only ever grows, whatever later
// responses and data announce (an unknown length is negative and would read as 4 GB once cut to 32 bits).
TEST_F(WebRequestSessionTest, NoLaterLengthLowersTheEstimate)
{
    RecordingWebTransport transport;
    WebRequestSession* session = ZorvaCreateWebRequestSession(&transport, "GET", {}, "http://127.0.0.1:9/");
    std::shared_ptr<ios::URLSessionTask> task = (*session)->DataTask(ios::URLRequest{});
    ios::URLSessionDelegate& delegate = *(*session)->GetDelegate();
    ios::HTTPURLResponse response;
    response.statusCode = 200;
    for (int64_t length : {-1, 100, 40, -1})
    {
        response.expectedContentLength = length;
        delegate.DidReceiveResponse(*task, response);
    }
    const uint8_t bytes[3] = {1, 2, 3};
    delegate.DidReceiveData(*task, bytes, sizeof(bytes)); // the task's own expectation is unknown (-1)
    ZorvaDestroyWebRequestSession(session);
    std::vector<std::string> expected;
    for (const char* done : {"headers-done 0", "headers-done 100", "headers-done 100", "headers-done 100"})
    {
        expected.push_back("status 200");
        expected.push_back(done);
    }
    EXPECT_EQ(expected, transport.Events());
    EXPECT_EQ(std::vector<uint32_t>{100}, transport.DataEstimates());
}

// HTTPS against fixtures made for the test: without a certificate handler OpenSSL's verdict stands; with
// one, the handler sees the leaf's DER after a recoverable failure (an untrusted issuer, a bad date, another
// host) and its answer decides; a fatal failure is refused without asking it.
TEST_F(WebRequestSessionTest, ServerTrustGoesToTheCertificateHandlerOnlyWhenOneIsAsked)
{
    // Handshakes under sanitizers on a loaded machine can take longer than the fixture's short time-out.
    ios::URLSessionConfiguration::SetDefaultIdleTimeout(15.0);
    const FixtureCertificate fresh = FixtureCertificate::Make();
    const FixtureCertificate expired = FixtureCertificate::Make(-48 * 3600, -24 * 3600);
    // An authority's certificates: one for the server's address, one for another host, one for the server's
    // address but good for client authentication only (a fatal failure no handler may overrule).
    const FixtureCertificate authority = FixtureCertificate::Make();
    const FixtureCertificate forTheServer = authority.Issue("IP:127.0.0.1");
    const FixtureCertificate otherHost = authority.Issue("DNS:other.example");
    const FixtureCertificate clientOnly = authority.Issue("DNS:localhost,IP:127.0.0.1", "clientAuth");
    TemporaryFolder folder;
    folder.WriteFile("fresh.pem", fresh.certificatePEM);
    folder.WriteFile("expired.pem", expired.certificatePEM);
    folder.WriteFile("authority.pem", authority.certificatePEM);
    struct Case
    {
        const char* name;
        const FixtureCertificate& certificate;
        const char* trusted; // the fixture's file given as the trusted authorities, or null
        bool wantHandler;
        bool accept;
        const char* outcome; // the event before "complete"
        bool handlerAsked;
    };
    const Case cases[] = {
        {"self-signed, no handler", fresh, nullptr, false, false, "error -1202", false},
        {"self-signed, handler accepts", fresh, nullptr, true, true, "headers-done 6", true},
        {"self-signed, handler refuses", fresh, nullptr, true, false, "error -999", true},
        {"trusted fixture, no handler", fresh, "fresh.pem", false, false, "headers-done 6", false},
        {"trusted fixture, handler refuses", fresh, "fresh.pem", true, false, "error -999", true},
        {"trusted but expired, no handler", expired, "expired.pem", false, false, "error -1201", false},
        {"trusted but expired, handler accepts", expired, "expired.pem", true, true, "headers-done 6", true},
        {"trusted authority, no handler", forTheServer, "authority.pem", false, false, "headers-done 6", false},
        {"trusted authority, another host, no handler", otherHost, "authority.pem", false, false, "error -1202", false},
        {"trusted authority, another host, handler refuses", otherHost, "authority.pem", true, false, "error -999", true},
        {"trusted authority, another host, handler accepts", otherHost, "authority.pem", true, true, "headers-done 6", true},
        {"trusted authority, client use only, no handler", clientOnly, "authority.pem", false, false, "error -1202", false},
        {"trusted authority, client use only, handler accepts", clientOnly, "authority.pem", true, true, "error -1202", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ios::URLSessionConfiguration::SetDefaultAdditionalTrustedCertificates(c.trusted ? folder.Path(c.trusted) : "");
        LoopbackHttpServer server(
            [](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
                connection.Send(LoopbackHttpServer::Response(200, "secret"));
            },
            c.certificate);
        RecordingWebTransport transport({}, c.accept);
        WebSession request(transport, "GET", server.Url("/"), {}, 0, c.wantHandler);
        ASSERT_TRUE(transport.WaitFor("complete"));
        auto events = transport.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(c.outcome, events[events.size() - 2]);
        EXPECT_EQ(c.handlerAsked ? c.certificate.certificateDER : std::vector<uint8_t>{}, transport.CertificateDER());
        EXPECT_EQ(std::string(c.outcome) == "headers-done 6" ? "secret" : "", transport.Body());
    }
    ios::URLSessionConfiguration::SetDefaultAdditionalTrustedCertificates("");
}

TEST_F(WebRequestSessionTest, RedirectIsReportedAsAResponseAndNeverFollowed)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        connection.Send(LoopbackHttpServer::Response(302, "moved", "Location: /elsewhere\r\n"));
    });
    RecordingWebTransport transport;
    WebSession request(transport, "GET", server.Url("/old"));
    ASSERT_TRUE(transport.WaitFor("headers-done 5"));
    // The cancelled task's end is not reported; give it the time to arrive if it were.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ((std::vector<std::string>{"status 302", "headers-done 5"}), transport.Events());
    EXPECT_EQ("/elsewhere", transport.Header("Location"));
    EXPECT_EQ("", transport.Body());
    EXPECT_EQ(1u, server.GetRequests().size());
}

TEST_F(WebRequestSessionTest, FailuresBecomeThePlatformErrorCodes)
{
    // A port that was just free: nothing listens there.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size));
    ::close(probe);
    std::string closedUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    LoopbackHttpServer silent([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) { connection.StaySilent(); });
    LoopbackHttpServer cutShort([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
    });
    LoopbackHttpServer notHttp([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                               { connection.Send("hello there\r\n\r\n"); });
    struct Case
    {
        const char* name;
        std::string url;
        int code;
    };
    const Case cases[] = {
        {"unknown host", "http://zorva-no-such-host.invalid/", -1003},
        {"silent server", silent.Url("/"), -1001},
        {"nothing listening", closedUrl, -1004},
        {"connection lost", cutShort.Url("/"), -1005},
        {"an answer that is not HTTP", notHttp.Url("/"), -1011},
        {"not a web scheme", "file:///etc/hostname", -1002},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWebTransport transport;
        WebSession request(transport, "GET", c.url);
        ASSERT_TRUE(transport.WaitFor("complete"));
        auto events = transport.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ("error " + std::to_string(c.code), events[events.size() - 2]);
    }
}

TEST_F(WebRequestSessionTest, ATaskTimeOutEndsASilentServersTaskAndNoneLeavesOnlyTheIdleOne)
{
    LoopbackHttpServer silent([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.StaySilent(); });
    ios::URLSessionConfiguration::SetDefaultIdleTimeout(30.0);
    for (int timeout : {1, 0, -1})
    {
        SCOPED_TRACE(timeout);
        RecordingWebTransport transport;
        const auto start = std::chrono::steady_clock::now();
        WebSession request(transport, "GET", silent.Url("/"), {}, 0, false, timeout);
        const bool completed = transport.WaitFor("complete", std::chrono::milliseconds(timeout > 0 ? 3000 : 1600));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (timeout > 0)
        {
            ASSERT_TRUE(completed);
            EXPECT_NEAR(1.0, seconds, 0.5);
            EXPECT_EQ((std::vector<std::string>{"error -1001", "complete"}), transport.Events());
        }
        else
            EXPECT_FALSE(completed) << "only the idle time-out of 30 s ends it";
    }
}

TEST_F(WebRequestSessionTest, CancelledTaskReportsCancellationThenCompletion)
{
    LoopbackHttpServer silent([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) { connection.StaySilent(); });
    ios::URLSessionConfiguration::SetDefaultIdleTimeout(30.0);
    RecordingWebTransport transport;
    WebSession request(transport, "GET", silent.Url("/"));
    ZorvaCancelWebRequestTask(request.session);
    ASSERT_TRUE(transport.WaitFor("complete"));
    EXPECT_EQ((std::vector<std::string>{"error -999", "complete"}), transport.Events());
}

TEST_F(WebRequestSessionTest, UploadsStreamThroughTheKilobytePipe)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        connection.Send(LoopbackHttpServer::Response(201, ""));
    });
    std::string exact(1024, 'x');
    std::string longer;
    for (int i = 0; i < 2500; ++i)
        longer.push_back((char)('a' + i % 26));
    struct Case
    {
        const char* name;
        std::string body;
        ios::HTTPHeaderFields headers;
        std::vector<std::string> pumps;
    };
    const Case cases[] = {
        // The first pump fills the pipe without closing it; the next finds nothing and closes.
        {"exactly one pipe", exact, {{"Content-Length", "1024"}}, {"chunk 1024", "sent 1024", "chunk 0"}},
        {"several pipes", longer, {{"Content-Length", "2500"}},
            {"chunk 1024", "sent 1024", "chunk 1024", "sent 1024", "chunk 452", "sent 452"}},
        {"chunked", longer, {{"Transfer-Encoding", "chunked"}},
            {"chunk 1024", "sent 1024", "chunk 1024", "sent 1024", "chunk 452", "sent 452"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWebTransport transport(c.body);
        WebSession request(transport, "PUT", server.Url("/up"), c.headers, (int32_t)c.body.size());
        ASSERT_TRUE(transport.WaitFor("complete"));
        auto events = transport.Events();
        std::vector<std::string> pumps;
        for (const auto& e : events)
            if (e.rfind("chunk", 0) == 0 || e.rfind("sent", 0) == 0)
                pumps.push_back(e);
        EXPECT_EQ(c.pumps, pumps);
        EXPECT_EQ("status 201", events[events.size() - 3]);
        auto requests = server.GetRequests();
        ASSERT_FALSE(requests.empty());
        const LoopbackHttpRequest& received = requests.back();
        EXPECT_EQ("PUT", received.method);
        EXPECT_EQ(c.body, received.body);
        EXPECT_FALSE(received.HasHeader("Expect"));
        if (std::string(c.name) == "chunked")
        {
            EXPECT_FALSE(received.HasHeader("Content-Length"));
        }
    }
}

TEST_F(WebRequestSessionTest, EmptyUploadIsAPlainDataTask)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        connection.Send(LoopbackHttpServer::Response(200, "ok"));
    });
    RecordingWebTransport transport("never asked");
    WebSession request(transport, "POST", server.Url("/"), {{"Content-Length", "0"}}, 0);
    ASSERT_TRUE(transport.WaitFor("complete"));
    EXPECT_EQ((std::vector<std::string>{"status 200", "headers-done 2", "complete"}), transport.Events());
    auto requests = server.GetRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("", requests[0].body);
}

// Transports that die right after their session while the queue still runs the transfers: any later
// callback would touch freed memory (ASan) or race with the destruction (TSan).
TEST_F(WebRequestSessionTest, NothingReachesADestroyedSessionsTransport)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        std::string block(4096, 'z');
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\n");
        for (int i = 0; i < 1024 && connection.Send(block); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    for (int round = 0; round < 16; ++round)
    {
        auto transport = std::make_unique<RecordingWebTransport>();
        WebRequestSession* session = ZorvaCreateWebRequestSession(transport.get(), "GET", {}, server.Url("/").c_str());
        ZorvaStartWebRequestTask(session, 0, -1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 5));
        ZorvaDestroyWebRequestSession(session);
        transport.reset();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST(WebOperationQueue, IsSharedAndSizedByTheProcessors)
{
    ios::OperationQueue& queue = ZorvaWebOperationQueue();
    EXPECT_EQ(&queue, &ZorvaWebOperationQueue());
    EXPECT_EQ(5 * sysconf(_SC_NPROCESSORS_ONLN), queue.GetMaxConcurrentOperationCount());
    EXPECT_EQ("com.zorva.player.WebOperationQueue", queue.GetName());
}
} // namespace
