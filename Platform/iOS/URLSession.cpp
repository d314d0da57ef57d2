/*
 * Runs HTTP transfers on libcurl and reports them to a delegate. A session makes tasks; resuming
 * one queues its run on the operation queue, where libcurl blocks the worker and calls back into a
 * state object that lives for that run. Those callbacks assemble the response, pull upload bytes
 * out of the stream pair and pass received data on. The run ends with one completion call, made
 * after the curl handle is released. Cancelling only sets an atomic flag that the callbacks poll,
 * so it may come from another thread.
 */
#include "iOS/URLSession.h"

#include "iOS/URLSessionTrust.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <pthread.h>
#include <strings.h>

namespace ios
{
namespace
{
// Guards the two defaults below. A configuration copies them when it is made, so a later change
// does not reach sessions that already exist.
std::mutex s_DefaultsLock;
double s_DefaultIdleTimeout = 60.0;
std::string s_DefaultTrustedCertificates;

// 300 and 304 are left out, so they go to the delegate as ordinary responses even when they carry
// a Location field.
bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Names compare without regard to case and the first spelling stays: "Vary: A" followed by "vary:
// B" leaves one field "Vary" with the value "A, B".
void AddHeaderField(HTTPHeaderFields& fields, std::string name, std::string value)
{
    for (auto& field : fields)
    {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
        {
            field.second += ", ";
            field.second += value;
            return;
        }
    }
    fields.emplace_back(std::move(name), std::move(value));
}

// Line ends are cut at the back only. The line "\r\n" that closes a header block therefore becomes
// empty, which is how OnHeaderLine recognises it.
std::string Trim(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    return std::string(begin, end);
}
} // namespace

int URLErrorFromCurlCode(int curlCode, bool cancelled, bool connected)
{
    // Checked before the code, because a cancelled transfer fails with different libcurl results
    // depending on which callback stopped it.
    if (cancelled)
        return URLError::kCancelled;
    switch (curlCode)
    {
        case CURLE_OK: return 0;
        // An answer that is not HTTP (libcurl refuses it as HTTP/0.9 or an unknown version).
        case CURLE_UNSUPPORTED_PROTOCOL: return connected ? URLError::kBadServerResponse : URLError::kUnsupportedURL;
        case CURLE_WEIRD_SERVER_REPLY: return URLError::kBadServerResponse;
        case CURLE_URL_MALFORMAT: return URLError::kBadURL;
        case CURLE_OPERATION_TIMEDOUT: return URLError::kTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST: return URLError::kCannotFindHost;
        case CURLE_COULDNT_CONNECT: return URLError::kCannotConnectToHost;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return URLError::kNetworkConnectionLost;
        case CURLE_SSL_CONNECT_ERROR: return URLError::kSecureConnectionFailed;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return URLError::kServerCertificateUntrusted;
        case CURLE_ABORTED_BY_CALLBACK: return URLError::kCancelled;
        default: return URLError::kUnknown;
    }
}

// ---- OperationQueue

OperationQueue::OperationQueue(std::string name, int maxConcurrentOperationCount)
    : m_Name(std::move(name)), m_MaxConcurrent(std::max(1, maxConcurrentOperationCount)) {}

// Operations still queued are run before the workers leave, so this can block for as long as they
// take. It must not run on one of the queue's own workers, which would have to join itself.
OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    for (auto& worker : m_Workers)
        worker.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending.push_back(std::move(operation));
    // A thread is added only when no worker is idle and the limit allows it. With a limit of 2 and
    // one busy worker a second thread starts; with both busy the operation stays in m_Pending, and
    // the notification may find nobody waiting, which is harmless because a returning worker tests
    // m_Pending before it sleeps.
    if (m_Idle == 0 && (int)m_Workers.size() < m_MaxConcurrent)
        m_Workers.emplace_back([this] { WorkerLoop(); });
    else
        m_Wake.notify_one();
}

