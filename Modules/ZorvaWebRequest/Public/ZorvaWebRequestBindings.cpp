/*
 * Connects script calls to native web requests and their handlers. A call on an existing object
 * turns the script object into its native one, does the native work and converts the answer to a
 * script value, while failures travel through the exception reference that RunInternalCall hands
 * to the body. The create calls return a raw native address for the script object to keep, and the
 * release calls clear that address before giving up the reference. The bodies sit in an unnamed
 * namespace and are reached through the table that RegisterZorvaWebRequestInternalCalls fills, so
 * that function must run before script uses the module.
 */
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"

#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"
#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

#include <cstring>

namespace
{
// The body runs with the native object behind self; a missing one raises the argument exception.
template <class T, class Result = void, class Body> Result WithSelf(ScriptingObjectPtr self_, Body&& body)
{
    // Failure is reported by filling exception and returning normally, so the locals of the body
    // are destroyed on the way out as usual.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            T* native = CheckedNativeRecord<T>(self, exception);
            // Result() is 0, false, null or nothing for void. For a setter 0 is also the code for
            // success, so the exception, not the returned value, tells the caller that the object
            // was absent.
            if (native == nullptr)
                return Result();
            return body(*native, exception);
        });
}

// Drops the script object's native reference and forgets the address, so a second release finds none.
template <class T> void ReleaseSelf(ScriptingObjectPtr self)
{
    // Going through WithSelf means that releasing an object whose address is already cleared
    // raises the argument exception and does not touch the reference count.
    WithSelf<T>(self, [&](T& native, ScriptingExceptionPtr&)
    {
        // The address goes first because Release may destroy the native object; in the other order
        // the script object would for a moment point at freed memory.
        ScriptingObjectSetCachedPtr(self, nullptr);
        native.Release();
    });
}

// Keeps "no text" apart from an empty text: a null pointer reaches script as a null string.
// WebErrorCodeToText(0) takes this path, while code 17 gives "Request aborted".
ScriptingStringPtr StringOrNull(const char* text)
{
    return text == nullptr ? nullptr : ScriptingStringNew(text);
}

void CertificateHandler_CUSTOM_Release(ScriptingObjectPtr self)
{
    ReleaseSelf<CertificateHandler>(self);
}

void DownloadHandler_CUSTOM_Release(ScriptingObjectPtr self)
{
    // Works through the base type, so one release call serves every kind of download handler.
    ReleaseSelf<DownloadHandler>(self);
}

ScriptingStringPtr DownloadHandler_CUSTOM_GetContentType(ScriptingObjectPtr self)
{
    return WithSelf<DownloadHandler, ScriptingStringPtr>(self, [](DownloadHandler& handler, ScriptingExceptionPtr&)
                                                         { return ScriptingStringResult(handler.GetContentType()); });
}

// Returns a new script array with a copy of the received bytes, so later changes to the handler's
// data do not show in it.
ScriptingArrayPtr DownloadHandler_CUSTOM_InternalGetByteArray(ScriptingObjectPtr handler_)
{
    // Does not use WithSelf, because an absent native object is reported here as a null reference
    // with its own message and not as the argument exception.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            ScriptingReferenceSlot slot(handler_);
            // The cast has no run-time check: the stored address must be that of the
            // DownloadHandler base, which is what DownloadHandlerBuffer_CUSTOM_Create returns.
            DownloadHandler* handler = static_cast<DownloadHandler*>(slot.GetCachedPtr());
            if (handler == nullptr)
            {
                exception = CreateNullReferenceExceptionWithMessage("DownloadHandler has already been destroyed");
                return nullptr;
            }
            // The bytes pass through a temporary native array first, since the length has to be
            // known before the script array can be made.
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            handler->CopyData(bytes);
            ScriptingClassPtr byteClass = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Byte");
            // One dimension of bytes.size() elements; with nothing received this is an array of
            // length 0, not null.
            ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, static_cast<int64_t>(bytes.size()));
            // An empty array has no element 0 to take the address of, so the copy is skipped; it
            // is also skipped when the allocation gave null.
            if (array != nullptr && !bytes.empty())
                memcpy(ScriptingArrayElementPtr(array, 1, 0), bytes.data(), bytes.size());
            return array;
        });
}

DownloadHandler* DownloadHandlerBuffer_CUSTOM_Create(ScriptingObjectPtr object)
{
    // The new handler is told which script object it belongs to. The pointer is returned as the
    // base type, and that is the address the other calls cast back from.
    return NewDownloadHandlerBuffer(object);
}

ScriptingStringPtr ZorvaWebRequest_CUSTOM_GetWebErrorString(int32_t error)
{
    // A pure table lookup, with no native object involved and so no exception path.
    return StringOrNull(WebErrorCodeToText(error));
}

