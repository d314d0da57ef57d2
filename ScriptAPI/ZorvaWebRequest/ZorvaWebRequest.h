#pragma once
// ZorvaEngine.Networking.ZorvaWebRequest as the game's scripts use it so far: a GET with a buffered download,
// sent on a worker thread of its own and polled with isDone. The request's native state is freed by Dispose,
// which waits for a running transfer.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::Networking
{
constexpr const char* kWebRequestModuleImage = "ZorvaEngine.ZorvaWebRequestModule.dll";

struct WebRequestTransfer;

class DownloadHandlerBuffer final : public Tarvik::Object
{
    TARVIK_CLASS(DownloadHandlerBuffer, Tarvik::Object)

public:
    DownloadHandlerBuffer() = default;
    // The body received so far as UTF-8 text; empty before the transfer ends.
    Tarvik::String* get_text();

    WebRequestTransfer* m_transfer = nullptr;
};

class ZorvaWebRequest final : public Tarvik::Object
{
    TARVIK_CLASS(ZorvaWebRequest, Tarvik::Object)

public:
    ZorvaWebRequest() = default;
    static ZorvaWebRequest* Get(Tarvik::String* uri);

    // Starts the transfer; InvalidOperationException when sent twice or after Dispose.
    void SendWebRequest();
    bool get_isDone();
    // No answer at all: the host was not found, refused the connection, timed out, or the URL is bad.
    bool get_isNetworkError();
    // An answer with a status of 400 or above.
    bool get_isHttpError();
    int64_t get_responseCode();
    // Null while no error is known.
    Tarvik::String* get_error();
    DownloadHandlerBuffer* get_downloadHandler() { return m_downloadHandler; }
    // Seconds; 0 waits as long as the transfer takes.
    int32_t get_timeout() const { return m_timeout; }
    void set_timeout(int32_t seconds) { m_timeout = seconds < 0 ? 0 : seconds; }
    void Dispose();

    Tarvik::String* m_url = nullptr;
    DownloadHandlerBuffer* m_downloadHandler = nullptr;
    WebRequestTransfer* m_transfer = nullptr;
    int32_t m_timeout = 0;
    bool m_sent = false;
};
} // namespace ZorvaEngine::Networking
