/*
 * Turns each attempt of a request into a platform session and passes the session's callbacks on to
 * the response record and the body handlers. Begin prepares method, headers and timeout and starts
 * the task; status, headers and data then arrive until CompleteAttempt reports the end. m_InFlight
 * lets just one of the competing endings report. m_Aborted stays set once raised, so response
 * callbacks after it drop their input and a later Begin returns at once.
 */
#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"

#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"
#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/ZorvaWebRequest/Public/WebRequestErrors.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Input/TimeHelper.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <utility>

// Several platform codes may share one result, and a code without a case becomes the unknown
// error. OnTaskError treats -1005 itself once a status has arrived, so from there it comes here
// only when no answer had begun.
int32_t MapPlatformError(int64_t platformCode)
{
    switch (platformCode)
    {
    case -999: return kWebErrorAborted;
    case -1001:
    case -72007: return kWebErrorTimeout;
    case -1002: return kWebErrorMalformattedUrl;
    case -1003: return kWebErrorCannotResolveHost;
    case -1004:
    case -1005: return kWebErrorCannotConnectToHost;
    case -1007: return kWebErrorTooManyRedirects;
    case -1009: return kWebErrorNoInternetConnection;
    case -1010: return kWebErrorInvalidRedirect;
    // NSURLErrorBadServerResponse: the server answered in something other than HTTP.
    case -1011: return kWebErrorUnsupportedProtocol;
    case -1015:
    case -1016: return kWebErrorUnrecognizedContentEncoding;
    case -1102: return kWebErrorReadError;
    case -1200: return kWebErrorSSLCannotConnect;
    case -1206:
    case -1205:
    case -1204:
    case -1203:
    case -1202:
    case -1201: return kWebErrorSSLCertificateError;
    case -3003: return kWebErrorWriteError;
    case 122: return kWebErrorLoginFailed;
    case 300: return kWebErrorSSLNotSupported;
    case 303: return kWebErrorHeaderNameContainsInvalidCharacters;
    case 305: return kWebErrorMalformattedUrl;
    case 306: return kWebErrorCannotResolveProxy;
    default: return kWebErrorUnknown;
    }
}

TransportiPhone::~TransportiPhone()
{
    ReleaseSession();
}

void TransportiPhone::ReleaseSession()
{
    WebRequestSession* session = nullptr;
    {
        Mutex::AutoLock lock(m_SessionLock);
        // Taking the pointer out under the lock means that two releases cannot destroy the same
        // session, and that an abort afterwards finds none to cancel.
        std::swap(session, m_Session);
    }
    // Outside the lock: destroying waits for a callback in progress, which may abort.
    if (session != nullptr)
        GetPlatformShell().destroyWebRequestSession(session);
}

void TransportiPhone::Cleanup()
{
    ReleaseSession();
}

void TransportiPhone::Finish()
{
    Mutex::AutoLock lock(m_SessionLock);
    if (m_Session != nullptr)
        GetPlatformShell().cancelWebRequestTask(m_Session);
}

int32_t TransportiPhone::GetFinalErrorCode()
{
    // A status of 400 or more wins over the stored code, even over a timeout or abort that came
    // after it.
    return GetResponseCode() >= 400 ? kWebErrorGenericHttpError : m_ErrorCode.load();
}

uint64_t TransportiPhone::GetResponseCode()
{
    return m_Response != nullptr ? m_Response->GetStatus() : 0;
}