ScriptingStringPtr ZorvaWebRequest_CUSTOM_GetHTTPStatusString(int64_t status)
{
    return StringOrNull(HttpStatusCodeToText(status));
}

ZorvaWebRequest* ZorvaWebRequest_CUSTOM_Create()
{
    return NewZorvaWebRequest();
}

void ZorvaWebRequest_CUSTOM_Release(ScriptingObjectPtr self)
{
    ReleaseSelf<ZorvaWebRequest>(self);
}

ScriptingObjectPtr ZorvaWebRequest_CUSTOM_BeginWebRequest(ScriptingObjectPtr self)
{
    // Unlike its neighbours this body passes exception on, so the request itself can refuse to
    // start by raising; the result is then whatever BeginWebRequest returned.
    return WithSelf<ZorvaWebRequest, ScriptingObjectPtr>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr& exception)
                                                         { return request.BeginWebRequest(exception); });
}

void ZorvaWebRequest_CUSTOM_Abort(ScriptingObjectPtr self)
{
    WithSelf<ZorvaWebRequest>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&) { request.Abort(); });
}

int32_t ZorvaWebRequest_CUSTOM_SetMethod(ScriptingObjectPtr self, int32_t method)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                              { return request.SetMethod(method); });
}

int32_t ZorvaWebRequest_CUSTOM_SetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method_)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
    {
        // The converter is a local of the body, so it lives until the native setter has returned.
        ScriptingStringArgument method(method_);
        return request.SetCustomMethod(method.ToUtf8());
    });
}

int32_t ZorvaWebRequest_CUSTOM_GetError(ScriptingObjectPtr self)
{
    // Script receives the bare number, which ZorvaWebRequest_CUSTOM_GetWebErrorString can turn
    // into text.
    return WithSelf<ZorvaWebRequest, int32_t>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                              { return static_cast<int32_t>(request.GetErrorCode()); });
}

ScriptingStringPtr ZorvaWebRequest_CUSTOM_GetUrl(ScriptingObjectPtr self)
{
    return WithSelf<ZorvaWebRequest, ScriptingStringPtr>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                                         { return ScriptingStringResult(request.GetUrl()); });
}

int32_t ZorvaWebRequest_CUSTOM_SetUrl(ScriptingObjectPtr self, ScriptingStringPtr url_)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
    {
        ScriptingStringArgument url(url_);
        return request.SetUrl(url.ToUtf8());
    });
}

int64_t ZorvaWebRequest_CUSTOM_get_responseCode(ScriptingObjectPtr self)
{
    return WithSelf<ZorvaWebRequest, int64_t>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                              { return static_cast<int64_t>(request.GetResponseCode()); });
}

// The member function is a template argument, so each query gets its own instance and the lambda
// captures nothing. A query must be const, take no arguments and return bool. Without a native
// object the answer is false, together with the exception.
template <bool (ZorvaWebRequest::*Query)() const> bool StateQuery(ScriptingObjectPtr self)
{
    return WithSelf<ZorvaWebRequest, bool>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                           { return (request.*Query)(); });
}

bool ZorvaWebRequest_CUSTOM_IsExecuting(ScriptingObjectPtr self)
{
    return StateQuery<&ZorvaWebRequest::IsExecuting>(self);
}

bool ZorvaWebRequest_CUSTOM_get_isModifiable(ScriptingObjectPtr self)
{
    return StateQuery<&ZorvaWebRequest::IsModifiable>(self);
}

bool ZorvaWebRequest_CUSTOM_get_isDone(ScriptingObjectPtr self)
{
    return StateQuery<&ZorvaWebRequest::IsDone>(self);
}

bool ZorvaWebRequest_CUSTOM_get_isNetworkError(ScriptingObjectPtr self)
{
    return StateQuery<&ZorvaWebRequest::IsNetworkError>(self);
}

bool ZorvaWebRequest_CUSTOM_get_isHttpError(ScriptingObjectPtr self)
{
    return StateQuery<&ZorvaWebRequest::IsHttpError>(self);
}

float ZorvaWebRequest_CUSTOM_GetDownloadProgress(ScriptingObjectPtr self)
{
    return WithSelf<ZorvaWebRequest, float>(self, [](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                            { return request.GetDownloadProgress(); });
}

int32_t ZorvaWebRequest_CUSTOM_SetChunked(ScriptingObjectPtr self, bool chunked)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                              { return request.SetChunked(chunked); });
}

int32_t ZorvaWebRequest_CUSTOM_SetTimeoutMsec(ScriptingObjectPtr self, uint64_t timeoutMs)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
                                              { return request.SetTimeoutMsec(timeoutMs); });
}

