/*
 * Runs each engine web request as a URL session of its own and passes what the session reports to
 * the request's TransportiPhone. Creation stores method, URL and headers in the delegate, starting
 * builds the request from them and resumes the task, and destruction detaches the transport before
 * it invalidates the session. The callbacks run on the shared operation queue and take the
 * delegate's m_Lock, which also guards the transport pointer udata; once that is null, the request
 * has been torn down. Upload bodies go through a bound stream pair that is refilled as the task
 * reports bytes sent.
 */
#include "PlatformDependent/iPhonePlayer/WebRequestSession.h"

#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{
// Sizes the stream pair and each request for body bytes; a chunk shorter than this is how
// writeMoreBody recognises the end of the body.
constexpr uint32_t kUploadChunkSize = 1024;

// The delegate of one request's session. The transport pointer is cleared under the lock its callbacks
// hold, so a session being torn down never reaches a transport that is already gone.
class ZorvaWebRequestDelegate final : public ios::URLSessionDelegate
{
public:
    static std::shared_ptr<ZorvaWebRequestDelegate> newDelegate(TransportiPhone* transport)
    {
        auto delegate = std::make_shared<ZorvaWebRequestDelegate>();
        delegate->udata = transport;
        return delegate;
    }

    void DetachTransport()
    {
        // Waits for a callback in progress, so none can still be using the transport once this
        // returns. The mutex is not recursive: a transport must not destroy its session from
        // inside one of these callbacks.
        std::lock_guard<std::mutex> lock(m_Lock);
        udata = nullptr;
    }

    // The estimate starts at 0 and can only grow, so an unknown length, reported as -1, leaves it
    // alone: max(0, -1) stays 0, and a later 5000 raises it to 5000.
    void updateEstimatedContentLength(int64_t length) { estimatedContentLength = std::max(estimatedContentLength, length); }

    // Needs m_Lock held. Serves final responses and redirects alike, in a fixed order: status,
    // headers, then the call that ends the headers.
    void handleResponse(TransportiPhone* transport, const ios::HTTPURLResponse& response)
    {
        updateEstimatedContentLength(response.expectedContentLength);
        receivedBytes = 0;
        transport->OnResponseStatus(response.statusCode);
        for (const auto& [name, value] : response.allHeaderFields)
            transport->OnResponseHeader(name.c_str(), value.c_str());
        transport->OnResponseHeadersDone((uint32_t)estimatedContentLength);
    }

    void writeMoreBody(TransportiPhone* transport, bool closeWhenDone)
    {
        if (!outputStream)
            return;
        // Goes in as the size wanted and comes back as the size the transport provides.
        uint32_t offered = kUploadChunkSize;
        const uint8_t* bytes = transport->GetBodyChunk(&offered);
        if (bytes == nullptr)
            offered = 0;
        long written = 0;
        if (offered > 0)
        {
            written = outputStream->Write(bytes, offered);
            if (written < 0)
            {
                // A broken pipe takes nothing; closing it ends the upload, and so the task, with an error.
                transport->BodyChunkSent(0);
                outputStream->CloseReadEnd();
                outputStream.reset();
                return;
            }
            // Reports what the pipe took, which can be less than what was offered.
            transport->BodyChunkSent((uint32_t)written);
        }
        // A short chunk that was taken whole marks the end of the body: 300 bytes offered and 300
        // written closes the write end, while 300 offered and 200 written leaves it open for
        // another round. A body of exactly 1024 bytes needs one more call, which offers 0.
        if (closeWhenDone && offered < kUploadChunkSize && written >= (long)offered)
        {
            outputStream->CloseWriteEnd();
            outputStream.reset();
        }
    }

    // ---- session callbacks

    bool DidReceiveResponse(ios::URLSessionTask&, const ios::HTTPURLResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (udata)
            handleResponse(udata, response);
        return true;
    }

    void DidReceiveData(ios::URLSessionTask& dataTask, const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        updateEstimatedContentLength(dataTask.GetCountOfBytesExpectedToReceive());
        if (udata)
            udata->OnResponseData(bytes, (uint32_t)length, (uint32_t)estimatedContentLength);
    }

    bool WillPerformHTTPRedirection(ios::URLSessionTask& redirected, const ios::HTTPURLResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set before the cancel, so that DidCompleteWithError swallows the completion that the
        // cancel brings; the transport hears of the redirect through handleResponse instead.
        redirecting = true;
        if (udata)
            handleResponse(udata, response);
        // The transport decides from the status and "Location" whether to ask again.
        redirected.Cancel();
        return false;
    }

