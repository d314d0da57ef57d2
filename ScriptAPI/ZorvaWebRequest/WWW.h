#pragma once
// ZorvaEngine.WWW: the older request class on top of ZorvaWebRequest. It sends in its constructor and a
// coroutine waits for it by yielding it; text and texture of a file URL wait for the file, of anything else
// they never block.

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture2D;
class WebForm;
namespace Networking
{
class ZorvaWebRequest;
}

class WWW final : public PollingYieldInstruction
{
    TARVIK_CLASS(WWW, PollingYieldInstruction)

public:
    explicit WWW(Tarvik::String* url);
    WWW(Tarvik::String* url, WebForm* form);
    // A POST of the bytes as a URL-encoded form body.
    WWW(Tarvik::String* url, Tarvik::Array<uint8_t>* postData);
    // POST with a body, GET without; NullReferenceException for null headers, before anything is sent.
    WWW(Tarvik::String* url, Tarvik::Array<uint8_t>* postData,
        Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* headers);

    Tarvik::String* get_url();
    bool get_isDone();
    bool get_stillWaiting() override;
    // Null unless done with a network error or a status of 400 or more.
    Tarvik::String* get_error();
    Tarvik::String* get_text();
    Texture2D* get_texture() { return MakeTextureFromData(false); }
    // A new 2 x 2 texture with the body loaded as an image (kept 2 x 2 when it is none); null after a network
    // error or without a download handler.
    Texture2D* MakeTextureFromData(bool makeUnreadable);
    // True when done; a file URL is waited for; anything else unfinished logs an error and answers false.
    bool WaitForCompletionIfLocal();
    void Dispose();

    Networking::ZorvaWebRequest* m_Request = nullptr;
};
} // namespace ZorvaEngine
