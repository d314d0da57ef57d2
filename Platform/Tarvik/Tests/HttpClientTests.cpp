// The class library's HTTP client against a loopback server: whole bodies as text, the status check, a body
// streamed as it arrives with or without a declared length, a body cut short, a POST with its media type, the
// time-outs and the one thread that watches them, addresses it refuses, the reports held for a fixed frame step,
// and the domain's shutdown with a request in flight.

#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ProcessThreads.h"

#include "Tarvik/Domain.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Uri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Tarvik;

// Awaits on this thread have no context, so continuations run on the transfer's thread; the test waits.
template <class T> void Wait(T* task, int milliseconds = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!task->get_IsCompleted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(task->get_IsCompleted());
}

std::string FailureOf(Task* task)
{
    Exception* failure = task->get_Exception();
    return failure == nullptr ? std::string()
                              : std::string(failure->GetClass()->Name()) + ": " + failure->GetMessage()->ToUtf8();
}

// Reads the stream to its end through ReadAsync; the failure's class and message when a read fails.
std::string Drain(Stream* stream, std::string& failure)
{
    std::string bytes;
    auto* buffer = Array<uint8_t>::New(1000);
    for (;;)
    {
        TaskOf<int32_t>* read = stream->ReadAsync(buffer, 0, 1000);
        Wait(read);
        if (read->get_IsFaulted())
        {
            failure = FailureOf(read);
            return bytes;
        }
        if (read->get_Result() == 0)
            return bytes;
        bytes.append(reinterpret_cast<const char*>(buffer->Items()), read->get_Result());
    }
}

TEST(HttpClient, WholeBodiesStatusesAndRefusedAddresses)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/text")
                connection.Send(LoopbackHttpServer::Response(200, "\xEF\xBB\xBFhello", "Content-Type: text/plain\r\n"));
            else if (request.target == "/moved")
                connection.Send(LoopbackHttpServer::Response(302, "", "Location: http://example.invalid/\r\n"));
            else
                connection.Send(LoopbackHttpServer::Response(404, "nothing"));
        });
    auto* client = New<HttpClient>();

    TaskOf<String*>* text = client->GetStringAsync(String::New(server.Url("/text")));
    Wait(text);
    ASSERT_TRUE(text->get_IsCompletedSuccessfully()) << FailureOf(text);
    EXPECT_EQ("hello", text->get_Result()->ToUtf8()) << "the byte-order mark is not text";

    struct Case
    {
        const char* what;
        std::string url;
        std::string failure;
    };
    const Case cases[] = {
        {"404", server.Url("/missing"), "HttpRequestException: Response status code does not indicate success: 404."},
        {"redirect not followed", server.Url("/moved"),
         "HttpRequestException: The server redirected the request; redirects are not followed."},
        {"nothing listens", "http://127.0.0.1:9/x", "HttpRequestException: The connection was refused."},
    };
    for (const Case& c : cases)
    {
        TaskOf<String*>* failed = client->GetStringAsync(String::New(c.url));
        Wait(failed);
        EXPECT_EQ(c.failure, FailureOf(failed)) << c.what;
    }
    TaskOf<String*>* file = client->GetStringAsync(String::New("file:///etc/passwd"));
    Wait(file);
    EXPECT_EQ("ArgumentException: Only absolute http and https addresses are supported.",
              FailureOf(file).substr(0, 72));
}

TEST(HttpClient, HeadersReadStreamsTheBodyAndACutShortBodyFailsTheRead)
{
    const std::string body(300000, 'z');
    LoopbackHttpServer server(
        [&body](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/sized")
                connection.Send(LoopbackHttpServer::Response(200, body));
            else if (request.target == "/unsized")
                connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            else
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n" +
                                body.substr(0, 1000));
        });
    struct Case
    {
        const char* path;
        int64_t declared;
        size_t received;
        bool fails;
    };
    const Case cases[] = {
        {"/sized", 300000, 300000, false}, {"/unsized", -1, 300000, false}, {"/cut", 300000, 1000, true}};
    auto* client = New<HttpClient>();
    for (const Case& c : cases)
    {
        TaskOf<HttpResponseMessage*>* sent =
            client->GetAsync(String::New(server.Url(c.path)), HttpCompletionOption::ResponseHeadersRead);
        Wait(sent);
        ASSERT_TRUE(sent->get_IsCompletedSuccessfully()) << c.path << FailureOf(sent);
        HttpResponseMessage* response = sent->get_Result();
        EXPECT_EQ(200, response->get_StatusCode()) << c.path;
        EXPECT_EQ(c.declared, response->get_Content()->get_ContentLength()) << c.path;
        TaskOf<Stream*>* opened = response->get_Content()->ReadAsStreamAsync();
        std::string failure;
        const std::string received = Drain(opened->get_Result(), failure);
        EXPECT_EQ(c.received, received.size()) << c.path;
        EXPECT_EQ(c.fails, failure.rfind("IOException: The response ended prematurely", 0) == 0) << c.path << failure;
        opened->get_Result()->Dispose();
        response->Dispose();
    }
}

