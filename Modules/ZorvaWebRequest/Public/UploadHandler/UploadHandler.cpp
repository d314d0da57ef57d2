/*
 * Manages an upload handler's reference count and script object tie, and serves a request body
 * held in memory. The body is set in the constructor and consumed through one shared position:
 * Read copies bytes and moves it, while GetNextChunk only lends a pointer and leaves it in place.
 */
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"

#include "Modules/ZorvaWebRequest/Public/HandlerScriptBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

UploadHandler::~UploadHandler()
{
    // Binding null only undoes an existing tie, running the release hook before the handle is let
    // go.
    BindScriptObject(nullptr);
}

void UploadHandler::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. No member
    // may be touched after the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        ZORVA_DELETE(this, kMemWebRequest);
}

void UploadHandler::BindScriptObject(ScriptingObjectPtr scriptObject)
{
    BindHandlerScriptObject(*this, m_ScriptObject, scriptObject);
}

UploadHandlerRaw::UploadHandlerRaw(const uint8_t* bytes, size_t length) : m_Body(kMemWebRequest)
{
    if (bytes != nullptr && length != 0)
        m_Body.assign(bytes, bytes + length);
}

uint32_t UploadHandlerRaw::Read(void* destination, size_t size, size_t count)
{
    // An empty body returns 0xFFFFFFFF, which tells it apart from the 0 of a body read to its end.
    if (m_Body.empty())
        return 0xFFFFFFFFu;
    const uint64_t position = GetPosition();
    if (position >= m_Body.size())
        return 0;
    // The result counts bytes, not items: size 4 and count 10 with 25 bytes left copies and
    // returns 25.
    const size_t n = std::min<uint64_t>(size * count, m_Body.size() - position);
    memcpy(destination, m_Body.data() + position, n);
    m_Position.store(position + n, std::memory_order_relaxed);
    return static_cast<uint32_t>(n);
}

const uint8_t* UploadHandlerRaw::GetNextChunk(uint32_t* count)
{
    const uint64_t position = GetPosition();
    if (m_Body.empty() || position >= m_Body.size())
    {
        *count = 0;
        return nullptr;
    }
    *count = static_cast<uint32_t>(std::min<uint64_t>(*count, m_Body.size() - position));
    return m_Body.data() + position;
}

uint64_t UploadHandlerRaw::GetRemaining()
{
    const uint64_t position = GetPosition();
    // The comparison keeps the unsigned subtraction from wrapping when the position is past the
    // end.
    return position >= m_Body.size() ? 0 : m_Body.size() - position;
}

float UploadHandlerRaw::GetProgress()
{
    // Nothing to send counts as finished, which also avoids dividing by zero.
    if (m_Body.empty())
        return 1.0f;
    return static_cast<float>(static_cast<double>(GetPosition()) / static_cast<double>(m_Body.size()));
}

UploadHandlerRaw* NewUploadHandlerRaw(const uint8_t* bytes, size_t length, ScriptingObjectPtr scriptObject)
{
    UploadHandlerRaw* handler = ZORVA_NEW(UploadHandlerRaw, kMemWebRequest)(bytes, length);
    if (scriptObject != nullptr)
        handler->BindScriptObject(scriptObject);
    return handler;
}