void OperationQueue::WorkerLoop()
{
    // The system shows a worker under its queue's name, cut to what the kernel keeps.
    pthread_setname_np(pthread_self(), m_Name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        ++m_Idle;
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Pending.empty(); });
        --m_Idle;
        // The wait ends with nothing pending only when the queue is stopping, so a stop never
        // drops queued work.
        if (m_Pending.empty())
            return;
        auto operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        // Unlocked while the operation runs, so that other workers can take work and the operation
        // itself may call AddOperation.
        lock.unlock();
        operation();
        // Destroys the captures before the lock is taken again: the last reference to a task or
        // session may go here, and a destructor that adds an operation would otherwise deadlock.
        operation = nullptr;
        lock.lock();
    }
}

// ---- BoundStreamPair

long BoundStreamPair::Write(const uint8_t* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_WriteClosed || m_ReadClosed)
        return -1;
    // The buffer never exceeds m_Capacity, so the subtraction cannot wrap. With a capacity of 8
    // and 6 bytes held, a write of 5 takes 2 and returns 2; the caller has to offer the other 3
    // again.
    size_t accepted = std::min(length, m_Capacity - m_Bytes.size());
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + accepted);
    return (long)accepted;
}

void BoundStreamPair::CloseWriteEnd()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Bytes already buffered stay readable; only new writes are refused.
    m_WriteClosed = true;
}

void BoundStreamPair::CloseReadEnd()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ReadClosed = true;
}

// Returns 0 both for a pipe that is empty for now and for one that has ended; the caller tells
// them apart with WriteEndClosed.
size_t BoundStreamPair::Read(uint8_t* out, size_t length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t n = std::min(length, m_Bytes.size());
    std::copy_n(m_Bytes.begin(), n, out);
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + n);
    return n;
}

bool BoundStreamPair::WriteEndClosed() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_WriteClosed;
}

size_t BoundStreamPair::Buffered() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bytes.size();
}

// ---- Configuration

URLSessionConfiguration URLSessionConfiguration::DefaultSessionConfiguration()
{
    std::lock_guard<std::mutex> lock(s_DefaultsLock);
    return URLSessionConfiguration{s_DefaultIdleTimeout, s_DefaultTrustedCertificates};
}

void URLSessionConfiguration::SetDefaultIdleTimeout(double seconds)
{
    std::lock_guard<std::mutex> lock(s_DefaultsLock);
    s_DefaultIdleTimeout = seconds;
}

void URLSessionConfiguration::SetDefaultAdditionalTrustedCertificates(const std::string& pemFile)
{
    std::lock_guard<std::mutex> lock(s_DefaultsLock);
    s_DefaultTrustedCertificates = pemFile;
}

// ---- Session

std::shared_ptr<URLSession> URLSession::Create(const URLSessionConfiguration& configuration,
    std::shared_ptr<URLSessionDelegate> delegate, OperationQueue& delegateQueue)
{
    // The constructor is private, which rules out make_shared. The session must be owned by a
    // shared_ptr because MakeTask takes a weak reference from it.
    return std::shared_ptr<URLSession>(new URLSession(configuration, std::move(delegate), delegateQueue));
}

// Task and session refer to each other weakly, so the caller must keep the task until it is
// resumed; from then on the queued operation holds both.
std::shared_ptr<URLSessionTask> URLSession::MakeTask(const URLRequest& request, bool upload)
{
    auto task = std::shared_ptr<URLSessionTask>(new URLSessionTask(weak_from_this(), request, upload));
    std::lock_guard<std::mutex> lock(m_Lock);
    // Tested under the lock that InvalidateAndCancel takes, so a new task is either in the list it
    // cancels or sees the flag here. Such a task can still be resumed and then reports kCancelled.
    if (m_Invalidated)
        task->m_Cancelled = true;
    m_Tasks.push_back(task);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::DataTask(const URLRequest& request) { return MakeTask(request, false); }

std::shared_ptr<URLSessionTask> URLSession::UploadTaskWithStreamedRequest(const URLRequest& request)
{
    return MakeTask(request, true);
}

void URLSession::InvalidateAndCancel()
{
    std::vector<std::weak_ptr<URLSessionTask>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Invalidated = true;
        // The list is taken out under the lock and the tasks are cancelled after it is released;
        // those already destroyed are skipped.
        tasks.swap(m_Tasks);
    }
    for (auto& weak : tasks)
        if (auto task = weak.lock())
            task->Cancel();
}

