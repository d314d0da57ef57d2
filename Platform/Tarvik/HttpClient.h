// System.Net.Http as script code uses it: a client with a time-out, GETs that answer once the whole body is
// read or once the headers are, a POST of a text body with its media type, the status check, the declared
// length and the body as a stream. Transfers run on the platform's URL sessions (libcurl) on worker
// threads; awaits resume on the context they began on. Redirects are not followed, so a request reaches
// only the address it names.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/Stream.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Tarvik
{
TARVIK_EXCEPTION_CLASS(HttpRequestException, Exception)
TARVIK_EXCEPTION_CLASS(OperationCanceledException, SystemException)
TARVIK_EXCEPTION_CLASS(TaskCanceledException, OperationCanceledException)

// The name of the transfer workers: they start with the first request and stay for the process.
inline constexpr const char* kHttpTransferThreadName = "HttpClient";
// The name of the thread that watches the requests' time-outs: it starts with the first request that has one
// and ends with the domain.
inline constexpr const char* kHttpWatchdogThreadName = "HttpClient.Wait";

// System.Net.Http.HttpCompletionOption.
enum class HttpCompletionOption : int32_t
{
    ResponseContentRead = 0,
    ResponseHeadersRead = 1,
};

namespace detail
{
struct HttpExchange;
}

// A run on a fixed frame step holds the transfers' reports (an answer, a body's bytes as they arrive, an end, a
// time-out) for the next settling instead of resuming their routines as the workers make them.
void SetHttpReportsHeldForSettling(bool held);
// Waits until every transfer in flight has made every report it can without its reader (it has ended, or its
// streamed body waits for the reader to take what is buffered), then hands the held reports on in the order
// they were made. Called as each stepped frame begins, so that a transfer's answer reaches the same frame
// however busy the machine is.
void SettleHttpTransfers();

// A request's or a response's body. A response's content reads from its transfer: as text, or as a stream
// that answers the bytes as they arrive.
class HttpContent : public Object
{
    TARVIK_CLASS(HttpContent, Object)

public:
    HttpContent() = default;

    // The declared length in bytes; -1 when none was declared.
    int64_t get_ContentLength();
    String* get_MediaType() { return m_mediaType; }
    // The whole body as UTF-8 text (a byte-order mark dropped). HttpRequestException when the transfer fails.
    TaskOf<String*>* ReadAsStringAsync();
    // The body as a read-only stream; it raises IOException when the transfer fails mid-body.
    TaskOf<Stream*>* ReadAsStreamAsync();
    // Ends the transfer when it still runs.
    virtual void Dispose();

    // A request body: its bytes; a response body: null.
    Array<uint8_t>* m_bytes = nullptr;
    String* m_mediaType = nullptr;
    detail::HttpExchange* m_exchange = nullptr;
};

// A text body sent as UTF-8 under a media type ("text/plain" by default).
class StringContent final : public HttpContent
{
    TARVIK_CLASS(StringContent, HttpContent)

public:
    StringContent() = default;
    explicit StringContent(String* content, String* mediaType = nullptr);
};

class HttpResponseMessage final : public Object
{
    TARVIK_CLASS(HttpResponseMessage, Object)

public:
    HttpResponseMessage() = default;

    int32_t get_StatusCode() const { return m_statusCode; }
    // A status from 200 to 299.
    bool get_IsSuccessStatusCode() const { return m_statusCode >= 200 && m_statusCode <= 299; }
    // The standard description of the status ("Internal Server Error"), as the platform's URL sessions
    // give it; empty for a status without one.
    String* get_ReasonPhrase() const { return m_reasonPhrase; }
    // HttpRequestException naming the status unless it is a success; the message itself otherwise.
    HttpResponseMessage* EnsureSuccessStatusCode();
    HttpContent* get_Content() const { return m_content; }
    void Dispose();

    int32_t m_statusCode = 0;
    String* m_reasonPhrase = nullptr;
    HttpContent* m_content = nullptr;

    static const char* StandardReasonPhrase(int32_t statusCode);
};

class HttpClient final : public Object
{
    TARVIK_CLASS(HttpClient, Object)

public:
    // 100 seconds, as the class library's client.
    static constexpr int64_t kDefaultTimeoutMilliseconds = 100000;
    // Responses read whole are refused above this size.
    static constexpr int64_t kMaxResponseContentBufferSize = 64ll << 20;

    HttpClient() = default;

    TimeSpan get_Timeout() const { return m_timeout; }
    // ArgumentOutOfRangeException for a span that is not positive (the infinite span of -1 ms excepted).
    void set_Timeout(TimeSpan timeout);

    // The body as text; HttpRequestException for a status other than 2xx or a failed transfer,
    // TaskCanceledException when the time-out passes first.
    TaskOf<String*>* GetStringAsync(String* uri);
    // Completes once the whole body is read, or once the headers are with ResponseHeadersRead (the time-out
    // then covers only the wait for the headers).
    TaskOf<HttpResponseMessage*>* GetAsync(String* uri, HttpCompletionOption option);
    TaskOf<HttpResponseMessage*>* GetAsync(String* uri)
    {
        return GetAsync(uri, HttpCompletionOption::ResponseContentRead);
    }
    TaskOf<HttpResponseMessage*>* PostAsync(String* uri, HttpContent* content);
    // Later requests raise ObjectDisposedException.
    void Dispose() { m_disposed = true; }

    TimeSpan m_timeout{kDefaultTimeoutMilliseconds * 10000};
    bool m_disposed = false;

private:
    Async<HttpResponseMessage*> SendAsync(String* method, String* uri, HttpContent* content,
                                          HttpCompletionOption option);
    Async<String*> GetStringCoreAsync(String* uri);
};
} // namespace Tarvik

TARVIK_DECLARE_ENUM(Tarvik::HttpCompletionOption)
