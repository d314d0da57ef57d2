// Fuzzes what script web requests take from outside: a loopback server answers the fuzz bytes (status line,
// headers, body) to a script request read through its download handler's text (decoded by the answer's
// charset) and to a WWW read through its text and texture, as a script would after yielding it; the same
// bytes as text go through set_url, WebRequestUtils.RedirectTo against the request's URL, and as bytes
// through WebTranscoder.PercentDecode. Script exceptions of the setters and of RedirectTo are the callers'
// refusals; anything else, or a request that never ends, is a finding.

#include "Platform/iOS/URLSession.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ZorvaWebRequest/WWW.h"
#include "ScriptAPI/ZorvaWebRequest/WebForm.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Support/CoreModuleScriptScope.cpp"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tests/Support/ScriptingTestSupport.cpp"
#include "Tools/DataWriters/EngineBringUp.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
using ZorvaEngine::Networking::ZorvaWebRequest;

std::mutex s_InputLock;
std::string s_Input;
// The script domain of the whole run.
scriptingtest::CoreModuleScriptScope* s_Scripts = nullptr;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = []
    {
        BringUpObjectModel();
        CreateBackgroundJobQueue();
        CreateVirtualFileSystem();
        fuzzdevice::StartGLESDevice();
        s_Scripts = new scriptingtest::CoreModuleScriptScope("Web Request Script Fuzz Domain",
                                                 {ZorvaEngine::Networking::kWebRequestModuleImage});
        // A silent answer ends by the idle time-out: keep it short.
        ios::URLSessionConfiguration::SetDefaultIdleTimeout(1.0);
        return new LoopbackHttpServer(
            [](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
            {
                std::string answer;
                {
                    std::lock_guard<std::mutex> lock(s_InputLock);
                    answer = s_Input;
                }
                connection.Send(answer);
            });
    }();
    return *server;
}

// Runs the main thread's jobs (completions, redirects) as the player loop would, until done.
template <class Done> void WaitUntil(Done&& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done())
        __builtin_trap(); // a closed connection must end every request
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
}

// Only the refusals the callers are told of: a bad address, a refused change.
template <class F> void Refusable(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        if (e.As<Tarvik::FormatException>() == nullptr && e.As<Tarvik::ArgumentException>() == nullptr &&
            e.As<Tarvik::InvalidOperationException>() == nullptr)
            throw;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoopbackHttpServer& server = Server();
    {
        std::lock_guard<std::mutex> lock(s_InputLock);
        s_Input.assign(reinterpret_cast<const char*>(data), size);
    }
    Tarvik::String* url = Tarvik::String::New(server.Url("/fuzz"));

    ZorvaWebRequest* request = ZorvaWebRequest::Get(url);
    request->SendWebRequest();
    WaitUntil([&] { return request->get_isDone(); });
    request->get_error();
    request->get_downloadHandler()->get_text();
    request->Dispose();

    auto* www = Tarvik::New<ZorvaEngine::WWW>(url);
    WaitUntil([&] { return !www->get_stillWaiting(); });
    www->get_error();
    www->get_text();
    if (ZorvaEngine::Texture2D* texture = www->get_texture())
        ZorvaEngine::Object::DestroyImmediate(texture);
    www->Dispose();

    Tarvik::String* text = Tarvik::String::NewLen(reinterpret_cast<const char*>(data), size);
    auto* fresh = Tarvik::New<ZorvaWebRequest>();
    Refusable([&] { fresh->set_url(text); });
    fresh->Dispose();
    Refusable([&] { ZorvaEngineInternal::WebRequestUtils::RedirectTo(url, text); });
    auto* bytes = Tarvik::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size != 0)
        memcpy(bytes->Data(), data, size);
    ZorvaEngine::WebTranscoder::PercentDecode(bytes);
    Tarvik::GC::RunPendingFinalizers();
    return 0;
}
