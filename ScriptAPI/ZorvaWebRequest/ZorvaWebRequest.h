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

namespace Tarvik
{
class Encoding;
class Uri;
}

namespace ZorvaEngine
{
class WebForm;
}

namespace ZorvaEngine::Networking
{
using ZorvaEngine::WebForm;

constexpr const char* kWebRequestModuleImage = "ZorvaEngine.ZorvaWebRequestModule.dll";

class DownloadHandler : public Tarvik::Object
{
    TARVIK_CLASS(DownloadHandler, Tarvik::Object)

public:
    DownloadHandler() = default;
    // The body through ReadData: null when there is none.
    Tarvik::Array<uint8_t>* get_data() { return ReadData(); }
    // The body decoded whole by GetTextEncoding; the empty text without a body.
    Tarvik::String* get_text() { return ReadText(); }
    Tarvik::String* GetContentType();
    // The charset parameter of the content type by its name; UTF-8 without one, and with a warning for a
    // name of no encoding here.
    Tarvik::Encoding* GetTextEncoding();
    void Dispose();
    void Finalize() override { Dispose(); }

    virtual Tarvik::Array<uint8_t>* ReadData() { return nullptr; }
    virtual Tarvik::String* ReadText();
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
    // The whole body received, a new array; null before any byte came.
    Tarvik::Array<uint8_t>* ReadData() override;
};

class UploadHandler : public Tarvik::Object
{
    TARVIK_CLASS(UploadHandler, Tarvik::Object)

public:
    UploadHandler() = default;
    void Dispose();
    void Finalize() override { Dispose(); }
    void set_contentType(Tarvik::String* type) { ApplyContentType(type); }
    virtual void ApplyContentType(Tarvik::String*) {}

    void* m_Ptr = nullptr;
};

class UploadHandlerRaw final : public UploadHandler
{
    TARVIK_CLASS(UploadHandlerRaw, UploadHandler)

public:
    // ArgumentException for an empty array; null is a body of no bytes.
    explicit UploadHandlerRaw(Tarvik::Array<uint8_t>* data);
    void ApplyContentType(Tarvik::String* type) override;
};

class CertificateHandler : public Tarvik::Object
{
    TARVIK_CLASS(CertificateHandler, Tarvik::Object)

public:
    CertificateHandler() = default;
    void Dispose();
    void Finalize() override { Dispose(); }

    // False in the base: a handler accepts a certificate only when it says so.
    virtual bool AcceptCertificate(Tarvik::Array<uint8_t>* certificateData);
    bool ValidateCertificateNative(Tarvik::Array<uint8_t>* certificateData) { return AcceptCertificate(certificateData); }

    void* m_Ptr = nullptr;
};

class ZorvaWebRequest;

// Completes on the main thread when its request has finished.
class ZorvaWebRequestAsyncOperation final : public ZorvaEngine::AsyncOperation
{
    TARVIK_CLASS(ZorvaWebRequestAsyncOperation, ZorvaEngine::AsyncOperation)

public:
    ZorvaWebRequestAsyncOperation() = default;
    // The request that was sent.
    ZorvaWebRequest* get_webRequest() const { return m_WebRequest; }
    void set_webRequest(ZorvaWebRequest* request) { m_WebRequest = request; }

    ZorvaWebRequest* m_WebRequest = nullptr;
};

class ZorvaWebRequest final : public Tarvik::Object
{
    TARVIK_CLASS(ZorvaWebRequest, Tarvik::Object)

public:
    ZorvaWebRequest();
    ZorvaWebRequest(Tarvik::String* url, Tarvik::String* method);
    ZorvaWebRequest(Tarvik::String* url, Tarvik::String* method, DownloadHandler* downloadHandler,
                    UploadHandler* uploadHandler);
    // A GET with a buffer download handler and no upload handler.
    static ZorvaWebRequest* Get(Tarvik::String* url);
    // A POST of the form's URL-encoded body (none for a null or empty form) with the form's headers.
    static ZorvaWebRequest* Post(Tarvik::String* url, WebForm* form);

    // InvalidOperationException when sent twice or refused; null when the request was aborted before.
    ZorvaWebRequestAsyncOperation* SendWebRequest();
    void Abort();
    bool get_isDone();
    bool get_isModifiable();
    // No answer at all: the host was not found, refused the connection, timed out, or the URL is bad.
    bool get_isNetworkError();
    // An answer with a status of 400 or above.
    bool get_isHttpError();
    int64_t get_responseCode();
    // Null unless the request failed: the code and status line of an HTTP error, else the network error's text.
    Tarvik::String* get_error();
    Tarvik::String* get_url();
    // Shaped against the local base URL (an address without scheme gets one, a path is resolved).
    void set_url(Tarvik::String* url);
    // ArgumentException for null or empty; the fixed methods by their upper-cased name, else a custom one.
    void set_method(Tarvik::String* method);
    void set_chunked(bool chunked);
    // -1 before the request runs.
    float get_downloadProgress();
    // ArgumentException for a null or empty name or a null value.
    void SetRequestHeader(Tarvik::String* name, Tarvik::String* value);
    DownloadHandler* get_downloadHandler() { return m_DownloadHandler; }
    void set_downloadHandler(DownloadHandler* handler);
    UploadHandler* get_uploadHandler() { return m_UploadHandler; }
    void set_uploadHandler(UploadHandler* handler);
    CertificateHandler* get_certificateHandler() { return m_CertificateHandler; }
    bool get_disposeDownloadHandler() const { return m_DisposeDownloadHandler; }
    void set_disposeDownloadHandler(bool value) { m_DisposeDownloadHandler = value; }
    bool get_disposeUploadHandler() const { return m_DisposeUploadHandler; }
    void set_disposeUploadHandler(bool value) { m_DisposeUploadHandler = value; }
    bool get_disposeCertificateHandler() const { return m_DisposeCertificateHandler; }
    void set_disposeCertificateHandler(bool value) { m_DisposeCertificateHandler = value; }
    // Seconds an attempt may take before it ends with the timeout error; 0 (and below) sets no limit of the
    // request's own. Only while the request is new.
    int32_t get_timeout() const { return m_Timeout; }
    void set_timeout(int32_t seconds);
    // Disposes the handlers this request owns, then aborts and releases the native request.
    void Dispose();
    void Finalize() override;

    static Tarvik::String* GetWebErrorString(int32_t error);
    static Tarvik::String* GetHTTPStatusString(int64_t status);
    // The one line an HTTP error reads as: "HTTP/1.1 ", the code and its status text.
    static Tarvik::String* StatusLine(int64_t code);

    void* m_Ptr = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    bool m_DisposeCertificateHandler = true;
    bool m_DisposeDownloadHandler = true;
    bool m_DisposeUploadHandler = true;
    int32_t m_Timeout = 0;

private:
    void DisposeOwnedHandlers();
    void ReleaseNative();
    bool IsExecuting();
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
    // The text a request sends for what a script gave as its URL; the empty text for null or empty.
    static Tarvik::String* ShapeRequestUrl(Tarvik::String* targetUrl, Tarvik::String* localUrl);
    static Tarvik::String* UriToRequestText(Tarvik::Uri* uri, Tarvik::String* targetUrl, bool prependProtocol);
    // Percent escapes and "+" of the text's UTF-8 bytes decoded, read back as UTF-8.
    static Tarvik::String* PercentDecodeText(Tarvik::String* text);

    // What set_url shapes against.
    static constexpr const char* kLocalUrl = "http://localhost/";
};
} // namespace ZorvaEngineInternal
