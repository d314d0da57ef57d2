/*
 * Collects the bytes of a response in one growing block under m_Lock and publishes its size and
 * capacity through atomics, so size and progress queries take no lock. An announced length may
 * reserve room first; appends then extend the block whatever was announced.
 */
#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

uint32_t DownloadHandlerBuffer::OnReceiveData(const uint8_t* bytes, uint32_t length)
{
    Mutex::AutoLock lock(m_Lock);
    const size_t size = m_Body.size();
    const size_t needed = size + length;
    // Growing to at least double keeps many small appends from moving the body each time: 90 bytes
    // in a block of 100 plus 20 more need 110, and 200 are reserved.
    if (needed > m_Body.capacity())
        m_Body.reserve(std::max(needed, m_Body.capacity() * 2));
    m_Body.resize_uninitialized(needed);
    if (length != 0)
        memcpy(m_Body.data() + size, bytes, length);
    m_Capacity.store(m_Body.capacity(), std::memory_order_relaxed);
    m_Size.store(needed, std::memory_order_relaxed);
    m_ReceivedBytes.fetch_add(length, std::memory_order_relaxed);
    return length;
}

void DownloadHandlerBuffer::OnContentLength(uint64_t expectedLength)
{
    m_Expected.store(expectedLength, std::memory_order_relaxed);
    const uint64_t reserve = std::min(expectedLength, kMaxReserve);
    Mutex::AutoLock lock(m_Lock);
    if (m_Body.capacity() < reserve)
    {
        m_Body.reserve(reserve);
        m_Capacity.store(m_Body.capacity(), std::memory_order_relaxed);
    }
}

float DownloadHandlerBuffer::GetProgress()
{
    if (IsComplete())
        return 1.0f;
    const uint64_t expected = m_Expected.load(std::memory_order_relaxed);
    // With no announced length the capacity stands in for the total, so progress is an estimate
    // that can drop when the block grows: 100 of 100 is 1.0, then 110 of 200 is 0.55.
    const uint64_t total = expected != 0 ? expected : GetCapacity();
    if (total == 0)
        return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(GetDataSize()) / static_cast<double>(total)));
}

void DownloadHandlerBuffer::CopyData(dynamic_array<uint8_t>& out)
{
    Mutex::AutoLock lock(m_Lock);
    out.assign(m_Body.data(), m_Body.data() + m_Body.size());
}

DownloadHandlerBuffer* NewDownloadHandlerBuffer(ScriptingObjectPtr scriptObject)
{
    DownloadHandlerBuffer* handler = ZORVA_NEW(DownloadHandlerBuffer, kMemWebRequest)();
    if (scriptObject != nullptr)
        handler->BindScriptObject(scriptObject);
    return handler;
}
