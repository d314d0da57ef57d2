// Web requests as scripts see them: the internal calls' refusals and exceptions, the buffer handler's bytes,
// redirects resolved by WebRequestUtils.RedirectTo against a loopback server, the setters' rules, text
// decoding by charset, URL shaping, forms and percent transcoding, and WWW.

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ZorvaWebRequest/WWW.h"
#include "ScriptAPI/ZorvaWebRequest/WebForm.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ScriptExceptionCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/WebRequestTestScope.h"

#include "Tarvik/Encoding.h"
#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZorvaEngine::Networking::DownloadHandler;
using ZorvaEngine::Networking::DownloadHandlerBuffer;
using ScriptRequest = ZorvaEngine::Networking::ZorvaWebRequest;
using ZorvaEngine::ToScriptingObject;

// Gives each test a web request scope and a script domain loaded with the web request module. The
// tests send with SendWebRequest, then call WaitDone, because queued completions and redirects run
// only when a test pumps the main-thread jobs itself.
class WebRequestScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_WebScope = std::make_unique<WebRequestTestScope>();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Web Request Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::Networking::kWebRequestModuleImage});
    }
    void TearDown() override
    {
        // Run what is still queued while the script domain and the web scope exist, since a late
        // completion may need both. After that the teardown goes in the reverse of SetUp.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        m_Scripts.reset();
        m_WebScope.reset();
        EngineTest::TearDown();
    }

    // At most five seconds, running the main-thread jobs (completions, redirect resolution) as the loop does.
    static bool WaitDone(ScriptRequest* request)
    {
        // Ends early once the request is done. The count bounds a request that never completes, so
        // the caller's ASSERT_TRUE fails instead of hanging the run.
        for (int i = 0; i < 2500 && !request->get_isDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more pass, because the request can become done after the last pass of the loop, or
        // before the first, with jobs still queued.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return request->get_isDone();
    }

    // TearDown resets these two by hand, scripts first. Left to the destructor they would go in
    // reverse order of declaration, web scope first.
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<WebRequestTestScope> m_WebScope;
};

Tarvik::String* Text(const std::string& text)
{
    return Tarvik::String::New(text);
}

