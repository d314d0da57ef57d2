#include "Tarvik/HttpClient.h"

#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Registration.h"

#include "iOS/URLSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace Tarvik
{
namespace detail
{
namespace
{
// Completes taken waiters, which posts their routines' continuations.
void CompleteWaiters(const std::vector<GCHandle>& taken)
{
    if (taken.empty())
        return;
    // Completing a task posts its continuation, which allocates: the thread must be known to the collector.
    if (!IsThreadAttached())
        ThreadAttach(GetRootDomain());
    for (GCHandle handle : taken)
    {
        if (auto* waiter = static_cast<TaskCompletionSource<bool>*>(HandleTarget(handle)))
            waiter->TrySetResult(true);
        FreeHandle(handle);
    }
}

// While reports are held (a fixed frame step), the routines that wait for a transfer wait here for the next
// settling, in the order they began to wait.
struct HeldReports
{
    std::mutex lock;
    bool enabled = false;
    std::vector<GCHandle> waiters;
    // Settlings so far: a transfer started since the last one has not been looked at yet.
    uint64_t settlings = 0;

    static HeldReports& Get()
    {
        // Never destroyed: workers may still report while the process exits.
        static auto* held = new HeldReports();
        return *held;
    }
};
} // namespace

// One request's transfer, shared by the script objects that read it and the URL session's worker. Counted
// by hand: the script objects that hold it run no destructors.
struct HttpExchange
{
    std::atomic<int32_t> refs{1};
    std::mutex lock;
    // The worker waits here while a streamed body's buffer is full; readers that block wait here too.
    std::condition_variable changed;

    bool headersDone = false;
    int32_t status = 0;
    int64_t declaredLength = -1;
    std::string mediaType;
    std::deque<std::vector<uint8_t>> chunks;
    size_t headOffset = 0; // bytes of the first chunk already read
    size_t buffered = 0;
    // Streamed bodies: the worker waits above this many buffered bytes. Whole bodies (0): never waits, but
    // the body may not grow past kMaxResponseContentBufferSize.
    size_t bufferLimit = 0;
    bool finished = false;
    bool timedOut = false;
    bool timeoutArmed = false;
    bool abandoned = false;
    bool redirected = false;
    bool overflow = false;
    std::string failure;
    // Awaiting script routines: strong handles of TaskCompletionSource<bool>, completed on every change.
    std::vector<GCHandle> waiters;
    // The settlings before the transfer started (while reports are held).
    uint64_t startedAtSettling = 0;
    std::shared_ptr<ios::URLSessionTask> task;
    std::vector<uint8_t> requestBody;

    void Retain() { refs.fetch_add(1); }
    void Release()
    {
        if (refs.fetch_sub(1) == 1)
            delete this;
    }

    // Takes the waiters under the lock; Wake completes them outside it.
    std::vector<GCHandle> TakeWaitersLocked()
    {
        std::vector<GCHandle> taken;
        taken.swap(waiters);
        changed.notify_all();
        return taken;
    }

    // While reports are held no routine waits here (they wait in the held list), so this completes at once.
    static void Wake(std::vector<GCHandle>& taken)
    {
        CompleteWaiters(taken);
    }

    // Stops the transfer: nobody reads the body any more.
    void Abandon()
    {
        std::vector<GCHandle> taken;
        std::shared_ptr<ios::URLSessionTask> running;
        {
            std::lock_guard<std::mutex> guard(lock);
            abandoned = true;
            taken = TakeWaitersLocked();
            running = task;
        }
        if (running)
            running->Cancel();
        Wake(taken);
    }

    // The domain's shutdown: the transfer stops and its worker reports to nobody. The awaiting routines are
    // let go without being resumed, since their domain is about to go.
    void Drop()
    {
        std::vector<GCHandle> dropped;
        std::shared_ptr<ios::URLSessionTask> running;
        {
            std::lock_guard<std::mutex> guard(lock);
            abandoned = true;
            timeoutArmed = false;
            dropped.swap(waiters);
            changed.notify_all();
            running = task;
        }
        if (running)
            running->Cancel();
        for (GCHandle handle : dropped)
            FreeHandle(handle);
    }

    void TimeOut()
    {
        std::vector<GCHandle> taken;
        std::shared_ptr<ios::URLSessionTask> running;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!timeoutArmed || finished)
                return;
            timedOut = true;
            finished = true;
            failure = "The request timed out.";
            taken = TakeWaitersLocked();
            running = task;
        }
        if (running)
            running->Cancel();
        Wake(taken);
    }

    // Null when the state holds already; otherwise a task that completes on the next change. While reports
    // are held, a transfer is first looked at after the settling that follows its start, whatever its worker
    // has done by then, and a routine that waits is resumed by the next settling.
    template <class Ready> Task* WhenChanged(Ready ready)
    {
        std::lock_guard<std::mutex> guard(lock);
        HeldReports& held = HeldReports::Get();
        bool holding;
        uint64_t settlings;
        {
            std::lock_guard<std::mutex> heldGuard(held.lock);
            holding = held.enabled;
            settlings = held.settlings;
        }
        if (ready(*this) && (!holding || settlings > startedAtSettling))
            return nullptr;
        auto* waiter = New<TaskCompletionSource<bool>>();
        const GCHandle handle = NewStrongHandle(waiter);
        if (holding)
        {
            std::lock_guard<std::mutex> heldGuard(held.lock);
            held.waiters.push_back(handle);
        }
        else
            waiters.push_back(handle);
        return waiter->get_Task();
    }

    // Moves up to count buffered bytes out; the caller holds the lock.
    size_t TakeLocked(uint8_t* out, size_t count)
    {
        size_t taken = 0;
        while (taken < count && !chunks.empty())
        {
            std::vector<uint8_t>& head = chunks.front();
            const size_t n = std::min(count - taken, head.size() - headOffset);
            std::memcpy(out + taken, head.data() + headOffset, n);
            taken += n;
            headOffset += n;
            if (headOffset == head.size())
            {
                chunks.pop_front();
                headOffset = 0;
            }
        }
        buffered -= taken;
        if (taken > 0)
            changed.notify_all();
        return taken;
    }
};

