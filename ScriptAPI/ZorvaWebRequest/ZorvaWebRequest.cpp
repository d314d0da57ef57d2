#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/ZorvaWebRequest/WebForm.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Encoding.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Uri.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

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
#define ZWR_CLASS ZWR "ZorvaWebRequest::"

IC<ZorvaWebRequest_SetMethod_Function> s_SetMethod(
    ZWR_CLASS "SetMethod(ZorvaEngine.Networking.ZorvaWebRequest/ZorvaWebRequestMethod)");
IC<ZorvaWebRequest_SetCustomMethod_Function> s_SetCustomMethod(ZWR_CLASS "SetCustomMethod(System.String)");
IC<ZorvaWebRequest_SetChunked_Function> s_SetChunked(ZWR_CLASS "SetChunked(System.Boolean)");
IC<ZorvaWebRequest_SetTimeoutMsec_Function> s_SetTimeoutMsec(ZWR_CLASS "SetTimeoutMsec(System.UInt64)");
IC<ZorvaWebRequest_IsExecuting_Function> s_IsExecuting(ZWR_CLASS "IsExecuting()");

// A setter's non-zero code: the request refused the change.
void ThrowForCode(int32_t code)
{
    if (code == 0)
        return;
    Tarvik::String* text = ZorvaWebRequest::GetWebErrorString(code);
    Tarvik::Throw<Tarvik::InvalidOperationException>(text != nullptr ? text->ToUtf8().c_str() : "");
}

[[noreturn]] void ThrowArgument(const char* message)
{
    Tarvik::Throw<Tarvik::ArgumentException>(message);
}

Tarvik::String* Trim(Tarvik::String* text, std::u16string_view characters)
{
    std::u16string_view view = text->View();
    while (!view.empty() && characters.find(view.front()) != std::u16string_view::npos)
        view.remove_prefix(1);
    while (!view.empty() && characters.find(view.back()) != std::u16string_view::npos)
        view.remove_suffix(1);
    return Tarvik::String::NewUtf16(view.data(), static_cast<int32_t>(view.size()));
}

constexpr std::u16string_view kWhiteSpace = u" \t\r\n\v\f";

// Ordinal, ignoring the case of ASCII letters.
size_t FindIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (size_t at = 0; at + word.size() <= text.size(); ++at)
    {
        size_t i = 0;
        while (i < word.size() && lower(text[at + i]) == lower(word[i]))
            ++i;
        if (i == word.size())
            return at;
    }
    return std::u16string_view::npos;
}

// A host name without a scheme: dotted labels of letters, digits and inner hyphens, the last one of two
// letters or more, then an optional port and a path, query or fragment.
bool IsDomainWithoutScheme(std::string_view text)
{
    const size_t end = std::min(text.find_first_of(":/?#"), text.size());
    const std::string_view host = text.substr(0, end);
    size_t labels = 0, at = 0;
    std::string_view last;
    while (at <= host.size())
    {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view label = host.substr(at, dot - at);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        last = label;
        ++labels;
        at = dot + 1;
    }
    if (labels < 2 || last.size() < 2)
        return false;
    for (char c : last)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    if (end < text.size() && text[end] == ':')
    {
        size_t digits = end + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        if (digits == end + 1 || digits - end - 1 > 5 || (digits < text.size() && std::string_view("/?#").find(text[digits]) == std::string_view::npos))
            return false;
    }
    return true;
}
} // namespace

Tarvik::String* DownloadHandler::ReadText()
{
    Tarvik::Array<uint8_t>* bytes = ReadData();
    if (bytes == nullptr || bytes->Length() == 0)
        return Tarvik::String::Empty();
    return GetTextEncoding()->GetString(bytes);
}

Tarvik::Encoding* DownloadHandler::GetTextEncoding()
{
    Tarvik::String* type = GetContentType();
    if (Tarvik::String::IsNullOrEmpty(type))
        return Tarvik::Encoding::UTF8();
    const std::u16string_view text = type->View();
    const size_t charset = FindIgnoringCase(text, u"charset");
    if (charset == std::u16string_view::npos)
        return Tarvik::Encoding::UTF8();
    const size_t equals = text.find(u'=', charset);
    if (equals == std::u16string_view::npos)
        return Tarvik::Encoding::UTF8();
    // Cut at the next parameter before trimming, so that a quoted name followed by one loses both quotes.
    std::u16string_view value = text.substr(equals + 1);
    value = value.substr(0, value.find(u';'));
    Tarvik::String* name = Tarvik::String::NewUtf16(value.data(), static_cast<int32_t>(value.size()));
    name = Trim(Trim(Trim(name, kWhiteSpace), u"'\""), kWhiteSpace);
    try
    {
        return Tarvik::Encoding::GetEncoding(name);
    }
    catch (const Tarvik::ThrownException& e)
    {
        if (e.As<Tarvik::ArgumentException>() == nullptr)
            throw;
        Tarvik::String* message = e.Get()->GetMessage();
        Debug::LogWarning(Tarvik::String::New("Unsupported encoding '" + name->ToUtf8() + "' in the content type, reading the text as UTF-8: " +
                                              (message != nullptr ? message->ToUtf8() : std::string())));
        return Tarvik::Encoding::UTF8();
    }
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
    m_Ptr = nullptr;
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    m_Ptr = s_BufferCreate(ToScriptingObject(this));
}