Tarvik::Array<uint8_t>* BytesOf(const std::string& text)
{
    // The length is the byte count without a terminator, so an empty string gives an empty array
    // rather than null.
    auto* bytes = Tarvik::Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

std::string StringOf(Tarvik::Array<uint8_t>* bytes)
{
    // The explicit length keeps zero bytes and bytes above 0x7F as they are; the array has no
    // terminator to stop at.
    return std::string(static_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

::ZorvaWebRequest& Native(ScriptRequest* request)
{
    // The cast is unchecked and Dispose sets m_Ptr to null, so call this only on a request that
    // has not been disposed.
    return *static_cast<::ZorvaWebRequest*>(request->m_Ptr);
}

// These are bound by full name and signature and called directly, which shows the number or
// exception the internal call itself gives, without the script class around it.
Tarvik::InternalCall<ZorvaWebRequest_Release_Function> s_Release("ZorvaEngine.Networking.ZorvaWebRequest::Release()");
Tarvik::InternalCall<ZorvaWebRequest_InternalSetRequestHeader_Function>
    s_SetHeader("ZorvaEngine.Networking.ZorvaWebRequest::InternalSetRequestHeader(System.String,System.String)");
Tarvik::InternalCall<DownloadHandler_Release_Function> s_HandlerRelease("ZorvaEngine.Networking.DownloadHandler::Release()");

// Covers sending twice, releasing twice, sending after an abort, and reading a destroyed handler,
// each with the exact exception or code that scripts depend on.
TEST_F(WebRequestScriptTest, RefusalsBecomeTheirScriptExceptions)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, "")); });
    ScriptRequest* request = ScriptRequest::Get(Tarvik::String::New(server.Url("/once")));
    // RaisedBy gives an empty class name when nothing was raised, so comparing with "" asserts
    // that the call went through.
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { request->SendWebRequest(); }).className);
    const scriptingtest::RaisedException twice = scriptingtest::RaisedBy([&] { request->SendWebRequest(); });
    EXPECT_EQ("InvalidOperationException", twice.className);
    EXPECT_EQ("ZorvaWebRequest has already been sent; cannot begin sending the request again", twice.message);
    // The raw call reports its refusal as a number, here 31 for a header set after sending, and
    // raises nothing.
    EXPECT_EQ(31, s_SetHeader(ToScriptingObject(request), ScriptingStringNew("X-Late"), ScriptingStringNew("1")));
    ASSERT_TRUE(WaitDone(request));

    // The first release takes the native request away from the script object. The second finds
    // none and raises, naming the self parameter as the null argument.
    s_Release(ToScriptingObject(request));
    const scriptingtest::RaisedException again = scriptingtest::RaisedBy([&] { s_Release(ToScriptingObject(request)); });
    EXPECT_EQ("ArgumentNullException", again.className);
    EXPECT_EQ("_zorva_self", again.paramName);

    // An aborted new request begins into nothing: no exception, no operation, code 17.
    auto* aborted = ScriptRequest::Get(Tarvik::String::New(server.Url("/never")));
    aborted->Abort();
    // The empty class name below shows that SendWebRequest returned normally, so the null checked
    // after it is the call's own result and not just this initial value.
    ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation* operation = nullptr;
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { operation = aborted->SendWebRequest(); }).className);
    EXPECT_EQ(nullptr, operation);
    EXPECT_TRUE(aborted->get_isNetworkError());
    EXPECT_STREQ("Request aborted", aborted->get_error()->ToUtf8().c_str());
    aborted->Dispose();

    // A handler that belongs to no request and has received nothing gives an empty array, not
    // null. Only after its release does the same read raise.
    auto* buffer = Tarvik::New<DownloadHandlerBuffer>();
    Tarvik::Array<uint8_t>* empty = buffer->get_data();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->Length());
    s_HandlerRelease(ToScriptingObject(buffer));
    const scriptingtest::RaisedException destroyed = scriptingtest::RaisedBy([&] { buffer->get_data(); });
    EXPECT_EQ("NullReferenceException", destroyed.className);
    EXPECT_EQ("DownloadHandler has already been destroyed", destroyed.message);
    // The two lookups treat a number they have no text for differently: the web error string is
    // null, while the HTTP status string is a fallback text.
    EXPECT_EQ(nullptr, ScriptRequest::GetWebErrorString(0));
    EXPECT_EQ(nullptr, ScriptRequest::GetWebErrorString(39));
    EXPECT_STREQ("Unknown HTTP status", ScriptRequest::GetHTTPStatusString(306)->ToUtf8().c_str());
}

