#pragma once
// Keeps the response body in memory. Readers on other threads copy the body under the lock its appends
// take: an append may move the body to a larger block.

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class DownloadHandlerBuffer final : public DownloadHandler
{
public:
    // An announced length reserves at most this much at once; the body grows with what really arrives.
    static constexpr uint64_t kMaxReserve = 16u << 20;

    DownloadHandlerBuffer() : m_Body(kMemWebRequest) {}

    uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) override;
    void OnContentLength(uint64_t expectedLength) override;
    void OnCompleteContent() override { m_Complete.store(1, std::memory_order_relaxed); }
    const uint8_t* GetData() override { return m_Body.empty() ? nullptr : m_Body.data(); }
    uint64_t GetCapacity() override { return m_Capacity.load(std::memory_order_relaxed); }
    uint64_t GetDataSize() override { return m_Size.load(std::memory_order_relaxed); }
    float GetProgress() override;
    void CopyData(dynamic_array<uint8_t>& out) override;

private:
    Mutex m_Lock;
    dynamic_array<uint8_t> m_Body;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
    // The announced length, for progress; 0 when none was announced.
    std::atomic<uint64_t> m_Expected{0};
};

DownloadHandlerBuffer* NewDownloadHandlerBuffer(ScriptingObjectPtr scriptObject = nullptr);
