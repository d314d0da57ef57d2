// Fuzzes what a web request does with a server's answer: a loopback server sends the fuzz bytes as its
// whole answer and closes; a request with a buffer download handler carries it through the URL session,
// the platform transport, response evaluation (redirects included) and completion, while its async
// operation is asked for progress; then the request is released.

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Platform/iOS/URLSession.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/EngineBringUp.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace
{
std::mutex s_InputLock;
std::string s_Input;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = [] {
        BringUpObjectModel();
        CreateBackgroundJobQueue();
        // A silent answer ends by the idle time-out: keep it short.
        ios::URLSessionConfiguration::SetDefaultIdleTimeout(1.0);
        return new LoopbackHttpServer([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoopbackHttpServer& server = Server();
    {
        std::lock_guard<std::mutex> lock(s_InputLock);
        s_Input.assign(reinterpret_cast<const char*>(data), size);
    }
    ZorvaWebRequest* request = NewZorvaWebRequest();
    request->SetUrl(core::string(server.Url("/fuzz").c_str()));
    DownloadHandlerBuffer* buffer = NewDownloadHandlerBuffer();
    request->SetDownloadHandler(buffer);
    auto* operation = SharedObjectFactory<AsyncOperation>::Create<ZorvaWebRequestAsyncOperation>(kMemWebRequest, request);
    if (request->Begin() != 0)
        __builtin_trap();
    // Redirects resolve on the main thread: run its jobs while waiting, as the player loop does.
    for (int i = 0; i < 5000 && !operation->IsDone(); ++i)
    {
        const float progress = operation->GetProgress();
        if (progress < 0.0f || progress > 1.0f)
            __builtin_trap();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!request->IsDone())
        __builtin_trap(); // a closed connection must end every request
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    operation->Release();
    buffer->Release();
    request->Release();
    return 0;
}