// Each redirect is followed to the end, and the list of requests the server saw then proves which
// method, target and body went out on every hop.
TEST_F(WebRequestScriptTest, RedirectsResolveAgainstTheRequestUrlAndFollowTheMethodRules)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            // One Location is an absolute path and the other is relative. Both must lead to /next,
            // where the last branch echoes method and body so the client can see what arrived.
            if (request.target == "/found")
                connection.Send(LoopbackHttpServer::Response(302, "redirect body", "Location: /next\r\n"));
            else if (request.target == "/temporary")
                connection.Send(LoopbackHttpServer::Response(307, "", "Location: next\r\n"));
            else if (request.target == "/loop")
                connection.Send(LoopbackHttpServer::Response(301, "", "Location: /loop\r\n"));
            else
                connection.Send(LoopbackHttpServer::Response(200, request.method + ":" + request.body));
        });
    const uint8_t bytes[] = {'b', 'o', 'd', 'y'};
    auto* body = Tarvik::Array<uint8_t>::New(4);
    memcpy(body->Data(), bytes, 4);

    for (const char* path : {"/found", "/temporary"})
    {
        ScriptRequest* post = ScriptRequest::Get(Tarvik::String::New(server.Url(path)));
        // Static, so the lookup by signature happens once and serves both passes of the loop.
        static Tarvik::InternalCall<ZorvaWebRequest_SetMethod_Function> setMethod(
            "ZorvaEngine.Networking.ZorvaWebRequest::SetMethod(ZorvaEngine.Networking.ZorvaWebRequest/ZorvaWebRequestMethod)");
        // Method 1 goes out as POST, as the recorded requests confirm below, and 0 is the result
        // for success. The method has to be set before SendWebRequest.
        ASSERT_EQ(0, setMethod(ToScriptingObject(post), 1));
        post->set_uploadHandler(Tarvik::New<ZorvaEngine::Networking::UploadHandlerRaw>(body));
        post->SendWebRequest();
        ASSERT_TRUE(WaitDone(post)) << path;
        EXPECT_EQ(200, post->get_responseCode()) << path;
        // After the 302 the request continues as a GET without a body, so the echo is "GET:".
        // After the 307 it repeats the POST with its body, giving "POST:body".
        const std::string expected = std::string(path) == "/found" ? "GET:" : "POST:body";
        EXPECT_EQ(expected, post->get_downloadHandler()->get_text()->ToUtf8()) << path;
        post->Dispose();
    }

    // Without a download handler a redirect that turns into a GET says so, and the request goes on.
    {
        LogCapture log;
        // Built without Get, so no download handler is attached. The log capture is already open
        // because the message appears while the redirect is being followed.
        auto* bare = Tarvik::New<ScriptRequest>();
        bare->set_url(Tarvik::String::New(server.Url("/found")));
        bare->SendWebRequest();
        ASSERT_TRUE(WaitDone(bare));
        EXPECT_EQ(1, log.Count("Redirect to " + server.Url("/next") + " expects a GET, but DownloadHandler is not set"));
        EXPECT_EQ(200, bare->get_responseCode());
        bare->Dispose();
    }

    // /loop always redirects to itself, so only the client's own limit can end this request.
    ScriptRequest* loop = ScriptRequest::Get(Tarvik::String::New(server.Url("/loop")));
    loop->SendWebRequest();
    ASSERT_TRUE(WaitDone(loop));
    EXPECT_TRUE(loop->get_isNetworkError());
    EXPECT_STREQ("Redirect limit exceeded", loop->get_error()->ToUtf8().c_str());
    loop->Dispose();

    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    // Guards the indexing below. The order is /found, its /next, /temporary, its /next, so entries
    // 0 to 3 belong to the two posts; the bare request and the loop come after them.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("GET", seen[1].method);
    EXPECT_EQ("/next", seen[1].target);
    EXPECT_EQ("", seen[1].body) << "a 302 drops the body";
    EXPECT_EQ("POST", seen[3].method);
    EXPECT_EQ("/next", seen[3].target) << "relative to the request's URL";
    EXPECT_EQ("body", seen[3].body) << "a 307 re-sends the body from its start";
    int loops = 0;
    // The comparison adds 1 for each request to /loop and 0 for the others.
    for (const LoopbackHttpRequest& request : seen)
        loops += request.target == "/loop";
    EXPECT_EQ(33, loops) << "the first request and 32 redirects; the 33rd ends the request";
}

