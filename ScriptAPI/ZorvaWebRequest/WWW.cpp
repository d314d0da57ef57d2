/*
 * Wraps one web request that is already sent when the constructor returns. The readers of text and
 * texture first go through WaitForCompletionIfLocal, which waits for file URLs but only logs an
 * error for an unfinished network request, so scripts poll get_stillWaiting before reading. All
 * state is the request pointer: Dispose clears it, and then only get_stillWaiting and another
 * Dispose may be called among the methods defined here.
 */
#include "ScriptAPI/ZorvaWebRequest/WWW.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ImageConversion/ImageConversion.h"
#include "ScriptAPI/ZorvaWebRequest/WebForm.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>
#include <strings.h>
#include <thread>

namespace ZorvaEngine
{
using Networking::DownloadHandlerBuffer;
using Networking::UploadHandlerRaw;
using Networking::ZorvaWebRequest;

namespace
{
// A request of the body bytes as a form: chunked transfer off, a raw upload handler (also for no body).
ZorvaWebRequest* NewBodyRequest(Tarvik::String* url, const char* method, Tarvik::Array<uint8_t>* postData)
{
    auto* request = Tarvik::New<ZorvaWebRequest>(url, Tarvik::String::New(method));
    request->set_chunked(false);
    // Made even when postData is null, which the handler accepts; an empty array, in contrast,
    // raises ArgumentException here.
    auto* upload = Tarvik::New<UploadHandlerRaw>(postData);
    upload->set_contentType(Tarvik::String::New("application/x-www-form-urlencoded"));
    request->set_uploadHandler(upload);
    request->set_downloadHandler(Tarvik::New<DownloadHandlerBuffer>());
    return request;
}
} // namespace

WWW::WWW(Tarvik::String* url)
{
    m_Request = ZorvaWebRequest::Get(url);
    m_Request->SendWebRequest();
}

WWW::WWW(Tarvik::String* url, WebForm* form)
{
    m_Request = ZorvaWebRequest::Post(url, form);
    // Changed before sending, since a request's settings are fixed once it has been sent.
    m_Request->set_chunked(false);
    m_Request->SendWebRequest();
}

WWW::WWW(Tarvik::String* url, Tarvik::Array<uint8_t>* postData)
{
    m_Request = NewBodyRequest(url, "POST", postData);
    m_Request->SendWebRequest();
}

WWW::WWW(Tarvik::String* url, Tarvik::Array<uint8_t>* postData,
         Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* headers)
{
    // Without body bytes this becomes a GET, unlike the constructor above, which posts even a null
    // body.
    m_Request = NewBodyRequest(url, postData != nullptr ? "POST" : "GET", postData);
    // Raised before SendWebRequest, so null headers mean that nothing reaches the network. An
    // empty dictionary is fine.
    if (headers == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    for (auto& entry : *headers)
        m_Request->SetRequestHeader(entry.key, entry.value);
    m_Request->SendWebRequest();
}

Tarvik::String* WWW::get_url()
{
    return m_Request->get_url();
}

bool WWW::get_isDone()
{
    return m_Request->get_isDone();
}

bool WWW::get_stillWaiting()
{
    // Written as a condition to keep waiting, and false after Dispose, so a polling loop ends
    // instead of touching a missing request.
    return m_Request != nullptr && !m_Request->get_isDone();
}

Tarvik::String* WWW::get_error()
{
    // Null here means only that there is no result yet; it tells success apart from failure only
    // once the request is done.
    if (!m_Request->get_isDone())
        return nullptr;
    if (m_Request->get_isNetworkError())
        return m_Request->get_error();
    const int64_t code = m_Request->get_responseCode();
    // Without a network error the status decides: 200 or 399 gives null, 404 gives "HTTP/1.1 404
    // Not Found".
    if (code < 400)
        return nullptr;
    return ZorvaWebRequest::StatusLine(code);
}

bool WWW::WaitForCompletionIfLocal()
{
    if (m_Request->get_isDone())
        return true;
    Tarvik::String* url = m_Request->get_url();
    if (url != nullptr && strncasecmp(url->ToUtf8().c_str(), "file://", 7) == 0)
    {
        // Local files finish on the background queue, without the main thread.
        while (!m_Request->get_isDone())
            std::this_thread::yield();
        return true;
    }
    Debug::LogError(Tarvik::String::New("WWW: " + (url != nullptr ? url->ToUtf8() : std::string()) +
                                        " has not finished downloading; yield the WWW or wait until isDone is true "
                                        "before reading it"));
    return false;
}

Tarvik::String* WWW::get_text()
{
    if (!WaitForCompletionIfLocal())
        return Tarvik::String::Empty();
    if (m_Request->get_isNetworkError() || m_Request->get_downloadHandler() == nullptr)
        return Tarvik::String::Empty();
    return m_Request->get_downloadHandler()->get_text();
}

Texture2D* WWW::MakeTextureFromData(bool makeUnreadable)
{
    // An unfinished network request yields a plain 2 x 2 texture, while a network error or a
    // missing handler yields null. Callers must handle both.
    if (!WaitForCompletionIfLocal())
        return Tarvik::New<Texture2D>(2, 2);
    if (m_Request->get_isNetworkError() || m_Request->get_downloadHandler() == nullptr)
        return nullptr;
    auto* texture = Tarvik::New<Texture2D>(2, 2);
    Tarvik::Array<uint8_t>* data = m_Request->get_downloadHandler()->get_data();
    // The result of LoadImage is not consulted: the texture is returned whether or not the bytes
    // were an image.
    if (data != nullptr)
        ImageConversion::LoadImage(texture, data, makeUnreadable);
    return texture;
}

void WWW::Dispose()
{
    if (m_Request != nullptr)
        m_Request->Dispose();
    // Clearing the pointer makes a second Dispose do nothing.
    m_Request = nullptr;
}
} // namespace ZorvaEngine

using ZorvaEngine::Networking::kWebRequestModuleImage;

// Overloaded constructors are told apart by the parameter lists given here, which have to match
// those of the class.
TARVIK_REGISTER(ZorvaEngine::WWW, kWebRequestModuleImage, "ZorvaEngine", "WWW")
{
    using ZorvaEngine::WWW;
    r.Field("m_Request", &WWW::m_Request).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<Tarvik::String*>();
    r.Constructor<Tarvik::String*, ZorvaEngine::WebForm*>();
    r.Constructor<Tarvik::String*, Tarvik::Array<uint8_t>*>();
    r.Constructor<Tarvik::String*, Tarvik::Array<uint8_t>*, Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>*>();
    r.Method("get_url", &WWW::get_url);
    r.Method("get_isDone", &WWW::get_isDone);
    r.Method("get_stillWaiting", &WWW::get_stillWaiting);
    r.Method("get_error", &WWW::get_error);
    r.Method("get_text", &WWW::get_text);
    r.Method("get_texture", &WWW::get_texture);
    r.Method("MakeTextureFromData", &WWW::MakeTextureFromData);
    r.Method("WaitForCompletionIfLocal", &WWW::WaitForCompletionIfLocal);
    r.Method("Dispose", &WWW::Dispose);
}