int32_t ZorvaWebRequest_CUSTOM_InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name_,
                                                        ScriptingStringPtr value_)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
    {
        // Tested before the strings are converted, so a request that has already begun answers
        // this code even when the name or value would be refused for its own sake.
        if (!request.IsModifiable())
            return static_cast<int32_t>(kWebErrorCannotModifyRequest);
        ScriptingStringArgument name(name_);
        ScriptingStringArgument value(value_);
        // The pointers from c_str() are used inside this one expression, so strings returned by
        // ToUtf8 live until the call has ended. Storing the pointers in locals first would leave
        // them dangling if ToUtf8 returns by value.
        return request.SetRequestHeader(name.ToUtf8().c_str(), value.ToUtf8().c_str(), true);
    });
}

// Only self is checked. A handler whose address has been cleared by its release is passed on as a
// null pointer, with no exception.
int32_t ZorvaWebRequest_CUSTOM_SetUploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler_)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
    {
        ScriptingReferenceSlot handler(handler_);
        return request.SetUploadHandler(static_cast<UploadHandler*>(handler.GetCachedPtr()));
    });
}

int32_t ZorvaWebRequest_CUSTOM_SetDownloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler_)
{
    return WithSelf<ZorvaWebRequest, int32_t>(self, [&](ZorvaWebRequest& request, ScriptingExceptionPtr&)
    {
        ScriptingReferenceSlot handler(handler_);
        // The same rule as for the upload handler: an unchecked cast to the base type, and a null
        // address handed on as null.
        return request.SetDownloadHandler(static_cast<DownloadHandler*>(handler.GetCachedPtr()));
    });
}

void UploadHandler_CUSTOM_Release(ScriptingObjectPtr self)
{
    ReleaseSelf<UploadHandler>(self);
}

// Builds the native handler from a script byte array and returns it as the base type, matching the
// casts made in SetUploadHandler and Release.
UploadHandler* UploadHandlerRaw_CUSTOM_Create(ScriptingObjectPtr object, ScriptingArrayPtr data_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> UploadHandler*
        {
            ScriptingArrayArgument<uint8_t> data(data_);
            dynamic_array<uint8_t> view(kMemTempAlloc);
            data.ViewInto(view);
            // data and view both end with this body, so the pointer can be relied on during this
            // call and no longer.
            return NewUploadHandlerRaw(view.data(), view.size(), object);
        });
}

void UploadHandlerRaw_CUSTOM_InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr type_)
{
    // The content type belongs to the base class, so the lookup uses UploadHandler although the
    // script method is on UploadHandlerRaw.
    WithSelf<UploadHandler>(self, [&](UploadHandler& handler, ScriptingExceptionPtr&)
    {
        ScriptingStringArgument type(type_);
        handler.SetContentType(type.ToUtf8());
    });
}

// Builds three names from one pair. (ZorvaWebRequest, Abort) gives the type
// ZorvaWebRequest_Abort_Function, the text "ZorvaEngine.Networking.ZorvaWebRequest::Abort" and the
// body ZorvaWebRequest_CUSTOM_Abort. The semicolon is part of the macro, so its uses carry none.
#define ZORVA_WEB_REQUEST_CALL(Class, Member)                                                                          \
    ScriptingApi::AddInternalCall<Class##_##Member##_Function>("ZorvaEngine.Networking." #Class "::" #Member,          \
                                                               &Class##_CUSTOM_##Member);
} // namespace

// A new call needs a typedef in the header, a body above and a line here, spelt alike. Leaving out
// the typedef or the body stops the build, but leaving out the line here just leaves the call
// unregistered.
void RegisterZorvaWebRequestInternalCalls()
{
    ZORVA_WEB_REQUEST_CALL(CertificateHandler, Release)
    ZORVA_WEB_REQUEST_CALL(DownloadHandler, Release)
    ZORVA_WEB_REQUEST_CALL(DownloadHandler, GetContentType)
    ZORVA_WEB_REQUEST_CALL(DownloadHandler, InternalGetByteArray)
    ZORVA_WEB_REQUEST_CALL(DownloadHandlerBuffer, Create)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, GetWebErrorString)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, GetHTTPStatusString)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, Create)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, Release)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, BeginWebRequest)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, Abort)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetMethod)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetCustomMethod)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, GetError)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, GetUrl)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetUrl)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, get_responseCode)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, IsExecuting)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, get_isModifiable)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, get_isDone)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, get_isNetworkError)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, get_isHttpError)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, GetDownloadProgress)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetChunked)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetTimeoutMsec)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, InternalSetRequestHeader)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetUploadHandler)
    ZORVA_WEB_REQUEST_CALL(ZorvaWebRequest, SetDownloadHandler)
    ZORVA_WEB_REQUEST_CALL(UploadHandler, Release)
    ZORVA_WEB_REQUEST_CALL(UploadHandlerRaw, Create)
    ZORVA_WEB_REQUEST_CALL(UploadHandlerRaw, InternalSetContentType)
}