namespace
{
constexpr size_t kStreamedBufferLimit = 8u << 20;

// The transfers whose worker has not reported yet, and the time-out watch. The root domain's shutdown
// cancels the first and ends the second: a worker that reported later would resume routines of a domain that
// is gone, and a watch would outlive the player by its whole time-out.
struct Transfers
{
    std::mutex lock;
    std::condition_variable drained;
    std::vector<HttpExchange*> running;

    // One thread watches every request's time-out, woken when a request is watched or ends, so that a request
    // leaves no thread behind when it ends and the watch lets go of it then, not at its deadline.
    struct Watch
    {
        std::chrono::steady_clock::time_point deadline;
        HttpExchange* exchange; // held until the watch lets go
    };
    std::vector<Watch> watches;
    std::condition_variable watchChanged;
    std::thread watchdog;
    // A stop moves the generation on; the thread it started serves one generation.
    uint64_t watchdogGeneration = 0;

    static Transfers& Get()
    {
        // Never destroyed: workers may still report while the process exits.
        static auto* transfers = new Transfers();
        return *transfers;
    }

    void Add(HttpExchange* exchange)
    {
        std::lock_guard<std::mutex> guard(lock);
        running.push_back(exchange);
    }

    void Remove(HttpExchange* exchange)
    {
        std::lock_guard<std::mutex> guard(lock);
        running.erase(std::remove(running.begin(), running.end(), exchange), running.end());
        drained.notify_all();
    }

    // The exchange is held from here until it ends, its time-out is disarmed or the deadline passes.
    void WatchTimeout(HttpExchange* exchange, std::chrono::steady_clock::time_point deadline)
    {
        exchange->Retain();
        std::lock_guard<std::mutex> guard(lock);
        watches.push_back({deadline, exchange});
        if (!watchdog.joinable())
            watchdog = std::thread([this, generation = watchdogGeneration] { RunWatchdog(generation); });
        watchChanged.notify_all();
    }

    // A watched exchange ended or was disarmed; called without the exchange's lock, which the watch takes
    // under this one.
    void WatchedChanged()
    {
        std::lock_guard<std::mutex> guard(lock);
        watchChanged.notify_all();
    }

    size_t Watched()
    {
        std::lock_guard<std::mutex> guard(lock);
        return watches.size();
    }

