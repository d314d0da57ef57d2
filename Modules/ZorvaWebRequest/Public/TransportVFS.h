#pragma once
// Local file URLs read through the virtual file system, synchronously, inside the request's send step.

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestTransport.h"

#include <atomic>

class TransportVFS final : public ZorvaWebRequestTransport
{
public:
    static constexpr uint64_t kBlockSize = 32768;

    void Abort() override { m_Aborted.store(true); }
    void Cleanup() override {}
    void Finish() override {}
    int32_t GetErrorCode() override;
    int32_t Begin(const TransportRequest& request) override;
    int32_t GetFinalErrorCode() override { return 0; }
    uint64_t GetResponseCode() override { return m_ResponseCode; }
    bool IsSynchronous() override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    uint64_t m_ResponseCode = 0;
};
