#pragma once
// Stand-in for the platform's URL sessions, on libcurl: one session per delegate, tasks run on a shared
// operation queue and every delegate call comes from that queue's worker running the task. Redirects are
// offered to the delegate and never followed unless it agrees; request bodies come from a bound stream pair.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ios
{
// Error codes of the URL-loading system that the libcurl failures map to.
namespace URLError
{
constexpr int kUnknown = -1;
constexpr int kCancelled = -999;
constexpr int kBadURL = -1000;
constexpr int kTimedOut = -1001;
constexpr int kUnsupportedURL = -1002;
constexpr int kCannotFindHost = -1003;
constexpr int kCannotConnectToHost = -1004;
constexpr int kNetworkConnectionLost = -1005;
constexpr int kBadServerResponse = -1011;
constexpr int kSecureConnectionFailed = -1200;
constexpr int kServerCertificateHasBadDate = -1201;
constexpr int kServerCertificateUntrusted = -1202;
constexpr int kServerCertificateNotYetValid = -1204;
} // namespace URLError

// Maps a libcurl result to the URL-loading error code (0 for success). `connected`: the transfer reached the
// server, so a protocol libcurl refuses is the server's answer and not the URL's scheme.
int URLErrorFromCurlCode(int curlCode, bool cancelled, bool connected = false);

// Works through operations with at most the given number running at once; workers start on demand and
// stay for the life of the queue.
class OperationQueue
{
public:
    OperationQueue(std::string name, int maxConcurrentOperationCount);
    ~OperationQueue();
    // The queue of the main thread, which motion updates name (they are delivered on the injecting thread).
    static OperationQueue* MainQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    const std::string& GetName() const { return m_Name; }
    int GetMaxConcurrentOperationCount() const { return m_MaxConcurrent; }

private:
    void WorkerLoop();

    std::string m_Name;
    int m_MaxConcurrent;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Pending;
    std::vector<std::thread> m_Workers;
    int m_Idle = 0;
    bool m_Stopping = false;
};

// The bound stream pair: a byte pipe with a fixed buffer. The write end accepts what fits; the read end
// sees the end of the body once the write end is closed and the buffer is drained.
class BoundStreamPair
{
public:
    explicit BoundStreamPair(size_t bufferSize) : m_Capacity(bufferSize) {}
    // Bytes accepted (0 when the buffer is full), or -1 once either end is closed.
    long Write(const uint8_t* bytes, size_t length);
    void CloseWriteEnd();
    void CloseReadEnd();
    size_t Read(uint8_t* out, size_t length);
    bool WriteEndClosed() const;
    size_t Buffered() const;

private:
    mutable std::mutex m_Lock;
    std::deque<uint8_t> m_Bytes;
    size_t m_Capacity;
    bool m_WriteClosed = false;
    bool m_ReadClosed = false;
};

using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

struct URLRequest
{
    std::string url;
    std::string httpMethod = "GET";
    HTTPHeaderFields allHTTPHeaderFields;
    int cachePolicy = 0;
    // The longest the whole task may take, in seconds, before it fails as timed out; 0: no limit but the
    // configuration's idle time-out.
    double timeoutInterval = 0.0;
};

struct HTTPURLResponse
{
    int statusCode = 0;
    // A repeated header name gives one field with the values joined by ", ", as the platform reports them.
    HTTPHeaderFields allHeaderFields;
    // -1 when the length is unknown.
    int64_t expectedContentLength = -1;
};

// What a server-trust challenge carries: the leaf certificate and the outcome of the system's evaluation
// (OpenSSL's verification of the chain, the dates and the host name): unspecified when it passed,
// recoverable for an untrusted issuer, a bad date or another name, fatal otherwise.
struct ServerTrust
{
    enum Result { kInvalid = 0, kProceed = 1, kDeny = 3, kUnspecified = 4, kRecoverableTrustFailure = 5, kFatalTrustFailure = 6 };
    Result result = kInvalid;
    std::vector<uint8_t> leafDER;
};

enum class AuthChallengeDisposition { kUseCredential = 0, kPerformDefaultHandling = 1, kCancelAuthenticationChallenge = 2 };

class URLSessionTask;

class URLSessionDelegate
{
public:
    virtual ~URLSessionDelegate() = default;
    // Answers whether the task goes on (the allow disposition).
    virtual bool DidReceiveResponse(URLSessionTask& task, const HTTPURLResponse& response) = 0;
    virtual void DidReceiveData(URLSessionTask& task, const uint8_t* bytes, size_t length) = 0;
    // Answers whether the redirect is followed; this stand-in follows none, so a refusal ends the response.
    virtual bool WillPerformHTTPRedirection(URLSessionTask& task, const HTTPURLResponse& response) = 0;
    virtual AuthChallengeDisposition DidReceiveServerTrustChallenge(URLSessionTask& task, const ServerTrust& trust) = 0;
    // Answers the read end of the body stream.
    virtual std::shared_ptr<BoundStreamPair> NeedNewBodyStream(URLSessionTask& task) = 0;
    virtual void DidSendBodyData(URLSessionTask& task, int64_t bytesSent, int64_t totalBytesSent) = 0;
    // errorCode 0: success.
    virtual void DidCompleteWithError(URLSessionTask& task, int errorCode) = 0;
};

struct URLSessionConfiguration
{
    // Longest wait for the connection or between received bytes; the default comes from SetDefaultIdleTimeout.
    double timeoutIntervalForRequest;
    // Extra certificate authorities to trust besides the system's (a PEM file); empty: the system's only.
    std::string additionalTrustedCertificatesFile;

    static URLSessionConfiguration DefaultSessionConfiguration();
    // A setting: 60 seconds unless changed (tests shorten it).
    static void SetDefaultIdleTimeout(double seconds);
    static void SetDefaultAdditionalTrustedCertificates(const std::string& pemFile);
};

class URLSession;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask>
{
public:
    void Resume();
    void Cancel();
    int64_t GetCountOfBytesExpectedToReceive() const { return m_ExpectedToReceive.load(); }
    bool IsUpload() const { return m_Upload; }

private:
    friend class URLSession;
    struct Transfer;
    URLSessionTask(std::weak_ptr<URLSession> session, URLRequest request, bool upload);
    void Run();

    std::weak_ptr<URLSession> m_Session;
    URLRequest m_Request;
    bool m_Upload;
    std::atomic<bool> m_Cancelled{false};
    std::atomic<bool> m_Resumed{false};
    std::atomic<int64_t> m_ExpectedToReceive{-1};
};

class URLSession : public std::enable_shared_from_this<URLSession>
{
public:
    static std::shared_ptr<URLSession> Create(const URLSessionConfiguration& configuration,
        std::shared_ptr<URLSessionDelegate> delegate, OperationQueue& delegateQueue);

    std::shared_ptr<URLSessionTask> DataTask(const URLRequest& request);
    // The body is asked of the delegate through NeedNewBodyStream.
    std::shared_ptr<URLSessionTask> UploadTaskWithStreamedRequest(const URLRequest& request);
    // Cancels every task; the session then keeps its delegate only until running tasks have reported.
    void InvalidateAndCancel();

    const std::shared_ptr<URLSessionDelegate>& GetDelegate() const { return m_Delegate; }
    const URLSessionConfiguration& GetConfiguration() const { return m_Configuration; }
    OperationQueue& GetDelegateQueue() { return m_Queue; }

private:
    URLSession(const URLSessionConfiguration& configuration, std::shared_ptr<URLSessionDelegate> delegate,
        OperationQueue& queue)
        : m_Configuration(configuration), m_Delegate(std::move(delegate)), m_Queue(queue) {}
    std::shared_ptr<URLSessionTask> MakeTask(const URLRequest& request, bool upload);

    URLSessionConfiguration m_Configuration;
    std::shared_ptr<URLSessionDelegate> m_Delegate;
    OperationQueue& m_Queue;
    std::mutex m_Lock;
    std::vector<std::weak_ptr<URLSessionTask>> m_Tasks;
    bool m_Invalidated = false;
};
} // namespace ios