// ---- Task

URLSessionTask::URLSessionTask(std::weak_ptr<URLSession> session, URLRequest request, bool upload)
    : m_Session(std::move(session)), m_Request(std::move(request)), m_Upload(upload) {}

// A task that was never resumed reports nothing on cancellation; it reports kCancelled once it is
// resumed.
void URLSessionTask::Cancel() { m_Cancelled = true; }

void URLSessionTask::Resume()
{
    // The atomic exchange lets one caller through even when two threads resume at once, so a task
    // runs at most once.
    if (m_Resumed.exchange(true))
        return;
    auto session = m_Session.lock();
    if (!session)
        return;
    // The running transfer keeps its session (and so the delegate) alive until it has reported.
    std::shared_ptr<URLSessionTask> self = shared_from_this();
    session->GetDelegateQueue().AddOperation([self, session] { self->Run(); });
}

// One transfer's state, shared by the libcurl callbacks of the running task.
struct URLSessionTask::Transfer
{
    // These pointers are borrowed from Run, whose locals and session reference outlive the
    // transfer.
    const CurlFunctions* lib;
    URLSessionTask* task;
    URLSessionDelegate* delegate;
    CURL* curl;
    HTTPURLResponse response;
    // True while a header block is being read; its blank line clears it.
    bool inHeaders = true;
    bool stopped = false; // the delegate refused a response or redirect: the transfer ends without error
    bool redirect = false;
    std::shared_ptr<BoundStreamPair> body;
    int64_t totalSent = 0;

    // libcurl passes one line per call, not zero-terminated, hence the explicit end. Any return
    // value other than the length makes it abort the transfer.
    size_t OnHeaderLine(const char* line, size_t length)
    {
        if (!inHeaders)
        {
            // A new header block: trailers are not asked for, so only a following response starts one.
            inHeaders = true;
            response = HTTPURLResponse{};
        }
        const char* end = line + length;
        if (length >= 5 && std::strncmp(line, "HTTP/", 5) == 0)
        {
            // Each status line starts afresh, so fields of an interim 1xx block do not leak into
            // the final response.
            response = HTTPURLResponse{};
            const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
            int status = 0;
            // For "HTTP/1.1 404 Not Found" the digits after the first space build 4, 40, 404 and
            // the next space ends the loop. The bound of 1000 stops a long run of digits before it
            // can overflow; a line without a space gives 0.
            for (const char* p = space ? space + 1 : end; p < end && std::isdigit((unsigned char)*p) && status < 1000; ++p)
                status = status * 10 + (*p - '0');
            response.statusCode = status;
            return length;
        }
        std::string trimmed = Trim(line, end);
        if (trimmed.empty())
        {
            inHeaders = false;
            // Returning 0 aborts the transfer; `stopped` then tells Run that this was the
            // delegate's refusal and not a write failure.
            return FinishResponse() ? length : 0;
        }
        const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
        // Splits at the first colon, so "Date: 10:20" keeps the value "10:20". Lines without a
        // colon or with an empty name are dropped.
        if (colon && colon != line)
            AddHeaderField(response.allHeaderFields, Trim(line, colon), Trim(colon + 1, end));
        return length;
    }