int32_t TransportiPhone::Begin(const TransportRequest& request)
{
    m_Request = request.request;
    m_UploadHandler = request.uploadHandler;
    m_DownloadHandler.store(request.downloadHandler);
    m_Response = request.response;
    m_CertificateHandler = request.certificateHandler;
    if (m_Aborted.load())
        return kWebErrorAborted;
    static const char* const kMethods[] = {"GET", "POST", "PUT", "HEAD"};
    // Values 0 to 3 index the table and 4 uses the request's own text. That pointer is borrowed,
    // so the request must stay alive until the session is created.
    const char* method = request.method >= 0 && request.method < 4 ? kMethods[request.method]
                         : request.method == 4                     ? request.customMethod.c_str()
                                                                   : "unknown";
    // The clock restarts with each attempt, so the timeout limits one attempt and not a whole
    // chain of redirects.
    m_StartTime = GetElapsedRealtime();
    m_Timeout = static_cast<double>(request.timeoutMs) / 1000.0;

    // A separate list is filled, so the length or encoding header set below does not alter the
    // request's own headers.
    HeaderHelper headers;
    if (request.headers != nullptr)
    {
        for (const HeaderEntry& entry : request.headers->Entries())
            headers.SetHeader(entry.name.c_str(), entry.value.c_str(), true);
    }
    const uint64_t bodyLength = m_UploadHandler != nullptr ? m_UploadHandler->GetRemaining() : 0;
    if (request.chunked)
        headers.SetHeader("Transfer-Encoding", "chunked", true);
    else
    {
        // The largest 64-bit value has 20 digits, which fits with its terminator.
        char length[24];
        snprintf(length, sizeof(length), "%" PRIu64, bodyLength);
        headers.SetHeader("Content-Length", length, true);
    }
    const PlatformShell& shell = GetPlatformShell();
    if (shell.createWebRequestSession == nullptr)
        return kWebErrorSDKError;
    std::vector<std::pair<std::string, std::string>> fields;
    for (const HeaderEntry& entry : headers.Entries())
        fields.emplace_back(entry.name.c_str(), entry.value.c_str());

    m_InFlight.store(true);
    ReleaseSession();
    Mutex::AutoLock lock(m_SessionLock);
    if (m_Aborted.load())
    {
        // Aborted since the check above: the abort ended this attempt, or it ends here.
        bool inFlight = true;
        // Winning the exchange means nobody has reported the end yet, so the abort is returned.
        // Losing it means CompleteAttempt already reported it, and returning OK keeps the end from
        // being reported twice.
        return m_InFlight.compare_exchange_strong(inFlight, false) ? kWebErrorAborted : kWebErrorOK;
    }
    m_Session = shell.createWebRequestSession(this, method, fields, request.url.c_str());
    // Whole seconds, rounded up so that a timeout below one second still gives the task a limit.
    const int timeoutSeconds =
        request.timeoutMs == UINT64_MAX
            ? -1
            : static_cast<int>(std::min<uint64_t>(request.timeoutMs / 1000 + (request.timeoutMs % 1000 != 0), INT_MAX));
    // 1500 ms gives 1 + 1 = 2 seconds, 250 ms gives 1, and UINT64_MAX gives -1. The task starts
    // with the lock still held, so an abort arriving now waits and then finds a session to cancel.
    shell.startWebRequestTask(m_Session, bodyLength != 0 ? 1 : 0, timeoutSeconds, m_CertificateHandler != nullptr);
    return kWebErrorOK;
}

// Only the caller that turns m_InFlight from true to false reports. The task's completion after a
// redirect or an abort therefore does nothing more.
void TransportiPhone::CompleteAttempt()
{
    bool expected = true;
    if (m_InFlight.compare_exchange_strong(expected, false) && m_Request != nullptr)
        ZorvaWebRequest::OnTransportComplete(*m_Request, m_ErrorCode.load());
}

void TransportiPhone::Abort(int32_t code)
{
    if (m_Aborted.exchange(true))
        return;
    // Replaces an earlier code, where the status and task error callbacks only fill in a zero. It
    // is stored before the cancel, so a cancellation error the platform reports in return cannot
    // take its place.
    m_ErrorCode.store(code);
    {
        Mutex::AutoLock lock(m_SessionLock);
        if (m_Session != nullptr)
            GetPlatformShell().cancelWebRequestTask(m_Session);
    }
    // Runs after the lock is released, so that work done on completion can take the session lock
    // again.
    CompleteAttempt();
}

