#pragma once
// One asynchronous GPU readback request. Each back end derives its own request from it; they all agree on
// the status word, which the back end's completion handler writes from another thread and pollers re-read.

#include <atomic>
#include <cstdint>

class GfxAsyncReadbackData
{
public:
    enum Status : int32_t
    {
        kStatusDone = 0,
        kStatusInFlight = 1,
        // Never requested, or the last request failed.
        kStatusNone = 0x7FFFFFFF,
    };

    GfxAsyncReadbackData() = default;
    virtual ~GfxAsyncReadbackData() = default;
    GfxAsyncReadbackData(const GfxAsyncReadbackData&) = delete;
    GfxAsyncReadbackData& operator=(const GfxAsyncReadbackData&) = delete;

    int32_t GetStatus() const { return status.load(std::memory_order_acquire); }
    void SetStatus(int32_t value) { status.store(value, std::memory_order_release); }

    std::atomic<int32_t> status{kStatusNone};
};

// What a readback is asked to copy: 56 bytes that the requesting layer fills and the back end reads; the device
// layer carries them unread.
struct GfxAsyncReadbackRequest
{
    uint64_t words[7];
};
