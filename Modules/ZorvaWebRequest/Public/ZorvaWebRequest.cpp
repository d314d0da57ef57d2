/*
 * Runs one web request as a stack of step functions that share a mutex, an error code and a
 * transport. Begin pushes Finish, Send and Prepare, so they pop in the order Prepare, Send,
 * Finish, and RunSteps feeds each returned code to StoreError. A null entry on the stack pauses
 * the chain until a transport callback, a resolved redirect or main-thread content completion
 * schedules RunSteps again. The first error stays, and later steps check it and fall through to
 * Finish, which still cleans up. Complete then seals the code, derives the final state from it and
 * passes the async operation to the main thread.
 */
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"

#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"
#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/ZorvaWebRequest/Public/TransportVFS.h"
#include "Modules/ZorvaWebRequest/Public/TransportiPhone.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/ZorvaWebRequestScriptingClasses.h"

#include <algorithm>
#include <chrono>
#include <thread>

// The step functions of the chain and the redirect resolution, with access to the request's innards.
struct WebRequestSteps
{
    // Steps return a code for StoreError, where 0 means nothing new to report. An error does not
    // unwind the stack: the steps below still run and must check the stored code themselves.
    static int32_t Prepare(ZorvaWebRequest& request);
    static int32_t Send(ZorvaWebRequest& request);
    static int32_t Finish(ZorvaWebRequest& request);
    static int32_t Complete(ZorvaWebRequest& request);
    static int32_t Redirect(ZorvaWebRequest& request);
    static int32_t EvaluateResponse(ZorvaWebRequest& request);
    static void ScheduleRedirectResolve(ZorvaWebRequest& request);
    static void ResolveRedirect(void* request);
    static void ResolveRedirectOnMainThread(void* request);
    static core::string CallRedirectTo(ZorvaWebRequest& request, const core::string& url, const core::string& location);
    static void CompleteContentOnMainThread(void* request);
    static void InvokeCompletion(void* operation);
};

// ---- async operation

ZorvaWebRequestAsyncOperation::ZorvaWebRequestAsyncOperation(MemLabelId label, ZorvaWebRequest* request)
    : AsyncOperation(label), m_Request(request)
{
    // This reference keeps the request readable for as long as the operation points at it.
    // InvokeCompletionEvent or the destructor gives it back, and the atomic exchange in both
    // ensures it is released once.
    request->Retain();
}

ZorvaWebRequestAsyncOperation::~ZorvaWebRequestAsyncOperation()
{
    if (ZorvaWebRequest* request = m_Request.exchange(nullptr))
        request->Release();
}

bool ZorvaWebRequestAsyncOperation::IsDone()
{
    // A null pointer means the completion event has already run and dropped the request, so the
    // operation counts as done.
    ZorvaWebRequest* request = m_Request.load();
    return request == nullptr || request->IsDone();
}

float ZorvaWebRequestAsyncOperation::GetProgress()
{
    ZorvaWebRequest* request = m_Request.load();
    if (request == nullptr || request->IsDone())
        return 1.0f;
    // The average is taken over the handlers present: an upload at 1.0 and a download at 0.5 give
    // 0.75, while a lone download at 0.5 gives 0.5.
    const int handlers = (request->GetUploadHandler() != nullptr) + (request->GetDownloadHandler() != nullptr);
    if (handlers == 0)
        return 0.0f;
    const float progress = (request->GetUploadProgress() + request->GetDownloadProgress()) / handlers;
    // If the request finishes between the check above and the two reads, both report 1.0 even for
    // an absent handler. With one handler that makes 2.0, which the clamp brings back to 1.0.
    return std::clamp(progress, 0.0f, 1.0f);
}

void ZorvaWebRequestAsyncOperation::InvokeCompletionEvent()
{
    // The base event runs first, while m_Request is still set, so listeners can query the
    // operation before the request is let go.
    AsyncOperation::InvokeCompletionEvent();
    if (ZorvaWebRequest* request = m_Request.exchange(nullptr))
        request->Release();
}

// ---- the request

