#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace ZorvaEngine::Networking
{
// Shared by the worker and the script object; the worker touches nothing of the collector.
struct WebRequestTransfer
{
    std::string url;
    long timeoutSeconds = 0;
    std::thread worker;
    std::atomic<bool> done{false};
    // Written by the worker before `done` is set, read after.
    std::string body;
    std::string error;
    long status = 0;
    bool networkError = false;
};

namespace
{
size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<WebRequestTransfer*>(user)->body.append(data, size * count);
    return size * count;
}

void RunTransfer(WebRequestTransfer* transfer)
{
    static std::once_flag s_Init;
    std::call_once(s_Init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        transfer->networkError = true;
        transfer->error = "Cannot create the transfer";
        transfer->done = true;
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only web addresses: a request URL never reaches files or other protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer->timeoutSeconds);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
    {
        transfer->networkError = true;
        transfer->error = curl_easy_strerror(result);
        transfer->body.clear();
    }
    else
    {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer->status);
        if (transfer->status >= 400)
            transfer->error = "HTTP/1.1 " + std::to_string(transfer->status);
    }
    curl_easy_cleanup(curl);
    transfer->done = true;
}

[[noreturn]] void ThrowDisposed()
{
    Tarvik::Throw<Tarvik::ObjectDisposedException>("The request has been disposed.");
}
} // namespace

Tarvik::String* DownloadHandlerBuffer::get_text()
{
    if (m_transfer == nullptr || !m_transfer->done)
        return Tarvik::String::Empty();
    return Tarvik::String::New(m_transfer->body);
}

ZorvaWebRequest* ZorvaWebRequest::Get(Tarvik::String* uri)
{
    if (uri == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("uri");
    auto* request = Tarvik::New<ZorvaWebRequest>();
    request->m_url = uri;
    request->m_transfer = new WebRequestTransfer();
    request->m_downloadHandler = Tarvik::New<DownloadHandlerBuffer>();
    request->m_downloadHandler->m_transfer = request->m_transfer;
    return request;
}

void ZorvaWebRequest::SendWebRequest()
{
    if (m_transfer == nullptr)
        ThrowDisposed();
    if (m_sent)
        Tarvik::Throw<Tarvik::InvalidOperationException>("The request has been sent already.");
    m_sent = true;
    m_transfer->url = m_url->ToUtf8();
    m_transfer->timeoutSeconds = m_timeout;
    m_transfer->worker = std::thread(&RunTransfer, m_transfer);
}

bool ZorvaWebRequest::get_isDone()
{
    return m_transfer != nullptr && m_transfer->done;
}

bool ZorvaWebRequest::get_isNetworkError()
{
    return get_isDone() && m_transfer->networkError;
}

bool ZorvaWebRequest::get_isHttpError()
{
    return get_isDone() && !m_transfer->networkError && m_transfer->status >= 400;
}

int64_t ZorvaWebRequest::get_responseCode()
{
    return get_isDone() ? m_transfer->status : 0;
}

Tarvik::String* ZorvaWebRequest::get_error()
{
    if (!get_isDone() || m_transfer->error.empty())
        return nullptr;
    return Tarvik::String::New(m_transfer->error);
}

void ZorvaWebRequest::Dispose()
{
    if (m_transfer == nullptr)
        return;
    if (m_transfer->worker.joinable())
        m_transfer->worker.join();
    delete m_transfer;
    m_transfer = nullptr;
    if (m_downloadHandler != nullptr)
        m_downloadHandler->m_transfer = nullptr;
}
} // namespace ZorvaEngine::Networking

using namespace ZorvaEngine::Networking;

TARVIK_REGISTER(DownloadHandlerBuffer, kWebRequestModuleImage, "ZorvaEngine.Networking", "DownloadHandlerBuffer")
{
    r.Method("get_text", &DownloadHandlerBuffer::get_text);
}
TARVIK_REGISTER(ZorvaWebRequest, kWebRequestModuleImage, "ZorvaEngine.Networking", "ZorvaWebRequest")
{
    r.Method("Get", &ZorvaWebRequest::Get);
    r.Method("SendWebRequest", &ZorvaWebRequest::SendWebRequest);
    r.Method("get_isDone", &ZorvaWebRequest::get_isDone);
    r.Method("get_isNetworkError", &ZorvaWebRequest::get_isNetworkError);
    r.Method("get_isHttpError", &ZorvaWebRequest::get_isHttpError);
    r.Method("get_responseCode", &ZorvaWebRequest::get_responseCode);
    r.Method("get_error", &ZorvaWebRequest::get_error);
    r.Method("get_downloadHandler", &ZorvaWebRequest::get_downloadHandler);
    r.Method("get_timeout", &ZorvaWebRequest::get_timeout);
    r.Method("set_timeout", &ZorvaWebRequest::set_timeout);
    r.Method("Dispose", &ZorvaWebRequest::Dispose);
}