Tarvik::Array<uint8_t>* DownloadHandlerBuffer::ReadData()
{
    return reinterpret_cast<Tarvik::Array<uint8_t>*>(s_GetByteArray(ToScriptingObject(this)));
}

void UploadHandler::Dispose()
{
    if (m_Ptr != nullptr)
        s_UploadRelease(ToScriptingObject(this));
    m_Ptr = nullptr;
}

UploadHandlerRaw::UploadHandlerRaw(Tarvik::Array<uint8_t>* data)
{
    if (data != nullptr && data->Length() == 0)
        ThrowArgument("Cannot create a data handler without payload data");
    m_Ptr = s_RawCreate(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(data));
}

void UploadHandlerRaw::ApplyContentType(Tarvik::String* type)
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
    m_Ptr = nullptr;
}

ZorvaWebRequest::ZorvaWebRequest()
{
    m_Ptr = s_Create();
}

ZorvaWebRequest::ZorvaWebRequest(Tarvik::String* url, Tarvik::String* method) : ZorvaWebRequest()
{
    set_url(url);
    set_method(method);
}

ZorvaWebRequest::ZorvaWebRequest(Tarvik::String* url, Tarvik::String* method, DownloadHandler* downloadHandler,
                                 UploadHandler* uploadHandler)
    : ZorvaWebRequest(url, method)
{
    set_downloadHandler(downloadHandler);
    set_uploadHandler(uploadHandler);
}

ZorvaWebRequest* ZorvaWebRequest::Get(Tarvik::String* url)
{
    return Tarvik::New<ZorvaWebRequest>(url, Tarvik::String::New("GET"), Tarvik::New<DownloadHandlerBuffer>(),
                                        static_cast<UploadHandler*>(nullptr));
}

ZorvaWebRequest* ZorvaWebRequest::Post(Tarvik::String* url, WebForm* form)
{
    auto* request = Tarvik::New<ZorvaWebRequest>(url, Tarvik::String::New("POST"));
    Tarvik::Array<uint8_t>* body = form != nullptr ? form->get_data() : nullptr;
    if (body != nullptr && body->Length() == 0)
        body = nullptr;
    request->set_uploadHandler(Tarvik::New<UploadHandlerRaw>(body));
    request->set_downloadHandler(Tarvik::New<DownloadHandlerBuffer>());
    if (form != nullptr)
        for (auto& header : *form->get_headers())
            request->SetRequestHeader(header.key, header.value);
    return request;
}