ZorvaWebRequest* NewZorvaWebRequest()
{
    // The reference count starts at 1, and that reference belongs to the caller. The destructor
    // takes the request out of the manager again.
    ZorvaWebRequest* request = ZORVA_NEW(ZorvaWebRequest, kMemWebRequest)();
    ZorvaWebRequestManager::Get().AddRequest(request);
    return request;
}

ZorvaWebRequest::ZorvaWebRequest()
{
    m_Redirects.SetLimit(RedirectHelper::kDefaultLimit);
}

ZorvaWebRequest::~ZorvaWebRequest()
{
    // A job scheduled last may have run to the end before its scheduler stored the fence.
    m_FenceLock.BlockUntilUnlocked();
    ZorvaWebRequestManager::Get().RemoveRequest(this);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    if (ZorvaWebRequestTransport* transport = m_Transport.exchange(nullptr))
        ZORVA_DELETE(transport, kMemWebRequest);
}

void ZorvaWebRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // A running chain holds its own reference, so here the request has either finished, and Abort
    // returns at once, or was never begun, and Abort stores 17 and tells the download handler.
    Abort();
    ZORVA_DELETE(this, kMemWebRequest);
}

int64_t ZorvaWebRequest::StoreError(int64_t code)
{
    // Only an error replaces a non-error, and only before sealing. From 0, storing 17 returns 17;
    // a later 14 still returns 17; storing 1 changes nothing and returns 0. A failed exchange
    // reloads current, so the loop decides again on the fresh value.
    int64_t current = m_ErrorCode.load(std::memory_order_seq_cst);
    while ((current & kErrorSealed) == 0 && !IsWebError(current) && IsWebError(code))
    {
        if (m_ErrorCode.compare_exchange_weak(current, code, std::memory_order_seq_cst))
            return code;
    }
    return current & ~kErrorSealed;
}

int64_t ZorvaWebRequest::SealError()
{
    // fetch_or yields the value from before the call; the mask keeps the seal bit out of the
    // answer if the code was already sealed.
    return m_ErrorCode.fetch_or(kErrorSealed, std::memory_order_seq_cst) & ~kErrorSealed;
}

int32_t ZorvaWebRequest::SetUrl(const core::string& url)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    Mutex::AutoLock lock(m_UrlLock);
    m_Url = url;
    return kWebErrorOK;
}

core::string ZorvaWebRequest::GetUrl() const
{
    // The copy is made under the lock because ResolveRedirect may replace m_Url on another thread
    // while the request executes.
    Mutex::AutoLock lock(m_UrlLock);
    return m_Url;
}

int32_t ZorvaWebRequest::SetMethod(int32_t method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_Method = method;
    // Dropping an earlier custom name lets the last call of SetMethod and SetCustomMethod decide.
    m_CustomMethod.clear();
    return kWebErrorOK;
}

int32_t ZorvaWebRequest::SetCustomMethod(const core::string& method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_CustomMethod = method;
    m_Method = kWebRequestMethodCustom;
    return kWebErrorOK;
}

int32_t ZorvaWebRequest::SetChunked(bool chunked)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_Chunked = chunked;
    return kWebErrorOK;
}

int32_t ZorvaWebRequest::SetTimeoutMsec(uint64_t timeoutMs)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_TimeoutMs = timeoutMs;
    return kWebErrorOK;
}

int32_t ZorvaWebRequest::SetRequestHeader(const char* name, const char* value, bool replace)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return SetCallerRequestHeader(m_Headers, name, value, replace);
}

int32_t ZorvaWebRequest::SetRedirectLimit(int32_t limit)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return m_Redirects.SetLimit(limit);
}

template <class Handler> static int32_t ReplaceHandler(Handler*& slot, Handler* handler)
{
    // Setting the same handler again must leave the count alone: if the slot held the last
    // reference, the release below would destroy the handler before it is retained. A null handler
    // just empties the slot.
    if (slot == handler)
        return kWebErrorOK;
    if (slot != nullptr)
        slot->Release();
    slot = handler;
    if (handler != nullptr)
        handler->Retain();
    return kWebErrorOK;
}

int32_t ZorvaWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return ReplaceHandler(m_UploadHandler, handler);
}

