// Web requests as scripts see them: the internal calls' refusals and exceptions, the buffer handler's bytes,
// and redirects resolved by WebRequestUtils.RedirectTo against a loopback server.

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
using ZorvaEngine::Networking::DownloadHandler;
using ZorvaEngine::Networking::DownloadHandlerBuffer;
using ScriptRequest = ZorvaEngine::Networking::ZorvaWebRequest;
using ZorvaEngine::ToScriptingObject;

class WebRequestScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            m_OwnsQueue = true;
        }
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Web Request Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::Networking::kWebRequestModuleImage});
    }
    void TearDown() override
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        m_Scripts.reset();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
        EngineTest::TearDown();
    }

    // At most five seconds, running the main-thread jobs (completions, redirect resolution) as the loop does.
    static bool WaitDone(ScriptRequest* request)
    {
        for (int i = 0; i < 2500 && !request->get_isDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return request->get_isDone();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    bool m_OwnsQueue = false;
};

Tarvik::InternalCall<ZorvaWebRequest_Release_Function> s_Release("ZorvaEngine.Networking.ZorvaWebRequest::Release()");
Tarvik::InternalCall<ZorvaWebRequest_InternalSetRequestHeader_Function>
    s_SetHeader("ZorvaEngine.Networking.ZorvaWebRequest::InternalSetRequestHeader(System.String,System.String)");
Tarvik::InternalCall<DownloadHandler_Release_Function> s_HandlerRelease("ZorvaEngine.Networking.DownloadHandler::Release()");

TEST_F(WebRequestScriptTest, RefusalsBecomeTheirScriptExceptions)
{
    LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
                              { connection.Send(LoopbackHttpServer::Response(200, "")); });
    ScriptRequest* request = ScriptRequest::Get(Tarvik::String::New(server.Url("/once")));
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { request->SendWebRequest(); }).className);
    const scriptingtest::RaisedException twice = scriptingtest::RaisedBy([&] { request->SendWebRequest(); });
    EXPECT_EQ("InvalidOperationException", twice.className);
    EXPECT_EQ("ZorvaWebRequest has already been sent; cannot begin sending the request again", twice.message);
    EXPECT_EQ(31, s_SetHeader(ToScriptingObject(request), ScriptingStringNew("X-Late"), ScriptingStringNew("1")));
    ASSERT_TRUE(WaitDone(request));

    s_Release(ToScriptingObject(request));
    const scriptingtest::RaisedException again = scriptingtest::RaisedBy([&] { s_Release(ToScriptingObject(request)); });
    EXPECT_EQ("ArgumentNullException", again.className);
    EXPECT_EQ("_zorva_self", again.paramName);

    // An aborted new request begins into nothing: no exception, no operation, code 17.
    auto* aborted = ScriptRequest::Get(Tarvik::String::New(server.Url("/never")));
    aborted->Abort();
    ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation* operation = nullptr;
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { operation = aborted->SendWebRequest(); }).className);
    EXPECT_EQ(nullptr, operation);
    EXPECT_TRUE(aborted->get_isNetworkError());
    EXPECT_STREQ("Request aborted", aborted->get_error()->ToUtf8().c_str());
    aborted->Dispose();

    auto* buffer = Tarvik::New<DownloadHandlerBuffer>();
    Tarvik::Array<uint8_t>* empty = buffer->get_data();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->Length());
    s_HandlerRelease(ToScriptingObject(buffer));
    const scriptingtest::RaisedException destroyed = scriptingtest::RaisedBy([&] { buffer->get_data(); });
    EXPECT_EQ("NullReferenceException", destroyed.className);
    EXPECT_EQ("DownloadHandler has already been destroyed", destroyed.message);
    EXPECT_EQ(nullptr, ScriptRequest::GetWebErrorString(0));
    EXPECT_EQ(nullptr, ScriptRequest::GetWebErrorString(39));
    EXPECT_STREQ("Unknown HTTP status", ScriptRequest::GetHTTPStatusString(306)->ToUtf8().c_str());
}

TEST_F(WebRequestScriptTest, RedirectsResolveAgainstTheRequestUrlAndFollowTheMethodRules)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
        {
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
        static Tarvik::InternalCall<ZorvaWebRequest_SetMethod_Function> setMethod(
            "ZorvaEngine.Networking.ZorvaWebRequest::SetMethod(ZorvaEngine.Networking.ZorvaWebRequest/ZorvaWebRequestMethod)");
        ASSERT_EQ(0, setMethod(ToScriptingObject(post), 1));
        post->set_uploadHandler(Tarvik::New<ZorvaEngine::Networking::UploadHandlerRaw>(body));
        post->SendWebRequest();
        ASSERT_TRUE(WaitDone(post)) << path;
        EXPECT_EQ(200, post->get_responseCode()) << path;
        const std::string expected = std::string(path) == "/found" ? "GET:" : "POST:body";
        EXPECT_EQ(expected, post->get_downloadHandler()->get_text()->ToUtf8()) << path;
        post->Dispose();
    }

    // Without a download handler a redirect that turns into a GET says so, and the request goes on.
    {
        LogCapture log;
        auto* bare = Tarvik::New<ScriptRequest>();
        bare->set_url(Tarvik::String::New(server.Url("/found")));
        bare->SendWebRequest();
        ASSERT_TRUE(WaitDone(bare));
        EXPECT_EQ(1, log.Count("Redirect to " + server.Url("/next") + " expects a GET, but DownloadHandler is not set"));
        EXPECT_EQ(200, bare->get_responseCode());
        bare->Dispose();
    }

    ScriptRequest* loop = ScriptRequest::Get(Tarvik::String::New(server.Url("/loop")));
    loop->SendWebRequest();
    ASSERT_TRUE(WaitDone(loop));
    EXPECT_TRUE(loop->get_isNetworkError());
    EXPECT_STREQ("Redirect limit exceeded", loop->get_error()->ToUtf8().c_str());
    loop->Dispose();

    const std::vector<LoopbackHttpRequest> seen = server.GetRequests();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("GET", seen[1].method);
    EXPECT_EQ("/next", seen[1].target);
    EXPECT_EQ("", seen[1].body) << "a 302 drops the body";
    EXPECT_EQ("POST", seen[3].method);
    EXPECT_EQ("/next", seen[3].target) << "relative to the request's URL";
    EXPECT_EQ("body", seen[3].body) << "a 307 re-sends the body from its start";
    int loops = 0;
    for (const LoopbackHttpRequest& request : seen)
        loops += request.target == "/loop";
    EXPECT_EQ(33, loops) << "the first request and 32 redirects; the 33rd ends the request";
}
} // namespace