ZorvaWebRequestAsyncOperation* ZorvaWebRequest::SendWebRequest()
{
    auto* operation = reinterpret_cast<ZorvaWebRequestAsyncOperation*>(s_Begin(ToScriptingObject(this)));
    if (operation != nullptr)
        operation->set_webRequest(this);
    return operation;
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

bool ZorvaWebRequest::IsExecuting()
{
    return s_IsExecuting(ToScriptingObject(this));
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

Tarvik::String* ZorvaWebRequest::StatusLine(int64_t code)
{
    Tarvik::String* status = GetHTTPStatusString(code);
    return Tarvik::String::New("HTTP/1.1 " + std::to_string(code) + " " +
                               (status != nullptr ? status->ToUtf8() : std::string()));
}

Tarvik::String* ZorvaWebRequest::get_error()
{
    if (!get_isNetworkError() && !get_isHttpError())
        return nullptr;
    if (get_isHttpError())
        return StatusLine(get_responseCode());
    return GetWebErrorString(s_GetError(ToScriptingObject(this)));
}

Tarvik::String* ZorvaWebRequest::get_url()
{
    return reinterpret_cast<Tarvik::String*>(s_GetUrl(ToScriptingObject(this)));
}

namespace
{
// The modifiable check: a request that was sent keeps what it had.
void CheckModifiable(ZorvaWebRequest& request, const char* what)
{
    if (!request.get_isModifiable())
        Tarvik::Throw<Tarvik::InvalidOperationException>(
            (std::string(what) + " cannot be changed once the request has been sent").c_str());
}
} // namespace

void ZorvaWebRequest::set_url(Tarvik::String* url)
{
    Tarvik::String* shaped = ZorvaEngineInternal::WebRequestUtils::ShapeRequestUrl(
        url, Tarvik::String::New(ZorvaEngineInternal::WebRequestUtils::kLocalUrl));
    CheckModifiable(*this, "The URL");
    ThrowForCode(s_SetUrl(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(shaped)));
}

void ZorvaWebRequest::set_method(Tarvik::String* method)
{
    if (Tarvik::String::IsNullOrEmpty(method))
        ThrowArgument("Cannot set a method to a null or empty string");
    Tarvik::String* upper = Tarvik::ToUpperCurrentCulture(method);
    static const char* const kFixed[] = {"GET", "POST", "PUT", "HEAD"};
    const std::string text = upper->ToUtf8();
    for (int32_t i = 0; i < 4; ++i)
        if (text == kFixed[i])
        {
            CheckModifiable(*this, "The method");
            ThrowForCode(s_SetMethod(ToScriptingObject(this), i));
            return;
        }
    CheckModifiable(*this, "The method");
    ThrowForCode(s_SetCustomMethod(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(upper)));
}

void ZorvaWebRequest::set_chunked(bool chunked)
{
    CheckModifiable(*this, "Chunked transfer");
    ThrowForCode(s_SetChunked(ToScriptingObject(this), chunked));
}

void ZorvaWebRequest::set_timeout(int32_t seconds)
{
    CheckModifiable(*this, "The timeout");
    const int32_t kept = seconds < 0 ? 0 : seconds;
    ThrowForCode(s_SetTimeoutMsec(ToScriptingObject(this), uint64_t(kept) * 1000));
    m_Timeout = kept;
}

float ZorvaWebRequest::get_downloadProgress()
{
    if (!IsExecuting() && !get_isDone())
        return -1.0f;
    return s_DownloadProgress(ToScriptingObject(this));
}

void ZorvaWebRequest::SetRequestHeader(Tarvik::String* name, Tarvik::String* value)
{
    if (Tarvik::String::IsNullOrEmpty(name))
        ThrowArgument("Cannot set a request header with a null or empty name");
    if (value == nullptr)
        ThrowArgument("Cannot set a request header with a null value");
    CheckModifiable(*this, "Request headers");
    ThrowForCode(s_SetHeader(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(name),
                             reinterpret_cast<ScriptingStringPtr>(value)));
}

void ZorvaWebRequest::set_downloadHandler(DownloadHandler* handler)
{
    CheckModifiable(*this, "The download handler");
    ThrowForCode(s_SetDownloadHandler(ToScriptingObject(this), ToScriptingObject(handler)));
    m_DownloadHandler = handler;
}

void ZorvaWebRequest::set_uploadHandler(UploadHandler* handler)
{
    CheckModifiable(*this, "The upload handler");
    ThrowForCode(s_SetUploadHandler(ToScriptingObject(this), ToScriptingObject(handler)));
    m_UploadHandler = handler;
}

void ZorvaWebRequest::DisposeOwnedHandlers()
{
    if (m_DisposeDownloadHandler && m_DownloadHandler != nullptr)
        m_DownloadHandler->Dispose();
    if (m_DisposeUploadHandler && m_UploadHandler != nullptr)
        m_UploadHandler->Dispose();
    if (m_DisposeCertificateHandler && m_CertificateHandler != nullptr)
        m_CertificateHandler->Dispose();
}

void ZorvaWebRequest::ReleaseNative()
{
    if (m_Ptr == nullptr)
        return;
    s_Abort(ToScriptingObject(this));
    s_Release(ToScriptingObject(this));
    m_Ptr = nullptr;
}

void ZorvaWebRequest::Dispose()
{
    DisposeOwnedHandlers();
    ReleaseNative();
    Tarvik::GC::SuppressFinalize(this);
}

void ZorvaWebRequest::Finalize()
{
    DisposeOwnedHandlers();
    ReleaseNative();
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
    // A text beginning with "/" would read as a file path on this platform: it is always relative here.
    const bool rooted = redirectUri->Length() > 0 && redirectUri->Chars()[0] == u'/';
    auto* redirect = Tarvik::New<Tarvik::Uri>(redirectUri, rooted ? Tarvik::UriKind::Relative
                                                                   : Tarvik::UriKind::RelativeOrAbsolute);
    if (redirect->get_IsAbsoluteUri())
        return redirect->get_AbsoluteUri();
    auto* base = Tarvik::New<Tarvik::Uri>(baseUri, Tarvik::UriKind::Absolute);
    return Tarvik::New<Tarvik::Uri>(base, redirect)->get_AbsoluteUri();
}

Tarvik::String* WebRequestUtils::ShapeRequestUrl(Tarvik::String* targetUrl, Tarvik::String* localUrl)
{
    if (Tarvik::String::IsNullOrEmpty(targetUrl))
        return Tarvik::String::Empty();
    auto* local = Tarvik::New<Tarvik::Uri>(localUrl);
    const std::string target = targetUrl->ToUtf8();
    Tarvik::Uri* uri = nullptr;
    bool prependProtocol = false;
    if (target[0] == '/')
    {
        uri = Tarvik::New<Tarvik::Uri>(local, targetUrl);
        prependProtocol = true;
    }
    if (uri == nullptr && ZorvaEngine::Networking::IsDomainWithoutScheme(target))
    {
        uri = Tarvik::New<Tarvik::Uri>(Tarvik::String::New(local->get_Scheme()->ToUtf8() + "://" + target));
        prependProtocol = true;
    }
    Tarvik::Exception* failure = nullptr;
    if (uri == nullptr && target[0] != '.')
    {
        try
        {
            uri = Tarvik::New<Tarvik::Uri>(targetUrl);
        }
        catch (const Tarvik::ThrownException& e)
        {
            failure = e.Get();
        }
    }
    if (uri == nullptr)
    {
        try
        {
            uri = Tarvik::New<Tarvik::Uri>(local, targetUrl);
            prependProtocol = true;
        }
        catch (const Tarvik::ThrownException&)
        {
            if (failure != nullptr)
                Tarvik::Raise(failure);
            throw;
        }
    }
    return UriToRequestText(uri, targetUrl, prependProtocol);
}

Tarvik::String* WebRequestUtils::UriToRequestText(Tarvik::Uri* uri, Tarvik::String* targetUrl, bool prependProtocol)
{
    if (uri->get_IsFile())
    {
        if (!uri->get_IsLoopback())
            return uri->get_OriginalString();
        std::string path = uri->get_AbsolutePath()->ToUtf8();
        if (path.find('%') != std::string::npos)
            path = PercentDecodeText(Tarvik::String::New(path))->ToUtf8();
        if (path.empty() || path[0] != '/')
            path.insert(0, "/");
        return Tarvik::String::New("file://" + path);
    }
    const std::string scheme = uri->get_Scheme()->ToUtf8();
    const std::string target = targetUrl->ToUtf8();
    // An opaque address ("mailto:x", "data:..."): no "//" after the scheme.
    if (!prependProtocol && target.size() >= scheme.size() + 2 && target[scheme.size() + 1] != '/')
        return Tarvik::String::New(scheme + ":" + uri->get_PathAndQuery()->ToUtf8() + uri->get_Fragment()->ToUtf8());
    if (target.find('%') != std::string::npos)
        return uri->get_OriginalString();
    return uri->get_AbsoluteUri();
}

Tarvik::String* WebRequestUtils::PercentDecodeText(Tarvik::String* text)
{
    Tarvik::Array<uint8_t>* decoded = ZorvaEngine::WebTranscoder::PercentDecode(Tarvik::Encoding::UTF8()->GetBytes(text));
    return Tarvik::Encoding::UTF8()->GetString(decoded);
}
} // namespace ZorvaEngineInternal

using ZorvaEngine::Networking::kWebRequestModuleImage;

TARVIK_REGISTER(ZorvaEngine::Networking::DownloadHandler, kWebRequestModuleImage, "ZorvaEngine.Networking", "DownloadHandler")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::DownloadHandler::m_Ptr);
    r.Method("get_data", &ZorvaEngine::Networking::DownloadHandler::get_data);
    r.Method("get_text", &ZorvaEngine::Networking::DownloadHandler::get_text);
    r.Method("ReadData", &ZorvaEngine::Networking::DownloadHandler::ReadData);
    r.Method("ReadText", &ZorvaEngine::Networking::DownloadHandler::ReadText);
    r.Method("GetTextEncoding", &ZorvaEngine::Networking::DownloadHandler::GetTextEncoding);
    r.Method("GetContentType", &ZorvaEngine::Networking::DownloadHandler::GetContentType);
    r.Method("Dispose", &ZorvaEngine::Networking::DownloadHandler::Dispose);
    r.Method("ReceiveData", &ZorvaEngine::Networking::DownloadHandler::ReceiveData);
    r.Method("GetProgress", &ZorvaEngine::Networking::DownloadHandler::GetProgress);
    r.Method("CompleteContent", &ZorvaEngine::Networking::DownloadHandler::CompleteContent);
    r.Method("ReceiveContentLengthHeader", &ZorvaEngine::Networking::DownloadHandler::ReceiveContentLengthHeader);
}
TARVIK_REGISTER(ZorvaEngine::Networking::DownloadHandlerBuffer, kWebRequestModuleImage, "ZorvaEngine.Networking", "DownloadHandlerBuffer")
{
    r.Constructor<>();
    r.Method("ReadData", &ZorvaEngine::Networking::DownloadHandlerBuffer::ReadData);
}
TARVIK_REGISTER(ZorvaEngine::Networking::UploadHandler, kWebRequestModuleImage, "ZorvaEngine.Networking", "UploadHandler")
{
    r.Field("m_Ptr", &ZorvaEngine::Networking::UploadHandler::m_Ptr);
    r.Method("Dispose", &ZorvaEngine::Networking::UploadHandler::Dispose);
    r.Method("set_contentType", &ZorvaEngine::Networking::UploadHandler::set_contentType);
    r.Method("ApplyContentType", &ZorvaEngine::Networking::UploadHandler::ApplyContentType);
}
TARVIK_REGISTER(ZorvaEngine::Networking::UploadHandlerRaw, kWebRequestModuleImage, "ZorvaEngine.Networking", "UploadHandlerRaw")
{
    r.Constructor<Tarvik::Array<uint8_t>*>();
    r.Method("ApplyContentType", &ZorvaEngine::Networking::UploadHandlerRaw::ApplyContentType);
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
    r.Field("webRequest", &ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation::m_WebRequest);
    r.Method("get_webRequest", &ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation::get_webRequest);
    r.Method("set_webRequest", &ZorvaEngine::Networking::ZorvaWebRequestAsyncOperation::set_webRequest);
}
TARVIK_REGISTER(ZorvaEngine::Networking::ZorvaWebRequest, kWebRequestModuleImage, "ZorvaEngine.Networking", "ZorvaWebRequest")
{
    using ZorvaEngine::Networking::DownloadHandler;
    using ZorvaEngine::Networking::UploadHandler;
    using ZorvaEngine::Networking::ZorvaWebRequest;
    r.Field("m_Ptr", &ZorvaWebRequest::m_Ptr);
    r.Field("m_DownloadHandler", &ZorvaWebRequest::m_DownloadHandler);
    r.Field("m_UploadHandler", &ZorvaWebRequest::m_UploadHandler);
    r.Field("m_CertificateHandler", &ZorvaWebRequest::m_CertificateHandler);
    r.Field("disposeCertificateHandler", &ZorvaWebRequest::m_DisposeCertificateHandler);
    r.Field("disposeDownloadHandler", &ZorvaWebRequest::m_DisposeDownloadHandler);
    r.Field("disposeUploadHandler", &ZorvaWebRequest::m_DisposeUploadHandler);
    r.Constructor<Tarvik::String*, Tarvik::String*>();
    r.Constructor<Tarvik::String*, Tarvik::String*, DownloadHandler*, UploadHandler*>();
    r.Method("Get", &ZorvaWebRequest::Get);
    r.Method("Post", &ZorvaWebRequest::Post);
    r.Method("set_method", &ZorvaWebRequest::set_method);
    r.Method("set_chunked", &ZorvaWebRequest::set_chunked);
    r.Method("get_certificateHandler", &ZorvaWebRequest::get_certificateHandler);
    r.Method("get_disposeCertificateHandler", &ZorvaWebRequest::get_disposeCertificateHandler);
    r.Method("set_disposeCertificateHandler", &ZorvaWebRequest::set_disposeCertificateHandler);
    r.Method("get_disposeDownloadHandler", &ZorvaWebRequest::get_disposeDownloadHandler);
    r.Method("set_disposeDownloadHandler", &ZorvaWebRequest::set_disposeDownloadHandler);
    r.Method("get_disposeUploadHandler", &ZorvaWebRequest::get_disposeUploadHandler);
    r.Method("set_disposeUploadHandler", &ZorvaWebRequest::set_disposeUploadHandler);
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
    r.Method("ShapeRequestUrl", &ZorvaEngineInternal::WebRequestUtils::ShapeRequestUrl);
    r.Method("UriToRequestText", &ZorvaEngineInternal::WebRequestUtils::UriToRequestText);
    r.Method("PercentDecodeText", &ZorvaEngineInternal::WebRequestUtils::PercentDecodeText);
}