int32_t ZorvaWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return ReplaceHandler(m_DownloadHandler, handler);
}

int32_t ZorvaWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return ReplaceHandler(m_CertificateHandler, handler);
}

uint64_t ZorvaWebRequest::GetResponseCode() const
{
    // m_UrlLock guards the response list as well as the URL: Send appends and the steps write
    // statuses under it. Before the first attempt there is no response and the answer is 0.
    Mutex::AutoLock lock(m_UrlLock);
    const StatusHelper* last = m_Responses.Last();
    return last != nullptr ? last->GetStatus() : 0;
}

float ZorvaWebRequest::GetDownloadProgress() const
{
    // A finished request reports 1.0 whatever its outcome, even without a handler.
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t ZorvaWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

float ZorvaWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t ZorvaWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetPosition() : 0;
}

ZorvaWebRequestTransport* ZorvaWebRequest::CreateTransport()
{
    // The choice is made once, in Prepare, from the URL at that time. Attempts that follow a
    // redirect reuse the same transport.
    const core::string url = GetUrl();
    if (IsLocalFileUrl(url.c_str()))
        return ZORVA_NEW(TransportVFS, kMemWebRequest)();
    return ZORVA_NEW(TransportiPhone, kMemWebRequest)();
}

void ZorvaWebRequest::Push(Step step)
{
    // The caller must hold m_Mutex, as Begin does explicitly and the steps do through RunSteps or
    // ResumeAfterTransport. The last step pushed runs first.
    m_Steps.push_back(step);
}

void ZorvaWebRequest::ScheduleSteps()
{
    ScheduleJob(&ZorvaWebRequest::RunSteps);
}

void ZorvaWebRequest::ScheduleJob(JobFunc job)
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
    {
        job(this); // without the queue (engine not started) the caller's thread runs the steps
        return;
    }
    Mutex::AutoLock lock(m_FenceLock);
    // The job gets a bare pointer; the reference Begin took for the chain keeps the request alive
    // until RunSteps has emptied the stack.
    m_LastFence = queue->ScheduleJob(job, this);
}

void ZorvaWebRequest::RunSteps(void* userData)
{
    ZorvaWebRequest& request = *static_cast<ZorvaWebRequest*>(userData);
    bool ranEmpty = false;
    {
        // Holding the mutex over the whole run means a resuming job cannot touch the stack until
        // the pause marker of this run has been popped.
        Mutex::AutoLock lock(request.m_Mutex);
        while (!request.m_Steps.empty())
        {
            Step step = request.m_Steps.back();
            request.m_Steps.pop_back();
            if (step == nullptr)
                break;
            request.StoreError(step(request));
            // Set only after a step has run, so a run that merely consumes a null, or finds no
            // steps, does not release the chain's reference. When Finish pushes Complete and a
            // null, this stays false, and the later run that executes Complete turns it true.
            ranEmpty = request.m_Steps.empty();
        }
    }
    // The release comes after the lock's scope because it may destroy the request together with
    // its mutex.
    if (ranEmpty)
        request.Release();
}

int32_t ZorvaWebRequest::Begin()
{
    if (!IsModifiable())
        return kWebErrorAlreadySent;
    // An abort before the start left its code here. With 17 stored, the request goes straight to
    // the network error state and returns 17; no step is pushed and no chain reference is taken.
    const int64_t stored = GetErrorCode();
    if (IsWebError(stored))
    {
        if (m_AsyncOperation != nullptr)
        {
            m_AsyncOperation->Release();
            m_AsyncOperation = nullptr;
        }
        m_State.store(stored == kWebErrorGenericHttpError ? kWebRequestHttpError : kWebRequestNetworkError,
                      std::memory_order_release);
        return static_cast<int32_t>(stored);
    }
    m_Domain = GetScriptingDomain();
    {
        Mutex::AutoLock lock(m_Mutex);
        Push(&WebRequestSteps::Finish);
        Push(&WebRequestSteps::Send);
        Push(&WebRequestSteps::Prepare);
    }
    m_State.store(kWebRequestExecuting, std::memory_order_relaxed);
    // The chain's reference must exist before scheduling: without a job queue the steps run inside
    // ScheduleSteps and RunSteps may release it before that call returns. For the same reason the
    // 0 returned below says only that the request started, not that it succeeded.
    Retain();
    ScheduleSteps();
    return kWebErrorOK;
}