// The callbacks that call this enforce the limit as they arrive, beside the limit given to the
// task itself. A timeout of 0 turns this check off.
bool TransportiPhone::TimedOut()
{
    if (m_Timeout <= 0.0 || GetElapsedRealtime() - m_StartTime < m_Timeout)
        return false;
    Abort(kWebErrorTimeout);
    return true;
}

void TransportiPhone::OnResponseStatus(int32_t status)
{
    if (m_Aborted.load() || m_Response == nullptr)
        return;
    m_Response->SetStatus(static_cast<uint64_t>(status));
    if (status >= 400)
    {
        // Keeps an error that is already there. The attempt goes on, so the body of a 404 still
        // reaches the download handler.
        int32_t none = 0;
        m_ErrorCode.compare_exchange_strong(none, kWebErrorGenericHttpError);
    }
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    if (m_Aborted.load() || TimedOut() || m_Response == nullptr)
        return;
    // Repeated headers are joined instead of replaced: values a and b under one name become "a,b".
    m_Response->Headers().SetHeader(name, value, false);
}

void TransportiPhone::OnResponseHeadersDone(uint32_t expectedLength)
{
    if (m_Aborted.load() || TimedOut() || m_Response == nullptr)
        return;
    DownloadHandler* download = m_DownloadHandler.load();
    if (download != nullptr)
    {
        download->SetHeadersSeen();
        download->OnReceiveHeaders(m_Response->Headers());
    }
    if (m_Response->IsFollowableRedirect())
    {
        // A redirect ends at its headers, without waiting for its body; the download handler has
        // seen those headers by now. A 300 without "Location" goes on as an ordinary response.
        CompleteAttempt();
        return;
    }
    if (expectedLength != 0 && download != nullptr)
        download->OnContentLength(expectedLength);
}

void TransportiPhone::OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t expectedLength)
{
    if (m_Aborted.load() || TimedOut() || m_Response == nullptr)
        return;
    DownloadHandler* download = m_DownloadHandler.load();
    // A redirect's body is never the answer.
    if (download == nullptr || m_Response->IsFollowableRedirect())
        return;
    download->OnContentLength(expectedLength);
    download->OnReceiveData(bytes, length);
}

const uint8_t* TransportiPhone::GetBodyChunk(uint32_t* count)
{
    if (m_Aborted.load() || TimedOut() || m_UploadHandler == nullptr)
    {
        *count = 0;
        return nullptr;
    }
    return m_UploadHandler->GetNextChunk(count);
}

void TransportiPhone::BodyChunkSent(uint32_t count)
{
    // The handler advances by what was reported as sent, not by what GetBodyChunk offered, so a
    // chunk may be sent in parts.
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Advance(count);
}

void TransportiPhone::OnTaskError(int64_t platformCode)
{
    // The connection lost once the answer had begun cut its body short: a read that stopped short, as a local
    // file's, not a connection that never came up.
    const bool answered = m_Response != nullptr && m_Response->GetStatus() != 0;
    // With status 200 already received, -1005 becomes a read error; with status still 0 it maps to
    // a failed connection.
    const int32_t code = platformCode == -1005 && answered ? kWebErrorReadError : MapPlatformError(platformCode);
    int32_t none = 0;
    m_ErrorCode.compare_exchange_strong(none, code);
}

void TransportiPhone::OnTaskComplete()
{
    // Cleared before the end is reported, so a data callback after this point finds no handler to
    // write to.
    m_DownloadHandler.store(nullptr);
    CompleteAttempt();
}

bool TransportiPhone::OnServerCertificate(const uint8_t* der, uint32_t length)
{
    // The leading :: selects the free function; without it the name would mean this method.
    return ::OnServerCertificate(m_CertificateHandler, der, length);
}