    void StopWatchdog()
    {
        std::thread thread;
        std::vector<Watch> left;
        {
            std::lock_guard<std::mutex> guard(lock);
            ++watchdogGeneration;
            thread = std::move(watchdog);
            left.swap(watches);
            watchChanged.notify_all();
        }
        if (thread.joinable())
        {
            // A continuation run by a time-out that shuts the domain down cannot wait for its own thread; the
            // thread leaves its loop as soon as that continuation returns.
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        for (Watch& watch : left)
            watch.exchange->Release();
    }

private:
    void RunWatchdog(uint64_t generation)
    {
        pthread_setname_np(pthread_self(), kHttpWatchdogThreadName);
        // A time-out completes the awaiting routines' tasks, which allocates.
        ThreadAttach(GetRootDomain());
        std::unique_lock<std::mutex> guard(lock);
        while (watchdogGeneration == generation)
        {
            const auto now = std::chrono::steady_clock::now();
            auto next = std::chrono::steady_clock::time_point::max();
            std::vector<HttpExchange*> expired;
            std::vector<HttpExchange*> ended;
            for (auto it = watches.begin(); it != watches.end();)
            {
                bool over;
                {
                    std::lock_guard<std::mutex> exchangeGuard(it->exchange->lock);
                    over = !it->exchange->timeoutArmed || it->exchange->finished;
                }
                if (over || it->deadline <= now)
                {
                    (over ? ended : expired).push_back(it->exchange);
                    it = watches.erase(it);
                    continue;
                }
                next = std::min(next, it->deadline);
                ++it;
            }
            if (expired.empty() && ended.empty())
            {
                if (next == std::chrono::steady_clock::time_point::max())
                    watchChanged.wait(guard);
                else
                    watchChanged.wait_until(guard, next);
                continue;
            }
            guard.unlock();
            for (HttpExchange* exchange : expired)
                exchange->TimeOut();
            for (HttpExchange* exchange : expired)
                exchange->Release();
            for (HttpExchange* exchange : ended)
                exchange->Release();
            guard.lock();
        }
        guard.unlock();
        ThreadDetach();
    }
};

ios::OperationQueue& TransferQueue()
{
    // Never destroyed: its workers may still report while the process exits.
    static auto* queue = new ios::OperationQueue(kHttpTransferThreadName, 8);
    return *queue;
}

std::string FailureText(int errorCode, bool redirected)
{
    if (redirected)
        return "The server redirected the request; redirects are not followed.";
    switch (errorCode)
    {
    case ios::URLError::kTimedOut:
        return "The connection timed out.";
    case ios::URLError::kCannotFindHost:
        return "The host could not be found.";
    case ios::URLError::kCannotConnectToHost:
        return "The connection was refused.";
    case ios::URLError::kNetworkConnectionLost:
        return "The response ended prematurely.";
    case ios::URLError::kBadURL:
    case ios::URLError::kUnsupportedURL:
        return "The address is not supported.";
    case ios::URLError::kBadServerResponse:
        return "The server's answer could not be read.";
    case ios::URLError::kCancelled:
        return "The request was canceled.";
    default:
        if (errorCode <= ios::URLError::kSecureConnectionFailed &&
            errorCode >= ios::URLError::kServerCertificateNotYetValid)
            return "The secure connection could not be established.";
        return "The request failed (" + std::to_string(errorCode) + ").";
    }
}

class ExchangeDelegate final : public ios::URLSessionDelegate
{
public:
    explicit ExchangeDelegate(HttpExchange* exchange) : m_Exchange(exchange)
    {
        exchange->Retain();
        Transfers::Get().Add(exchange);
    }
    // The session drops its delegate once the worker has reported.
    ~ExchangeDelegate() override
    {
        Transfers::Get().Remove(m_Exchange);
        m_Exchange->Release();
    }

    bool DidReceiveResponse(ios::URLSessionTask&, const ios::HTTPURLResponse& response) override
    {
        std::vector<GCHandle> taken;
        bool goOn;
        {
            std::lock_guard<std::mutex> guard(m_Exchange->lock);
            m_Exchange->headersDone = true;
            m_Exchange->status = response.statusCode;
            m_Exchange->declaredLength = response.expectedContentLength;
            for (const auto& [name, value] : response.allHeaderFields)
                if (strcasecmp(name.c_str(), "Content-Type") == 0)
                    m_Exchange->mediaType = value.substr(0, value.find(';'));
            goOn = !m_Exchange->abandoned && !m_Exchange->timedOut;
            taken = m_Exchange->TakeWaitersLocked();
        }
        HttpExchange::Wake(taken);
        return goOn;
    }

