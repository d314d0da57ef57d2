// 64 MB from a loopback server: through a web-request session (libcurl on the web operation queue, the
// session delegate, a transport that keeps the body as a download handler does), through a whole engine
// request with a buffer download handler (steps on the background queue, the platform transport), and
// against plain libcurl writing into a buffer on the calling thread. One run each, in real time: the
// transfer runs on other threads. Each side counts the bytes of body it received.

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"
#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "PlatformDependent/iPhonePlayer/WebRequestSession.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>

namespace
{
// This is 67,108,864 bytes, exactly 64 of the server's 1 MiB blocks. It has to stay a multiple of
// the block size, or the bytes sent would no longer equal the Content-Length.
constexpr size_t kBodySize = 64u << 20;

// Built on the first call and shared by the three benchmarks. Each of them asks for the URL before
// its timed loop, so starting the server isn't measured.
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer server([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
        static const std::string block(1u << 20, 'z');
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n");
        // The sending is done in the condition: sent goes 0, 1 MiB and so on up to 63 MiB, which
        // makes 64 sends, and the loop stops at 64 MiB. A failed Send ends it early, and the
        // client then sees a short body.
        for (size_t sent = 0; sent < kBodySize && connection.Send(block); sent += block.size())
        {
        }
    });
    return server;
}

// The bytes of body a side received, and its speed in them.
void ReportBytes(benchmark::State& state, int64_t bytes)
{
    // The total over the whole run, not the size of one transfer.
    state.counters["bytes received"] = double(bytes);
    state.SetBytesProcessed(bytes);
}

// Collects the body as it arrives and lets the benchmark's thread sleep until the task completes.
// m_Done is never reset, so each transfer needs a transport of its own.
class BufferTransport : public TransportiPhone
{
public:
    // Reserving the full size up front keeps reallocation and copying out of the appends, as the
    // plain libcurl side does with its own buffer.
    BufferTransport() { m_Body.reserve(kBodySize); }
    void OnResponseStatus(int32_t) override {}
    void OnResponseHeader(const char*, const char*) override {}
    void OnResponseHeadersDone(uint32_t) override {}
    // The append takes no lock. The waiting thread reads m_Body only after it has seen m_Done
    // under m_Lock, so all data has to be delivered before OnTaskComplete.
    void OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t) override
    {
        m_Body.append(reinterpret_cast<const char*>(bytes), length);
    }
    // The request is a GET with nothing to upload, so this reports zero bytes and a null chunk.
    const uint8_t* GetBodyChunk(uint32_t* count) override
    {
        *count = 0;
        return nullptr;
    }
    void BodyChunkSent(uint32_t) override {}
    // The code isn't kept: the benchmark judges a transfer by the number of bytes in m_Body.
    void OnTaskError(int64_t) override {}
    void OnTaskComplete() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Done = true;
        // Notifying with the lock held means the waiter can't return, and go on to destroy this
        // object, while notify_all is still using the condition variable.
        m_Changed.notify_all();
    }
    bool OnServerCertificate(const uint8_t*, uint32_t) override { return false; }

    size_t WaitForBody()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The predicate covers a completion that came before the wait began, as well as spurious
        // wakeups.
        m_Changed.wait(lock, [this] { return m_Done; });
        return m_Body.size();
    }

private:
    std::string m_Body;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Done = false;
};

void WebRequestSessionInto64MBTransport(benchmark::State& state)
{
    const std::string url = Server().Url("/big");
    int64_t bytes = 0;
    for (auto _ : state)
    {
        BufferTransport transport;
        WebRequestSession* session = ZorvaCreateWebRequestSession(&transport, "GET", {}, url.c_str());
        ZorvaStartWebRequestTask(session, 0, -1, false);
        const size_t received = transport.WaitForBody();
        // The session was given the transport's address, so it is destroyed first, while the
        // transport is still in scope.
        ZorvaDestroyWebRequestSession(session);
        if (received != kBodySize)
            state.SkipWithError("short body");
        bytes += int64_t(received);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(WebRequestSessionInto64MBTransport)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void ZorvaWebRequestInto64MBBuffer(benchmark::State& state)
{
    // The static initializer runs once per process and ahead of the timed loop, so engine start-up
    // is not part of the measured time.
    static const bool engineUp = [] {
        BringUpObjectModel();
        CreateBackgroundJobQueue();
        return true;
    }();
    (void)engineUp;
    const std::string url = Server().Url("/big");
    int64_t bytes = 0;
    for (auto _ : state)
    {
        ZorvaWebRequest* request = NewZorvaWebRequest();
        request->SetUrl(core::string(url.c_str()));
        DownloadHandlerBuffer* buffer = NewDownloadHandlerBuffer();
        request->SetDownloadHandler(buffer);
        request->Begin();
        // Completion is polled, so the end may be noticed 200 microseconds or a little more after
        // it happens, which is small beside a 64 MB transfer. Sleeping leaves the processor to the
        // threads doing the work.
        while (!request->IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Both the size and the error code are read before the two Release calls below, after
        // which neither pointer may be used.
        const uint64_t received = buffer->GetDataSize();
        if (request->GetErrorCode() != 0 || received != kBodySize)
            state.SkipWithError("short body");
        bytes += int64_t(received);
        buffer->Release();
        request->Release();
    }
    ReportBytes(state, bytes);
}
BENCHMARK(ZorvaWebRequestInto64MBBuffer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same transfer with libcurl alone, into a buffer of the same kind.
void PlainCurlInto64MBBuffer(benchmark::State& state)
{
    const std::string url = Server().Url("/big");
    int64_t bytes = 0;
    for (auto _ : state)
    {
        std::string body;
        body.reserve(kBodySize);
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // curl_easy_setopt is variadic, so the unary plus is needed to turn the lambda into a
        // plain function pointer. The callback must return the full size * count, since libcurl
        // treats any other count as a write error and aborts the transfer.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t size, size_t count, void* user) -> size_t {
            static_cast<std::string*>(user)->append(bytes, size * count);
            return size * count;
        });
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK || body.size() != kBodySize)
            state.SkipWithError("short body");
        bytes += int64_t(body.size());
    }
    ReportBytes(state, bytes);
}
BENCHMARK(PlainCurlInto64MBBuffer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainCurlInto64MBBuffer", "WebRequestSessionInto64MBTransport"},
                               {"PlainCurlInto64MBBuffer", "ZorvaWebRequestInto64MBBuffer"}},
                     .same = {"bytes received/iteration"});