ScriptingObjectPtr ZorvaWebRequest::BeginWebRequest(ScriptingExceptionPtr& exception)
{
    if (!IsModifiable())
    {
        exception = CreateInvalidOperationException(
            "ZorvaWebRequest has already been sent; cannot begin sending the request again");
        return nullptr;
    }
    ZorvaWebRequestAsyncOperation* operation =
        SharedObjectFactory<AsyncOperation>::Create<ZorvaWebRequestAsyncOperation>(kMemWebRequest, this);
    // Two holders need the operation: m_AsyncOperation, whose reference Begin's refusal or
    // InvokeCompletion gives back, and this function, which releases its own when no script object
    // takes the operation over.
    operation->AddRef();
    // Stored before Begin because Complete picks the operation up from here and may run before
    // Begin returns.
    m_AsyncOperation = operation;
    // The script table is read on the main thread only: the redirect method is taken now for the workers.
    const ZorvaWebRequestScriptingClasses& classes = ZorvaWebRequestScriptingClasses::Get();
    m_RedirectTo = classes.webRequestUtils_RedirectTo;
    const int32_t code = Begin();
    if (!IsWebError(code))
    {
        ScriptingObjectPtr scriptObject = classes.zorvaWebRequestAsyncOperation != nullptr
                                              ? ScriptingObjectNew(classes.zorvaWebRequestAsyncOperation)
                                              : nullptr;
        if (scriptObject == nullptr)
        {
            operation->Release();
            return nullptr;
        }
        ScriptingObjectSetCachedPtr(scriptObject, operation);
        operation->SetScriptWrapper(scriptObject);
        return scriptObject;
    }
    operation->Release();
    if (code != kWebErrorAborted)
        exception = CreateInvalidOperationException("%s", WebErrorCodeToText(code));
    return nullptr;
}