    void DidReceiveData(ios::URLSessionTask& task, const uint8_t* bytes, size_t length) override
    {
        std::vector<GCHandle> taken;
        {
            std::unique_lock<std::mutex> guard(m_Exchange->lock);
            HttpExchange& x = *m_Exchange;
            if (x.bufferLimit > 0)
                x.changed.wait(guard, [&] { return x.buffered < x.bufferLimit || x.abandoned || x.timedOut; });
            if (x.abandoned || x.timedOut)
                return;
            if (x.bufferLimit == 0 &&
                x.buffered + length > static_cast<size_t>(HttpClient::kMaxResponseContentBufferSize))
            {
                x.overflow = true;
                task.Cancel();
                return;
            }
            x.chunks.emplace_back(bytes, bytes + length);
            x.buffered += length;
            taken = x.TakeWaitersLocked();
        }
        HttpExchange::Wake(taken);
    }

    bool WillPerformHTTPRedirection(ios::URLSessionTask&, const ios::HTTPURLResponse&) override
    {
        std::lock_guard<std::mutex> guard(m_Exchange->lock);
        m_Exchange->redirected = true;
        return false;
    }

    ios::AuthChallengeDisposition DidReceiveServerTrustChallenge(ios::URLSessionTask&, const ios::ServerTrust&) override
    {
        return ios::AuthChallengeDisposition::kPerformDefaultHandling;
    }

    std::shared_ptr<ios::BoundStreamPair> NeedNewBodyStream(ios::URLSessionTask&) override
    {
        const std::vector<uint8_t>& body = m_Exchange->requestBody;
        auto pair = std::make_shared<ios::BoundStreamPair>(std::max<size_t>(1, body.size()));
        if (!body.empty())
            pair->Write(body.data(), body.size());
        pair->CloseWriteEnd();
        return pair;
    }

    void DidSendBodyData(ios::URLSessionTask&, int64_t, int64_t) override {}

    void DidCompleteWithError(ios::URLSessionTask&, int errorCode) override
    {
        std::vector<GCHandle> taken;
        {
            std::lock_guard<std::mutex> guard(m_Exchange->lock);
            HttpExchange& x = *m_Exchange;
            x.finished = true;
            if (x.failure.empty())
            {
                if (x.overflow)
                    x.failure = "Cannot write more bytes to the buffer than the configured maximum buffer size: " +
                                std::to_string(HttpClient::kMaxResponseContentBufferSize) + ".";
                else if (errorCode != 0 || x.redirected || !x.headersDone)
                    x.failure = FailureText(errorCode, x.redirected);
            }
            taken = x.TakeWaitersLocked();
        }
        Transfers::Get().WatchedChanged();
        HttpExchange::Wake(taken);
    }

private:
    HttpExchange* m_Exchange;
};

Exception* FailureOf(HttpExchange* exchange, const TimeSpan& timeout)
{
    std::string failure;
    bool timedOut;
    {
        std::lock_guard<std::mutex> guard(exchange->lock);
        failure = exchange->failure;
        timedOut = exchange->timedOut;
    }
    if (timedOut)
        return New<TaskCanceledException>(("The request was canceled due to the configured HttpClient.Timeout of " +
                                           std::to_string(timeout.TotalMilliseconds() / 1000.0) + " seconds elapsing.")
                                              .c_str());
    return New<HttpRequestException>(failure.c_str());
}

// The body of a response as its bytes arrive.
class HttpContentStream final : public Stream
{
    TARVIK_CLASS(HttpContentStream, Stream)

public:
    HttpContentStream() = default;

    bool get_CanRead() override { return m_exchange != nullptr; }
    bool get_CanSeek() override { return false; }
    int64_t get_Length() override { Throw<NotSupportedException>("This stream does not support seeking."); }
    int64_t Seek(int64_t, SeekOrigin) override
    {
        Throw<NotSupportedException>("This stream does not support seeking.");
    }

    int32_t Read(Array<uint8_t>* buffer, int32_t offset, int32_t count) override
    {
        CheckArguments(buffer, offset, count);
        std::unique_lock<std::mutex> guard(m_exchange->lock);
        m_exchange->changed.wait(guard, [&] { return m_exchange->buffered > 0 || m_exchange->finished; });
        return TakeLocked(guard, buffer, offset, count);
    }

    TaskOf<int32_t>* ReadAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count) override
    {
        CheckArguments(buffer, offset, count);
        return ReadCoreAsync(buffer, offset, count);
    }