    ios::AuthChallengeDisposition DidReceiveServerTrustChallenge(ios::URLSessionTask&, const ios::ServerTrust& trust) override
    {
        using Disposition = ios::AuthChallengeDisposition;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!wantCertificateCallback || udata == nullptr)
            return Disposition::kPerformDefaultHandling;
        // These three results are put to the transport. A recoverable failure is among them, so
        // the callback can accept a certificate that the system would turn down by itself.
        if (trust.result != ios::ServerTrust::kProceed && trust.result != ios::ServerTrust::kUnspecified &&
            trust.result != ios::ServerTrust::kRecoverableTrustFailure)
            return Disposition::kPerformDefaultHandling;
        // With no certificate bytes there is nothing to judge, so the challenge is refused.
        if (trust.leafDER.empty())
            return Disposition::kCancelAuthenticationChallenge;
        bool accepted = udata->OnServerCertificate(trust.leafDER.data(), (uint32_t)trust.leafDER.size());
        return accepted ? Disposition::kUseCredential : Disposition::kCancelAuthenticationChallenge;
    }

    std::shared_ptr<ios::BoundStreamPair> NeedNewBodyStream(ios::URLSessionTask&) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        outputStream = std::make_shared<ios::BoundStreamPair>(kUploadChunkSize);
        // Keeps the pair alive for the return value even when writeMoreBody drops outputStream
        // after a failed write. The first chunk goes in before the read end is handed over,
        // because the rest follows from DidSendBodyData, which comes once bytes have been sent.
        auto readEnd = outputStream;
        if (udata)
            writeMoreBody(udata, false);
        else
            outputStream->CloseReadEnd();
        return readEnd;
    }

    void DidSendBodyData(ios::URLSessionTask&, int64_t, int64_t) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (udata)
            writeMoreBody(udata, true);
        else if (outputStream)
            outputStream->CloseReadEnd();
    }

    void DidCompleteWithError(ios::URLSessionTask&, int errorCode) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (redirecting || udata == nullptr)
            return;
        // An error does not replace the completion: the transport gets both calls, the error
        // first.
        if (errorCode != 0)
            udata->OnTaskError(errorCode);
        udata->OnTaskComplete();
    }

    TransportiPhone* udata = nullptr;
    std::shared_ptr<ios::URLSessionTask> task;
    std::string url;
    std::string method;
    ios::HTTPHeaderFields headers;
    bool wantCertificateCallback = false;
    int64_t estimatedContentLength = 0;
    int64_t receivedBytes = 0;
    bool redirecting = false;
    std::shared_ptr<ios::BoundStreamPair> outputStream;

private:
    std::mutex m_Lock;
};

ZorvaWebRequestDelegate* DelegateOf(WebRequestSession* session)
{
    // The cast relies on the session having been made by ZorvaCreateWebRequestSession, which
    // installs this delegate type.
    return static_cast<ZorvaWebRequestDelegate*>((*session)->GetDelegate().get());
}
} // namespace

ios::OperationQueue& ZorvaWebOperationQueue()
{
    static ios::OperationQueue* queue = [] {
        // sysconf answers -1 when it cannot tell, so at least one processor is assumed: 6
        // processors give the queue 30, a failure gives it 5.
        long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
        // Never destroyed: sessions may still report on it while the process exits.
        return new ios::OperationQueue("com.zorva.player.WebOperationQueue", (int)(5 * processors));
    }();
    return *queue;
}

WebRequestSession* ZorvaCreateWebRequestSession(TransportiPhone* transport, const char* method,
    const ios::HTTPHeaderFields& headers, const char* url)
{
    ios::OperationQueue& queue = ZorvaWebOperationQueue();
    auto delegate = ZorvaWebRequestDelegate::newDelegate(transport);
    delegate->url = url ? url : "";
    delegate->method = method ? method : "";
    delegate->headers = headers;
    return new WebRequestSession(
        ios::URLSession::Create(ios::URLSessionConfiguration::DefaultSessionConfiguration(), delegate, queue));
}

void ZorvaStartWebRequestTask(WebRequestSession* session, int32_t hasUploadBody, int timeoutSeconds,
    bool wantCertificateCallback)
{
    ZorvaWebRequestDelegate* delegate = DelegateOf(session);
    delegate->wantCertificateCallback = wantCertificateCallback;
    ios::URLRequest request;
    request.httpMethod = delegate->method;
    request.url = delegate->url;
    request.cachePolicy = 1; // reload, ignoring locally cached data
    request.allHTTPHeaderFields = delegate->headers;
    request.timeoutInterval = timeoutSeconds > 0 ? double(timeoutSeconds) : 0.0;
    delegate->task = hasUploadBody != 0 ? (*session)->UploadTaskWithStreamedRequest(request) : (*session)->DataTask(request);
    delegate->task->Resume();
    // The texts are cleared once the request is built, so a session starts one task; a second
    // start would send an empty method and URL.
    delegate->url.clear();
    delegate->method.clear();
    delegate->headers.clear();
}

void ZorvaCancelWebRequestTask(WebRequestSession* session)
{
    // Before the start there is no task, and the call does nothing.
    if (auto& task = DelegateOf(session)->task)
        task->Cancel();
}

void ZorvaDestroyWebRequestSession(WebRequestSession* session)
{
    if (session == nullptr)
        return;
    // Detaching comes first, so that callbacks caused by the cancellation find no transport. The
    // delete drops this handle's share of the session.
    DelegateOf(session)->DetachTransport();
    (*session)->InvalidateAndCancel();
    delete session;
}