    bool FinishResponse()
    {
        if (response.statusCode >= 100 && response.statusCode < 200)
            return true; // interim responses are not reported
        curl_off_t length = -1;
        if (lib->easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            length = -1;
        response.expectedContentLength = length;
        // Stored before the delegate is called, so that GetCountOfBytesExpectedToReceive already
        // answers inside DidReceiveResponse.
        task->m_ExpectedToReceive = length;
        bool hasLocation = std::any_of(response.allHeaderFields.begin(), response.allHeaderFields.end(),
            [](const auto& f) { return strcasecmp(f.first.c_str(), "Location") == 0; });
        if (IsRedirectStatus(response.statusCode) && hasLocation)
        {
            redirect = true;
            // A redirect the delegate agrees to still goes on to DidReceiveResponse, because Run
            // leaves following switched off in libcurl.
            if (!delegate->WillPerformHTTPRedirection(*task, response))
            {
                stopped = true;
                return false;
            }
        }
        if (!delegate->DidReceiveResponse(*task, response))
        {
            stopped = true;
            return false;
        }
        return true;
    }

    size_t OnBodyRead(char* out, size_t length)
    {
        if (task->m_Cancelled)
            return CURL_READFUNC_ABORT;
        size_t n = body->Read(reinterpret_cast<uint8_t*>(out), length);
        if (n == 0 && !body->WriteEndClosed())
        {
            // The pipe ran dry: a progress report makes the delegate pump more (or close it).
            delegate->DidSendBodyData(*task, 0, totalSent);
            n = body->Read(reinterpret_cast<uint8_t*>(out), length);
            // Returning 0 would tell libcurl that the body is complete and cut it short, so a pipe
            // that is still empty and open aborts instead.
            if (n == 0 && !body->WriteEndClosed())
                return CURL_READFUNC_ABORT;
        }
        if (n > 0)
        {
            // Counts bytes handed to libcurl, not bytes the server confirmed: 100 more after 300
            // are reported as 100 and 400.
            totalSent += (int64_t)n;
            delegate->DidSendBodyData(*task, (int64_t)n, totalSent);
        }
        return n;
    }
};

void URLSessionTask::Run()
{
    auto session = m_Session.lock();
    if (!session)
        return;
    // The raw pointer stays valid because `session` holds the delegate until this method returns.
    URLSessionDelegate* delegate = session->GetDelegate().get();
    const URLSessionConfiguration& configuration = session->GetConfiguration();

    // Without libcurl (its reason printed once) the task fails as one whose transfer could not start.
    const CurlFunctions* lib = Curl();
    CURL* curl = lib != nullptr ? lib->easy_init() : nullptr;
    // Filled by position, so a field added to Transfer must be matched here. libcurl gets this
    // object's address, so it has to live until easy_perform returns.
    Transfer transfer{lib, this, delegate, curl, {}, true, false, false, nullptr, 0};
    if (curl == nullptr || m_Cancelled)
    {
        if (curl)
            lib->easy_cleanup(curl);
        delegate->DidCompleteWithError(*this, m_Cancelled ? URLError::kCancelled : URLError::kUnknown);
        return;
    }

    lib->easy_setopt(curl, CURLOPT_URL, m_Request.url.c_str());
    // Only web traffic: no file, mail or other schemes reach libcurl through a request URL.
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which does not work in a process with
    // several threads.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!configuration.additionalTrustedCertificatesFile.empty())
        lib->easy_setopt(curl, CURLOPT_CAINFO, configuration.additionalTrustedCertificatesFile.c_str());
    // The hook is registered by address and called during easy_perform on this thread, so it too
    // must outlive the transfer.
    ServerTrustHook trustHook;
    trustHook.host = HostOfURL(m_Request.url);
    trustHook.decide = [this, delegate](const ServerTrust& trust) {
        return delegate->DidReceiveServerTrustChallenge(*this, trust);
    };
    if (!InstallServerTrustHook(curl, trustHook))
    {
        // The delegate could not be asked about the server, as a session must: the task does not run.
        lib->easy_cleanup(curl);
        delegate->DidCompleteWithError(*this, URLError::kSecureConnectionFailed);
        return;
    }

    // The idle time-out: the connection must come up, and bytes keep arriving, within the interval.
    long idle = std::max(1L, (long)(configuration.timeoutIntervalForRequest + 0.5));
    // `idle` is rounded to whole seconds and is at least 1, since libcurl reads 0 as its own
    // default or as no limit: 2.6 gives 3 and 0.2 gives 1.
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    // Together with the next option this means less than 1 byte per second for `idle` seconds,
    // which ends as kTimedOut.
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    // The request's own limit holds for the whole task, a server that accepts and stays silent included.
    if (m_Request.timeoutInterval > 0.0)
        lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, (long)std::max(1.0, m_Request.timeoutInterval * 1000.0 + 0.5));

