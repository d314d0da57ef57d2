#pragma once
// Records the recording client hands out before the real objects exist: each is created and owned on the
// main thread, travels in the command stream by address and holds the real object once the render thread
// (or, when calls are forwarded, the calling thread) has created it. The worker replaces a record in a
// payload by the real object it holds (GfxRealObject).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <atomic>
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

// A compute constant buffer given out by the client: the real device's buffer (null until created) and its size.
struct GfxComputeBufferRecord
{
    void* real;
    uint32_t size;
};
static_assert(sizeof(GfxComputeBufferRecord) == 16, "the compute buffer record is the handle and its size");
inline constexpr int32_t kGfxMaxComputeConstantBuffers = 16;

// A render surface the client gives out: the common part of every surface record (its clientRecord byte set),
// then the real device's surface (null until created), the proxy value and what the surface holds now
// (GfxSurfaceStoreState). Callers see it as a RenderSurfaceBase.
struct GfxClientSurface
{
    RenderSurfaceBase common;
    RenderSurfaceBase* real;
    int32_t proxyValue;
    uint32_t storeState;
};
static_assert(sizeof(GfxClientSurface) == 56 && offsetof(GfxClientSurface, common) == 0,
              "the client surface record is the common part and 16 bytes of the client's");

enum GfxSurfaceStoreState : uint32_t
{
    kGfxSurfaceUntouched = 0,
    kGfxSurfaceCleared = 1,
    kGfxSurfaceDrawn = 2,
    kGfxSurfaceUnboundWithContents = 3,
};

inline GfxClientSurface* AsClientSurface(RenderSurfaceBase* surface)
{
    return reinterpret_cast<GfxClientSurface*>(surface);
}
inline const GfxClientSurface* AsClientSurface(const RenderSurfaceBase* surface)
{
    return reinterpret_cast<const GfxClientSurface*>(surface);
}

// A new record: zeroed, one sample, one mip, two dimensions, the colour flag as asked, the client byte set.
GfxClientSurface* NewGfxClientSurface(bool color, MemLabelId label, size_t alignment);

// The common part up to and including the resolve target, as the client copies it between records and into
// the real surface.
inline void CopySurfaceCommonPart(RenderSurfaceBase& destination, const RenderSurfaceBase& source)
{
    memcpy(static_cast<void*>(&destination), &source, sizeof(RenderSurfaceBase));
}

// The record's descriptor as its real surface's, for creating or rebinding it: the real surface is no client
// record.
inline void CopyRecordIntoRealSurface(const GfxClientSurface& record, const RenderSurfaceBase& common)
{
    CopySurfaceCommonPart(*record.real, common);
    record.real->clientRecord = 0;
}

class GfxDevice;
class RenderPassSetup;

// The setup as the real device binds it: each colour entry up to the count becomes its record's real surface,
// whose resolve target is first pointed at the real surface of the record's resolve target; an entry without a
// record or real surface becomes the real back buffer of its kind; entries beyond the count are null.
void GfxRealRenderTargets(const RenderTargetSetup& setup, GfxDevice& real, RenderTargetSetup& out);
// The attachments' records replaced by their real surfaces in place, resolve targets as above.
void GfxRealRenderPass(RenderPassSetup& setup);
// The real surface of a client record; any other surface is itself.
RenderSurfaceBase* GfxRealSurfaceOrItself(RenderSurfaceBase* surface);

// The real object a payload item stands for: records give their real object, everything else is itself.
template <class T> T GfxRealObject(T item)
{
    return item;
}
template <class Device> const Device* GfxRealObject(const GfxClientStateRecord<Device>* record)
{
    return record != nullptr ? record->real : nullptr;
}
inline RenderSurfaceBase* GfxRealObject(const GfxClientSurface* record)
{
    return record != nullptr ? record->real : nullptr;
}
inline RenderSurfaceBase* GfxRealObject(GfxClientSurface* record)
{
    return record != nullptr ? record->real : nullptr;
}
inline void* GfxRealObject(GfxComputeProgramRecord* record)
{
    return record != nullptr ? record->real : nullptr;
}
// A binding's handle as the real device knows it: a constant-buffer record (third value not negative) gives
// its real buffer; any other handle passes unchanged.
inline void* GfxRealComputeResource(const GfxComputeResourceBinding& binding)
{
    if (binding.handle == nullptr || binding.values[2] < 0)
        return binding.handle;
    return static_cast<GfxComputeBufferRecord*>(binding.handle)->real;
}