// Checks the setters first on a new request, then on a sent one, where each must refuse and leave
// the old value in place. The last part covers a custom method and an HTTP error.
TEST_F(WebRequestScriptTest, SettersCheckTheirArgumentsAndOnlyChangeANewRequest)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        { connection.Send(LoopbackHttpServer::Response(request.target == "/missing" ? 404 : 200, request.method)); });

    // The method name is matched without regard to case: "get" becomes the built-in GET and not a
    // custom method.
    auto* get = Tarvik::New<ScriptRequest>(Text(server.Url("/ok")), Text("get"));
    EXPECT_EQ(kWebRequestMethodGet, Native(get).GetMethod());
    EXPECT_FLOAT_EQ(-1.0f, get->get_downloadProgress()) << "not sent yet";
    struct Refusal
    {
        const char* what;
        std::function<void()> call;
    };
    // Each entry holds a call that must raise ArgumentException. All but the last act on the same
    // unsent request, which stays usable because the refused calls change nothing the later checks
    // rely on.
    const Refusal refusals[] = {
        {"empty method", [&] { get->set_method(Text("")); }},
        {"null method", [&] { get->set_method(nullptr); }},
        {"null header name", [&] { get->SetRequestHeader(nullptr, Text("1")); }},
        {"empty header name", [&] { get->SetRequestHeader(Text(""), Text("1")); }},
        {"null header value", [&] { get->SetRequestHeader(Text("X-Value"), nullptr); }},
        {"empty upload array", [&] { Tarvik::New<ZorvaEngine::Networking::UploadHandlerRaw>(Tarvik::Array<uint8_t>::New(0)); }},
    };
    for (const Refusal& refusal : refusals)
        EXPECT_EQ("ArgumentException", scriptingtest::RaisedBy(refusal.call).className) << refusal.what;
    // The counterparts that are allowed: an empty header value, unlike a null one, and a null
    // upload array, unlike an empty one.
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { get->SetRequestHeader(Text("X-Empty"), Text("")); }).className);
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { Tarvik::New<ZorvaEngine::Networking::UploadHandlerRaw>(nullptr); }).className);
    get->set_downloadHandler(Tarvik::New<DownloadHandlerBuffer>());
    get->SendWebRequest();

    // Kept from before the refused change, to prove afterwards that set_url raised without
    // touching the URL.
    const std::string url = get->get_url()->ToUtf8();
    const scriptingtest::RaisedException late = scriptingtest::RaisedBy([&] { get->set_url(Text(server.Url("/other"))); });
    EXPECT_EQ("InvalidOperationException", late.className);
    EXPECT_EQ("The URL cannot be changed once the request has been sent", late.message);
    EXPECT_EQ(url, get->get_url()->ToUtf8());
    EXPECT_EQ("InvalidOperationException", scriptingtest::RaisedBy([&] { get->set_method(Text("PUT")); }).className);
    EXPECT_EQ("ZorvaWebRequest has already been sent; cannot begin sending the request again",
              scriptingtest::RaisedBy([&] { get->SendWebRequest(); }).message);
    ASSERT_TRUE(WaitDone(get));
    EXPECT_EQ(nullptr, get->get_error());
    EXPECT_FLOAT_EQ(1.0f, get->get_downloadProgress());
    get->Dispose();

    // The typed null selects the constructor that takes an upload handler; a bare nullptr carries
    // no such type.
    auto* patch = Tarvik::New<ScriptRequest>(Text(server.Url("/missing")), Text("patch"), Tarvik::New<DownloadHandlerBuffer>(),
                                             static_cast<ZorvaEngine::Networking::UploadHandler*>(nullptr));
    // PATCH has no method value of its own here, so the request is marked custom and carries its
    // name as text.
    EXPECT_EQ(kWebRequestMethodCustom, Native(patch).GetMethod());
    patch->SendWebRequest();
    ASSERT_TRUE(WaitDone(patch));
    EXPECT_EQ("PATCH", patch->get_downloadHandler()->get_text()->ToUtf8()) << "upper-cased whole";
    // A 404 still delivers its body, read just above, yet get_error reports the status line. For
    // the 200 before it the error was null.
    ASSERT_NE(nullptr, patch->get_error());
    EXPECT_EQ("HTTP/1.1 404 Not Found", patch->get_error()->ToUtf8());
    patch->Dispose();
    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    // Exactly two requests arrived, so the refused second send put nothing on the wire. The first
    // also carries the header with the empty value.
    ASSERT_EQ(2u, seen.size());
    EXPECT_TRUE(seen[0].HasHeader("X-Empty"));
}

// Two requests go to a server that never answers: one with a timeout, which must end by itself,
// and one without, which must still be running until it is aborted.
TEST_F(WebRequestScriptTest, TheTimeoutEndsARequestToASilentServerAndWithoutOneItWaits)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.StaySilent(); });

    auto* timed = Tarvik::New<ScriptRequest>(Text(server.Url("/timed")), Text("GET"));
    // Negative values are clamped to 0, and 0 means no timeout, which is the state the second
    // request is sent in.
    timed->set_timeout(-3);
    EXPECT_EQ(0, timed->get_timeout());
    EXPECT_EQ(0u, Native(timed).GetTimeoutMsec());
    // Scripts give whole seconds and the native request holds milliseconds, so 1 becomes 1000.
    timed->set_timeout(1);
    EXPECT_EQ(1, timed->get_timeout());
    EXPECT_EQ(1000u, Native(timed).GetTimeoutMsec());
    // Taken before sending, so the measured time covers the whole life of the request.
    const auto start = std::chrono::steady_clock::now();
    timed->SendWebRequest();
    const scriptingtest::RaisedException late = scriptingtest::RaisedBy([&] { timed->set_timeout(5); });
    EXPECT_EQ("InvalidOperationException", late.className);
    EXPECT_EQ("The timeout cannot be changed once the request has been sent", late.message);
    EXPECT_EQ(1, timed->get_timeout());
    ASSERT_TRUE(WaitDone(timed));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Accepts 0.5 to 1.5 seconds, which leaves room for the polling interval and a busy machine.
    EXPECT_NEAR(1.0, seconds, 0.5);
    EXPECT_TRUE(timed->get_isNetworkError());
    EXPECT_EQ(14, Native(timed).GetErrorCode());
    ASSERT_NE(nullptr, timed->get_error());
    EXPECT_EQ("Request timeout", timed->get_error()->ToUtf8());
    timed->Dispose();

    // No timeout: the request waits on, well past the second above, until something ends it.
    auto* waiting = Tarvik::New<ScriptRequest>(Text(server.Url("/waiting")), Text("GET"));
    waiting->SendWebRequest();
    // A thousand rounds of at least 2 ms make two seconds or more, twice the timeout above.
    // WaitDone is not used, as it would run to its full limit here.
    for (int i = 0; i < 1000; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(waiting->get_isDone());
    // The abort ends a request already in flight. Its completion is then waited for like any other
    // before the error is read.
    waiting->Abort();
    ASSERT_TRUE(WaitDone(waiting));
    EXPECT_EQ("Request aborted", waiting->get_error()->ToUtf8());
    waiting->Dispose();
    EXPECT_EQ(2u, server.GetRequests().size());
}