    void Dispose() override
    {
        if (m_exchange == nullptr)
            return;
        HttpExchange* exchange = m_exchange;
        m_exchange = nullptr;
        exchange->Abandon();
        exchange->Release();
    }

    HttpExchange* m_exchange = nullptr;

private:
    void CheckArguments(Array<uint8_t>* buffer, int32_t offset, int32_t count)
    {
        if (m_exchange == nullptr)
            Throw<ObjectDisposedException>("Cannot access a closed Stream.");
        if (buffer == nullptr)
            Throw<ArgumentNullException>("buffer");
        if (offset < 0 || count < 0 || offset > buffer->Length() - count)
            Throw<ArgumentOutOfRangeException>("Offset and count exceed the buffer.", "count");
    }

    Async<int32_t> ReadCoreAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count)
    {
        for (;;)
        {
            if (m_exchange == nullptr)
                Throw<ObjectDisposedException>("Cannot access a closed Stream.");
            Task* change = m_exchange->WhenChanged([](HttpExchange& x) { return x.buffered > 0 || x.finished; });
            if (change == nullptr)
                break;
            co_await change;
        }
        std::unique_lock<std::mutex> guard(m_exchange->lock);
        co_return TakeLocked(guard, buffer, offset, count);
    }

    // Bytes when there are any; at the end, 0, or IOException when the transfer failed.
    int32_t TakeLocked(std::unique_lock<std::mutex>& guard, Array<uint8_t>* buffer, int32_t offset, int32_t count)
    {
        const size_t n = m_exchange->TakeLocked(buffer->Items() + offset, static_cast<size_t>(count));
        if (n > 0 || count == 0 || m_exchange->failure.empty())
            return static_cast<int32_t>(n);
        std::string failure = m_exchange->failure;
        guard.unlock();
        Throw<IOException>(("The response ended prematurely: " + failure).c_str());
    }
};
} // namespace

void StopHttpTransfers()
{
    Transfers& transfers = Transfers::Get();
    std::vector<HttpExchange*> live;
    {
        std::lock_guard<std::mutex> guard(transfers.lock);
        for (HttpExchange* exchange : transfers.running)
        {
            exchange->Retain();
            live.push_back(exchange);
        }
    }
    for (HttpExchange* exchange : live)
    {
        exchange->Drop();
        exchange->Release();
    }
    {
        // Held reports go with their routines' domain, unresumed, as Drop lets its waiters go.
        HeldReports& held = HeldReports::Get();
        std::lock_guard<std::mutex> heldGuard(held.lock);
        for (GCHandle handle : held.waiters)
            FreeHandle(handle);
        held.waiters.clear();
    }
    {
        // A cancelled transfer ends at libcurl's next progress call, about once a second while it waits.
        std::unique_lock<std::mutex> guard(transfers.lock);
        transfers.drained.wait_for(guard, std::chrono::seconds(10), [&] { return transfers.running.empty(); });
    }
    transfers.StopWatchdog();
}

size_t WatchedHttpTimeouts()
{
    return Transfers::Get().Watched();
}
} // namespace detail

void SettleHttpTransfers()
{
    detail::Transfers& transfers = detail::Transfers::Get();
    const auto settled = [&transfers]
    {
        // An exchange that ended reports before it leaves the list; one nobody reads any more reports nothing.
        for (detail::HttpExchange* exchange : transfers.running)
        {
            std::lock_guard<std::mutex> exchangeGuard(exchange->lock);
            const bool waitsForReader = exchange->bufferLimit > 0 && exchange->buffered >= exchange->bufferLimit;
            if (!(exchange->abandoned || (waitsForReader && !exchange->finished)))
                return false;
        }
        return true;
    };
    {
        std::unique_lock<std::mutex> guard(transfers.lock);
        // An ended transfer leaves the list and wakes this; a worker that starts waiting for its reader does not,
        // so the list is looked at again every millisecond.
        while (!settled())
            transfers.drained.wait_for(guard, std::chrono::milliseconds(1));
    }
    detail::HeldReports& held = detail::HeldReports::Get();
    std::vector<GCHandle> reports;
    {
        std::lock_guard<std::mutex> heldGuard(held.lock);
        ++held.settlings;
        reports.swap(held.waiters);
    }
    detail::CompleteWaiters(reports);
}