void ZorvaWebRequest::Abort()
{
    const ZorvaWebRequestState state = GetState();
    // Read before the abort is stored, so that a repeated Abort finds 17 here and does not call
    // OnAbort on the download handler again.
    const int64_t code = GetErrorCode();
    // A finished request keeps the code it finished with.
    if (state != kWebRequestNew && state != kWebRequestExecuting)
        return;
    // Completion got there first when the code is sealed without the abort: the request keeps its answer.
    if (StoreError(kWebErrorAborted) != kWebErrorAborted &&
        (m_ErrorCode.load(std::memory_order_seq_cst) & kErrorSealed) != 0)
        return;
    if (state == kWebRequestExecuting)
    {
        // The code is stored before the transport is loaded, while Prepare stores the transport
        // before it reads the code. With sequentially consistent order at least one side sees the
        // other, so a transport created during an abort still gets its Abort call.
        if (ZorvaWebRequestTransport* transport = m_Transport.load(std::memory_order_seq_cst))
            transport->Abort();
    }
    if (code != kWebErrorAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

void ZorvaWebRequest::OnTransportComplete(ZorvaWebRequest& request, int32_t code)
{
    // The transport calls in under its session's lock, and the steps release sessions under the request
    // lock: the answer is read on the background queue, so the two are never taken in the other order.
    request.StoreError(code);
    request.ScheduleJob(&ZorvaWebRequest::ResumeAfterTransport);
}

void ZorvaWebRequest::ResumeAfterTransport(void* userData)
{
    ZorvaWebRequest& request = *static_cast<ZorvaWebRequest*>(userData);
    {
        // Waits until the step that started the attempt has paused the chain.
        Mutex::AutoLock lock(request.m_Mutex);
        ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst);
        // After an error only the status is recorded and the chain goes on to Finish. Otherwise
        // the response is evaluated, which may push the steps of another attempt.
        if (IsWebError(request.GetErrorCode()))
        {
            Mutex::AutoLock urlLock(request.m_UrlLock);
            if (StatusHelper* last = request.m_Responses.Last())
                last->SetStatus(transport->GetResponseCode());
        }
        else
            request.StoreError(WebRequestSteps::EvaluateResponse(request));
    }
    // After a redirect the stack has a null on top, and the run scheduled by ResolveRedirect may
    // arrive before this one. Whichever comes first consumes the null and stops; the other carries
    // on, by which time the new URL is already stored.
    RunSteps(&request);
}

// ---- steps

int32_t WebRequestSteps::Prepare(ZorvaWebRequest& request)
{
    if (IsWebError(request.GetErrorCode()))
        return 0;
    if (UploadHandler* upload = request.m_UploadHandler)
    {
        upload->Rewind();
        // A Content-Type set by the caller wins over the handler's type; the generic binary type
        // is used only when both are missing.
        if (request.m_Headers.Find("Content-Type") == nullptr)
        {
            const core::string& type = upload->GetContentType();
            request.m_Headers.SetHeader("Content-Type", type.empty() ? "application/octet-stream" : type.c_str(), true);
        }
    }
    request.m_Headers.SetHeader("X-Zorva-Version", SerializedFile::GetEngineVersionString(), true);
    if (!IsWebError(request.GetErrorCode()) && request.m_DownloadHandler != nullptr)
    {
        const int32_t started = request.m_DownloadHandler->OnStart();
        // An abort may have arrived during OnStart, so the stored code is checked before the
        // handler's own result. Leaving here means no transport exists, which Send and Finish
        // allow for.
        if (IsWebError(request.GetErrorCode()))
            return static_cast<int32_t>(request.GetErrorCode());
        if (started != 0)
            return static_cast<int32_t>(request.StoreError(started));
    }
    ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst);
    if (transport == nullptr)
    {
        transport = request.CreateTransport();
        request.m_Transport.store(transport, std::memory_order_seq_cst);
        if (IsWebError(request.GetErrorCode()))
            transport->Abort();
    }
    return transport->GetErrorCode();
}

int32_t WebRequestSteps::Send(ZorvaWebRequest& request)
{
    if (request.GetErrorCode() != 0)
        return 0;
    ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst);
    StatusHelper* previous = request.m_Responses.Last();
    if (transport == nullptr || (previous != nullptr && previous->IsFinal()))
        return 0;
    if (request.m_UploadHandler != nullptr)
        request.m_UploadHandler->Rewind();
    // The first attempt offers the body. After a followable redirect it goes out again only for
    // status 307; for other such statuses the attempt gets a null upload handler.
    const bool offerBody = previous == nullptr || !previous->IsFollowableRedirect() || previous->GetStatus() == 307;
    TransportRequest attempt;
    {
        Mutex::AutoLock lock(request.m_UrlLock);
        attempt.url = request.m_Url;
        attempt.response = &request.m_Responses.Append();
    }
    attempt.timeoutMs = request.m_TimeoutMs;
    attempt.method = request.m_Method;
    attempt.customMethod = request.m_CustomMethod;
    attempt.chunked = request.m_Chunked;
    attempt.option0 = request.m_Option0;
    attempt.option1 = request.m_Option1;
    attempt.headers = &request.m_Headers;
    attempt.uploadHandler = offerBody ? request.m_UploadHandler : nullptr;
    attempt.downloadHandler = request.m_DownloadHandler;
    attempt.certificateHandler = request.m_CertificateHandler;
    attempt.request = &request;
    const int32_t returned = transport->Begin(attempt);
    request.StoreError(returned);
    // A synchronous transport has finished by now, so any stored error, an abort included, ends
    // the attempt. For an asynchronous one only the returned code counts: if an abort was stored
    // meanwhile, its callback is still due and the chain must pause for it rather than run on to
    // Finish.
    const int64_t decisive = transport->IsSynchronous() ? request.GetErrorCode() : returned;
    if (IsWebError(decisive))
    {
        Mutex::AutoLock lock(request.m_UrlLock);
        attempt.response->SetStatus(transport->GetResponseCode());
        // The error is already stored, so 0 is enough; without a pause marker the chain goes on to
        // Finish.
        return 0;
    }
    if (transport->IsSynchronous())
        return EvaluateResponse(request);
    // The transport resumes the chain when the attempt ends.
    request.Push(nullptr);
    return 0;
}