// Each case serves raw bytes under one Content-Type and compares the decoded text as UTF-8, along
// with the number of warnings logged.
TEST_F(WebRequestScriptTest, TextDecodesByTheContentTypesCharset)
{
    struct Case
    {
        const char* contentType;
        std::string body;
        std::string text;
        int warnings;
    };
    // Quotes, spaces, letter case and a following parameter must not disturb the charset. Byte E9
    // is é in ISO-8859-1, so it becomes C3 A9, but it lies outside ASCII and becomes '?'. A
    // missing type, missing charset or charset without a value falls back to UTF-8, and so does an
    // unknown name, with one warning.
    const Case cases[] = {
        {"text/plain; charset=\"ISO-8859-1\"; format=flowed", "caf\xE9", "caf\xC3\xA9", 0},
        {"text/plain; CHARSET = 'us-ascii' ", "caf\xE9", "caf?", 0},
        {"text/plain", "caf\xC3\xA9", "caf\xC3\xA9", 0},
        {"", "caf\xC3\xA9", "caf\xC3\xA9", 0},
        {"text/plain; charset", "caf\xC3\xA9", "caf\xC3\xA9", 0},
        {"text/plain; charset=klingon-8", "caf\xC3\xA9", "caf\xC3\xA9", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        LoopbackHttpServer server(
            [&](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
            {
                // An empty type leaves the header out altogether, which is a different case from a
                // header without a charset.
                const std::string type = *c.contentType != 0 ? std::string("Content-Type: ") + c.contentType + "\r\n" : "";
                connection.Send(LoopbackHttpServer::Response(200, c.body, type));
            });
        ScriptRequest* request = ScriptRequest::Get(Text(server.Url("/text")));
        request->SendWebRequest();
        ASSERT_TRUE(WaitDone(request));
        // Opened only after the download is done: the text is decoded when get_text is called, so
        // that is when the warning appears.
        LogCapture log;
        EXPECT_EQ(c.text, request->get_downloadHandler()->get_text()->ToUtf8());
        EXPECT_EQ(c.warnings, log.Count("Unsupported encoding 'klingon-8'"));
        request->Dispose();
    }
}

// Checks the shaping function alone against a fixed local URL, and then once through set_url to
// show that the setter applies it.
TEST_F(WebRequestScriptTest, RequestUrlsAreShapedAgainstTheLocalAddress)
{
    struct Case
    {
        const char* given;
        const char* sent;
    };
    const Case cases[] = {
        {"", ""},
        {"/path?q=1", "http://localhost/path?q=1"},
        {"example.com/a", "http://example.com/a"},
        {"www.example.org:8080", "http://www.example.org:8080"},
        {"http://host/a/./b/../c", "http://host/a/c"},
        {"http://host/a%20b", "http://host/a%20b"},
        {"file:///tmp/a%20b.txt", "file:///tmp/a b.txt"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"relative/x", "http://localhost/relative/x"},
        {"./here", "http://localhost/here"},
    };
    Tarvik::String* local = Text(ZorvaEngineInternal::WebRequestUtils::kLocalUrl);
    for (const Case& c : cases)
        EXPECT_EQ(c.sent, ZorvaEngineInternal::WebRequestUtils::ShapeRequestUrl(Text(c.given), local)->ToUtf8()) << c.given;
    // A null URL is treated like an empty one and gives an empty string, not null.
    EXPECT_EQ("", ZorvaEngineInternal::WebRequestUtils::ShapeRequestUrl(nullptr, local)->ToUtf8());
    auto* request = Tarvik::New<ScriptRequest>();
    request->set_url(Text("example.com/x"));
    EXPECT_EQ("http://example.com/x", request->get_url()->ToUtf8());
    request->Dispose();
    // The plus becomes a space and %2F a slash. The last percent sign has no digits after it, so
    // it stays as it is.
    EXPECT_EQ("a b/100%", ZorvaEngineInternal::WebRequestUtils::PercentDecodeText(Text("a+b%2F100%"))->ToUtf8());
}

// Works on bytes rather than text, so values that are not valid UTF-8 must survive both
// directions.
TEST_F(WebRequestScriptTest, PercentTranscodingAndFormBodies)
{
    using ZorvaEngine::WebTranscoder;
    struct Decode
    {
        std::string in;
        std::string out;
    };
    // An escape cut short by the end of the input, as in a%4, is copied through. One with both
    // characters present but not hexadecimal, as in %zz or %4g, becomes a single '?'. Digits are
    // accepted in either case.
    const Decode decodes[] = {{"+", " "}, {"%41", "A"}, {"a%4", "a%4"}, {"%zz", "?"}, {"%4g", "?"}, {"%e9%C3", "\xE9\xC3"}, {"", ""}};
    for (const Decode& d : decodes)
        EXPECT_EQ(d.out, StringOf(WebTranscoder::PercentDecode(BytesOf(d.in)))) << d.in;
    // A space turns into a plus, so a real plus must be escaped as %2B. Of the punctuation here *
    // - . _ pass unchanged, while the tilde is escaped; hex digits come out in upper case.
    EXPECT_EQ("a+b%2B%26%3D%7E*-._%0A%7F%FFz", StringOf(WebTranscoder::PercentEncode(BytesOf("a b+&=~*-._\n\x7F\xFFz"))));
    // An empty pattern matches even at offset 2, the end of "ab". "bc" at offset 1 would need a
    // byte beyond the end, so it is false and not an overrun.
    EXPECT_TRUE(WebTranscoder::MatchesAt(BytesOf("ab"), 2, BytesOf("")));
    EXPECT_FALSE(WebTranscoder::MatchesAt(BytesOf("ab"), 1, BytesOf("bc")));

    auto* empty = Tarvik::New<ZorvaEngine::WebForm>();
    EXPECT_EQ(0, empty->get_data()->Length());
    // A new form is made each round, so the length and the letters-and-digits rule are checked on
    // several boundaries.
    for (int round = 0; round < 3; ++round)
    {
        const std::string boundary = StringOf(Tarvik::New<ZorvaEngine::WebForm>()->m_Boundary);
        ASSERT_EQ(40u, boundary.size());
        // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
        for (char c : boundary)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << boundary;
    }
    auto* form = Tarvik::New<ZorvaEngine::WebForm>();
    form->AddTextField(Text("name"), Text("Ann Lee"));
    // The text is given as UTF-8 but the field is encoded as Latin-1, where ö is the single byte
    // F6. It is therefore sent as %F6 and not %C3%B6.
    form->AddTextField(Text("city"), Text("K\xC3\xB6ln"), Tarvik::Encoding::Latin1());
    EXPECT_EQ("name=Ann+Lee&city=K%F6ln", StringOf(form->get_data()));
    // Entry 1 is the second field, whose content type names the encoding passed with it.
    EXPECT_EQ("text/plain; charset=\"iso-8859-1\"", (*form->m_ContentTypes)[1]->ToUtf8());
}

// Follows form bodies to the server, and shows which handlers survive the Dispose of their
// request.
TEST_F(WebRequestScriptTest, PostedFormsAndTheHandlersARequestOwns)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, request.body)); });
    // This request is never sent. It shows that Get attaches a buffer handler for the response and
    // nothing to upload.
    ScriptRequest* get = ScriptRequest::Get(Text(server.Url("/get")));
    EXPECT_NE(nullptr, Tarvik::As<DownloadHandlerBuffer>(get->get_downloadHandler()));
    EXPECT_EQ(nullptr, get->get_uploadHandler());
    get->Dispose();

    auto* form = Tarvik::New<ZorvaEngine::WebForm>();
    form->AddTextField(Text("first"), Text("1"));
    form->AddTextField(Text("second"), Text("\xC3\xA9"));
    ScriptRequest* post = ScriptRequest::Post(Text(server.Url("/form")), form);
    // Takes the download handler out of the request's ownership, so from here the test has to
    // dispose it itself.
    post->set_disposeDownloadHandler(false);
    post->SendWebRequest();
    ASSERT_TRUE(WaitDone(post));
    // Fetched before Dispose, because the request has no native record to ask afterwards.
    DownloadHandler* kept = post->get_downloadHandler();
    post->Dispose();
    EXPECT_EQ(nullptr, post->m_Ptr);
    EXPECT_NE(nullptr, kept->m_Ptr) << "a handler the request does not own outlives it";
    // The received bytes live with the handler, so the text can still be read once the request is
    // gone. The é was sent as its two UTF-8 bytes.
    EXPECT_EQ("first=1&second=%C3%A9", kept->get_text()->ToUtf8());
    kept->Dispose();

    // A null form is still a POST, sent with an explicit Content-Length of 0.
    ScriptRequest* bare = ScriptRequest::Post(Text(server.Url("/bare")), nullptr);
    bare->SendWebRequest();
    ASSERT_TRUE(WaitDone(bare));
    DownloadHandler* owned = bare->get_downloadHandler();
    bare->Dispose();
    EXPECT_EQ(nullptr, owned->m_Ptr) << "an owned handler goes with its request";

    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    // Two and not three, since the first request was disposed unsent.
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("application/x-www-form-urlencoded", seen[0].Header("Content-Type"));
    EXPECT_EQ("0", seen[1].Header("Content-Length"));
}

