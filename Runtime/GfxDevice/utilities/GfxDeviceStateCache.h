#pragma once
// The render-state descriptions a device turns into unique, immutable state objects, and the four caches that
// do it. Descriptions are compared and hashed byte for byte, reserved bytes included, so every description is
// zero-filled before its fields are set. A state object is a copy of its description, made the first time the
// description is seen and kept until the cache is destroyed; later keys hold state objects by pointer and
// compare them by pointer.

#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"

#include <cstdint>

struct RenderTargetBlendDesc
{
    uint8_t writeMask; // 0x0F: every channel
    uint8_t srcColorBlend;
    uint8_t dstColorBlend;
    uint8_t srcAlphaBlend;
    uint8_t dstAlphaBlend;
    uint8_t colorBlendOp;
    uint8_t alphaBlendOp;
    uint8_t reserved;
};

struct BlendStateDesc
{
    RenderTargetBlendDesc targets[8];
    uint8_t separateMRTBlend; // 0: every target uses entry 0
    uint8_t alphaToCoverage;
    uint8_t reserved[2];

    // Every target writes all channels with factors one, zero, one, zero and adds.
    static BlendStateDesc Default();
};

struct DepthStateDesc
{
    uint8_t depthWrite;
    // 0 disabled, 1 never, 2 less, 3 equal, 4 less-or-equal, 5 greater, 6 not-equal, 7 greater-or-equal, 8 always.
    int8_t depthFunc;

    static DepthStateDesc Default(); // writes, less
};

// Stencil operations 0 to 7: keep, zero, replace, increment-clamp, decrement-clamp, invert, increment-wrap,
// decrement-wrap.
struct StencilStateDesc
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t reserved;
    uint8_t frontFunction;
    uint8_t frontPassOp;
    uint8_t frontFailOp;
    uint8_t frontDepthFailOp;
    uint8_t backFunction;
    uint8_t backPassOp;
    uint8_t backFailOp;
    uint8_t backDepthFailOp;

    static StencilStateDesc Default(); // off, masks 255, both faces always and keep
};

struct RasterStateDesc
{
    int32_t cullMode; // 0 none, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
    uint8_t depthClip; // 1 clips, 0 clamps
    // A flag other back ends read; Metal does not, but it still tells descriptions apart.
    uint8_t extraFlag;
    uint8_t reserved[2];

    static RasterStateDesc Default(); // cull back, no biases, depth clip
};

static_assert(sizeof(BlendStateDesc) == 68 && alignof(BlendStateDesc) == 1);
static_assert(sizeof(DepthStateDesc) == 2);
static_assert(sizeof(StencilStateDesc) == 12);
static_assert(sizeof(RasterStateDesc) == 16 && alignof(RasterStateDesc) == 4);

class GfxDeviceStateCache
{
public:
    // The four caches, each with its first table.
    GfxDeviceStateCache() = default;
    // Frees every state object, then the caches.
    ~GfxDeviceStateCache();
    GfxDeviceStateCache(const GfxDeviceStateCache&) = delete;
    GfxDeviceStateCache& operator=(const GfxDeviceStateCache&) = delete;

    // The unique state object of a description; any thread.
    const BlendStateDesc* CreateBlendState(const BlendStateDesc& desc);
    const DepthStateDesc* CreateDepthState(const DepthStateDesc& desc);
    const StencilStateDesc* CreateStencilState(const StencilStateDesc& desc);
    const RasterStateDesc* CreateRasterState(const RasterStateDesc& desc);

    // Frees every state object (blend, depth, stencil, raster in turn) and leaves each cache with an empty
    // table; earlier state objects must not be used afterwards.
    void FreeAllStateObjects();

    template <class Desc>
    using StateCache = GfxDoubleCache<Desc, const Desc*, GfxGenericHash<Desc>, GfxGenericEqual<Desc>,
                                      GfxDoubleCacheConcurrencyPolicy::SharedLockGet,
                                      GfxDoubleCacheDefaultEmptyDeletedGenerator<Desc>, kMemGfxDeviceId>;

    // Distinct descriptions seen, per cache.
    size_t GetBlendStateCount() const { return m_Blend.size(); }
    size_t GetDepthStateCount() const { return m_Depth.size(); }
    size_t GetStencilStateCount() const { return m_Stencil.size(); }
    size_t GetRasterStateCount() const { return m_Raster.size(); }

private:
    // Declared in this order, destroyed in the reverse one.
    StateCache<BlendStateDesc> m_Blend;
    StateCache<DepthStateDesc> m_Depth;
    StateCache<StencilStateDesc> m_Stencil;
    StateCache<RasterStateDesc> m_Raster;
};
