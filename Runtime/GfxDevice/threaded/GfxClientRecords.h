#pragma once
// Records the recording client hands out before the real objects exist: each is created and owned on the
// main thread, travels in the command stream by address and holds the real object once the render thread
// (or, when calls are forwarded, the calling thread) has created it. The worker replaces a record in a
// payload by the real object it holds (GfxRealObject).

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// State records: the descriptor (the device's state object begins with it), then the real state object.
template <class Device> struct GfxClientStateRecord : Device
{
    Device* real = nullptr;
};
using ClientBlendState = GfxClientStateRecord<DeviceBlendState>;
using ClientDepthState = GfxClientStateRecord<DeviceDepthState>;
using ClientStencilState = GfxClientStateRecord<DeviceStencilState>;
using ClientRasterState = GfxClientStateRecord<DeviceRasterState>;

// Orders descriptors by their bytes; the raster descriptor is compared field by field (it has padding).
template <class Desc> struct GfxStateDescLess
{
    bool operator()(const Desc& a, const Desc& b) const { return memcmp(&a, &b, sizeof(Desc)) < 0; }
};
template <> struct GfxStateDescLess<GfxRasterState>
{
    bool operator()(const GfxRasterState& a, const GfxRasterState& b) const
    {
        if (a.cullMode != b.cullMode)
            return a.cullMode < b.cullMode;
        if (a.depthBias != b.depthBias)
            return a.depthBias < b.depthBias;
        if (memcmp(&a.slopeScaledDepthBias, &b.slopeScaledDepthBias, sizeof(float)) != 0)
            return memcmp(&a.slopeScaledDepthBias, &b.slopeScaledDepthBias, sizeof(float)) < 0;
        return a.depthClip < b.depthClip;
    }
};

// One per buffer made through the client: staging address (or kGfxDirectBufferWrite when the device maps the
// buffer from the calling thread), offset and size of the write in progress; all zero between writes.
struct GfxBufferWriteRecord
{
    uint8_t* staging;
    size_t offset;
    size_t size;
};
static_assert(sizeof(GfxBufferWriteRecord) == 24, "the buffer-write record is three words");
inline uint8_t* const kGfxDirectBufferWrite = reinterpret_cast<uint8_t*>(~uintptr_t(0));

// One asynchronous readback: the client counts its requests; the render thread stores the real object's
// status, then the number of the request it has executed (both release), so that the client takes a status
// only for its newest request.
class ThreadedAsyncReadbackData : public GfxAsyncReadbackData
{
public:
    GfxAsyncReadbackData* realData = nullptr;
    int32_t requests = 0;
    std::atomic<int32_t> completedRequest{-1};
    std::atomic<int32_t> realStatus{kStatusNone};
};

// A compute program handle given out by the client: the real device's handle, null until created.
struct GfxComputeProgramRecord
{
    void* real;
};

// The real object a payload item stands for: records give their real object, everything else is itself.
template <class T> T GfxRealObject(T item)
{
    return item;
}
template <class Device> const Device* GfxRealObject(const GfxClientStateRecord<Device>* record)
{
    return record != nullptr ? record->real : nullptr;
}
inline void* GfxRealObject(GfxComputeProgramRecord* record)
{
    return record != nullptr ? record->real : nullptr;
}