TEST(HttpClient, PostSendsTheMediaTypeAndTheTimeOutCancels)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/slow")
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            connection.Send(LoopbackHttpServer::Response(201, request.body));
        });
    auto* client = New<HttpClient>();
    TaskOf<HttpResponseMessage*>* posted = client->PostAsync(
        String::New(server.Url("/events")), New<StringContent>(String::New("ZXZlbnQ="), String::New("text/plain")));
    Wait(posted);
    ASSERT_TRUE(posted->get_IsCompletedSuccessfully()) << FailureOf(posted);
    EXPECT_TRUE(posted->get_Result()->get_IsSuccessStatusCode());
    ASSERT_EQ(1u, server.GetRequests().size());
    EXPECT_EQ("POST", server.GetRequests()[0].method);
    EXPECT_EQ("text/plain; charset=utf-8", server.GetRequests()[0].Header("Content-Type"));
    EXPECT_EQ("ZXZlbnQ=", server.GetRequests()[0].body);
    posted->get_Result()->Dispose();

    client->set_Timeout(TimeSpan{200 * 10000});
    const auto start = std::chrono::steady_clock::now();
    TaskOf<String*>* slow = client->GetStringAsync(String::New(server.Url("/slow")));
    Wait(slow);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_EQ("TaskCanceledException", FailureOf(slow).substr(0, 21));
    EXPECT_THROW(client->set_Timeout(TimeSpan{0}), ThrownException);
}

// Threads that are neither the runtime's long-lived ones nor gone; a joined thread leaves the system's list a
// moment after the join, so the count is polled.
int ShortLivedThreads()
{
    const std::vector<std::string> names = ProcessThreadNames();
    return int(std::count_if(names.begin(), names.end(),
                             [](const std::string& name) { return !IsRuntimeLongLivedThread(name); }));
}

TEST(HttpClient, TheDomainsShutdownCancelsARequestInFlightAndEndsItsTimeOutWatch)
{
    std::atomic<bool> requested{false};
    std::atomic<bool> hungUp{false};
    LoopbackHttpServer server(
        [&](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
        {
            requested = true;
            std::string ignored;
            while (connection.Receive(ignored))
            {
            } // never answers: only the client's hang-up ends the exchange
            hungUp = true;
        });
    ShutdownRootDomain(0);
    DomainOptions options;
    options.name = "Transfer Domain";
    ASSERT_NE(CreateRootDomain(options), nullptr);
    const int threadsBefore = ShortLivedThreads();

    auto* client = New<HttpClient>();
    client->set_Timeout(TimeSpan{60ll * 1000 * 10000}); // a watchdog that would outlive the run by a minute
    TaskOf<String*>* held = client->GetStringAsync(String::New(server.Url("/held")));
    ASSERT_TRUE(Eventually([&] { return requested.load(); }));

    const auto start = std::chrono::steady_clock::now();
    ShutdownRootDomain(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(Eventually([&] { return hungUp.load(); })) << "the transfer is cancelled, not left waiting";
    EXPECT_FALSE(held->get_IsCompleted()) << "its routine is let go with its domain, not resumed";
    // The server's own connection thread has ended with the hang-up; the watchdog is joined.
    EXPECT_TRUE(Eventually([&] { return ShortLivedThreads() == threadsBefore; }))
        << ShortLivedThreads() << " threads, " << threadsBefore << " before the request";

    // The next domain's requests run as before.
    ASSERT_NE(CreateRootDomain(options), nullptr);
    LoopbackHttpServer answering([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                                 { connection.Send(LoopbackHttpServer::Response(200, "again")); });
    TaskOf<String*>* again = New<HttpClient>()->GetStringAsync(String::New(answering.Url("/again")));
    Wait(again);
    ASSERT_TRUE(again->get_IsCompletedSuccessfully()) << FailureOf(again);
    EXPECT_EQ("again", again->get_Result()->ToUtf8());
    ShutdownRootDomain(0);
}

int ThreadsNamed(const char* name)
{
    const std::vector<std::string> names = ProcessThreadNames();
    return int(std::count(names.begin(), names.end(), std::string(name)));
}

TEST(HttpClient, OneThreadWatchesEveryTimeOutAndLetsGoOfARequestWhenItEnds)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/quick")
            {
                connection.Send(LoopbackHttpServer::Response(200, "quick"));
                return;
            }
            std::string ignored;
            while (connection.Receive(ignored))
            {
            } // never answers: only the client's hang-up ends the exchange
        });
    ShutdownRootDomain(0);
    DomainOptions options;
    options.name = "Watch Domain";
    ASSERT_NE(CreateRootDomain(options), nullptr);

    auto* patient = New<HttpClient>();
    patient->set_Timeout(TimeSpan{60ll * 1000 * 10000});
    TaskOf<String*>* quick = patient->GetStringAsync(String::New(server.Url("/quick")));
    Wait(quick);
    ASSERT_TRUE(quick->get_IsCompletedSuccessfully()) << FailureOf(quick);
    EXPECT_TRUE(Eventually([] { return detail::WatchedHttpTimeouts() == 0; }))
        << "a request that ended is let go of at once, not a minute later at its deadline";

    // Deadlines out of order: each request times out at its own, while one thread watches all of them.
    struct Case
    {
        int64_t milliseconds;
        bool timesOut;
    };
    const Case cases[] = {{30000, false}, {150, true}, {300, true}};
    TaskOf<String*>* held[std::size(cases)]; // on the stack, where the collector sees them
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto* client = New<HttpClient>();
        client->set_Timeout(TimeSpan{cases[i].milliseconds * 10000});
        held[i] = client->GetStringAsync(String::New(server.Url("/held")));
    }
    EXPECT_TRUE(Eventually([] { return ThreadsNamed(kHttpWatchdogThreadName) == 1; }));
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].timesOut)
        {
            Wait(held[i]);
            EXPECT_EQ("TaskCanceledException", FailureOf(held[i]).substr(0, 21)) << cases[i].milliseconds;
        }
    EXPECT_FALSE(held[0]->get_IsCompleted()) << "the longest time-out has not passed yet";
    EXPECT_EQ(1u, detail::WatchedHttpTimeouts());

    ShutdownRootDomain(0);
    EXPECT_EQ(0u, detail::WatchedHttpTimeouts());
    EXPECT_TRUE(Eventually([] { return ThreadsNamed(kHttpWatchdogThreadName) == 0; }))
        << "the watch ends with its domain";
}