void SetHttpReportsHeldForSettling(bool held)
{
    detail::HeldReports& reports = detail::HeldReports::Get();
    std::vector<GCHandle> waiting;
    {
        std::lock_guard<std::mutex> guard(reports.lock);
        reports.enabled = held;
        if (!held)
            waiting.swap(reports.waiters);
    }
    detail::CompleteWaiters(waiting);
}

int64_t HttpContent::get_ContentLength()
{
    if (m_bytes != nullptr)
        return m_bytes->Length();
    if (m_exchange == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(m_exchange->lock);
    return m_exchange->declaredLength;
}

namespace
{
Async<String*> ReadWholeAsync(HttpContent* content, detail::HttpExchange* exchange)
{
    for (;;)
    {
        Task* change = exchange->WhenChanged([](detail::HttpExchange& x) { return x.finished; });
        if (change == nullptr)
            break;
        co_await change;
    }
    std::string bytes;
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(exchange->lock);
        failure = exchange->failure;
        if (failure.empty())
        {
            bytes.reserve(exchange->buffered);
            for (size_t i = 0; i < exchange->chunks.size(); ++i)
                bytes.append(reinterpret_cast<const char*>(exchange->chunks[i].data()) +
                                 (i == 0 ? exchange->headOffset : 0),
                             exchange->chunks[i].size() - (i == 0 ? exchange->headOffset : 0));
        }
    }
    (void)content; // keeps the content, and so the exchange, alive while the body arrives
    if (!failure.empty())
        Throw<HttpRequestException>(failure.c_str());
    std::string_view text = bytes;
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix(3);
    co_return String::New(text);
}
} // namespace

TaskOf<String*>* HttpContent::ReadAsStringAsync()
{
    if (m_bytes != nullptr)
    {
        auto* done = New<TaskOf<String*>>();
        done->TrySetResult(String::NewLen(reinterpret_cast<const char*>(m_bytes->Items()), m_bytes->Length()));
        return done;
    }
    if (m_exchange == nullptr)
        Throw<ObjectDisposedException>("The content has been disposed.");
    return ReadWholeAsync(this, m_exchange);
}

TaskOf<Stream*>* HttpContent::ReadAsStreamAsync()
{
    if (m_bytes != nullptr)
        Throw<NotSupportedException>("A request body is not read as a stream.");
    if (m_exchange == nullptr)
        Throw<ObjectDisposedException>("The content has been disposed.");
    auto* stream = New<detail::HttpContentStream>();
    m_exchange->Retain();
    stream->m_exchange = m_exchange;
    auto* done = New<TaskOf<Stream*>>();
    done->TrySetResult(stream);
    return done;
}

void HttpContent::Dispose()
{
    if (m_exchange == nullptr)
        return;
    detail::HttpExchange* exchange = m_exchange;
    m_exchange = nullptr;
    exchange->Abandon();
    exchange->Release();
}

StringContent::StringContent(String* content, String* mediaType)
{
    if (content == nullptr)
        Throw<ArgumentNullException>("content");
    const std::string utf8 = content->ToUtf8();
    m_bytes = Array<uint8_t>::New(static_cast<int64_t>(utf8.size()));
    if (!utf8.empty())
        std::memcpy(m_bytes->Items(), utf8.data(), utf8.size());
    m_mediaType = mediaType != nullptr ? mediaType : String::New("text/plain");
}