int32_t WebRequestSteps::EvaluateResponse(ZorvaWebRequest& request)
{
    ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst);
    StatusHelper* last = request.m_Responses.Last();
    {
        Mutex::AutoLock lock(request.m_UrlLock);
        last->SetStatus(transport->GetResponseCode());
    }
    // Any response that is not a followable redirect ends the attempts: nothing is pushed, so
    // Finish is next on the stack.
    if (!last->IsFollowableRedirect())
        return transport->GetFinalErrorCode();
    const int32_t counted = request.m_Redirects.CountRedirect(last->GetStatus());
    if (IsWebError(counted))
        return counted;
    if (last->Headers().Find("Location") == nullptr)
        return kWebErrorInvalidRedirect;
    // Pushed in reverse. With Finish below, the null pops first and pauses the chain; once the
    // address is resolved, Redirect adjusts the method, Send starts the next attempt, and Finish
    // follows.
    request.Push(&WebRequestSteps::Send);
    request.Push(&WebRequestSteps::Redirect);
    request.Push(nullptr);
    ScheduleRedirectResolve(request);
    return 0;
}

void WebRequestSteps::ScheduleRedirectResolve(ZorvaWebRequest& request)
{
    // A worker can resolve the address only when both the domain and the script method are known.
    // BeginWebRequest looks the method up in advance; a request started through Begin alone lacks
    // it and goes by way of the main thread.
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
        ResolveRedirect(&request);
    else if (request.m_Domain != nullptr && request.m_RedirectTo != nullptr)
        request.ScheduleJob(&WebRequestSteps::ResolveRedirect);
    else
        queue->ScheduleMainThreadJob(&WebRequestSteps::ResolveRedirectOnMainThread, &request);
}

void WebRequestSteps::ResolveRedirectOnMainThread(void* userData)
{
    ZorvaWebRequest& request = *static_cast<ZorvaWebRequest*>(userData);
    // Requests begun outside scripts find the method here, on the main thread.
    if (request.m_RedirectTo == nullptr && GetScriptingDomain() != nullptr)
        request.m_RedirectTo = ZorvaWebRequestScriptingClasses::Get().webRequestUtils_RedirectTo;
    ResolveRedirect(userData);
}

void WebRequestSteps::ResolveRedirect(void* userData)
{
    ZorvaWebRequest& request = *static_cast<ZorvaWebRequest*>(userData);
    core::string url;
    core::string location;
    {
        Mutex::AutoLock lock(request.m_UrlLock);
        url = request.m_Url;
        if (const core::string* value = request.m_Responses.Last()->Headers().Find("Location"))
            location = *value;
    }
    // The script call runs outside m_UrlLock, so readers of the URL or response code do not wait
    // for it.
    const core::string next = CallRedirectTo(request, url, location);
    {
        Mutex::AutoLock lock(request.m_UrlLock);
        request.m_Url = next;
    }
    // Scheduled only after the new URL is stored, because Send copies m_Url for the next attempt.
    request.ScheduleSteps();
}

core::string WebRequestSteps::CallRedirectTo(ZorvaWebRequest& request, const core::string& url,
                                             const core::string& location)
{
    // Failures in this function are logged and answered with an empty string, which
    // ResolveRedirect stores as the URL; no error code is set here.
    if (request.m_RedirectTo == nullptr || request.m_Domain == nullptr)
    {
        ErrorStringMsg("ZorvaWebRequest redirect failed: %s", "no script method to resolve the address");
        return core::string(kMemWebRequest);
    }
    // Worker threads may be unknown to the script runtime and have to be attached to the domain
    // before they invoke a method.
    if (!ScriptingIsThreadAttached())
        ScriptingThreadAttach(request.m_Domain);
    ScriptingInvocation invocation(request.m_RedirectTo);
    invocation.AddString(url.c_str());
    invocation.AddString(location.c_str());
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        ScriptingExceptionInfo info;
        ExtractScriptingExceptionInfo(exception, info);
        ErrorStringMsg("ZorvaWebRequest redirect failed: %s", info.message.c_str());
        return core::string(kMemWebRequest);
    }
    if (result == nullptr)
        return core::string(kMemWebRequest);
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(result));
}