// A run on a fixed frame step holds the transfers' reports and settles them as each frame begins. However long
// ago a slow answer, a failed status and a refused address came in, their routines resume only at the settling,
// and then all of them. A streamed body larger than what is buffered for its reader leaves the settling free to
// return (only the reader can move it on), and reads whole afterwards.
TEST(HttpClient, HeldReportsResumeTheirRoutinesAtTheSettlingButABodyWaitingForItsReaderDoesNotHoldItUp)
{
    const std::string big(12u << 20, 'b');
    LoopbackHttpServer server(
        [&big](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            if (request.target == "/slow")
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                connection.Send(LoopbackHttpServer::Response(200, "late"));
            }
            else if (request.target == "/big")
                connection.Send(LoopbackHttpServer::Response(200, big));
            else
                connection.Send(LoopbackHttpServer::Response(404, "nothing"));
        });
    struct Held
    {
        Held() { SetHttpReportsHeldForSettling(true); }
        ~Held() { SetHttpReportsHeldForSettling(false); }
    } held;
    auto* client = New<HttpClient>();
    TaskOf<String*>* slow = client->GetStringAsync(String::New(server.Url("/slow")));
    TaskOf<String*>* missing = client->GetStringAsync(String::New(server.Url("/missing")));
    TaskOf<String*>* refused = client->GetStringAsync(String::New("http://127.0.0.1:9/x"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(slow->get_IsCompleted() || missing->get_IsCompleted() || refused->get_IsCompleted())
        << "a report reached its routine before the settling";
    SettleHttpTransfers();
    ASSERT_TRUE(slow->get_IsCompletedSuccessfully()) << FailureOf(slow);
    EXPECT_EQ("late", slow->get_Result()->ToUtf8());
    EXPECT_TRUE(missing->get_IsFaulted());
    EXPECT_TRUE(refused->get_IsFaulted());

    TaskOf<HttpResponseMessage*>* streamed =
        client->GetAsync(String::New(server.Url("/big")), HttpCompletionOption::ResponseHeadersRead);
    SettleHttpTransfers();
    ASSERT_TRUE(streamed->get_IsCompletedSuccessfully()) << FailureOf(streamed);
    // The reads that follow resume as the worker makes their reports.
    SetHttpReportsHeldForSettling(false);
    TaskOf<Stream*>* opened = streamed->get_Result()->get_Content()->ReadAsStreamAsync();
    std::string failure;
    EXPECT_EQ(big.size(), Drain(opened->get_Result(), failure).size());
    EXPECT_EQ("", failure);
    opened->get_Result()->Dispose();
    streamed->get_Result()->Dispose();
}

TEST(Uri, ResolvesRelativeTextsByTheStandardRules)
{
    struct Case
    {
        const char* base;
        const char* relative;
        const char* resolved;
    };
    const Case cases[] = {
        {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "/g", "http://a/g"},
        {"http://a/b/c/d;p?q", "//g", "http://g"},
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "g/./h/..", "http://a/b/c/g/"},
        {"http://host/content", "manifest.json", "http://host/manifest.json"},
        {"http://host/content/", "chapters/2/", "http://host/content/chapters/2/"},
        {"file:///data/Raw/content/", "v1/flags.json", "file:///data/Raw/content/v1/flags.json"},
    };
    for (const Case& c : cases)
    {
        auto* resolved = New<Uri>(New<Uri>(String::New(c.base)), String::New(c.relative));
        EXPECT_EQ(c.resolved, resolved->get_AbsoluteUri()->ToUtf8()) << c.base << " + " << c.relative;
    }
    auto* file = New<Uri>(String::New(Uri::FromFilePath("/tmp/a b/c.json")));
    EXPECT_EQ("/tmp/a b/c.json", file->get_LocalPath()->ToUtf8());
    EXPECT_THROW(New<Uri>(String::New("no scheme")), ThrownException);
}
} // namespace
