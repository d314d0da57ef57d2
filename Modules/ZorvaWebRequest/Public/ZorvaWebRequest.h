#pragma once
// The engine's HTTP request. One object performs one request: the caller sets URL, method, headers and
// handlers while it is new, begins it, then only reads state, codes and progress. Its work runs as a stack
// of steps on the background job queue under the request's mutex; the transport does the input and output;
// completion reaches scripts on the main thread through its async operation. Reference-counted: the creator,
// the running step chain and the async operation each hold one reference.

#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"
#include "Modules/ZorvaWebRequest/Public/WebRequestErrors.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class CertificateHandler;
class DownloadHandler;
class UploadHandler;
class ZorvaWebRequest;
class ZorvaWebRequestTransport;

enum ZorvaWebRequestState : int32_t
{
    kWebRequestNew = 1,
    kWebRequestExecuting = 2,
    kWebRequestDone = 3,
    kWebRequestNetworkError = 4,
    kWebRequestHttpError = 5,
};

enum ZorvaWebRequestMethod : int32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

class ZorvaWebRequestAsyncOperation final : public AsyncOperation
{
public:
    ZorvaWebRequestAsyncOperation(MemLabelId label, ZorvaWebRequest* request);
    ~ZorvaWebRequestAsyncOperation() override;

    bool IsDone() override;
    float GetProgress() override;
    void InvokeCompletionEvent() override;

private:
    std::atomic<ZorvaWebRequest*> m_Request;
};

class ZorvaWebRequest
{
public:
    typedef int32_t (*Step)(ZorvaWebRequest& request);

    ZorvaWebRequest();
    ZorvaWebRequest(const ZorvaWebRequest&) = delete;
    ZorvaWebRequest& operator=(const ZorvaWebRequest&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // At the last reference: aborted, then destroyed.
    void Release();

    // Setters: only while new; 31 otherwise.
    int32_t SetUrl(const core::string& url);
    int32_t SetMethod(int32_t method);
    int32_t SetCustomMethod(const core::string& method);
    int32_t SetChunked(bool chunked);
    // Milliseconds an attempt may take before it ends with 14; 0: no limit of the request's own.
    int32_t SetTimeoutMsec(uint64_t timeoutMs);
    uint64_t GetTimeoutMsec() const { return m_TimeoutMs; }
    int32_t SetRequestHeader(const char* name, const char* value, bool replace = true);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetCertificateHandler(CertificateHandler* handler);
    int32_t SetRedirectLimit(int32_t limit);

    // 0 once started; 35 when not new; a code stored before (an abort) ends the request at once.
    int32_t Begin();
    // The script path: the script async operation, or null (with a script exception in the slot for a
    // refusal other than an abort).
    ScriptingObjectPtr BeginWebRequest(ScriptingExceptionPtr& exception);
    // Any thread, any time.
    void Abort();

    // A caller that reads a finished state also sees the answer the steps stored before it.
    ZorvaWebRequestState GetState() const
    {
        return static_cast<ZorvaWebRequestState>(m_State.load(std::memory_order_acquire));
    }
    bool IsModifiable() const { return GetState() == kWebRequestNew; }
    bool IsExecuting() const { return GetState() == kWebRequestExecuting; }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    bool IsNetworkError() const { return GetState() == kWebRequestNetworkError; }
    bool IsHttpError() const { return GetState() == kWebRequestHttpError; }
    int64_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_seq_cst) & ~kErrorSealed; }
    uint64_t GetResponseCode() const;
    core::string GetUrl() const;
    int32_t GetMethod() const { return m_Method; }
    float GetDownloadProgress() const;
    uint64_t GetDownloadedBytes() const;
    float GetUploadProgress() const;
    uint64_t GetUploadedBytes() const;

    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    const HeaderHelper& GetRequestHeaders() const { return m_Headers; }
    const ResponseHelper& GetResponses() const { return m_Responses; }
    int32_t GetReferenceCountForTests() const { return m_RefCount.load(); }

    // The first code above 1 wins; later ones are only observed. Returns the code now stored.
    int64_t StoreError(int64_t code);
    // Seals the code for good and answers it.
    int64_t SealError();

    // An asynchronous transport's end of an attempt, on its callback thread: stores the code and hands the
    // answer over to the background queue, taking no lock of the request.
    static void OnTransportComplete(ZorvaWebRequest& request, int32_t code);

    // Only through Release.
    ~ZorvaWebRequest();

private:
    friend struct WebRequestSteps;

    ZorvaWebRequestTransport* CreateTransport();
    void Push(Step step);
    void ScheduleSteps();
    // Runs the job on the background queue (on the caller's thread without one) and keeps its fence.
    void ScheduleJob(JobFunc job);
    static void RunSteps(void* request);
    static void ResumeAfterTransport(void* request);

    std::atomic<int32_t> m_RefCount{1};
    std::atomic<ZorvaWebRequestTransport*> m_Transport{nullptr};
    RedirectHelper m_Redirects;
    HeaderHelper m_Headers;
    ResponseHelper m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_Url{kMemWebRequest};
    int32_t m_Method = kWebRequestMethodGet;
    core::string m_CustomMethod{kMemWebRequest};
    // Completion seals the code it decides the state from, so that an abort racing it cannot leave a finished
    // request with a code its state does not show.
    static constexpr int64_t kErrorSealed = int64_t(1) << 62;
    std::atomic<int64_t> m_ErrorCode{0};
    std::atomic<int32_t> m_State{kWebRequestNew};
    dynamic_array<Step> m_Steps{kMemWebRequest};
    // Guards the steps and the processing of transport completions; also the URL against readers while a
    // redirect changes it.
    mutable Mutex m_Mutex;
    mutable Mutex m_UrlLock;
    ScriptingDomainPtr m_Domain = nullptr;
    ScriptingMethodPtr m_RedirectTo = nullptr;
    ZorvaWebRequestAsyncOperation* m_AsyncOperation = nullptr;
    // Held while a job is scheduled and its fence stored, so the fences of different threads never
    // interleave and the request is not destroyed under a store.
    mutable Mutex m_FenceLock;
    JobFence m_LastFence;
    uint64_t m_TimeoutMs = 0;
    bool m_Chunked = false;
    bool m_Option0 = true;
    bool m_Option1 = false;
};

ZorvaWebRequest* NewZorvaWebRequest();
