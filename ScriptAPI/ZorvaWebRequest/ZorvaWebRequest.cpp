#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Uri.h"

namespace ZorvaEngine::Networking
{
namespace
{
template <class F> using IC = Tarvik::InternalCall<F>;
#define ZWR "ZorvaEngine.Networking."
IC<DownloadHandler_Release_Function> s_DownloadRelease(ZWR "DownloadHandler::Release()");
IC<DownloadHandler_GetContentType_Function> s_GetContentType(ZWR "DownloadHandler::GetContentType()");
IC<DownloadHandler_InternalGetByteArray_Function> s_GetByteArray(
    ZWR "DownloadHandler::InternalGetByteArray(ZorvaEngine.Networking.DownloadHandler)");
IC<DownloadHandlerBuffer_Create_Function> s_BufferCreate(
    ZWR "DownloadHandlerBuffer::Create(ZorvaEngine.Networking.DownloadHandlerBuffer)");
IC<UploadHandler_Release_Function> s_UploadRelease(ZWR "UploadHandler::Release()");
IC<UploadHandlerRaw_Create_Function> s_RawCreate(
    ZWR "UploadHandlerRaw::Create(ZorvaEngine.Networking.UploadHandlerRaw,System.Byte[])");
IC<UploadHandlerRaw_InternalSetContentType_Function> s_RawSetContentType(
    ZWR "UploadHandlerRaw::InternalSetContentType(System.String)");
IC<CertificateHandler_Release_Function> s_CertificateRelease(ZWR "CertificateHandler::Release()");
IC<ZorvaWebRequest_GetWebErrorString_Function> s_GetWebErrorString(
    ZWR "ZorvaWebRequest::GetWebErrorString(ZorvaEngine.Networking.ZorvaWebRequest/ZorvaWebRequestError)");
IC<ZorvaWebRequest_GetHTTPStatusString_Function> s_GetHTTPStatusString(ZWR "ZorvaWebRequest::GetHTTPStatusString(System.Int64)");
IC<ZorvaWebRequest_Create_Function> s_Create(ZWR "ZorvaWebRequest::Create()");
IC<ZorvaWebRequest_Release_Function> s_Release(ZWR "ZorvaWebRequest::Release()");
IC<ZorvaWebRequest_BeginWebRequest_Function> s_Begin(ZWR "ZorvaWebRequest::BeginWebRequest()");
IC<ZorvaWebRequest_Abort_Function> s_Abort(ZWR "ZorvaWebRequest::Abort()");
IC<ZorvaWebRequest_GetError_Function> s_GetError(ZWR "ZorvaWebRequest::GetError()");
IC<ZorvaWebRequest_GetUrl_Function> s_GetUrl(ZWR "ZorvaWebRequest::GetUrl()");
IC<ZorvaWebRequest_SetUrl_Function> s_SetUrl(ZWR "ZorvaWebRequest::SetUrl(System.String)");
IC<ZorvaWebRequest_get_responseCode_Function> s_ResponseCode(ZWR "ZorvaWebRequest::get_responseCode()");
IC<ZorvaWebRequest_get_isModifiable_Function> s_IsModifiable(ZWR "ZorvaWebRequest::get_isModifiable()");
IC<ZorvaWebRequest_get_isDone_Function> s_IsDone(ZWR "ZorvaWebRequest::get_isDone()");
IC<ZorvaWebRequest_get_isNetworkError_Function> s_IsNetworkError(ZWR "ZorvaWebRequest::get_isNetworkError()");
IC<ZorvaWebRequest_get_isHttpError_Function> s_IsHttpError(ZWR "ZorvaWebRequest::get_isHttpError()");
IC<ZorvaWebRequest_GetDownloadProgress_Function> s_DownloadProgress(ZWR "ZorvaWebRequest::GetDownloadProgress()");
IC<ZorvaWebRequest_InternalSetRequestHeader_Function> s_SetHeader(
    ZWR "ZorvaWebRequest::InternalSetRequestHeader(System.String,System.String)");
IC<ZorvaWebRequest_SetUploadHandler_Function> s_SetUploadHandler(
    ZWR "ZorvaWebRequest::SetUploadHandler(ZorvaEngine.Networking.UploadHandler)");
IC<ZorvaWebRequest_SetDownloadHandler_Function> s_SetDownloadHandler(
    ZWR "ZorvaWebRequest::SetDownloadHandler(ZorvaEngine.Networking.DownloadHandler)");
#undef ZWR

// Setters answer a code; a refusal is the caller's fault.
void ThrowForCode(int32_t code)
{
    if (code == 0)
        return;
    Tarvik::String* text = ZorvaWebRequest::GetWebErrorString(code);
    if (code == 31)
        Tarvik::Throw<Tarvik::InvalidOperationException>(text != nullptr ? text->ToUtf8().c_str() : "");
    Tarvik::Throw<Tarvik::ArgumentException>(text != nullptr ? text->ToUtf8().c_str() : "");
}
} // namespace

Tarvik::Array<uint8_t>* DownloadHandler::get_data()
{
    return reinterpret_cast<Tarvik::Array<uint8_t>*>(s_GetByteArray(ToScriptingObject(this)));
}

Tarvik::String* DownloadHandler::get_text()
{
    Tarvik::Array<uint8_t>* bytes = get_data();
    if (bytes == nullptr || bytes->Length() == 0)
        return Tarvik::String::Empty();
    return Tarvik::String::NewLen(static_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

Tarvik::String* DownloadHandler::GetContentType()
{
    return reinterpret_cast<Tarvik::String*>(s_GetContentType(ToScriptingObject(this)));
}

bool DownloadHandler::ReceiveData(Tarvik::Array<uint8_t>*, int32_t)
{
    return true;
}

float DownloadHandler::GetProgress()
{
    return 0.0f;
}

void DownloadHandler::CompleteContent() {}

void DownloadHandler::ReceiveContentLengthHeader(uint64_t) {}

void DownloadHandler::Dispose()
{
    if (m_Ptr != nullptr)
        s_DownloadRelease(ToScriptingObject(this));
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    m_Ptr = s_BufferCreate(ToScriptingObject(this));
}

void UploadHandler::Dispose()
{
    if (m_Ptr != nullptr)
        s_UploadRelease(ToScriptingObject(this));
}

UploadHandlerRaw::UploadHandlerRaw(Tarvik::Array<uint8_t>* data)
{
    m_Ptr = s_RawCreate(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(data));
}

void UploadHandlerRaw::set_contentType(Tarvik::String* type)
{
    s_RawSetContentType(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(type));
}

bool CertificateHandler::AcceptCertificate(Tarvik::Array<uint8_t>*)
{
    return false;
}

void CertificateHandler::Dispose()
{
    if (m_Ptr != nullptr)
        s_CertificateRelease(ToScriptingObject(this));
}

ZorvaWebRequest::ZorvaWebRequest()
{
    m_Ptr = s_Create();
}

ZorvaWebRequest* ZorvaWebRequest::Get(Tarvik::String* uri)
{
    if (uri == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("uri");
    auto* request = Tarvik::New<ZorvaWebRequest>();
    request->set_url(uri);
    request->set_downloadHandler(Tarvik::New<DownloadHandlerBuffer>());
    return request;
}

ZorvaWebRequestAsyncOperation* ZorvaWebRequest::SendWebRequest()
{
    return reinterpret_cast<ZorvaWebRequestAsyncOperation*>(s_Begin(ToScriptingObject(this)));
}

void ZorvaWebRequest::Abort()
{
    s_Abort(ToScriptingObject(this));
}

bool ZorvaWebRequest::get_isDone()
{
    return s_IsDone(ToScriptingObject(this));
}

bool ZorvaWebRequest::get_isModifiable()
{
    return s_IsModifiable(ToScriptingObject(this));
}

bool ZorvaWebRequest::get_isNetworkError()
{
    return s_IsNetworkError(ToScriptingObject(this));
}

bool ZorvaWebRequest::get_isHttpError()
{
    return s_IsHttpError(ToScriptingObject(this));
}

int64_t ZorvaWebRequest::get_responseCode()
{
    return s_ResponseCode(ToScriptingObject(this));
}

Tarvik::String* ZorvaWebRequest::get_error()
{
    if (get_isNetworkError())
        return GetWebErrorString(s_GetError(ToScriptingObject(this)));
    if (get_isHttpError())
    {
        const int64_t status = get_responseCode();
        return Tarvik::String::New("HTTP/1.1 " + std::to_string(status) + " " + GetHTTPStatusString(status)->ToUtf8());
    }
    return nullptr;
}

Tarvik::String* ZorvaWebRequest::get_url()
{
    return reinterpret_cast<Tarvik::String*>(s_GetUrl(ToScriptingObject(this)));
}

void ZorvaWebRequest::set_url(Tarvik::String* url)
{
    ThrowForCode(s_SetUrl(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(url)));
}

float ZorvaWebRequest::get_downloadProgress()
{
    return s_DownloadProgress(ToScriptingObject(this));
}

void ZorvaWebRequest::SetRequestHeader(Tarvik::String* name, Tarvik::String* value)
{
    ThrowForCode(s_SetHeader(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(name),
                             reinterpret_cast<ScriptingStringPtr>(value)));
}

void ZorvaWebRequest::set_downloadHandler(DownloadHandler* handler)
{
    ThrowForCode(s_SetDownloadHandler(ToScriptingObject(this), ToScriptingObject(handler)));
    m_DownloadHandler = handler;
}

void ZorvaWebRequest::set_uploadHandler(UploadHandler* handler)
{
    ThrowForCode(s_SetUploadHandler(ToScriptingObject(this), ToScriptingObject(handler)));
    m_UploadHandler = handler;
}

void ZorvaWebRequest::Dispose()
{
    if (m_Ptr == nullptr)
        return;
    s_Abort(ToScriptingObject(this));
    s_Release(ToScriptingObject(this));
    m_Ptr = nullptr;
    // The request's own handlers go with it; the native side keeps what it still needs counted.
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Dispose();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Dispose();
}

Tarvik::String* ZorvaWebRequest::GetWebErrorString(int32_t error)
{
    return reinterpret_cast<Tarvik::String*>(s_GetWebErrorString(error));
}

Tarvik::String* ZorvaWebRequest::GetHTTPStatusString(int64_t status)
{
    return reinterpret_cast<Tarvik::String*>(s_GetHTTPStatusString(status));
}
} // namespace ZorvaEngine::Networking

namespace ZorvaEngineInternal
{
Tarvik::String* WebRequestUtils::RedirectTo(Tarvik::String* baseUri, Tarvik::String* redirectUri)
{
    if (redirectUri == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    const std::string location = redirectUri->ToUtf8();
    if (location.empty() || location[0] != '/')
    {
        // An absolute "Location" stands for itself.
        const std::string resolved = Tarvik::Uri::Resolve(location, "");
        if (!resolved.empty())
            return Tarvik::New<Tarvik::Uri>(redirectUri)->get_AbsoluteUri();
    }
    auto* base = Tarvik::New<Tarvik::Uri>(baseUri);
    return Tarvik::New<Tarvik::Uri>(base, redirectUri)->get_AbsoluteUri();
}
} // namespace ZorvaEngineInternal

using ZorvaEngine::Networking::kWebRequestModuleImage;

TARVIK_REGISTER(ZorvaEngine::Networking::DownloadHandler, kWebRequestModuleImage, "ZorvaEngine.Networking", "DownloadHandler")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::DownloadHandler::m_Ptr);
    r.Method("get_data", &ZorvaEngine::Networking::DownloadHandler::get_data);
    r.Method("get_text", &ZorvaEngine::Networking::DownloadHandler::get_text);
    r.Method("GetContentType", &ZorvaEngine::Networking::DownloadHandler::GetContentType);
    r.Method("Dispose", &ZorvaEngine::Networking::DownloadHandler::Dispose);
    r.Method("ReceiveData", &ZorvaEngine::Networking::DownloadHandler::ReceiveData);
    r.Method("GetProgress", &ZorvaEngine::Networking::DownloadHandler::GetProgress);
    r.Method("CompleteContent", &ZorvaEngine::Networking::DownloadHandler::CompleteContent);
    r.Method("ReceiveContentLengthHeader", &ZorvaEngine::Networking::DownloadHandler::ReceiveContentLengthHeader);
}
TARVIK_REGISTER(ZorvaEngine::Networking::DownloadHandlerBuffer, kWebRequestModuleImage, "ZorvaEngine.Networking", "DownloadHandlerBuffer") {}
TARVIK_REGISTER(ZorvaEngine::Networking::UploadHandler, kWebRequestModuleImage, "ZorvaEngine.Networking", "UploadHandler")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::UploadHandler::m_Ptr);
    r.Method("Dispose", &ZorvaEngine::Networking::UploadHandler::Dispose);
}
TARVIK_REGISTER(ZorvaEngine::Networking::UploadHandlerRaw, kWebRequestModuleImage, "ZorvaEngine.Networking", "UploadHandlerRaw")
{
    r.Method("set_contentType", &ZorvaEngine::Networking::UploadHandlerRaw::set_contentType);
}
TARVIK_REGISTER(ZorvaEngine::Networking::CertificateHandler, kWebRequestModuleImage, "ZorvaEngine.Networking", "CertificateHandler")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::CertificateHandler::m_Ptr);
    r.Method("Dispose", &ZorvaEngine::Networking::CertificateHandler::Dispose);
    r.Method("AcceptCertificate", &ZorvaEngine::Networking::CertificateHandler::AcceptCertificate);
    r.Method("ValidateCertificateNative", &ZorvaEngine::Networking::CertificateHandler::ValidateCertificateNative);
}
TARVIK_REGISTER(ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation, kWebRequestModuleImage, "ZorvaEngine.Networking",
                "ZorvaWebRequestAsyncOperation")
{
}
TARVIK_REGISTER(ZorvaEngine::Networking::ZorvaWebRequest, kWebRequestModuleImage, "ZorvaEngine.Networking", "ZorvaWebRequest")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::ZorvaWebRequest::m_Ptr);
    r.Method("Get", &ZorvaEngine::Networking::ZorvaWebRequest::Get);
    r.Method("SendWebRequest", &ZorvaEngine::Networking::ZorvaWebRequest::SendWebRequest);
    r.Method("Abort", &ZorvaEngine::Networking::ZorvaWebRequest::Abort);
    r.Method("get_isDone", &ZorvaEngine::Networking::ZorvaWebRequest::get_isDone);
    r.Method("get_isModifiable", &ZorvaEngine::Networking::ZorvaWebRequest::get_isModifiable);
    r.Method("get_isNetworkError", &ZorvaEngine::Networking::ZorvaWebRequest::get_isNetworkError);
    r.Method("get_isHttpError", &ZorvaEngine::Networking::ZorvaWebRequest::get_isHttpError);
    r.Method("get_responseCode", &ZorvaEngine::Networking::ZorvaWebRequest::get_responseCode);
    r.Method("get_error", &ZorvaEngine::Networking::ZorvaWebRequest::get_error);
    r.Method("get_url", &ZorvaEngine::Networking::ZorvaWebRequest::get_url);
    r.Method("set_url", &ZorvaEngine::Networking::ZorvaWebRequest::set_url);
    r.Method("get_downloadProgress", &ZorvaEngine::Networking::ZorvaWebRequest::get_downloadProgress);
    r.Method("SetRequestHeader", &ZorvaEngine::Networking::ZorvaWebRequest::SetRequestHeader);
    r.Method("get_downloadHandler", &ZorvaEngine::Networking::ZorvaWebRequest::get_downloadHandler);
    r.Method("set_downloadHandler", &ZorvaEngine::Networking::ZorvaWebRequest::set_downloadHandler);
    r.Method("get_uploadHandler", &ZorvaEngine::Networking::ZorvaWebRequest::get_uploadHandler);
    r.Method("set_uploadHandler", &ZorvaEngine::Networking::ZorvaWebRequest::set_uploadHandler);
    r.Method("get_timeout", &ZorvaEngine::Networking::ZorvaWebRequest::get_timeout);
    r.Method("set_timeout", &ZorvaEngine::Networking::ZorvaWebRequest::set_timeout);
    r.Method("Dispose", &ZorvaEngine::Networking::ZorvaWebRequest::Dispose);
    r.Method("GetWebErrorString", &ZorvaEngine::Networking::ZorvaWebRequest::GetWebErrorString);
    r.Method("GetHTTPStatusString", &ZorvaEngine::Networking::ZorvaWebRequest::GetHTTPStatusString);
}
TARVIK_REGISTER(ZorvaEngineInternal::WebRequestUtils, kWebRequestModuleImage, "ZorvaEngineInternal", "WebRequestUtils")
{
    r.Method("RedirectTo", &ZorvaEngineInternal::WebRequestUtils::RedirectTo);
}
