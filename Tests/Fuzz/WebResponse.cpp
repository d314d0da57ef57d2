// Fuzzes what a web request does with a server's answer: a loopback server sends the fuzz bytes as its
// whole answer and closes; the request's session carries it through libcurl and the session delegate to a
// transport that keeps the body as a download handler would, until the task completes (or, for a redirect,
// until its headers are done), and the session is then destroyed.

#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"
#include "PlatformDependent/iPhonePlayer/WebRequestSession.h"
#include "Tests/Support/LoopbackHttpServer.cpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <strings.h>

namespace
{
std::mutex s_InputLock;
std::string s_Input;

class FuzzTransport : public TransportiPhone
{
public:
    void OnResponseStatus(int32_t status) override
    {
        m_Status = status;
        m_Location = false;
    }
    void OnResponseHeader(const char* name, const char* value) override
    {
        if (name == nullptr || value == nullptr)
            __builtin_trap();
        m_Location = m_Location || strcasecmp(name, "Location") == 0;
    }
    void OnResponseHeadersDone(uint32_t expectedLength) override
    {
        // The estimate never shrinks.
        if (expectedLength < m_Estimate)
            __builtin_trap();
        m_Estimate = expectedLength;
        const bool redirect = m_Status == 301 || m_Status == 302 || m_Status == 303 || m_Status == 307 || m_Status == 308;
        if (redirect && m_Location)
            Done();
    }
    void OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t expectedLength) override
    {
        if (expectedLength < m_Estimate)
            __builtin_trap();
        m_Estimate = expectedLength;
        m_Body.append(reinterpret_cast<const char*>(bytes), length);
    }
    const uint8_t* GetBodyChunk(uint32_t* count) override
    {
        *count = 0;
        return nullptr;
    }
    void BodyChunkSent(uint32_t) override {}
    void OnTaskError(int64_t) override {}
    void OnTaskComplete() override { Done(); }
    bool OnServerCertificate(const uint8_t*, uint32_t) override { return false; }

    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_Done; });
    }

private:
    void Done()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Done = true;
        m_Changed.notify_all();
    }

    int32_t m_Status = 0;
    bool m_Location = false;
    uint32_t m_Estimate = 0;
    std::string m_Body;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Done = false;
};

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = [] {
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
    FuzzTransport transport;
    WebRequestSession* session = ZorvaCreateWebRequestSession(&transport, "GET", {{"Content-Length", "0"}},
                                                              server.Url("/fuzz").c_str());
    ZorvaStartWebRequestTask(session, 0, -1, false);
    if (!transport.Wait())
        __builtin_trap(); // a closed connection must end every task
    ZorvaDestroyWebRequestSession(session);
    return 0;
}
