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

// The readback description inside a request. For buffers the source is the compute-buffer id, format and
// dimension are 0, x is the byte offset and width the byte count; for textures the source is the TextureID,
// the dimension the texture dimension minus 1, and x, y, z, width, height, depth the region at the mip.
struct AsyncReadbackDescription
{
    uint64_t source;
    void* destination;
    uint32_t format;
    uint32_t dimension;
    uint32_t x, y, z;
    uint32_t width, height, depth;
    uint32_t mip;
    // The source's depth or layer count (low 24 bits) and mip count (high 8 bits), for the back end's check.
    uint32_t sourceExtent;
};
static_assert(sizeof(AsyncReadbackDescription) == sizeof(GfxAsyncReadbackRequest), "descriptions fill a request");

// The region rule of requests and back ends: source and destination set, format and dimension both 0 or both
// not, no compressed format, the mip below the count and the region inside the source at that mip (a volume's
// depth shifts with the mip, a layer count does not).
bool IsValidReadbackRegion(const AsyncReadbackDescription& description, uint32_t sourceWidth, uint32_t sourceHeight,
                           uint32_t sourceDepth, uint32_t mipCount);
