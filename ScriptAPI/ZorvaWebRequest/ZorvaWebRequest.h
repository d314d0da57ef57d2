#pragma once
// ZorvaEngine.Networking: the script side of the engine's web requests. Each object keeps its native
// object's address in its first field and reaches it only through the module's internal calls; a refused
// begin or a destroyed handler becomes a script exception here.

#include "ScriptAPI/Core/AsyncOperation.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::Networking
{
constexpr const char* kWebRequestModuleImage = "ZorvaEngine.ZorvaWebRequestModule.dll";

class DownloadHandler : public Tarvik::Object
{
    TARVIK_CLASS(DownloadHandler, Tarvik::Object)

public:
    DownloadHandler() = default;
    // The body received so far; an empty array before any byte came.
    Tarvik::Array<uint8_t>* get_data();
    // The body as UTF-8 text.
    Tarvik::String* get_text();
    Tarvik::String* GetContentType();
    void Dispose();

    // What a script-side handler overrides to take the body itself; the engine's own handlers never call them.
    virtual bool ReceiveData(Tarvik::Array<uint8_t>* data, int32_t dataLength);
    virtual float GetProgress();
    virtual void CompleteContent();
    virtual void ReceiveContentLengthHeader(uint64_t contentLength);

    void* m_Ptr = nullptr;
};

class DownloadHandlerBuffer final : public DownloadHandler
{
    TARVIK_CLASS(DownloadHandlerBuffer, DownloadHandler)

public:
    DownloadHandlerBuffer();
};

class UploadHandler : public Tarvik::Object
{
    TARVIK_CLASS(UploadHandler, Tarvik::Object)

public:
    UploadHandler() = default;
    void Dispose();

    void* m_Ptr = nullptr;
};

class UploadHandlerRaw final : public UploadHandler
{
    TARVIK_CLASS(UploadHandlerRaw, UploadHandler)

public:
    explicit UploadHandlerRaw(Tarvik::Array<uint8_t>* data);
    void set_contentType(Tarvik::String* type);
};

class CertificateHandler : public Tarvik::Object
{
    TARVIK_CLASS(CertificateHandler, Tarvik::Object)

public:
    CertificateHandler() = default;
    void Dispose();

    // False in the base: a handler accepts a certificate only when it says so.
    virtual bool AcceptCertificate(Tarvik::Array<uint8_t>* certificateData);
    bool ValidateCertificateNative(Tarvik::Array<uint8_t>* certificateData) { return AcceptCertificate(certificateData); }

    void* m_Ptr = nullptr;
};

// Completes on the main thread when its request has finished.
class ZorvaWebRequestAsyncOperation final : public ZorvaEngine::AsyncOperation
{
    TARVIK_CLASS(ZorvaWebRequestAsyncOperation, ZorvaEngine::AsyncOperation)

public:
    ZorvaWebRequestAsyncOperation() = default;
};

class ZorvaWebRequest final : public Tarvik::Object
{
    TARVIK_CLASS(ZorvaWebRequest, Tarvik::Object)

public:
    ZorvaWebRequest();
    // A GET with a buffer download handler.
    static ZorvaWebRequest* Get(Tarvik::String* uri);

    // InvalidOperationException when sent twice; null when the request was aborted before.
    ZorvaWebRequestAsyncOperation* SendWebRequest();
    void Abort();
    bool get_isDone();
    bool get_isModifiable();
    // No answer at all: the host was not found, refused the connection, timed out, or the URL is bad.
    bool get_isNetworkError();
    // An answer with a status of 400 or above.
    bool get_isHttpError();
    int64_t get_responseCode();
    // Null while no error is known.
    Tarvik::String* get_error();
    Tarvik::String* get_url();
    void set_url(Tarvik::String* url);
    float get_downloadProgress();
    void SetRequestHeader(Tarvik::String* name, Tarvik::String* value);
    DownloadHandler* get_downloadHandler() { return m_DownloadHandler; }
    void set_downloadHandler(DownloadHandler* handler);
    UploadHandler* get_uploadHandler() { return m_UploadHandler; }
    void set_uploadHandler(UploadHandler* handler);
    // Seconds; 0 waits as long as the transfer takes.
    int32_t get_timeout() const { return m_Timeout; }
    void set_timeout(int32_t seconds) { m_Timeout = seconds < 0 ? 0 : seconds; }
    // Releases the native request and the handlers this request owns.
    void Dispose();

    static Tarvik::String* GetWebErrorString(int32_t error);
    static Tarvik::String* GetHTTPStatusString(int64_t status);

    void* m_Ptr = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    int32_t m_Timeout = 0;
};
} // namespace ZorvaEngine::Networking

namespace ZorvaEngineInternal
{
class WebRequestUtils final : public Tarvik::Object
{
    TARVIK_CLASS(WebRequestUtils, Tarvik::Object)

public:
    // The address a redirect goes to: the "Location" value, absolute or resolved against the current URL.
    static Tarvik::String* RedirectTo(Tarvik::String* baseUri, Tarvik::String* redirectUri);
};
} // namespace ZorvaEngineInternal