int32_t WebRequestSteps::Redirect(ZorvaWebRequest& request)
{
    ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst);
    StatusHelper probe;
    probe.SetStatus(transport->GetResponseCode());
    if (probe.IsGetRedirect())
    {
        // The change is made on the request itself, so it holds for all later attempts and
        // GetMethod reports it.
        request.m_Method = kWebRequestMethodGet;
        if (request.m_DownloadHandler == nullptr)
            WarningStringMsg("Redirect to %s expects a GET, but DownloadHandler is not set", request.GetUrl().c_str());
    }
    return transport->GetFinalErrorCode();
}

int32_t WebRequestSteps::Finish(ZorvaWebRequest& request)
{
    if (ZorvaWebRequestTransport* transport = request.m_Transport.load(std::memory_order_seq_cst))
    {
        // Finish is called only on a transport without an error, while Cleanup runs in both cases.
        if (!IsWebError(request.GetErrorCode()))
            transport->Finish();
        transport->Cleanup();
    }
    if (DownloadHandler* download = request.m_DownloadHandler)
    {
        // Polls every 10 ms until the handler has worked off its data. This blocks the thread and
        // keeps m_Mutex held, so other jobs of this request wait too.
        while (download->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Read again after the wait, since an abort may have been stored during it.
        if (IsWebError(request.GetErrorCode()))
            download->OnAbort();
        else
        {
            download->PrepareCompletion();
            if (download->NeedsMainThreadCompletion())
            {
                // Completion has to happen on the main thread, so Complete is left below a null.
                // The main-thread job may start at once, but the run it schedules waits for
                // m_Mutex and therefore finds the null already popped.
                request.Push(&WebRequestSteps::Complete);
                request.Push(nullptr);
                GetBackgroundJobQueue()->ScheduleMainThreadJob(&WebRequestSteps::CompleteContentOnMainThread, &request);
                return 0;
            }
            download->OnCompleteContent();
        }
    }
    return Complete(request);
}

void WebRequestSteps::CompleteContentOnMainThread(void* userData)
{
    ZorvaWebRequest& request = *static_cast<ZorvaWebRequest*>(userData);
    request.m_DownloadHandler->OnCompleteContent();
    request.ScheduleSteps();
}

int32_t WebRequestSteps::Complete(ZorvaWebRequest& request)
{
    // The handler's own error is the last that can count; it has no effect if an earlier one is
    // stored.
    if (request.m_DownloadHandler != nullptr)
        request.StoreError(request.m_DownloadHandler->GetErrorCode());
    // Sealing comes before the state is chosen: an abort up to here is reflected in the state, and
    // a later one is refused. Code 0 gives done, 10 the HTTP error state, and others such as 17
    // the network error state.
    const int64_t code = request.SealError();
    const ZorvaWebRequestState state = !IsWebError(code)                   ? kWebRequestDone
                                       : code == kWebErrorGenericHttpError ? kWebRequestHttpError
                                                                           : kWebRequestNetworkError;
    request.m_State.store(state, std::memory_order_release);
    if (ZorvaWebRequestAsyncOperation* operation = request.m_AsyncOperation)
    {
        // Cleared so that the destructor does not release the operation too; its reference travels
        // with the pointer to InvokeCompletion.
        request.m_AsyncOperation = nullptr;
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ScheduleMainThreadJob(&WebRequestSteps::InvokeCompletion, operation);
        else
            InvokeCompletion(operation);
    }
    return 0;
}

void WebRequestSteps::InvokeCompletion(void* userData)
{
    ZorvaWebRequestAsyncOperation* operation = static_cast<ZorvaWebRequestAsyncOperation*>(userData);
    operation->InvokeCompletionEvent();
    // Gives back the reference that m_AsyncOperation held, after the event has run.
    operation->Release();
}
