#pragma once
// The Metal device's depth-stencil states, one per combination of depth state, stencil state and attachment
// flags, built through the class table the first time a combination is seen and read without a lock on every
// draw afterwards. Reversed depth: depth comparisons are mirrored.

#include "Metal/MTLDevice.h"
#include "Metal/MTLTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"

class MTLDepthStencilState;

// The engine's compare codes 0 to 8 (0 disabled) as Metal's compare functions.
MTLCompareFunction GetMetalStencilCompareFunction(int32_t code);
MTLCompareFunction GetMetalDepthCompareFunction(int32_t code);

// A new state for the key (one reference), or nil when Metal refuses it.
MTLDepthStencilState* CreateDepthStencilState(MTLDevice* device, const GfxDeviceMetalBase::DepthStencilKey& key);

class DepthStencilStateCache
{
public:
    typedef GfxDoubleCache<
        GfxDeviceMetalBase::DepthStencilKey, MTLDepthStencilState*, GfxGenericHash<GfxDeviceMetalBase::DepthStencilKey>,
        GfxGenericEqual<GfxDeviceMetalBase::DepthStencilKey>, GfxDoubleCacheConcurrencyPolicy::LocklessGet,
        GfxDoubleCacheDefaultEmptyDeletedGenerator<GfxDeviceMetalBase::DepthStencilKey>, kMemGfxDeviceId>
        Cache;

    // The device makes the states.
    explicit DepthStencilStateCache(MTLDevice* device);
    ~DepthStencilStateCache();
    DepthStencilStateCache(const DepthStencilStateCache&) = delete;
    DepthStencilStateCache& operator=(const DepthStencilStateCache&) = delete;

    // The state of the key, held by the cache (the caller takes no reference); null when Metal refused it,
    // which is not asked again.
    MTLDepthStencilState* GetDepthStencilState(const GfxDeviceMetalBase::DepthStencilKey& key);
    // Releases every state and starts again with 32 empty buckets: only while no draw can look states up.
    void Clear();
    size_t GetStateCount() const { return m_Cache.size(); }

private:
    StrongRef<MTLDevice> m_Device;
    Cache m_Cache;
};