TEST_F(WebRequestScriptTest, WWWReadsFilesAtOnceAndNeverBlocksOnTheNetwork)
{
    TemporaryFolder folder;
    folder.WriteFile("note.txt", "from a file");
    auto* file = Tarvik::New<ZorvaEngine::WWW>(Text("file://" + folder.Path("note.txt")));
    EXPECT_EQ("from a file", file->get_text()->ToUtf8()) << "a file URL is waited for";
    EXPECT_EQ(nullptr, file->get_error());
    file->Dispose();
    EXPECT_FALSE(file->get_stillWaiting()) << "no request left";

    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
            // The delay is longer than the 250 ms allowed to get_text below, so a call that waited
            // for the response would fail the timing check.
            if (request.target == "/slow")
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            connection.Send(LoopbackHttpServer::Response(request.target == "/missing" ? 404 : 200, "not an image"));
        });
    auto* slow = Tarvik::New<ZorvaEngine::WWW>(Text(server.Url("/slow")));
    {
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        // An unfinished network request gives empty text and one logged error instead of blocking.
        EXPECT_EQ("", slow->get_text()->ToUtf8());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_EQ(1, log.Count("has not finished downloading"));
    }
    // Polled once a frame: it waits exactly until the request is done.
    int frames = 0;
    while (slow->get_stillWaiting() && frames < 2500)
    {
        EXPECT_FALSE(slow->get_isDone());
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++frames;
    }
    EXPECT_TRUE(slow->get_isDone());
    EXPECT_EQ(nullptr, slow->get_error());
    // The texture is a real one: made on the Mesa device.
    GLESTestDevice device(4, 4);
    ASSERT_TRUE(device.IsValid());
    ZorvaEngine::Texture2D* texture = slow->get_texture();
    // Returned although the body is no image: the loader left its 8 x 8 replacement in the new texture.
    ASSERT_NE(nullptr, texture);
    // MakeTextureFromData starts from a 2 x 2 texture, so a size of 8 shows that the loader did
    // work on it.
    EXPECT_EQ(8, texture->get_width());
    EXPECT_EQ(8, texture->get_height());
    // Destroyed while the device still exists; the device goes at the end of the test.
    ZorvaEngine::Object::DestroyImmediate(texture);
    slow->Dispose();

    auto* missing = Tarvik::New<ZorvaEngine::WWW>(Text(server.Url("/missing")));
    // No main-thread jobs are run in this loop, so a response without a redirect must become done
    // without them.
    while (missing->get_stillWaiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_NE(nullptr, missing->get_error());
    EXPECT_EQ("HTTP/1.1 404 Not Found", missing->get_error()->ToUtf8());
    missing->Dispose();

    // Remembered so that the check below counts only what the failing constructor might send.
    const size_t before = server.GetRequests().size();
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { Tarvik::New<ZorvaEngine::WWW>(Text(server.Url("/headers")), BytesOf("a=1"), nullptr); })
                  .className);
    // A request sent by mistake would arrive on another thread, so it gets 50 ms to show up before
    // the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(before, server.GetRequests().size()) << "nothing was sent";
}
} // namespace