const char* HttpResponseMessage::StandardReasonPhrase(int32_t statusCode)
{
    switch (statusCode)
    {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Request Entity Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

HttpResponseMessage* HttpResponseMessage::EnsureSuccessStatusCode()
{
    if (!get_IsSuccessStatusCode())
        Throw<HttpRequestException>(
            ("Response status code does not indicate success: " + std::to_string(m_statusCode) + ".").c_str());
    return this;
}

void HttpResponseMessage::Dispose()
{
    if (m_content != nullptr)
        m_content->Dispose();
}

void HttpClient::set_Timeout(TimeSpan timeout)
{
    const bool infinite = timeout._ticks == -10000;
    if (!infinite && timeout._ticks <= 0)
        Throw<ArgumentOutOfRangeException>("The time-out must be positive or infinite.", "value");
    m_timeout = timeout;
}

TaskOf<String*>* HttpClient::GetStringAsync(String* uri)
{
    return GetStringCoreAsync(uri);
}

Async<String*> HttpClient::GetStringCoreAsync(String* uri)
{
    HttpResponseMessage* response =
        co_await SendAsync(String::New("GET"), uri, nullptr, HttpCompletionOption::ResponseContentRead);
    Exception* failure = nullptr;
    String* text = nullptr;
    try
    {
        response->EnsureSuccessStatusCode();
        text = co_await response->get_Content()->ReadAsStringAsync();
    }
    catch (const ThrownException& error)
    {
        failure = error.Get();
    }
    response->Dispose();
    if (failure != nullptr)
        Raise(failure);
    co_return text;
}

TaskOf<HttpResponseMessage*>* HttpClient::GetAsync(String* uri, HttpCompletionOption option)
{
    return SendAsync(String::New("GET"), uri, nullptr, option);
}

TaskOf<HttpResponseMessage*>* HttpClient::PostAsync(String* uri, HttpContent* content)
{
    if (content == nullptr || content->m_bytes == nullptr)
        Throw<ArgumentNullException>("content");
    return SendAsync(String::New("POST"), uri, content, HttpCompletionOption::ResponseContentRead);
}

Async<HttpResponseMessage*> HttpClient::SendAsync(String* method, String* uri, HttpContent* content,
                                                  HttpCompletionOption option)
{
    if (m_disposed)
        Throw<ObjectDisposedException>("The HttpClient has been disposed.");
    if (uri == nullptr)
        Throw<ArgumentNullException>("requestUri");
    ios::URLRequest request;
    request.url = uri->ToUtf8();
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        Throw<ArgumentException>("Only absolute http and https addresses are supported.", "requestUri");
    request.httpMethod = method->ToUtf8();

    auto* exchange = new detail::HttpExchange();
    {
        detail::HeldReports& held = detail::HeldReports::Get();
        std::lock_guard<std::mutex> heldGuard(held.lock);
        exchange->startedAtSettling = held.settlings;
    }
    exchange->bufferLimit = option == HttpCompletionOption::ResponseHeadersRead ? detail::kStreamedBufferLimit : 0;
    if (content != nullptr)
    {
        exchange->requestBody.assign(content->m_bytes->Items(), content->m_bytes->Items() + content->m_bytes->Length());
        request.allHTTPHeaderFields.emplace_back("Content-Type", content->m_mediaType->ToUtf8() + "; charset=utf-8");
        request.allHTTPHeaderFields.emplace_back("Content-Length", std::to_string(exchange->requestBody.size()));
    }
    ios::URLSessionConfiguration configuration = ios::URLSessionConfiguration::DefaultSessionConfiguration();
    const bool infinite = m_timeout._ticks == -10000;
    if (!infinite)
        configuration.timeoutIntervalForRequest =
            std::min(configuration.timeoutIntervalForRequest, std::max(1.0, m_timeout.TotalMilliseconds() / 1000.0));
    if (!infinite)
    {
        exchange->timeoutArmed = true;
        detail::Transfers::Get().WatchTimeout(
            exchange, std::chrono::steady_clock::now() +
                          std::chrono::microseconds(static_cast<int64_t>(m_timeout.TotalMilliseconds() * 1000.0)));
    }
    {
        // The session keeps the delegate while its transfer runs, and the running transfer keeps the session;
        // the exchange keeps only the task.
        auto session = ios::URLSession::Create(configuration, std::make_shared<detail::ExchangeDelegate>(exchange),
                                               detail::TransferQueue());
        auto task = content != nullptr ? session->UploadTaskWithStreamedRequest(request) : session->DataTask(request);
        {
            std::lock_guard<std::mutex> guard(exchange->lock);
            exchange->task = task;
        }
        task->Resume();
    }

    const bool headersOnly = option == HttpCompletionOption::ResponseHeadersRead;
    for (;;)
    {
        Task* change = headersOnly
                           ? exchange->WhenChanged([](detail::HttpExchange& x) { return x.headersDone || x.finished; })
                           : exchange->WhenChanged([](detail::HttpExchange& x) { return x.finished; });
        if (change == nullptr)
            break;
        co_await change;
    }
    bool failed;
    int32_t status;
    {
        std::lock_guard<std::mutex> guard(exchange->lock);
        exchange->timeoutArmed = false;
        exchange->changed.notify_all();
        failed = exchange->timedOut || !exchange->headersDone || (!headersOnly && !exchange->failure.empty());
        status = exchange->status;
    }
    if (!infinite)
        detail::Transfers::Get().WatchedChanged();
    if (failed)
    {
        // The routine's own hold ends with the failure; the worker drops its hold when it reports.
        Exception* failure = detail::FailureOf(exchange, m_timeout);
        exchange->Abandon();
        exchange->Release();
        Raise(failure);
    }
    auto* response = New<HttpResponseMessage>();
    response->m_statusCode = status;
    response->m_reasonPhrase = String::New(HttpResponseMessage::StandardReasonPhrase(status));
    response->m_content = New<HttpContent>();
    response->m_content->m_exchange = exchange; // the routine's hold passes to the content
    {
        std::lock_guard<std::mutex> guard(exchange->lock);
        if (!exchange->mediaType.empty())
            response->m_content->m_mediaType = String::New(exchange->mediaType);
    }
    co_return response;
}
} // namespace Tarvik

using namespace Tarvik;

namespace Tarvik
{
HttpRequestException::HttpRequestException() = default;
HttpRequestException::HttpRequestException(String* message, Exception* inner) : Exception(message, inner) {}
const char* HttpRequestException::DefaultMessage() const
{
    return "An error occurred while sending the request.";
}
OperationCanceledException::OperationCanceledException()
{
    m_hresult = static_cast<int32_t>(0x8013153Bu);
}
OperationCanceledException::OperationCanceledException(String* message, Exception* inner)
    : SystemException(message, inner)
{
    m_hresult = static_cast<int32_t>(0x8013153Bu);
}
const char* OperationCanceledException::DefaultMessage() const
{
    return "The operation was canceled.";
}
TaskCanceledException::TaskCanceledException() = default;
TaskCanceledException::TaskCanceledException(String* message, Exception* inner)
    : OperationCanceledException(message, inner)
{
}
const char* TaskCanceledException::DefaultMessage() const
{
    return "A task was canceled.";
}
} // namespace Tarvik

TARVIK_REGISTER(HttpRequestException, "System.Net.Http.dll", "System.Net.Http", "HttpRequestException") {}
TARVIK_REGISTER(OperationCanceledException, "mscorlib.dll", "System", "OperationCanceledException") {}
TARVIK_REGISTER(TaskCanceledException, "mscorlib.dll", "System.Threading.Tasks", "TaskCanceledException") {}
TARVIK_REGISTER_ENUM(HttpCompletionOption, "System.Net.Http.dll", "System.Net.Http", "HttpCompletionOption");
TARVIK_REGISTER(detail::HttpContentStream, "System.Net.Http.dll", "System.Net.Http", "HttpBaseStream")
{
    r.Method("ReadAsync", &detail::HttpContentStream::ReadAsync);
}
TARVIK_REGISTER(HttpContent, "System.Net.Http.dll", "System.Net.Http", "HttpContent")
{
    r.Method("get_ContentLength", &HttpContent::get_ContentLength);
    r.Method("ReadAsStringAsync", &HttpContent::ReadAsStringAsync);
    r.Method("ReadAsStreamAsync", &HttpContent::ReadAsStreamAsync);
    r.Method("Dispose", &HttpContent::Dispose);
}
TARVIK_REGISTER(StringContent, "System.Net.Http.dll", "System.Net.Http", "StringContent") {}
TARVIK_REGISTER(HttpResponseMessage, "System.Net.Http.dll", "System.Net.Http", "HttpResponseMessage")
{
    r.Method("get_StatusCode", &HttpResponseMessage::get_StatusCode);
    r.Method("get_IsSuccessStatusCode", &HttpResponseMessage::get_IsSuccessStatusCode);
    r.Method("get_ReasonPhrase", &HttpResponseMessage::get_ReasonPhrase);
    r.Method("EnsureSuccessStatusCode", &HttpResponseMessage::EnsureSuccessStatusCode);
    r.Method("get_Content", &HttpResponseMessage::get_Content);
    r.Method("Dispose", &HttpResponseMessage::Dispose);
}
TARVIK_REGISTER(HttpClient, "System.Net.Http.dll", "System.Net.Http", "HttpClient")
{
    r.Method("get_Timeout", &HttpClient::get_Timeout);
    r.Method("set_Timeout", &HttpClient::set_Timeout);
    r.Method("GetStringAsync", &HttpClient::GetStringAsync);
    r.Method("PostAsync", &HttpClient::PostAsync);
    r.Method("Dispose", &HttpClient::Dispose);
}
