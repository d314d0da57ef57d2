#pragma once
// The platform transport of one engine web request: each attempt gets a URL session of the shell, whose
// callbacks report the response, data, body needs, errors and the server's certificate. Called on the web
// operation queue's workers; one session's calls come one at a time. Whichever of completion, a redirect's
// headers or an abort comes first ends the attempt, exactly once.

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestTransport.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ios
{
class URLSession;
}
using WebRequestSession = std::shared_ptr<ios::URLSession>;

// The URL-loading system's error code as a web error code.
int32_t MapPlatformError(int64_t platformCode);

class TransportiPhone : public ZorvaWebRequestTransport
{
public:
    TransportiPhone() = default;
    ~TransportiPhone() override;

    // ---- the request's side
    void Abort() override { Abort(17); }
    void Cleanup() override;
    void Finish() override;
    int32_t GetErrorCode() override { return m_ErrorCode.load(); }
    int32_t Begin(const TransportRequest& request) override;
    int32_t GetFinalErrorCode() override;
    uint64_t GetResponseCode() override;
    bool IsSynchronous() override { return false; }
    void Abort(int32_t code);

    // ---- the shell's callbacks
    virtual void OnResponseStatus(int32_t status);
    // Zero-terminated UTF-8 texts.
    virtual void OnResponseHeader(const char* name, const char* value);
    // The low 32 bits of the largest content length announced so far.
    virtual void OnResponseHeadersDone(uint32_t expectedLength);
    virtual void OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t expectedLength);
    // count: in the most bytes wanted, out the bytes available (0 once nothing is left).
    virtual const uint8_t* GetBodyChunk(uint32_t* count);
    virtual void BodyChunkSent(uint32_t count);
    // The URL-loading system's error code.
    virtual void OnTaskError(int64_t platformCode);
    virtual void OnTaskComplete();
    // DER bytes of the server's leaf certificate; true accepts the server.
    virtual bool OnServerCertificate(const uint8_t* der, uint32_t length);

private:
    bool TimedOut();
    void CompleteAttempt();
    void ReleaseSession();

    ZorvaWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    std::atomic<DownloadHandler*> m_DownloadHandler{nullptr};
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    // The session is made and released on the request's worker while an abort may cancel it from any thread.
    Mutex m_SessionLock;
    WebRequestSession* m_Session = nullptr;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_InFlight{false};
    std::atomic<int32_t> m_ErrorCode{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};