    // HEAD needs NOBODY, or libcurl would wait for the body that Content-Length announces. The
    // custom request changes only the method word; without it an upload would go out as PUT.
    if (m_Request.httpMethod == "HEAD")
        lib->easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (m_Request.httpMethod != "GET" || m_Upload)
        lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m_Request.httpMethod.c_str());

    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, "Expect:"); // the body goes at once, without a 100-continue round
    curl_off_t uploadSize = -1;
    for (const auto& [name, value] : m_Request.allHTTPHeaderFields)
    {
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            continue; // a field that would split the request is never sent
        if (m_Upload && strcasecmp(name.c_str(), "Content-Length") == 0)
        {
            uploadSize = (curl_off_t)std::strtoll(value.c_str(), nullptr, 10);
            continue; // libcurl writes it from the upload size
        }
        if (m_Upload && strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
            continue; // libcurl chunks an upload of unknown size itself
        // libcurl takes "Name:" with nothing behind it as an order to omit the header, so an empty
        // value is written "Name;", which sends the field empty.
        std::string line = name + (value.empty() ? ";" : ": " + value);
        headers = lib->slist_append(headers, line.c_str());
    }
    // libcurl keeps the pointer and does not copy the list, so the list may be freed only after
    // easy_perform.
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    if (m_Upload)
    {
        // Fetched before the transfer starts, because OnBodyRead reads from this pair.
        transfer.body = delegate->NeedNewBodyStream(*this);
        lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        if (uploadSize >= 0)
            lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, uploadSize);
        lib->easy_setopt(curl, CURLOPT_READDATA, &transfer);
        // The plus turns the lambda into a plain function pointer, which a variadic C function
        // needs.
        lib->easy_setopt(curl, CURLOPT_READFUNCTION, +[](char* out, size_t size, size_t count, void* user) -> size_t {
            return static_cast<Transfer*>(user)->OnBodyRead(out, size * count);
        });
    }

    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* line, size_t size, size_t count, void* user) -> size_t {
        auto* t = static_cast<Transfer*>(user);
        if (t->task->m_Cancelled)
            return 0;
        return t->OnHeaderLine(line, size * count);
    });
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t size, size_t count, void* user) -> size_t {
        auto* t = static_cast<Transfer*>(user);
        if (t->task->m_Cancelled || t->stopped)
            return 0;
        // The bytes belong to libcurl and are valid only during this call; a delegate that needs
        // them later must copy them.
        t->delegate->DidReceiveData(*t->task, reinterpret_cast<const uint8_t*>(bytes), size * count);
        return size * count;
    });
    // Progress calls are off by default. They let a cancellation take effect while no data flows,
    // when no other callback runs.
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            return static_cast<URLSessionTask*>(user)->m_Cancelled ? 1 : 0;
        });

    // Blocks this worker until the transfer ends; the header, body and trust callbacks all run
    // inside it.
    CURLcode result = lib->easy_perform(curl);
    char* peer = nullptr;
    // The address string belongs to the handle, so it is reduced to a flag before easy_cleanup.
    const bool connected =
        lib->easy_getinfo(curl, CURLINFO_PRIMARY_IP, &peer) == CURLE_OK && peer != nullptr && peer[0] != '\0';
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    if (transfer.body)
        transfer.body->CloseReadEnd();

    int error = 0;
    // The order matters: a refusal also shows up as a failed result, and the trust hook's code is
    // more exact than libcurl's. m_Cancelled counts only when the result is a failure, so a
    // cancellation that comes after a finished transfer leaves it a success.
    if (transfer.stopped || trustHook.cancelled)
        error = URLError::kCancelled; // a refused redirect or a cancelled challenge ends the task so
    else if (result != CURLE_OK && trustHook.failureCode != 0)
        error = trustHook.failureCode;
    else if (result != CURLE_OK)
        error = URLErrorFromCurlCode(result, m_Cancelled, connected);
    delegate->DidCompleteWithError(*this, error);
}
} // namespace ios
